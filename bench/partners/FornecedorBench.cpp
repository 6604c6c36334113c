// The supplier form's "Fornecimento" tab: adding all 2 000 materials of one
// group at once (target < 4 s), and the group and material lists of a
// supplier with 5 000 materials opening (target < 300 ms), through the form
// itself, opened from the partner hub. The data goes into a copy of the given
// database, dropped at the end.
//   korva-bench-fornecedores [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "framework/Rotinas.h"
#include "module/Library.h"
#include "partners/suppliers/Entidade2Fornecedor.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>

using namespace korva;

namespace {

// Supplier 1 has 5 000 materials in 20 groups of family 2, 4 000 of them in
// group 1; supplier 2 has group 1 of family 1, whose 2 000 materials it lacks.
const char* const Dados = R"SQL(
insert into korva.config_korva select where not exists (select 1 from korva.config_korva);
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico') on conflict do nothing;
insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, aprovacao, ativa) values
  (1, 1, 'EMBALAGENS SERRA AZUL LTDA', 'J', '11.222.333/0001-81', 'S', 1),
  (2, 2, 'DISTRIBUIDORA PANTANAL LTDA', 'J', '11.444.777/0001-61', 'S', 1);
select setval('korva_ven.sq_entidade', 2);
insert into korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, tipo_pessoa, cgc)
  values (1, 1, 'EMBALAGENS SERRA AZUL LTDA', 'J', '11.222.333/0001-81'), (2, 2, 'DISTRIBUIDORA PANTANAL LTDA', 'J', '11.444.777/0001-61');
insert into korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
  select e, e, t.id_tipo_entidade from generate_series(1, 2) e, korva_ven.tipo_entidade t where t.codigo_tipo_entidade = 3;
select setval('korva_ven.sq_relacionamento_entidade', 2);
insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade') on conflict do nothing;
insert into korva_mat.identificacao values (1, 'Consumo', 1) on conflict do nothing;
insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS'), (2, 'INSUMOS');
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome)
  select 1, 1, 'CAIXAS' union all select 2, g, 'GRUPO ' || g from generate_series(1, 20) g;
insert into korva_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_unidade_medida, codigo_identificacao)
  select g, 'CAIXA PAPELÃO ' || g, 1, 1, 'UN', 1 from generate_series(1, 2000) g;
insert into korva_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_unidade_medida, codigo_identificacao)
  select 10000 + g, 'INSUMO ' || upper(md5(g::text)), 2, case when g <= 4000 then 1 else 2 + g % 19 end, 'UN', 1
    from generate_series(1, 5000) g;
insert into korva_mat.grupo_fornecedor (codigo_fornecedor, codigo_familia, codigo_grupo)
  select 1, 2, g from generate_series(1, 20) g union all select 2, 1, 1;
insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
                                           codigo_unidade_medida, codigo_material_fornecedor, descricao)
  select nextval('korva_mat.sq_material_fornecedor'), 1, 10000 + g, 'UN', 'F' || g, 'INSUMO DO FORNECEDOR ' || g
    from generate_series(1, 5000) g;
)SQL";

// Yes to every question.
class Sim : public platform::ui::Responder {
public:
    // Neither the call nor the string is looked at: a prompt for text would also get IDYES, with
    // its string left unchanged.
    int answer(const platform::ui::DialogCall&, QString&) override { return platform::ui::IDYES; }
};

} // namespace

