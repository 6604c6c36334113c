// The sales products of a material, through the material record form opened
// over the material list, as a buyer opens it: entering "Produtos" generates
// one product per size of the family (40 sizes, target < 2 s), and "Modifica"
// opens the product form with its fourteen lists (target < 300 ms), among
// 10 000 other products with their child rows. The data goes into a copy of
// the given database, dropped at the end.
//   korva-bench-produtos [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "framework/Tela.h"
#include "materials/Material.h"
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoDetalhe.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace korva;

namespace {

// Material 123 ("P", family 1) has 40 sizes to generate; material 200
// (family 2, no sizes) has product 50000 with rows in every child list;
// materials 1001-11000 have a product each, with a language and a GTIN.
const char* const Dados = R"SQL(
insert into korva.config_korva select where not exists (select 1 from korva.config_korva);
insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Frigorífico Benchmark', 'FRIG')
  on conflict do nothing;
select pkg_korva.set_empresa(1);
insert into korva.usuario_empresa values (session_user, 1) on conflict do nothing;
insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilograma'), ('CX', 'Caixa')
  on conflict do nothing;
insert into korva_mat.identificacao values (1, 'Venda', 1) on conflict do nothing;
insert into korva_mat.marca (codigo_marca, descricao) values (1, 'Vale') on conflict do nothing;
insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (10, 'CAMARA FRIA', 1);
insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values (1, 'L1', 'BOV', 'Bovinos', 'P');
insert into korva_mat.familia (codigo_familia, nome, codigo_unidade_medida, codigo_almoxarifado, codigo_identificacao,
                               codigo_marca, sequencial_linha, tipo_produto) values
  (1, 'Cortes por tamanho', 'KG', 10, 1, 1, 1, 'T'), (2, 'Cortes', 'KG', 10, 1, 1, 1, null), (3, 'Outros', 'KG', 10, 1, 1, 1, null);
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome, exportar_modulo_pdv) values (1, 1, 'Nobres', 0), (2, 1, 'Nobres', 0),
  (3, 1, 'Outros', 0);
insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)
  select trim(session_user), codigo_familia, codigo_grupo, 1 from korva_mat.grupo;
insert into korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao,
                                            codigo_tipo_tributacao) values (1, '101', '02013000', 'Carne bovina', 1);
insert into korva_ven.grupo_icms values (1, 5, 'Interno');
insert into korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao) values ('000', 'Tributada') on conflict do nothing;
insert into korva_ven.tipo_conservacao values (1, 'Congelado');
insert into korva_ven.tamanho (id_tamanho, sigla, descricao, codigo_tamanho)
  select t, 'T' || t, 'Tamanho ' || t, 100 + t from generate_series(1, 40) t;
insert into korva_mat.familia_tamanho (id_familia_tamanho, codigo_familia, id_tamanho, prefixo, sufixo)
  select t, 1, t, null, '-T' || t from generate_series(1, 40) t;
insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_marca, codigo_identificacao, codigo_almoxarifado, peso_bruto, peso_liquido, xyz,
                                id_tipo_item_efd, id_classificacao_fiscal)
  values (123, 'PICANHA', 'P', 'KG', 1, 1, 1, 1, 10, 1.2, 1, 'X', 1, 1), (200, 'ALCATRA', 'P', 'KG', 2, 1, 1, 1, 10, 1.2, 1, 'X', 1, 1);
insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_marca, codigo_identificacao, codigo_almoxarifado, peso_bruto, peso_liquido, xyz)
  select m, 'CORTE ' || m, 'P', 'KG', 3, 1, 1, 1, 10, 1, 1, 'X' from generate_series(1001, 11000) m;
insert into korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
  select codigo_material, 'KG', 1, 1 from korva_mat.material where codigo_material in (123, 200);
insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (123, 10), (200, 10);
insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, codigo_barra,
                               tipo, quantidade_caixa, peso_bruto, peso_liquido, especie_volume, sequencial_linha,
                               sequencial_grupo_icms, id_classificacao_fiscal, id_tipo_conservacao, dias_validade, forma_movimentacao,
                               movimentacao_producao)
  select m, m::text, 'CORTE ' || m, m, 'KG', '789' || lpad(m::text, 10, '0'), 'T', 1, 1, 1, 'CX', 1, 1, 1, 1, 30, 'C', 'A'
    from generate_series(1001, 11000) m
  union all
  select 50000, '200', 'ALCATRA', 200, 'KG', '7890000002004', 'T', 1, 1.2, 1, 'CX', 1, 1, 1, 1, 30, 'C', 'A';
insert into korva_pcp.idioma (id_idioma, descricao, unicode)
  select 1 + i, 'IDIOMA ' || (1 + i), 0 from generate_series(1, 4) i on conflict do nothing;
insert into korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
  select sequencial_produto, sequencial_produto, 1, descricao from korva_ven.produto
  union all select 60000 + i, 50000, 1 + i, 'Alcatra ' || i from generate_series(1, 4) i;
insert into korva_ven.produto_ean (id_produto_ean, sequencial_produto, codigo_empresa, empresa, codigo_ean, padrao)
  select sequencial_produto, sequencial_produto, 1, 'Frigorífico Benchmark', codigo_barra, '13' from korva_ven.produto;
insert into korva_ven.composicao (sequencial_composicao, sequencial_produto, codigo_almoxarifado, sequencial_produto_filho, quantidade,
                                  percentual_peso)
  select p, p, 10, 1001 + (p * 7) % 10000, 1, 10 from generate_series(1001, 11000) p
  union all select 60000 + i, 50000, 10, 1000 + i, 1, 10 from generate_series(1, 10) i;
insert into korva_ven.composicao_rastreabilidade select 60000 + i, 50000, 1000 + i from generate_series(1, 10) i;
insert into korva_ven.grupo_produto select 60000 + i, 50000, 1000 + i from generate_series(1, 10) i;
insert into korva_ven.produto_similar_pallet select 60000 + i, 50000, 1000 + i from generate_series(1, 10) i;
insert into korva_ven.composicao_certificado select 60000 + i, 50000, 'Componente ' || i, i, 10 from generate_series(1, 10) i;
insert into korva_ven.tabela_nutricional (id_tabela_nutricional, sequencial_produto, descricao, quantidade, percentual_diario, codigo)
  select 60000 + i, 50000, 'Nutriente ' || i, i || ' g', i || ' %', i from generate_series(1, 12) i;
insert into korva_ven.produto_template_exportacao select 60000 + i, 50000, 'Modelo ' || i from generate_series(1, 5) i;
select setval('korva_ven.sq_produto', 70000);
)SQL";

// Records what was said; No to every question (nothing is saved on closing).
class Nao : public platform::ui::Responder {
public:
    // Text of each dialog raised during the run, in order. Once the forms are freed, main prints
    // those that do not begin with "Dados alterados".
    QStringList ditos;
    // Answers at once without showing anything, so no dialog can hold up the run or a timing. The
    // second argument is left untouched.
    int answer(const platform::ui::DialogCall& c, QString&) override
    {
        ditos << c.text;
        return platform::ui::IDNO;
    }
};

} // namespace

