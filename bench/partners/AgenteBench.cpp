// The sales-agent form with 20 000 customers in the agent's regions: "Todos"
// adding them all (target < 2 s), opening the customer list (target
// < 500 ms) and "Selecionar Todos" (target < 1 s), through the form opened
// on the partner hub. The data goes into a copy of the given database,
// dropped at the end.
//   korva-bench-agentes [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "module/Library.h"
#include "partners/agents/Entidade2Representante.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>

using namespace korva;

namespace {

// Loads the seed below, opens the hub and the agent form on partner 1, and times the form's own
// methods by calling them directly. The bulk insert comes first because the list and selection
// timings work on the customers it leaves behind. The seed spreads the customers over the agent's
// 40 regions with 1001 + g % 40: g = 40 falls in region 1001, g = 39 in region 1040, and each
// region gets 500. A missed target shows only in the printed text, as main returns 0 either way.
const char* const Dados = R"SQL(
insert into korva.config_korva select where not exists (select 1 from korva.config_korva);
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico') on conflict do nothing;
insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, aprovacao, ativa)
  values (1, 1, 'AGENTE DE VENDAS', 'F', '529.982.247-25', 'S', 1);
insert into korva_fin.representante (codigo_representante, id_entidade, razao_social, tipo_agente) values (1, 1, 'AGENTE DE VENDAS', 'S');
insert into korva_fin.setor_venda values (1001, 'SETOR A'), (1002, 'SETOR B');
insert into korva_fin.regiao_venda (sequencial_regiao_venda, nome, sequencial_setor_venda)
  select 1000 + g, 'REGIÃO ' || g, 1001 + g % 2 from generate_series(1, 40) g;
insert into korva_fin.regiao_representante (sequencial_regiao_representant, sequencial_regiao_venda, codigo_representante)
  select nextval('korva_fin.sq_regiao_representante'), 1000 + g, 1 from generate_series(1, 40) g;
insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, aprovacao, ativa)
  select 100000 + g, 100000 + g, 'CLIENTE ' || g, 'J', (100000 + g)::text, 'S', 1 from generate_series(1, 20000) g;
insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia, cgc, sequencial_regiao_venda)
  select 100000 + g, 100000 + g, 'CLIENTE ' || g, 'FANTASIA ' || g, (100000 + g)::text, 1001 + g % 40
    from generate_series(1, 20000) g;
)SQL";

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // Has to come before QApplication, which picks its platform plugin while being constructed. A
    // value already set in the environment wins, so the forms can still be watched on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_agentes");

    // c works on the copy and owns that connection; admin is kept aside for the DROP at the end.
    auto [admin, c] = bench::carregaCopia(origem, copia, Dados);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    module::LibraryLoad();
    module::DBSync(c.get());
    {
        auto* hub = platform::ui::Form::Create<partners::TF_Entidade2_Detalhe>();
        hub->PreparaDetalhe(1, false);
        hub->Show();
        QApplication::processEvents();
        auto* f = platform::ui::Form::Create<partners::TF_Entidade2_Representante>(nullptr);
        f->Show();
        QApplication::processEvents();
        // Each run starts from an agent without customers (the clean-up is not timed).
        // "Todos" is the dialog's statement and commit, then the form's list reopened.
        std::vector<double> vezes, insercoes;
        for (int i = 0; i < 3; ++i) {
            c->execScript(QStringLiteral("delete from korva_fin.cliente_representante"));
            double insercao = 0;
            // The outer time covers creating the dialog, the insert, freeing the dialog and
            // reopening the list. The delete above stays outside it.
            const auto uma = bench::mede(1, [&] {
                auto* d = platform::ui::Form::Create<partners::TF_Entidade2_Representante_Adiciona_Cliente>(*f);
                d->rgOpcao->SetItemIndex(3);
                // Nested measurement of the OK click alone. With a single run, menor is simply
                // that run's time, handed out through the captured insercao.
                insercao = bench::mede(1, [&] { d->B_OKClick(); }).menor;
                d->Free();
                f->AbreClientes();
            });
            vezes.push_back(uma.menor);
            insercoes.push_back(insercao);
        }
        std::sort(vezes.begin(), vezes.end());
        std::sort(insercoes.begin(), insercoes.end());
        // After sorting three values, index 1 is the median and index 0 the fastest: 1500, 1200
        // and 1300 ms give 1300 and 1200. The insert times are sorted on their own, so
        // insercoes[1] may belong to a different run than vezes[1].
        const bench::Tempos todos{vezes[1], vezes[0]};
        // Counts the last run's links only, since each run begins by emptying the table.
        const long long links = c->scalar(QStringLiteral("select count(*) from korva_fin.cliente_representante")).toLongLong();
        std::printf("\"Todos\" adding %lld customers, the list reopened: %.1f ms (median of 3, fastest %.1f ms; target < 2 s);"
                    " of which the statement and its commit %.1f ms%s\n",
                    links, todos.mediana, todos.menor, insercoes[1], bench::marca(todos.mediana, 2000));
        const auto abre = bench::mede(7, [&] { f->AbreClientes(); });
        std::printf("customer list of %d rows opened: %.1f ms (median of 7, fastest %.1f ms; target < 500 ms)%s\n",
                    f->Clientes.Q.RecordCount(), abre.mediana, abre.menor, bench::marca(abre.mediana, 500));
        // Clearing before selecting makes each of the seven runs start its selection from an
        // unmarked list, instead of finding the marks of the run before.
        const auto marca = bench::mede(7, [&] {
            f->MarcaClientes(0);
            f->MarcaClientes(1);
        });
        // Each inversion works on what the previous one left, starting from the full selection
        // made above.
        const auto so = bench::mede(7, [&] { f->MarcaClientes(2); });
        // The target is checked against the slower of the two medians.
        std::printf("\"Desmarcar Todos\" then \"Selecionar Todos\": %.1f ms (median of 7); \"Inverter Seleção\" alone %.1f ms"
                    " (target < 1 s)%s\n",
                    marca.mediana, so.mediana, bench::marca(std::max(marca.mediana, so.mediana), 1000));
        // Drops any edit still pending on the dataset before the form goes away.
        f->Q_Papel.Cancel();
        f->Free();
        hub->Free();
    }
    module::LibraryExit();
    // PostgreSQL refuses to drop a database that still has sessions, so the connection to the copy
    // is closed first. It must also outlive LibraryExit, because the module was given only a raw
    // pointer to it.
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