// Works in two parts on two suppliers. Supplier 1 is only read: its form is opened repeatedly,
// then one open form refreshes its two lists. Supplier 2 is written to: its materials are deleted,
// the hub and form are opened anew, and the bulk add is timed, three times over. The parts share
// the variables hub and f, so the first pair is freed before the loop assigns new ones. Results go
// to stdout only, and the exit code does not depend on the targets.
int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // Needed before QApplication is constructed, since that is when the platform plugin is chosen.
    // It applies only when the variable is unset or empty.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    // The suffix gives this benchmark a copy name of its own: without an argument it is
    // korva_bench_fornecedores.
    const QString copia = origem + QStringLiteral("_fornecedores");

    // admin is used for nothing but the final DROP; the statements and forms in between work
    // through c.
    auto [admin, c] = bench::carregaCopia(origem, copia, Dados);
    // Line buffering makes each result appear as soon as its newline is written, also when the
    // output goes to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    module::LibraryLoad();
    module::DBSync(c.get());
    Sim sim;
    // Installed before the first form opens, so that a question asked during the run is answered
    // at once instead of waiting for a user. Only the address of sim is passed, so it has to live
    // until the responder is removed.
    platform::ui::Dialogs::setResponder(&sim);
    {
        auto* hub = platform::ui::Form::Create<partners::TF_Entidade2_Detalhe>();
        hub->PreparaDetalhe(1, false);
        hub->Show();
        QApplication::processEvents();
        // Opening the form reads every list; the tab's two lists are timed on their own too.
        const auto abre = bench::mede(7, [&] {
            auto* f = platform::ui::Form::Create<partners::TF_Entidade2_Fornecedor>(nullptr);
            f->Show();
            // The tab is brought to the front so that the timing includes showing it.
            f->PageControl1->SetActivePage(f->TS_Fornecimento);
            QApplication::processEvents();
            f->Free();
        });
        // A separate form, left open, on which the lists are refreshed without the cost of
        // creating it.
        auto* f = platform::ui::Form::Create<partners::TF_Entidade2_Fornecedor>(nullptr);
        f->Show();
        f->PageControl1->SetActivePage(f->TS_Fornecimento);
        QApplication::processEvents();
        // The arguments are supplier 1, family 2, group 1, the largest group in the data: 4 000 of
        // the supplier's 5 000 materials, the other 1 000 being spread over groups 2 to 20.
        const auto listas = bench::mede(11, [&] {
            f->AtualizaGridFamiliaGrupo(1, 2, 1);
            QApplication::processEvents();
        });
        // The first number is a literal that repeats the SQL and must be changed with it; the
        // group and current-group counts come from the open datasets.
        std::printf("\"Fornecimento\" of a supplier with %d materials (%d groups, %d in the current one): lists %.1f ms"
                    " (median of 11, fastest %.1f ms; target < 300 ms); the whole form opening %.1f ms (median of 7)%s\n",
                    5000, f->Q_Grupos.RecordCount(), f->Q_Materiais.RecordCount(), listas.mediana, listas.menor, abre.mediana,
                    bench::marca(listas.mediana, 300));
        f->Free();
        hub->Free();

        // The bulk add, on a copy of its starting point each time.
        std::vector<double> tempos;
        for (int i = 0; i < 3; ++i) {
            // Puts supplier 2 back to having no materials. Without it the second and third runs
            // would find the group already added. It runs before the form opens, so the form reads
            // the emptied list.
            c->execScript(QStringLiteral("delete from korva_mat.material_fornecedor where codigo_fornecedor = 2"));
            hub = platform::ui::Form::Create<partners::TF_Entidade2_Detalhe>();
            hub->PreparaDetalhe(2, false);
            hub->Show();
            f = platform::ui::Form::Create<partners::TF_Entidade2_Fornecedor>(nullptr);
            f->Show();
            f->PageControl1->SetActivePage(f->TS_Fornecimento);
            QApplication::processEvents();
            // Only the click and the events after it are timed, not the opening of the hub and
            // form. With one run the median is that run's time.
            tempos.push_back(bench::mede(1, [&] {
                                 f->AdicionaMaterialClick();
                                 QApplication::processEvents();
                             }).mediana);
            // Read before Free, as the dataset belongs to the form.
            const int linhas = f->Q_Materiais.RecordCount();
            f->Free();
            hub->Free();
            // The expected 2 000 is the size of family 1, group 1 in the data. A different count
            // is printed, yet its time still enters the median.
            if (linhas != 2000) std::printf("bulk add listed %d materials, not 2000\n", linhas);
        }
        // Sorting puts the fastest run at index 0 and the median of the three at index 1: 3100,
        // 2800 and 2900 ms become 2800, 2900, 3100, reported as median 2900 and fastest 2800.
        std::sort(tempos.begin(), tempos.end());
        // The count reflects the last run alone, because the delete at the top of the loop removed
        // the earlier ones.
        std::printf("adding the %lld materials of one group: %.0f ms (median of 3, fastest %.0f ms; target < 4 s)%s\n",
                    c->scalar(QStringLiteral("select count(*) from korva_mat.material_fornecedor where codigo_fornecedor = 2"))
                        .toLongLong(),
                    tempos[1], tempos[0], bench::marca(tempos[1], 4000));
    }
    // Removes the pointer to the local sim before main returns and destroys it.
    platform::ui::Dialogs::setResponder(nullptr);
    module::LibraryExit();
    // Closes the session on the copy, which would otherwise make the DROP fail.
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
