// The employee form over 5 000 active cost objects: opening it on an employee
// (target < 500 ms) and "Selecionar Todos" on them (target < 1 s), through the
// form itself, opened from the partner hub. The data goes into a copy of the
// given database, dropped at the end.
//   korva-bench-funcionarios [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "module/Library.h"
#include "partners/staff/Entidade2Funcionario.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <cstdio>
#include <memory>

using namespace korva;

namespace {

// Times the employee form on partner 1, first by creating and freeing it seven times, then by
// running its select and clear methods on one form that stays open. The seed links every seventh
// cost object to the employee, 1, 8, 15 up to 4999, so 715 of the 5 000 are ticked at the start
// and the opening has a mixed list to show. The selection runs come last because they change those
// links. The final count is read from the link table itself.
const char* const Dados = R"SQL(
insert into korva.config_korva select where not exists (select 1 from korva.config_korva);
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico') on conflict do nothing;
insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, aprovacao, ativa)
  values (1, 1, 'MARIA DOS SANTOS', 'F', '529.982.247-25', 'S', 1);
insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, codigo_re)
  values (1, 1, 1, 'PR', 'MARIA DOS SANTOS', 1);
insert into korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo, classificacao)
  select g, 'OBJETO DE CUSTO ' || g, 1, (g / 100 + 1) || '.' || lpad((g % 100)::text, 2, '0') || '.' || g
    from generate_series(1, 5000) g;
insert into korva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario)
  select g, 1 from generate_series(1, 5000, 7) g;
)SQL";

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // Set before QApplication, whose constructor loads the platform plugin; a value given by the
    // user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The arguments are taken from the application object, which has already removed the options
    // Qt recognises, so the first one left after the program name is the database.
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_funcionarios");

    auto [admin, c] = bench::carregaCopia(origem, copia, Dados);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    module::LibraryLoad();
    module::DBSync(c.get());
    {
        auto* hub = platform::ui::Form::Create<partners::TF_Entidade2_Detalhe>();
        hub->PreparaDetalhe(1, false);
        hub->Show();
        QApplication::processEvents();
        // The time covers the whole life of the form, including the cancel and the free, not just
        // its appearance on screen.
        const auto abre = bench::mede(7, [&] {
            auto* f = platform::ui::Form::Create<partners::TF_Entidade2_Funcionario>(nullptr);
            f->Show();
            QApplication::processEvents();
            // Leaves no edit pending on the employee when the form is freed.
            f->qryFuncionario.Cancel();
            f->Free();
        });
        // The 5000 is a literal matching the seed, not a count taken from the form.
        std::printf("open on %d cost objects: %.1f ms (median of 7, fastest %.1f ms; target < 500 ms)%s\n", 5000, abre.mediana,
                    abre.menor, bench::marca(abre.mediana, 500));
        auto* f = platform::ui::Form::Create<partners::TF_Entidade2_Funcionario>(nullptr);
        f->Show();
        QApplication::processEvents();
        // Clearing first gives each run a full set to select. Without it, only the first run would
        // have rows left to add.
        const auto todos = bench::mede(7, [&] {
            f->DesmarcarTodos();
            f->SelecionarTodos();
        });
        // Here the previous measurement has just selected everything, so this is the cost of
        // selecting when the objects are already linked.
        const auto so = bench::mede(7, [&] { f->SelecionarTodos(); });
        // The linked rows are counted in the table rather than in the form: 715 right after the
        // load, and 5 000 once the whole selection has been stored. The slower of the two medians
        // is held against the target.
        std::printf("\"Desmarcar Todos\" then \"Selecionar Todos\": %.1f ms (median of 7); \"Selecionar Todos\" alone %.1f ms"
                    " (target < 1 s); %lld rows linked%s\n",
                    todos.mediana, so.mediana,
                    c->scalar(QStringLiteral("select count(*) from korva_ger.objeto_custo_funcionario")).toLongLong(),
                    bench::marca(std::max(todos.mediana, so.mediana), 1000));
        f->qryFuncionario.Cancel();
        f->Free();
        // The hub was opened first and is freed last, after the form that was opened over it.
        hub->Free();
    }
    module::LibraryExit();
    // The copy must have no open session when admin drops it, and the module has to let go of the
    // connection before it is destroyed.
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
