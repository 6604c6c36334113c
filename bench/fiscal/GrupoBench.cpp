// The bulk grant of purchase permissions over 2 000 groups in 50 families
// with 50 000 materials: opening its group list for a user who holds 500 of
// them (target under 200 ms) and confirming all 2 000 groups, one grant each
// (target under 2 s). The data goes into a copy of the given database,
// dropped at the end.
//   korva-bench-fiscal [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "fiscal/GrupoUsuario.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

using namespace korva;

namespace {

// Groups are dealt 40 to a family: group 41 becomes family 2, code 1, and group 2000 family 50,
// code 40. Materials go round the 2 000 groups, so each group gets 25; material 2001 is back at
// family 1, code 1. The last insert grants codes 1 to 10 of each family, 50 x 10 = 500 groups, to
// session_user, the user the form is later opened for.
const char* const Dados = R"SQL(
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');
insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values (1, 1, 'Comprador', 1);
insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username)
  values (1, 1, 1, 'PR', 'Comprador', session_user);
insert into korva_mat.unidade_medida values ('UN', 'Unidade');
insert into korva_mat.identificacao (codigo_identificacao, descricao) values (1, 'Consumo');
insert into korva_mat.familia (codigo_familia, nome) select f, 'FAMILIA ' || f from generate_series(1, 50) f;
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome)
  select 1 + (g - 1) / 40, 1 + (g - 1) % 40, 'GRUPO ' || g from generate_series(1, 2000) g;
insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_identificacao)
  select m, 'MATERIAL ' || m, case when m % 10 = 0 then 'P' else 'M' end, 'UN',
         1 + ((m - 1) % 2000) / 40, 1 + ((m - 1) % 2000) % 40, 1
    from generate_series(1, 50000) m;
insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, permite_compra_direta)
  select session_user, codigo_familia, codigo_grupo, 1 from korva_mat.grupo where codigo_grupo <= 10;
)SQL";

// Every message box answered at once.
class Responde : public platform::ui::Responder {
public:
    // Returns mrOk without waiting, so a dialog cannot stall the timed confirmation; the text is
    // kept because it is printed with the result.
    int answer(const platform::ui::DialogCall& c, QString&) override
    {
        ultima = c.text;
        return platform::ui::mrOk;
    }
    QString ultima;
};

} // namespace

// Loads the data into a copy of the database, drives the permission form as a user would, and
// checks the grants by counting them in the table. Only a wrong count changes the exit status; a
// missed time is just marked in the output.
int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_fiscal");

    // This connection outlives the block below and drops the copy at the end: PostgreSQL refuses
    // to drop a database while sessions are still connected to it, so the block's own connection
    // has to be gone first.
    auto admin = bench::criaCopia(origem, copia);
    int falhas = 0;
    {
        platform::db::ConnectionOptions o;
        o.dbname = copia;
        platform::db::Connection c(o);
        QElapsedTimer carga;
        carga.start();
        c.execScript(QString::fromUtf8(Dados));
        // Sent apart from the load because VACUUM cannot run inside a transaction block, and
        // several statements sent in one string run as one. It also gives the planner statistics
        // on the rows just inserted.
        c.execScript(QStringLiteral("VACUUM (ANALYZE)"));
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        std::printf("data: %lld groups, %lld materials, loaded in %.1f s\n",
                    c.scalar(QStringLiteral("select count(*) from korva_mat.grupo")).toLongLong(),
                    c.scalar(QStringLiteral("select count(*) from korva_mat.material")).toLongLong(), carga.elapsed() / 1000.0);
        const QString usuario = c.scalar(QStringLiteral("select session_user")).toString();

        module::LibraryLoad();
        module::DBSync(&c);
        Responde responde;
        // Installed before the form exists, so that boxes it raises are answered. The responder is
        // a local of this block, hence the reset to nullptr before it goes out of scope.
        platform::ui::Dialogs::setResponder(&responde);
        auto* f = platform::ui::Form::Create<fiscal::TF_GrupoAdicionaPermissao>();
        f->RDTodosMatProd->SetChecked(true);
        f->PermissaoDefault();
        f->Edit_Usuario->SetText(usuario);
        f->SelecionaRadioGrupo();
        // The list was already opened once on the line above, untimed, so the nine runs measure
        // reopening it and not the first load.
        const auto abre = bench::mede(9, [&] { f->SelecionaRadioGrupo(); });
        const int linhas = f->Q_FamiliaGrupo.RecordCount();
        std::printf("group list for a user: %d rows, %.1f ms median of 9, fastest %.1f ms (target < 200 ms)%s\n", linhas,
                    abre.mediana, abre.menor, abre.mediana < 200 ? "" : "  ABOVE TARGET");

        f->B_SelecionaTodos->Click();
        f->Edit_Usuario->SetText(usuario);
        // Timed once only: confirming writes the grants, so a second run would start from a
        // different table.
        const auto confirma = bench::mede(1, [&] { f->B_OKClick(nullptr); });
        // Counted in the table, not taken from the form's message. The seed insert does not set
        // manutencao, so the filter looks for what the confirmation wrote.
        const long long concedidos = c.scalar(QStringLiteral("select count(*) from korva_mat.grupo_usuario where usuario = session_user"
                                                             " and manutencao = 1")).toLongLong();
        std::printf("confirming %d groups: %.0f ms, %lld granted, \"%s\" (target < 2000 ms)%s\n", linhas, confirma.mediana,
                    concedidos, qPrintable(responde.ultima), confirma.mediana < 2000 ? "" : "  ABOVE TARGET");
        // A missed target is marked above; a confirmation that did not grant every group is a failure.
        if (concedidos != linhas) {
            std::printf("FAILED: %lld of %d groups granted\n", concedidos, linhas);
            ++falhas;
        }
        // The form goes before the library and the connection its queries work with.
        f->Free();
        platform::ui::Dialogs::setResponder(nullptr);
        module::LibraryExit();
    }
    admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copia));
    return falhas == 0 ? 0 : 1;
}