// Runs the two measurements one after the other on a single pair of forms, then takes everything
// down in reverse: forms, responder, module, connection, database. Exit status is 0 even when a
// target is missed; the result is only in the printed lines.
int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins, which lets the forms be watched on
    // a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering makes each result appear as soon as it is printed, also when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    // With no argument the copy is "korva_bench_produtos". The name goes unquoted into the DROP
    // DATABASE at the end, so it has to be valid as a plain SQL identifier.
    const QString copia = origem + QStringLiteral("_produtos");

    // Two connections: c works in the copy, while admin stays aside to drop it, because PostgreSQL
    // cannot drop the database a session is connected to.
    auto [admin, c] = bench::carregaCopia(origem, copia, Dados);
    module::LibraryLoad();
    // The forms below are handed no connection of their own, so the module gets it before they are
    // created. It is a raw pointer: c keeps ownership and must outlive the module's use of it.
    module::DBSync(c.get());
    Nao nao;
    // Registered by address, so nao has to live until the responder is reset near the end.
    platform::ui::Dialogs::setResponder(&nao);
    {
        auto* lista = platform::ui::Form::Create<materials::TF_Material>();
        lista->MudaTipo(QStringLiteral("P"));
        // The record form works on the list's own Q_Material and DS_Material, so the list must
        // exist first and be freed last.
        auto* m = platform::ui::Form::Create<materials::TF_Material_Detalhe>(lista->Q_Material, lista->DS_Material,
                                                                              [] { return 0.0; });
        // Shows the material's record form, runs `passos` in it and closes it unsaved.
        const auto comMaterial = [&](int codigo, const std::function<void()>& passos) {
            // Closing and reopening makes the list read its rows again, so no round starts from
            // what the previous one left in the dataset.
            lista->Q_Material.Close();
            lista->Q_Material.Open();
            // A miss is printed because the times that follow would then not belong to the
            // material asked for.
            if (!lista->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), codigo)) std::printf("material %d not listed\n", codigo);
            // Queued before AlteraRegistro, since the modal form keeps control until it is closed.
            // The steps are copied into the closure, and m->Close() after them is what lets
            // AlteraRegistro return.
            platform::ui::ModalDriver::push([&, passos](platform::ui::Form&) {
                passos();
                m->Close();
            });
            m->Tipo_Operacao = QStringLiteral("U");
            m->AlteraRegistro(lista->Q_Material);
        };

        // Generation. A generated product has no fiscal classification of its
        // own and the rules refuse it; here each row takes what the rules ask,
        // as a buyer's family of sized products would need.
        auto padrao = m->Q_Produto.AfterInsert;
        // Runs the form's own handler first, so the values set here override its defaults. The
        // handler is held by reference and this one refers to locals of the block, so it must not
        // outlast them.
        m->Q_Produto.AfterInsert = [&](platform::db::DataSet& q) {
            padrao(q);
            // These codes have to match rows loaded by Dados: classification "101", ICMS group 5
            // and conservation type 1.
            framework::Campo(q, "CODIGO_CLASSIFICACAO_FISCAL").SetAsString(QStringLiteral("101"));
            framework::Campo(q, "CODIGO_GRUPO_ICMS").SetAsInteger(5);
            framework::Campo(q, "ID_TIPO_CONSERVACAO").SetAsInteger(1);
            framework::Campo(q, "DIAS_VALIDADE").SetAsInteger(30);
        };
        int gerados = 0;
        // Milliseconds per round: entradas covers only the change to the products page, inteiras
        // the whole trip through the record form.
        std::vector<double> entradas, inteiras;
        for (int i = 0; i < 5; ++i) {
            // Removes what the previous round stored, so that each of the five rounds generates
            // from nothing. It runs before either clock starts.
            c->execScript(QStringLiteral("delete from korva_ven.produto where codigo_material = 123"));
            QElapsedTimer inteira;
            inteira.start();
            comMaterial(123, [&] {
                m->ValidarTabelasFilhasProduto = false;
                QElapsedTimer t;
                t.start();
                // Activating the page is what sets off the generation. Events still queued are
                // then processed inside the timing, so deferred work such as painting counts too.
                m->PageControl1->SetActivePage(m->TS_Produtos);
                QApplication::processEvents();
                // Taken from nanoseconds to keep fractions of a millisecond: 1 500 000 ns gives
                // 1.5.
                entradas.push_back(double(t.nsecsElapsed()) / 1e6);
                // Read after the clock, so counting costs nothing in the result. Each round
                // overwrites it, leaving the last round's count.
                gerados = m->Q_Produto.RecordCount();
            });
            // Also includes reopening the list and locating the material, which comMaterial does
            // before the form is shown.
            inteiras.push_back(double(inteira.nsecsElapsed()) / 1e6);
        }
        // Puts the form's own handler back, so the product form below is measured with the normal
        // behaviour.
        m->Q_Produto.AfterInsert = padrao;
        // Once sorted, index 0 is the fastest and index 2 the median of five: 900, 950, 1000,
        // 1100, 1400 gives 1000.
        std::sort(entradas.begin(), entradas.end());
        std::sort(inteiras.begin(), inteiras.end());
        // Counted in the database, not in the dataset, so it shows what was really stored although
        // the form was closed unsaved. It reflects the last round, as each one begins with the
        // delete.
        const int gravados =
            c->scalar(QStringLiteral("select count(*) from korva_ven.produto where codigo_material = 123")).toInt();
        std::printf("generating the %d sizes of a family on entering \"Produtos\": %.0f ms (median of 5, fastest %.0f ms;"
                    " target < 2 s), %.0f ms with the record form's opening and closing; %d listed, %d stored%s\n",
                    40, entradas[2], entradas[0], inteiras[2], gerados, gravados, bench::marca(entradas[2], 2000));

        // The product form: from the "Modifica" click until it is shown with its lists.
        std::vector<double> aberturas;
        int linhas = 0;
        // All eleven openings happen inside one showing of the record form. The products page is
        // entered before any clock starts, so its cost stays out of these times.
        comMaterial(200, [&] {
            m->PageControl1->SetActivePage(m->TS_Produtos);
            QApplication::processEvents();
            for (int i = 0; i < 11; ++i) {
                QElapsedTimer t;
                // Queued ahead of the click because the product form is modal too. Holding t by
                // reference works since Click() returns only after the form has closed, within the
                // same round.
                platform::ui::ModalDriver::push([&](platform::ui::Form& f) {
                    QApplication::processEvents();
                    aberturas.push_back(double(t.nsecsElapsed()) / 1e6);
                    // The cast is unchecked: it relies on "Modifica" opening this form and no
                    // other while the step is queued.
                    auto& p = static_cast<materials::TF_Material_Detalhe_Produto&>(f);
                    // Starts again at each opening, so the printed figure is the rows of one
                    // opening and not the sum of eleven.
                    linhas = 0;
                    for (platform::db::Query* q : p.Listas()) linhas += q->RecordCount();
                    p.Close();
                });
                // Started after the push, so that queueing the step is not timed.
                t.start();
                m->Produtos->Modifica->Click();
            }
        });
        // With eleven times the median is index 5, the sixth smallest. If no opening ran the
        // vector is empty, and the guards below print 0.0 instead of indexing it.
        std::sort(aberturas.begin(), aberturas.end());
        std::printf("opening the product form with its 14 lists (%d rows): %.1f ms (median of %zu, fastest %.1f ms; target < 300 ms)%s\n",
                    linhas, aberturas.empty() ? 0.0 : aberturas[aberturas.size() / 2], aberturas.size(),
                    aberturas.empty() ? 0.0 : aberturas.front(),
                    bench::marca(aberturas.empty() ? 0.0 : aberturas[aberturas.size() / 2], 300));
        // Catches both a failure noted by the driver and a step still queued because its form
        // never appeared.
        if (!platform::ui::ModalDriver::failures().isEmpty() || !platform::ui::ModalDriver::empty())
            std::printf("a form was left open: %s\n", qPrintable(platform::ui::ModalDriver::failures().join(u", ")));
        // Freed before the list, whose dataset it uses.
        m->Free();
        lista->Free();
    }
    // Closing unsaved may bring up the "Dados alterados" question, which is expected. Anything
    // else said, such as a refused rule, is printed because it may mean the timed work was not
    // done in full.
    QStringList inesperados;
    for (const QString& d : nao.ditos)
        if (!d.startsWith(QStringLiteral("Dados alterados"))) inesperados << d;
    if (!inesperados.isEmpty()) std::printf("messages: %s\n", qPrintable(inesperados.join(u" | ")));
    platform::ui::Dialogs::setResponder(nullptr);
    // The module still holds the raw pointer to the connection, so it is shut down before c is
    // released.
    module::LibraryExit();
    c.reset();
    // Works only once c is closed, as PostgreSQL refuses to drop a database that still has
    // sessions.
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
