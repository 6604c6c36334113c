// The agent form's pages: commissions, preferences with the assignment
// lists, customers, sales team; the list dialogs; the customer additions;
// the commission payment criteria.
#include "partners/agents/Entidade2Representante.h"
#include "partners/agents/Entidade2RepresentanteInterno.h"

#include "framework/Controles.h"
#include "framework/CpfCnpj.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/ListaDependente.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteRegistros.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/PlanosReutilizados.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
using agente::confirma;
using agente::declaraEscrita;
using agente::informa;
using agente::kTag;
using agente::naoVinculado;
using agente::novaLinhaLista;
using agente::recusaRepetido;
using agente::sqlTodas;

// Builds the agent form's pages and runs the dialogs opened from them. Single fields are bound to
// the agent record in Q_Papel, while an assignment list keeps its query, statements, grid and
// buttons together in one member that handlers and dialogs share. A typical change goes from a
// button to Prepara, then to the list's cached query, and from there to the database when the
// pending rows are applied. Some queries drive others: moving in the sectors reopens the regions,
// and moving in the commission type reopens its bands. Customers work differently: their rows hold
// only ticks, and separate statements change the links.
TF_Entidade2_Representante_Detalhe_Regiao* F_Entidade2_Representante_Detalhe_Regiao = nullptr;
TF_Entidade2_Representante_Detalhe_Linha* F_Entidade2_Representante_Detalhe_Linha = nullptr;
TF_Entidade2_Representante_Adiciona_Cliente* F_Entidade2_Representante_Adiciona_Cliente = nullptr;
TF_CriterioPagamentoComissao* F_CriterioPagamentoComissao = nullptr;

namespace {

// A column of buttons beside a list (the kit's).
constexpr auto& botoes = ColunaBotoes;

// The customers of the agent's regions (optionally one region, one sector)
// that are not blocked and have no link to the agent, active or excluded.
const QString kClientesDasRegioes =
    u"  FROM KORVA_FIN.CLIENTE C\n"
     "  JOIN KORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA\n"
     " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.REGIAO_REPRESENTANTE RR\n"
     "                WHERE RR.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA\n"
     "                  AND RR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE AND RR.SEQUENCIAL_REGIAO_REPRESENTANT > 0)\n"
     // Read once before the insert adds to the same table (a hashed list, not a search per row).
     "   AND C.CODIGO_CLIENTE NOT IN (SELECT L.CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE_REPRESENTANTE L\n"
     "                                 WHERE L.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE)\n"_s;
// A customer whose latest block entry is a block: the entries read once into
// a hashed list, not searched per customer.
const QString kNaoBloqueado =
    u"   AND C.CODIGO_CLIENTE NOT IN (SELECT B.CODIGO_CLIENTE FROM (SELECT DISTINCT ON (H.CODIGO_CLIENTE) H.CODIGO_CLIENTE, H.TIPO\n"
     "                                  FROM KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE H\n"
     "                                 ORDER BY H.CODIGO_CLIENTE, H.ID_HISTORICO_BLOQUEIO DESC) B WHERE B.TIPO = 'B')\n"_s;

} // namespace

// ---- commissions --------------------------------------------------------------------

void TF_Entidade2_Representante::criaComissoes()
{
    auto* v = new QVBoxLayout(TS_Comissoes);
    auto* topo = new QWidget(TS_Comissoes);
    v->addWidget(topo);
    auto* ds = &DS_Papel;
    // Makes the exit handler for both commission type fields, the agent's own and the team's. The
    // flag equipe decides what follows a successful lookup: the team's type copies COMPOSICAO into
    // the agent record, the agent's own type reloads the figures through abreTipoComissao. The
    // field names are captured as bare pointers, so callers must pass string literals or other
    // text that outlives the handler.
    auto tipoComissao = [this](const char* campo, const char* descricao, bool equipe) {
        return [this, campo, descricao, equipe](CampoCodificado& c) {
            // Leaving the field while the record is only being browsed does nothing, because the
            // code below writes to Q_Papel and that needs the record in editing.
            if (!Editando(Q_Papel)) return;
            const QVariant id = Valor(Q_Papel, campo);
            // An emptied code is accepted without a lookup or a message; only what was shown for
            // the former type is removed.
            if (Vazio(id)) {
                if (equipe) Campo(Q_Papel, descricao).Clear();
                c.Descricao->clear();
                return;
            }
            db::Query t;
            t.SQL().SetText(kTag + u" SELECT DESCRICAO, COMPOSICAO FROM KORVA_FIN.TIPO_COMISSAO WHERE ID_TIPO_COMISSAO = :ID"_s);
            t.ParamByName(u"ID"_s).SetValue(id);
            t.Open();
            // An unknown code returns before anything is copied into the record, and the focus
            // goes back to the code so that it can be corrected.
            if (t.IsEmpty()) {
                ui::Dialogs::MessageDlg(u"Tipo de Comissão não Cadastrado !"_s, ui::MsgDlgType::Error, ui::mbOK);
                c.Descricao->clear();
                c.Edit->setFocus();
                return;
            }
            Campo(Q_Papel, descricao).SetValue(Valor(t, "DESCRICAO"));
            c.Descricao->SetCaption(Campo(t, "DESCRICAO").AsString());
            if (equipe) Campo(Q_Papel, "COMPOSICAO").SetValue(Valor(t, "COMPOSICAO"));
            else abreTipoComissao();
        };
    };
    // Items and stored values pair by position, and the letters are not always initials: Filial is
    // stored as D, Suplente as P, Promotor as T and Demonstrador as M. Adding an item to one list
    // without adding its value at the same place in the other would shift the meaning of those
    // after it. The letters S and G matter elsewhere too, since the manager lookup of the sales
    // team page selects agents by them.
    Comissao = std::make_unique<LinhasCampos>(topo, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Tipo do Agente"_s, .campo = u"TIPO_AGENTE"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoAgente"_s,
         .itens = {u"Gerente"_s, u"Supervisor"_s, u"Vendedor"_s, u"Representante"_s, u"Filial"_s, u"Suplente"_s, u"Promotor"_s,
                   u"Demonstrador"_s, u"Operador de Telemarketing"_s, u"Atendente"_s},
         .valores = {u"G"_s, u"S"_s, u"V"_s, u"R"_s, u"D"_s, u"P"_s, u"T"_s, u"M"_s, u"O"_s, u"A"_s}, .colunas = 5},
        {.rotulo = u"Tipo Comissão"_s, .campo = u"ID_TIPO_COMISSAO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtTipoComissao"_s,
         .largura = 70,
         .codigo = {.tabela = u"KORVA_FIN.TIPO_COMISSAO"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_TIPO_COMISSAO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(kTag + u" SELECT ID_TIPO_COMISSAO \"Código\", DESCRICAO \"Descrição\""
                                                      " FROM KORVA_FIN.TIPO_COMISSAO"_s, 1, 2, Operador::Contendo);
                    },
                    .aoSair = tipoComissao("ID_TIPO_COMISSAO", "DESCRICAO_TIPO_COMISSAO", false)}},
        {.rotulo = u"Tipo Fechamento Comissão"_s, .campo = u"ID_TIPO_FECHAMENTO_COMISSAO"_s, .tipo = TipoCampo::Codigo,
         .nome = u"edtTipoFechamento"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_FIN.TIPO_FECHAMENTO_COMISSAO"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"ID_TIPO_FECHAMENTO_COMISSAO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(kTag + u" SELECT ID_TIPO_FECHAMENTO_COMISSAO \"Código\", DESCRICAO \"Descrição\""
                                                      " FROM KORVA_FIN.TIPO_FECHAMENTO_COMISSAO"_s, 1, 2, Operador::Contendo);
                    }}},
    });
    // The control is found by the name given in the field list above, so renaming it there without
    // changing it here would break the link.
    rgTipoAgente = Comissao->get<ui::DBRadioGroup>("rgTipoAgente");
    // This field has no exit handler of its own: the kit finds the description from the table
    // given above. Copying the found text into the record keeps the record's description in step
    // with the code, and it is done only in editing because a browsed record cannot be written.
    Comissao->codificado(u"edtTipoFechamento"_s)->AoEncontrar = [this](CampoCodificado& c) {
        if (Editando(Q_Papel)) Campo(Q_Papel, "DESC_TIPO_FECHAMENTO_COMISSAO").SetAsString(c.Descricao->text());
    };

    // The commission type's figures.
    Q_Tipo_Comissao.SQL().SetText(kTag + u" SELECT T.*, CASE T.COMPOSICAO WHEN 'S' THEN 'Padrão' WHEN 'O' THEN 'Sobre Preço'"
                                         " WHEN 'R' THEN 'Repasse' ELSE 'Margem' END METODO\n"
                                         "  FROM KORVA_FIN.TIPO_COMISSAO T WHERE T.ID_TIPO_COMISSAO = :ID_TIPO_COMISSAO"_s);
    // Ordering by the start of the range makes the grid read from the lowest band up.
    Q_Comissao_Variavel.SQL().SetText(kTag + u" SELECT TIPO, DESCRICAO, FAIXA_INICIAL, FAIXA_FINAL, PREMIO"
                                             " FROM KORVA_FIN.TIPO_COMISSAO_VARIAVEL WHERE ID_TIPO_COMISSAO = :ID_TIPO_COMISSAO"
                                             " ORDER BY FAIXA_INICIAL"_s);
    // The formats are set in AfterOpen, so they are put on the fields again each time the query is
    // opened.
    Q_Tipo_Comissao.AfterOpen = [](db::DataSet& q) {
        for (const char* c : {"COMISSAO_FIXA", "COMISSAO_VARIAVEL", "FATURAMENTO", "LIQUIDACAO"})
            Campo(q, c).DisplayFormat = u"##0.00"_s;
    };
    // Links the variable bands to the commission type by hand. The bands are closed first, then
    // bound to the current type's ID and opened again, so the grid cannot go on showing the bands
    // of the type that was current before.
    Q_Tipo_Comissao.AfterScroll = [this](db::DataSet& q) {
        Q_Comissao_Variavel.Close();
        Q_Comissao_Variavel.ParamByName(u"ID_TIPO_COMISSAO"_s).SetValue(Valor(q, "ID_TIPO_COMISSAO"));
        Q_Comissao_Variavel.Open();
    };
    auto* figuras = new QWidget(TS_Comissoes);
    v->addWidget(figuras);
    auto* f = new LinhasCampos(figuras, &DS_Tipo_Comissao, {
        {.rotulo = u"Método"_s, .campo = u"METODO"_s, .tipo = TipoCampo::Exibe, .nome = u"lblMetodo"_s, .largura = 100},
        {.rotulo = u"Fixa"_s, .campo = u"COMISSAO_FIXA"_s, .tipo = TipoCampo::Exibe, .nome = u"lblFixa"_s, .largura = 60,
         .mesmaLinha = true},
        {.rotulo = u"Variável"_s, .campo = u"COMISSAO_VARIAVEL"_s, .tipo = TipoCampo::Exibe, .nome = u"lblVariavel"_s, .largura = 60,
         .mesmaLinha = true},
        {.rotulo = u"Faturamento"_s, .campo = u"FATURAMENTO"_s, .tipo = TipoCampo::Exibe, .nome = u"lblFaturamento"_s, .largura = 60,
         .mesmaLinha = true},
        {.rotulo = u"Liquidação"_s, .campo = u"LIQUIDACAO"_s, .tipo = TipoCampo::Exibe, .nome = u"lblLiquidacao"_s, .largura = 60,
         .mesmaLinha = true},
    });
    // No member owns these display fields, so their life is tied to the container: when the widget
    // is destroyed the lambda deletes them. The other field groups of this page are held by
    // unique_ptr members and need no such connection.
    connect(figuras, &QObject::destroyed, [f] { delete f; });

    // Commission by team (supervisors and managers).
    gbComissaoEquipe = new ui::GroupBox(u"Recebe Comissão por Equipe"_s, TS_Comissoes);
    gbComissaoEquipe->setObjectName(u"gbComissaoEquipe"_s);
    v->addWidget(gbComissaoEquipe);
    auto* ge = new QVBoxLayout(gbComissaoEquipe);
    auto* equipe = new QWidget(gbComissaoEquipe);
    ge->addWidget(equipe);
    // For a check field the first value is stored when it is ticked and the second when it is not,
    // here 1 and 0. The team's type uses the same exit handler as the agent's own, with the flag
    // set to true.
    Equipe = std::make_unique<LinhasCampos>(equipe, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Recebe Comissão por Equipe"_s, .campo = u"RECEBE_COMISSAO_EQUIPE"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbRecebeComissaoEquipe"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Tipo Comissão"_s, .campo = u"ID_TIPO_COMISSAO_EQUIPE"_s, .tipo = TipoCampo::Codigo,
         .nome = u"edtTipoComissaoEquipe"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_FIN.TIPO_COMISSAO"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_TIPO_COMISSAO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(kTag + u" SELECT ID_TIPO_COMISSAO \"Código\", DESCRICAO \"Descrição\","
                                                      " CASE COMPOSICAO WHEN 'S' THEN 'Padrão' WHEN 'O' THEN 'Sobre Preço'"
                                                      " WHEN 'R' THEN 'Repasse' ELSE 'Margem' END \"Método Apuração\""
                                                      " FROM KORVA_FIN.TIPO_COMISSAO"_s, 1, 2, Operador::Contendo);
                    },
                    .aoSair = tipoComissao("ID_TIPO_COMISSAO_EQUIPE", "DESCRICAO_TIPO_COMISSAO_EQUIPE", true)}},
    });
    cbRecebeComissaoEquipe = Equipe->get<ui::DBCheckBox>("cbRecebeComissaoEquipe");
    cbRecebeComissaoEquipe->OnClick = [this](QObject*) { HabilitaComissaoEquipe(cbRecebeComissaoEquipe->isChecked() ? 1 : 0); };
    // Qt emits toggled for a change made by code as well as by the user, so the team controls also
    // follow the box when its state is set by the program. One click may reach
    // HabilitaComissaoEquipe both ways, so that method has to give the same result when it runs
    // twice with the same value.
    connect(cbRecebeComissaoEquipe, &QCheckBox::toggled, this,
            [this](bool sim) { HabilitaComissaoEquipe(sim ? 1 : 0); });
    PnlBaseCalculo = new QWidget(gbComissaoEquipe);
    PnlBaseCalculo->setObjectName(u"PnlBaseCalculo"_s);
    auto* pb = new QHBoxLayout(PnlBaseCalculo);
    pb->setContentsMargins(0, 0, 0, 0);
    auto* base = Liga(new ui::DBRadioGroup(u"Base para o Cálculo"_s, PnlBaseCalculo), ds, "BASE_COMISSAO_SUPERVISOR", "rgBaseCalculo");
    base->SetItems({u"Valor Comissão Equipe"_s, u"Valor Liquidação Equipe"_s});
    // The values pair with the items by position: Valor Comissão Equipe is stored as C and Valor
    // Liquidação Equipe as L.
    base->Values = {u"C"_s, u"L"_s};
    base->SetColumns(2);
    pb->addWidget(base);
    ge->addWidget(PnlBaseCalculo);

    PageComissoes = new ui::PageControl(TS_Comissoes);
    PageComissoes->setObjectName(u"PageComissoes"_s);
    v->addWidget(PageComissoes, 1);
    TS_ComissaoVariavel = PageComissoes->AddSheet(u"TS_ComissaoVariavel"_s, u"Critério para Comissão Variável"_s);
    TS_PagamentoComissao = PageComissoes->AddSheet(u"TS_PagamentoComissao"_s, u"Critério para Pagamento Comissão"_s);
    auto* cv = new QVBoxLayout(TS_ComissaoVariavel);
    GridComissaoVariavel = new ui::DBGrid(TS_ComissaoVariavel);
    GridComissaoVariavel->setObjectName(u"GridComissaoVariavel"_s);
    GridComissaoVariavel->SetDataSource(&DS_Comissao_Variavel);
    // The bands belong to the commission type and not to the agent, so they can only be read on
    // this page.
    GridComissaoVariavel->SetReadOnly(true);
    GridComissaoVariavel->SetColumns({{u"TIPO"_s, u"Tipo"_s, 90}, {u"DESCRICAO"_s, u"Descrição"_s, 260},
                                      {u"FAIXA_INICIAL"_s, u"De %"_s, 70}, {u"FAIXA_FINAL"_s, u"Até %"_s, 70},
                                      {u"PREMIO"_s, u"Prêmio %"_s, 70}});
    cv->addWidget(GridComissaoVariavel);

    // Commission payment criteria.
    auto& c = Criterios;
    // The window sum puts the company's total on every one of its rows, so the total can be read
    // from whichever row is current. With rows of 60 and 40 for company 1 and one of 50 for
    // company 2, PERCENTUAL_TOTAL is 100, 100 and 50. The server works it out when the query
    // opens. The inner joins drop a criterion whose title kind, entity or company does not exist.
    c.Q.SQL().SetText(kTag + u" SELECT P.*, ET.CODIGO_ESPECIE, ET.DESCRICAO, E.CODIGO_ENTIDADE, E.NOME, EM.RAZAO_SOCIAL EMPRESA,\n"
                             "       SUM(P.PERCENTUAL_PAGAMENTO) OVER (PARTITION BY P.CODIGO_EMPRESA) PERCENTUAL_TOTAL\n"
                             "  FROM KORVA_FIN.CRITERIO_PAGAMENTO_COMISSAO P\n"
                             "  JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = P.SEQUENCIAL_ESPECIE_TITULO\n"
                             "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
                             "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
                             " WHERE P.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE\n"
                             " ORDER BY P.CODIGO_EMPRESA, E.NOME"_s);
    // Only the table's own columns are written. The codes, names and total that the query joins in
    // are there for display, and the keys behind them are what the insert needs.
    c.Upd.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_FIN.CRITERIO_PAGAMENTO_COMISSAO (ID_CRITERIO_PAGAMENTO_COMISSAO,"
                                     " CODIGO_REPRESENTANTE, SEQUENCIAL_ESPECIE_TITULO, PERCENTUAL_PAGAMENTO, ID_ENTIDADE, CODIGO_EMPRESA)\n"
                                     "VALUES (:ID_CRITERIO_PAGAMENTO_COMISSAO, :CODIGO_REPRESENTANTE, :SEQUENCIAL_ESPECIE_TITULO,"
                                     " :PERCENTUAL_PAGAMENTO, :ID_ENTIDADE, :CODIGO_EMPRESA)"_s);
    // The OLD_ parameter carries the key as it was read, so the row is found by its stored
    // identity and not by what the edited row holds.
    c.Upd.ModifySQL().SetText(kTag + u" UPDATE KORVA_FIN.CRITERIO_PAGAMENTO_COMISSAO SET CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE,"
                                     " SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO, PERCENTUAL_PAGAMENTO = :PERCENTUAL_PAGAMENTO,"
                                     " ID_ENTIDADE = :ID_ENTIDADE, CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                     " WHERE ID_CRITERIO_PAGAMENTO_COMISSAO = :OLD_ID_CRITERIO_PAGAMENTO_COMISSAO"_s);
    c.Upd.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_FIN.CRITERIO_PAGAMENTO_COMISSAO"
                                     " WHERE ID_CRITERIO_PAGAMENTO_COMISSAO = :OLD_ID_CRITERIO_PAGAMENTO_COMISSAO"_s);
    c.Q.AfterOpen = [](db::DataSet& q) {
        Campo(q, "PERCENTUAL_PAGAMENTO").DisplayFormat = u",#,##0.00"_s;
        Campo(q, "PERCENTUAL_TOTAL").DisplayFormat = u",#,##0.00"_s;
    };
    // A new criterion gets its key and its agent here, so the dialog asks only for the remaining
    // columns. The key comes from a sequence, and a row that is cancelled afterwards leaves a gap
    // in the numbering.
    c.Q.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_CRITERIO_PAGAMENTO_COMISSAO").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_CRITERIO_PAGAMENTO_COMISSAO"_s));
        Campo(q, "CODIGO_REPRESENTANTE").SetAsFloat(double(CodigoRepresentante()));
    };
    // The entity of a criterion must also be registered as a supplier. The lookup asks FORNECEDOR
    // for the same column it searches by, so an empty result simply means that there is no such
    // supplier. Throwing after the message stops the post and leaves the row unsaved.
    c.Q.BeforePost = [](db::DataSet& q) {
        if (Vazio(RetornaCampo(u"KORVA_MAT.FORNECEDOR"_s, u"ID_ENTIDADE"_s, u"ID_ENTIDADE"_s, {}, Valor(q, "ID_ENTIDADE")))) {
            informa(u"Entidade não cadastrada como Fornecedor!"_s);
            throw platform::Abort();
        }
    };
    // The label is created before the scroll handler that writes to it is set, because that
    // handler uses the pointer without testing it.
    lblPercentualTotal = RotuloDescricao(TS_PagamentoComissao, u"lblPercentualTotal"_s);
    // DisplayText applies the format set in AfterOpen, so the label shows the total with two
    // decimals, as the grid shows its percentages.
    c.Q.AfterScroll = [this](db::DataSet& q) { lblPercentualTotal->SetCaption(Campo(q, "PERCENTUAL_TOTAL").DisplayText()); };
    auto* pc = new QHBoxLayout(TS_PagamentoComissao);
    auto* esquerda = new QVBoxLayout;
    pc->addLayout(esquerda, 1);
    // The call also receives the list itself, whose Grid pointer is used further down for the
    // double click, so the grid has to be built before that handler is set.
    esquerda->addWidget(grade(TS_PagamentoComissao, c, "GridPagamentoComissao",
                              {{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"CODIGO_ESPECIE"_s, u"Código Espécie"_s, 100},
                               {u"PERCENTUAL_PAGAMENTO"_s, u"% Pagamento"_s, 90}, {u"CODIGO_ENTIDADE"_s, u"Código Entidade"_s, 100},
                               {u"NOME"_s, u"Razão Social"_s, 260}}),
                        1);
    auto* total = new QHBoxLayout;
    total->addWidget(new ui::Label(u"Percentual Total"_s, TS_PagamentoComissao));
    total->addWidget(lblPercentualTotal, 1);
    esquerda->addLayout(total);
    c.Adiciona = Botao(TS_PagamentoComissao, u"B_AdicionaCriterio"_s, u"Adiciona"_s);
    c.Modifica = Botao(TS_PagamentoComissao, u"B_ModificaCriterio"_s, u"Modifica"_s);
    c.Exclui = Botao(TS_PagamentoComissao, u"B_ExcluiCriterio"_s, u"Exclui"_s);
    pc->addLayout(botoes({c.Adiciona, c.Modifica, c.Exclui}));
    // The number names the operation for OperacaoCriterio: 0 adds, 1 modifies and 2 deletes.
    c.Adiciona->OnClick = [this](QObject*) { OperacaoCriterio(0); };
    c.Modifica->OnClick = [this](QObject*) { OperacaoCriterio(1); };
    c.Exclui->OnClick = [this](QObject*) { OperacaoCriterio(2); };
    // A double click does the same as Modifica and obeys that button's state, so a page whose
    // button is disabled cannot be changed by way of the grid.
    c.Grid->OnDblClick = [this](QObject*) {
        if (Criterios.Modifica->isEnabled()) OperacaoCriterio(1);
    };
}

// Makes sure that the agent record is linked to its entity before one of its criteria is touched.
// When the link is pending, or the record is still being inserted, VinculaPapelEntidade runs
// first, and the record is then put back in editing if it is no longer there. The dialog is passed
// as a function that creates it, so dialogoQueConfirma decides whether and when one is built for
// the operation.
void TF_Entidade2_Representante::OperacaoCriterio(int operacao)
{
    if (Pendente() || Q_Papel.State() == db::DataSetState::Insert) {
        VinculaPapelEntidade();
        if (!Editando(Q_Papel)) Q_Papel.Edit();
    }
    dialogoQueConfirma(Criterios, operacao, [this] { return ui::Form::Create<TF_CriterioPagamentoComissao>(*this); });
}

// The dialog has no data of its own: its fields are bound to the criteria list of the agent form
// and edit that list's current row. The handlers keep a reference to the form's query, so the form
// must outlive the dialog.
TF_CriterioPagamentoComissao::TF_CriterioPagamentoComissao(TF_Entidade2_Representante& agente) : TF_DetailGrid5(&agente)
{
    setObjectName(u"F_CriterioPagamentoComissao"_s);
    SetCaption(u"Critério Pagamento Comissão"_s);
    F_CriterioPagamentoComissao = this;
    db::DataSource* ds = &agente.Criterios.DS;
    db::Query& q = agente.Criterios.Q;
    // Makes the exit handler of a code field. It looks up the typed code with a statement whose
    // one parameter is V, then copies the columns listed in copia, each pair being the destination
    // in the criterion and the source in the lookup. The list is captured by value because the
    // argument is gone by the time the user leaves the field.
    auto saida = [&q](const char* campo, const QString& sql, std::vector<std::pair<const char*, const char*>> copia) {
        return [&q, campo, sql, copia](CampoCodificado& c) {
            // An empty code, or a row that is not in editing, leaves the row as it is, including
            // the key copied for an earlier code.
            if (Vazio(Valor(q, campo)) || !Editando(q)) return;
            db::Query l;
            l.SQL().SetText(sql);
            // The code is bound as text for all three uses. The title kind is compared as text,
            // while the entity and company statements cast V to BIGINT because their codes are
            // numbers.
            l.ParamByName(u"V"_s).SetAsString(Campo(q, campo).AsString());
            l.Open();
            // An unknown code writes nulls instead of skipping the copy. Otherwise the key and
            // name of the former code would stay behind the new one, and the row would be saved
            // with a key that does not match what is on the screen.
            for (const auto& [destino, origem] : copia)
                Campo(q, destino).SetValue(l.IsEmpty() ? QVariant() : Valor(l, origem));
            c.Atualiza();
        };
    };
    // The user types codes, but two of the saved columns are keys found from them: CODIGO_ESPECIE
    // gives SEQUENCIAL_ESPECIE_TITULO and CODIGO_ENTIDADE gives ID_ENTIDADE. Those keys are filled
    // only by the exit handlers, so a code changed in some other way must go through the same
    // lookup. The company's code is stored as typed, so its handler brings only the name.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Espécie Título"_s, .campo = u"CODIGO_ESPECIE"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEspecie"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_FIN.ESPECIE_TITULO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_ESPECIE"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT CODIGO_ESPECIE \"Código Espécie\", DESCRICAO \"Descrição\""
                                               " FROM KORVA_FIN.ESPECIE_TITULO"_s, 1, 2, Operador::Iniciado);
                    },
                    .aoSair = saida("CODIGO_ESPECIE",
                                    u"SELECT SEQUENCIAL_ESPECIE_TITULO, DESCRICAO FROM KORVA_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :V"_s,
                                    {{"SEQUENCIAL_ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO"}, {"DESCRICAO", "DESCRICAO"}}),
                    .campoDescricao = u"DESCRICAO"_s}},
        {.rotulo = u"% Pagamento"_s, .campo = u"PERCENTUAL_PAGAMENTO"_s, .tipo = TipoCampo::Valor, .nome = u"edtPercentual"_s,
         .largura = 90},
        {.rotulo = u"Entidade"_s, .campo = u"CODIGO_ENTIDADE"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEntidade"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_VEN.ENTIDADE"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_ENTIDADE"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT CODIGO_ENTIDADE \"Código Entidade\", NOME \"Razão Social\""
                                               " FROM KORVA_VEN.ENTIDADE"_s, 1, 2, Operador::Iniciado);
                    },
                    .aoSair = saida("CODIGO_ENTIDADE",
                                    u"SELECT ID_ENTIDADE, NOME FROM KORVA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = CAST(:V AS BIGINT)"_s,
                                    {{"ID_ENTIDADE", "ID_ENTIDADE"}, {"NOME", "NOME"}}),
                    .campoDescricao = u"NOME"_s}},
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEmpresa"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\""
                                               " FROM KORVA_FIS.EMPRESA"_s, 1, 2, Operador::Iniciado);
                    },
                    .aoSair = saida("CODIGO_EMPRESA",
                                    u"SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = CAST(:V AS BIGINT)"_s,
                                    {{"EMPRESA", "RAZAO_SOCIAL"}}),
                    .campoDescricao = u"EMPRESA"_s}},
    });
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"edtEspecie"_s);
    resize(520, 220);
}

// The shared pointer is cleared only if it still points to this dialog. If a newer one has taken
// it over, destroying the older one must not erase it.
TF_CriterioPagamentoComissao::~TF_CriterioPagamentoComissao()
{
    if (F_CriterioPagamentoComissao == this) F_CriterioPagamentoComissao = nullptr;
}

// The row is already loaded when the dialog appears and no field has been left yet, so the
// descriptions are filled explicitly after the base form has been shown.
void TF_CriterioPagamentoComissao::FormShow()
{
    TF_DetailGrid5::FormShow();
    Campos->AtualizaDescricoes();
}

// ---- preferences and lists -------------------------------------------------------------

void TF_Entidade2_Representante::criaPreferencias()
{
    auto* v = new QVBoxLayout(TS_Preferencias);
    auto* linha = new QHBoxLayout;
    v->addLayout(linha);
    auto* topo = new QWidget(TS_Preferencias);
    linha->addWidget(topo, 1);
    auto* ds = &DS_Papel;
    // These fields edit the agent record itself and are saved with it, unlike the grids of this
    // page, which write to tables of their own. VENDA_PADRAO stores two letters by position: BA
    // for Balcão, TE for Telefone and VI for Visita.
    Preferencias = std::make_unique<LinhasCampos>(topo, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Balcão"_s, .campo = u"VENDA_BALCAO"_s, .tipo = TipoCampo::Marca, .nome = u"cbVendaBalcao"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Telefone"_s, .campo = u"VENDA_TELEFONE"_s, .tipo = TipoCampo::Marca, .nome = u"cbVendaTelefone"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Visita"_s, .campo = u"VENDA_VISITA"_s, .tipo = TipoCampo::Marca, .nome = u"cbVendaVisita"_s, .mesmaLinha = true,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Venda Padrão"_s, .campo = u"VENDA_PADRAO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgVendaPadrao"_s,
         .itens = {u"Balcão"_s, u"Telefone"_s, u"Visita"_s}, .valores = {u"BA"_s, u"TE"_s, u"VI"_s}, .colunas = 3},
        {.rotulo = u"Promocional"_s, .campo = u"DESCONTO_PROMOCIONAL"_s, .tipo = TipoCampo::Marca, .nome = u"cbPromocional"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Bloqueio automático para os Clientes"_s, .campo = u"BLOQUEIO_AUTOMATICO"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbBloqueioAutomatico"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Verifica Limite de Crédito"_s, .campo = u"VERIFICA_LIMITE_CREDITO"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbVerificaLimite"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Abatimento Automático"_s, .campo = u"ABATIMENTO_AUTOMATICO_TIT"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbAbatimento"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Participa de Campanhas de Venda"_s, .campo = u"PARTICIPA_CAMPANHA_VENDA"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbCampanha"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Acessar Cobrança"_s, .campo = u"ACESSAR_COBRANCA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgAcessarCobranca"_s,
         .itens = {u"Permitir"_s, u"Não permitir"_s}, .valores = {u"1"_s, u"0"_s}, .colunas = 2},
        {.rotulo = u"Senha Pocket"_s, .campo = u"SENHA_POCKET"_s, .nome = u"edtSenhaPocket"_s, .largura = 140, .tamanho = 30},
    });
    // Typed as it is stored (the handheld devices read it), never shown or copied.
    if (auto* senha = Preferencias->get<ui::DBEdit>("edtSenhaPocket")) {
        senha->setEchoMode(QLineEdit::Password);
        senha->setContextMenuPolicy(Qt::NoContextMenu);
    }
    rgAgrupamento = new ui::RadioGroup(u"Tipo de Agente"_s, TS_Preferencias);
    rgAgrupamento->setObjectName(u"rgAgrupamento"_s);
    rgAgrupamento->SetItems({u"Atacado"_s, u"Varejo"_s});
    rgAgrupamento->SetColumns(2);
    // This group is not bound to a field. The click hands over the position, 0 for Atacado and 1
    // for Varejo, so the order of the items is part of the contract with AgrupamentoClick.
    rgAgrupamento->OnClick = [this](QObject*) { AgrupamentoClick(rgAgrupamento->ItemIndex()); };
    linha->addWidget(rgAgrupamento);

    auto* grupos = new QHBoxLayout;
    v->addLayout(grupos);
    gbAcrescimo = new ui::GroupBox(u"Acréscimo Máx. Pedido"_s, TS_Preferencias);
    gbAcrescimo->setObjectName(u"gbAcrescimo"_s);
    auto* ga = new QVBoxLayout(gbAcrescimo);
    auto* acrescimo = new QWidget(gbAcrescimo);
    ga->addWidget(acrescimo);
    auto* la = new LinhasCampos(acrescimo, ds, {{.rotulo = u"% Máx. Item"_s, .campo = u"PERCENTUAL_LIMITE_PEDIDO"_s,
                                                  .tipo = TipoCampo::Valor, .nome = u"edtPercentualLimite"_s, .largura = 80}});
    // As with the commission figures, no member holds these fields, so they are deleted when their
    // container is destroyed.
    connect(acrescimo, &QObject::destroyed, [la] { delete la; });
    grupos->addWidget(gbAcrescimo);
    gbContabilidade = new ui::GroupBox(u"Contabilidade"_s, TS_Preferencias);
    gbContabilidade->setObjectName(u"gbContabilidade"_s);
    auto* gc = new QVBoxLayout(gbContabilidade);
    auto* contab = new QWidget(gbContabilidade);
    gc->addWidget(contab);
    Contabilidade = std::make_unique<LinhasCampos>(contab, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Conta Contábil"_s, .campo = u"NUMERO_CONTA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtContaContabil"_s,
         .largura = 100,
         .codigo = {.busca = [](const QVariant& c) {
                        // Only an active account yields a description; an inactive one is treated
                        // like an account that does not exist.
                        return RetornaCampo(u"KORVA_FIS.CONTA_CONTABIL"_s, u"DESCRICAO"_s, u"CONTA"_s, u"ativa = 1"_s, c).toString();
                    },
                    .pesquisar = [] {
                        // The search is narrower than the lookup of a typed account: besides being
                        // active, an account must have no children to be offered. The rows come
                        // sorted by their second column, the classification.
                        return PesquisaCodigo2(kTag + u" SELECT DISTINCT CONTA \"Conta\", CLASSIFICACAO \"Classificação\","
                                                      " DESCRICAO \"Descrição\" FROM KORVA_FIS.CONTA_CONTABIL\n"
                                                      " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0"
                                                      " AND ATIVA = 1 ORDER BY 2"_s, 1, 3, Operador::Contendo);
                    }}},
        {.rotulo = u"Obj."_s, .campo = u"CODIGO_OBJETO_CUSTO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtObjetoCusto"_s, .largura = 100,
         .codigo = {.tabela = u"KORVA_GER.OBJETO_CUSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_OBJETO_CUSTO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(kTag + u" SELECT CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\""
                                                      " FROM KORVA_GER.OBJETO_CUSTO ORDER BY 1"_s, 1, 2, Operador::Contendo);
                    }}},
    });
    // The account's description is kept in the agent record beside its number, so it is copied
    // whenever the lookup finds one and the record can be written.
    Contabilidade->codificado(u"edtContaContabil"_s)->AoEncontrar = [this](CampoCodificado& c) {
        if (Editando(Q_Papel)) Campo(Q_Papel, "DESCRICAO_CONTA").SetAsString(c.Descricao->text());
    };
    grupos->addWidget(gbContabilidade, 1);

    // "Numeração dos Pedidos": one block per agent, edited in the grid.
    auto* gn = new ui::GroupBox(u"Numeração dos Pedidos"_s, TS_Preferencias);
    grupos->addWidget(gn);
    auto* hn = new QHBoxLayout(gn);
    auto& n = Numeracao;
    n.Q.SQL().SetText(kTag + u" SELECT * FROM KORVA_VEN.PEDIDO_CONTROLE_NUMERO WHERE CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE"_s);
    n.Upd.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_VEN.PEDIDO_CONTROLE_NUMERO (ID_PEDIDO_CONTROLE_NUMERO, CODIGO_REPRESENTANTE,"
                                     " SEQUENCIAL_GRUPO, VALOR_LIMITE, ULTIMO_PEDIDO)\n"
                                     "VALUES (:ID_PEDIDO_CONTROLE_NUMERO, :CODIGO_REPRESENTANTE, :SEQUENCIAL_GRUPO, :VALOR_LIMITE,"
                                     " :ULTIMO_PEDIDO)"_s);
    n.Upd.ModifySQL().SetText(kTag + u" UPDATE KORVA_VEN.PEDIDO_CONTROLE_NUMERO SET SEQUENCIAL_GRUPO = :SEQUENCIAL_GRUPO,"
                                     " VALOR_LIMITE = :VALOR_LIMITE, ULTIMO_PEDIDO = :ULTIMO_PEDIDO\n"
                                     " WHERE ID_PEDIDO_CONTROLE_NUMERO = :OLD_ID_PEDIDO_CONTROLE_NUMERO"_s);
    n.Upd.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_VEN.PEDIDO_CONTROLE_NUMERO"
                                     " WHERE ID_PEDIDO_CONTROLE_NUMERO = :OLD_ID_PEDIDO_CONTROLE_NUMERO"_s);
    n.Q.AfterOpen = [](db::DataSet& q) { Campo(q, "VALOR_LIMITE").DisplayFormat = u",0.00;-,0.00"_s; };
    // The new block takes its key from the sequence and its agent from the form, so only the
    // group, the limit and the last order are typed in the grid.
    n.Q.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_PEDIDO_CONTROLE_NUMERO").SetAsFloat(ProximoSequencial(u"Korva_Ven.Sq_Pedido_Controle_numero"_s));
        Campo(q, "CODIGO_REPRESENTANTE").SetAsFloat(double(CodigoRepresentante()));
    };
    // The row goes to the database as soon as it is posted and does not wait for the agent record
    // to be saved. The buttons change only after the write has gone through: with a block in place
    // there can be no second one, but there is now one to delete.
    n.Q.AfterPost = [this](db::DataSet& q) {
        AplicaPendentes(q);
        Numeracao.Adiciona->setEnabled(false);
        Numeracao.Exclui->setEnabled(true);
    };
    hn->addWidget(grade(gn, n, "GridNumeracao",
                        {{u"SEQUENCIAL_GRUPO"_s, u"Lote"_s, 70}, {u"VALOR_LIMITE"_s, u"Limite"_s, 90},
                         {u"ULTIMO_PEDIDO"_s, u"Último Pedido"_s, 90}}),
                  1);
    // The values are typed straight into the grid, so it has to be writable here; this list has no
    // dialog and no Modifica button.
    n.Grid->SetReadOnly(false);
    n.Adiciona = Botao(gn, u"B_AdicionaNumeracao"_s, u"Adiciona"_s);
    n.Exclui = Botao(gn, u"B_ExcluiNumeracao"_s, u"Exclui"_s);
    hn->addLayout(botoes({n.Adiciona, n.Exclui}));
    n.Adiciona->OnClick = [this](QObject*) {
        // The handler tests the button itself as well, so running it in some other way than by a
        // click cannot add a second block.
        if (!Numeracao.Adiciona->isEnabled()) return;
        // Prepara runs before the row is created, because OnNewRecord reads the agent's code for
        // the new row.
        Prepara();
        Numeracao.Q.Append();
        Numeracao.Grid->setFocus();
        Numeracao.Grid->SetSelectedIndex(0);
    };
    n.Exclui->OnClick = [this](QObject*) {
        if (!Numeracao.Exclui->isEnabled() || Numeracao.Q.IsEmpty()) return;
        Prepara();
        if (!confirma(u"Deseja excluir registro?"_s)) return;
        // Delete only marks the row in the query's cache and AplicaPendentes sends it. The buttons
        // are set afterwards from what is left, so Adiciona comes back once the block is gone.
        Numeracao.Q.Delete();
        AplicaPendentes(Numeracao.Q);
        Numeracao.Adiciona->setEnabled(Numeracao.Q.IsEmpty());
        Numeracao.Exclui->setEnabled(!Numeracao.Q.IsEmpty());
    };

    PagePreferencias = new ui::PageControl(TS_Preferencias);
    PagePreferencias->setObjectName(u"PagePreferencias"_s);
    v->addWidget(PagePreferencias, 1);
    // The sheets are only created here. criaListas fills those of the categories, lines, price
    // tables and regions, so it has to run after this method.
    TS_Categoria = PagePreferencias->AddSheet(u"TS_Categoria"_s, u"Categoria Pedido"_s);
    TS_Linhas = PagePreferencias->AddSheet(u"TS_Linhas"_s, u"Linhas"_s);
    TS_Tabelas = PagePreferencias->AddSheet(u"TS_Tabelas"_s, u"Tabelas de Preço"_s);
    TS_Condicoes = PagePreferencias->AddSheet(u"TS_Condicoes"_s, u"Condições de Pagamento"_s);
    TS_Regioes = PagePreferencias->AddSheet(u"TS_Regioes"_s, u"Regiões de Venda"_s);
    TS_Especies = PagePreferencias->AddSheet(u"TS_Especies"_s, u"Espécie Pagamento"_s);
    TS_Cotas = PagePreferencias->AddSheet(u"TS_Cotas"_s, u"Cotas"_s);
}

// Gives a sheet its grid and its column of buttons. Exclui is made in all cases and the others on
// request, and a suffix such as Linha gives names like B_AdicionaLinha. Only the Todas button gets
// its handler here; the caller connects the rest, and has to do so after this call because the
// buttons do not exist before it.
void TF_Entidade2_Representante::paginaLista(QWidget* folha, ListaAgente& l, const char* nome,
                                             std::vector<ui::GridColumn> colunas, const char* sufixo, bool adiciona, bool modifica,
                                             bool todas)
{
    ui::DBGrid* g = grade(folha, l, nome, std::move(colunas));
    const QString s = QString::fromLatin1(sufixo);
    if (adiciona) l.Adiciona = Botao(folha, u"B_Adiciona"_s + s, u"Adiciona"_s);
    if (modifica) l.Modifica = Botao(folha, u"B_Modifica"_s + s, u"Modifica"_s);
    l.Exclui = Botao(folha, u"B_Exclui"_s + s, u"Exclui"_s);
    if (todas) l.Todas = Botao(folha, u"B_Todas"_s + s, u"Adicionar Todas"_s);
    // The buttons that were not requested are passed along too, so ColunaBotoes has to accept null
    // entries.
    ListaComBotoes(folha, g, ColunaBotoes({l.Adiciona, l.Modifica, l.Exclui, l.Todas}));
    // The handler keeps a reference to the list and not a copy, so the list has to live as long as
    // the button; the lists passed in this code are members of the form.
    if (l.Todas) l.Todas->OnClick = [this, &l](QObject*) { adicionaTodas(l); };
}

void TF_Entidade2_Representante::criaListas()
{
    // Order categories.
    auto& cat = Categorias;
    // The quotes around default are needed because the word is reserved in SQL. The CASE has no
    // ELSE, so a category that is not the default shows an empty cell.
    cat.Q.SQL().SetText(kTag + u" SELECT CR.*, C.DESCRICAO, CASE WHEN CR.\"default\" = 1 THEN 'Sim' END DESCRICAO_DEFAULT\n"
                               "  FROM KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE CR\n"
                               "  JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = CR.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                               " WHERE CR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY C.DESCRICAO"_s);
    cat.Upd.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE"
                                       " WHERE ID_CATEGORIA_PEDIDO_REPRESENT = :OLD_ID_CATEGORIA_PEDIDO_REPRESENT"_s);
    cat.perguntaTodas = u"Confirma a inclusão de todas as categorias?"_s;
    // The insert behind Adicionar Todas is built from the table, its key, its sequence, the column
    // that links to the other table, and that table itself.
    cat.sqlTodas = sqlTodas(u"KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE"_s, u"ID_CATEGORIA_PEDIDO_REPRESENT"_s,
                            u"KORVA_VEN.SQ_CATEGORIA_PEDIDO_REPRESENT"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"KORVA_VEN.CATEGORIA_PEDIDO"_s);
    paginaLista(TS_Categoria, cat, "GridCategoria",
           {{u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Nome"_s, 300},
            {u"DESCRICAO_DEFAULT"_s, u"Padrão"_s, 60}},
           "Categoria", true, true, true);
    cat.Exclui->OnClick = [this](QObject*) {
        if (Categorias.Q.IsEmpty()) {
            ui::Dialogs::MessageBox(u"Não existe nenhum registro para ser excluído!"_s, u".:: Advertência ::."_s,
                                    ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        // The categories' delete is the record form's: it commits.
        if (!confirma(u"Deseja excluir registro?"_s)) return;
        // The order matters: the delete is first held in the cache, AplicaPendentes sends it, and
        // only then does ConfirmaTransacao make it final. A commit placed earlier would not
        // include it.
        Categorias.Q.Delete();
        AplicaPendentes(Categorias.Q);
        ConfirmaTransacao();
    };

    // Product lines.
    auto& lin = Linhas;
    // The allowance is read by a subquery with MAX, so a line with several entries in VERBA_LINHA
    // still appears once in the list, and a line with none shows 0. PRINCIPAL is shown as Sim only
    // when it is 1; a null falls into the ELSE and reads Não.
    lin.Q.SQL().SetText(kTag + u" SELECT LR.*, L.CODIGO_LINHA, L.DESCRICAO DESCRICAO_LINHA,"
                               " CASE WHEN LR.PRINCIPAL = 1 THEN 'Sim' ELSE 'Não' END DESCRICAO_PRINCIPAL,\n"
                               "       COALESCE((SELECT MAX(V.VALOR) FROM KORVA_VEN.VERBA_LINHA V WHERE V.CODIGO_REPRESENTANTE ="
                               " LR.CODIGO_REPRESENTANTE AND V.SEQUENCIAL_LINHA = LR.SEQUENCIAL_LINHA), 0) VALOR\n"
                               "  FROM KORVA_VEN.LINHA_REPRESENTANTE LR\n"
                               "  JOIN KORVA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = LR.SEQUENCIAL_LINHA\n"
                               " WHERE LR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY L.DESCRICAO"_s);
    // Names the table, its key and the columns that may be written. The line's code, its
    // description and the allowance come from other tables and are left out.
    declaraEscrita(lin, u"KORVA_VEN.LINHA_REPRESENTANTE"_s, u"SEQUENCIAL_LINHA_REPRESENTANTE"_s,
                   {u"SEQUENCIAL_LINHA"_s, u"DESCONTO"_s, u"ACRESCIMO"_s, u"PRINCIPAL"_s}, true);
    lin.Q.AfterOpen = [](db::DataSet& q) {
        for (const char* c : {"VALOR", "DESCONTO", "ACRESCIMO"}) Campo(q, c).DisplayFormat = u",0.00;-,0.00"_s;
    };
    // novaLinhaLista returns the usual handler for a new row. It is captured here and called
    // first, and the zeros are added after it, so the flag and both percentages do not start as
    // null.
    lin.Q.OnNewRecord = [novaLinha = novaLinhaLista(*this, "SEQUENCIAL_LINHA_REPRESENTANTE", u"KORVA_VEN.SQ_LINHA_REPRESENTANTE"_s)](
                            db::DataSet& q) {
        novaLinha(q);
        for (const char* c : {"PRINCIPAL", "DESCONTO", "ACRESCIMO"}) Campo(q, c).SetAsInteger(0);
    };
    lin.Q.BeforePost = [](db::DataSet& q) {
        // Only 1 is stored for the main line. The 0 put in by a new row, or by clearing the check
        // box, becomes null before the post, and the list still shows Não for it.
        if (Campo(q, "PRINCIPAL").AsInteger() != 1) Campo(q, "PRINCIPAL").Clear();
        // The post is refused when the agent already has this line, so the message appears before
        // the database is asked to write.
        recusaRepetido(q, "SEQUENCIAL_LINHA", u"KORVA_VEN.LINHA_REPRESENTANTE"_s, u"Linha já cadastrada!"_s);
    };
    lin.perguntaTodas = u"Confirma a inclusão de todas as linhas?"_s;
    // The last two arguments add columns and their constants to the insert: lines brought in
    // together start with 0 for both the discount and the increase. PRINCIPAL is not among them,
    // so none of these lines arrives as the main one by way of this statement.
    lin.sqlTodas = sqlTodas(u"KORVA_VEN.LINHA_REPRESENTANTE"_s, u"SEQUENCIAL_LINHA_REPRESENTANTE"_s, u"KORVA_VEN.SQ_LINHA_REPRESENTANTE"_s,
                            u"SEQUENCIAL_LINHA"_s, u"KORVA_VEN.LINHA"_s, u", DESCONTO, ACRESCIMO"_s, u", 0, 0"_s);
    paginaLista(TS_Linhas, lin, "GridLinha",
           {{u"DESCRICAO_PRINCIPAL"_s, u"Principal"_s, 60}, {u"CODIGO_LINHA"_s, u"Código"_s, 70},
            {u"DESCRICAO_LINHA"_s, u"Descrição"_s, 260}, {u"ACRESCIMO"_s, u"Acréscimo"_s, 80}, {u"DESCONTO"_s, u"Desconto"_s, 80},
            {u"VALOR"_s, u"Verba Atual"_s, 90}},
           "Linha", true, true, true);
    // One handler serves adding and modifying. Modifying with an empty list opens no dialog. The
    // list is reopened at the end in either case, so that the joined descriptions and the
    // allowance are read again for the saved row.
    auto abreLinha = [this](bool novo) {
        Prepara();
        auto* d = ui::Form::Create<TF_Entidade2_Representante_Detalhe_Linha>(*this);
        // Releases the dialog on leaving the block, also when saving throws.
        ui::FreeAtExit libera(d);
        if (novo) d->NovoRegistro(Linhas.Q);
        else if (!Linhas.Q.IsEmpty()) d->AlteraRegistro(Linhas.Q);
        reabre(Linhas.Q);
    };
    ligaDialogo(lin, abreLinha);
    lin.Exclui->OnClick = [this](QObject*) {
        Prepara();
        exclui(Linhas);
    };

    // Price tables.
    auto& tab = Tabelas;
    tab.Q.SQL().SetText(kTag + u" SELECT TR.*, T.NUMERO_TABELA, T.DESCRICAO, T.TIPO_PRECO\n"
                               "  FROM KORVA_VEN.TABELA_PRECO_REPRESENTANTE TR\n"
                               "  JOIN KORVA_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = TR.SEQUENCIAL_TABELA_PRECO\n"
                               " WHERE TR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY T.NUMERO_TABELA"_s);
    // The link to the price table is the only column that is declared for writing; an entry here
    // is added or removed, and the page has no Modifica button.
    declaraEscrita(tab, u"KORVA_VEN.TABELA_PRECO_REPRESENTANTE"_s, u"ID_TABELA_PRECO_REPRESENTANTE"_s, {u"SEQUENCIAL_TABELA_PRECO"_s},
                   false);
    tab.Q.OnNewRecord = novaLinhaLista(*this, "ID_TABELA_PRECO_REPRESENTANTE", u"KORVA_VEN.SQ_TABELA_PRECO_REPRESENTANTE"_s);
    tab.perguntaTodas = u"Confirma a inclusão de todas as tabelas de preço?"_s;
    tab.sqlTodas = sqlTodas(u"KORVA_VEN.TABELA_PRECO_REPRESENTANTE"_s, u"ID_TABELA_PRECO_REPRESENTANTE"_s,
                            u"KORVA_VEN.SQ_TABELA_PRECO_REPRESENTANTE"_s, u"SEQUENCIAL_TABELA_PRECO"_s, u"KORVA_VEN.TABELA_PRECO"_s);
    paginaLista(TS_Tabelas, tab, "GridTabela",
           {{u"NUMERO_TABELA"_s, u"Número"_s, 80}, {u"DESCRICAO"_s, u"Descrição"_s, 260}, {u"TIPO_PRECO"_s, u"Preço"_s, 80}},
           "Tabela", true, false, true);
    // Price tables are added from a search with no dialog in between, since the link carries
    // nothing else for the user to fill in.
    tab.Adiciona->OnClick = [this](QObject*) {
        Prepara();
        Tabelas.Grid->setFocus();
        // The first number picks the column that is returned: the third one, the internal sequence
        // that the link stores, and not the table number the user sees. The search leaves out
        // tables already linked to the agent and cancelled ones; a null in CANCELADO counts as not
        // cancelled.
        const QVariant v = PesquisaCodigo2(
            kTag + u" SELECT T.DESCRICAO \"DESCRIÇÃO\", T.NUMERO_TABELA \"NÚMERO TABELA\", T.SEQUENCIAL_TABELA_PRECO \"SEQUENCIAL\"\n"
                   "  FROM KORVA_VEN.TABELA_PRECO T WHERE COALESCE(T.CANCELADO, 0) <> 1\n   AND "_s +
                naoVinculado(u"KORVA_VEN.TABELA_PRECO_REPRESENTANTE"_s, u"SEQUENCIAL_TABELA_PRECO"_s, u"T"_s),
            3, 1, Operador::Contendo, {{u"AGENTE"_s, double(CodigoRepresentante())}});
        if (Vazio(v)) return;
        // The callback captures v by reference, so it has to be run before this handler returns
        // and must not be stored for later.
        adicionaPesquisado(Tabelas, [&v](db::DataSet& q) { Campo(q, "SEQUENCIAL_TABELA_PRECO").SetValue(v); });
    };
    tab.Exclui->OnClick = [this](QObject*) {
        Prepara();
        exclui(Tabelas);
    };

    // Sales regions, by sector.
    Q_Setor.SQL().SetText(kTag + u" SELECT DISTINCT V.SEQUENCIAL_SETOR_VENDA, V.NOME_SETOR\n"
                                 "  FROM KORVA_VEN.V_REGIAO_REPRESENTANTE V\n"
                                 " WHERE V.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE AND V.SEQUENCIAL_REGIAO_REPRESENTANT > 0\n"
                                 " ORDER BY 1"_s);
    auto& reg = Regioes;
    // The COALESCE on both sides lets regions without a sector match a null parameter, which a
    // plain comparison would not do. With sector 5 only the regions of sector 5 come back; with
    // null both sides become -1 and the regions that have no sector are listed.
    reg.Q.SQL().SetText(kTag + u" SELECT V.* FROM KORVA_VEN.V_REGIAO_REPRESENTANTE V\n"
                               " WHERE V.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE\n"
                               "   AND COALESCE(V.SEQUENCIAL_SETOR_VENDA, -1) = COALESCE(:SEQUENCIAL_SETOR_VENDA, -1)\n"
                               " ORDER BY V.NOME_REGIAO"_s);
    // Inserts, updates and deletes name the view and not the table behind it, so they depend on
    // the view accepting them. The key for new rows still comes from the KORVA_FIN sequence.
    reg.Upd.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_VEN.V_REGIAO_REPRESENTANTE (SEQUENCIAL_REGIAO_REPRESENTANT,"
                                       " SEQUENCIAL_REGIAO_VENDA, CODIGO_REPRESENTANTE)\n"
                                       "VALUES (:SEQUENCIAL_REGIAO_REPRESENTANT, :SEQUENCIAL_REGIAO_VENDA, :CODIGO_REPRESENTANTE)"_s);
    reg.Upd.ModifySQL().SetText(kTag + u" UPDATE KORVA_VEN.V_REGIAO_REPRESENTANTE SET SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA\n"
                                       " WHERE SEQUENCIAL_REGIAO_REPRESENTANT = :OLD_SEQUENCIAL_REGIAO_REPRESENTANT"_s);
    reg.Upd.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_VEN.V_REGIAO_REPRESENTANTE"
                                       " WHERE SEQUENCIAL_REGIAO_REPRESENTANT = :OLD_SEQUENCIAL_REGIAO_REPRESENTANT"_s);
    reg.Q.OnNewRecord = novaLinhaLista(*this, "SEQUENCIAL_REGIAO_REPRESENTANT", u"KORVA_FIN.SQ_REGIAO_REPRESENTANTE"_s);
    // The duplicate check looks in the table itself, so it covers all the agent's regions and not
    // only those of the sector on the screen.
    reg.Q.BeforePost = [](db::DataSet& q) {
        recusaRepetido(q, "SEQUENCIAL_REGIAO_VENDA", u"KORVA_FIN.REGIAO_REPRESENTANTE"_s, u"Região de venda já cadastrada!"_s);
    };
    // Reopens the regions for the sector that has become current. Both parameters are set on each
    // pass, after the close, and an empty sector list sends null, which leaves only the regions
    // without a sector.
    Q_Setor.AfterScroll = [this](db::DataSet& s) {
        Regioes.Q.Close();
        Regioes.Q.ParamByName(u"CODIGO_REPRESENTANTE"_s).SetAsFloat(double(CodigoRepresentante()));
        Regioes.Q.ParamByName(u"SEQUENCIAL_SETOR_VENDA"_s).SetValue(s.IsEmpty() ? QVariant() : Valor(s, "SEQUENCIAL_SETOR_VENDA"));
        Regioes.Q.Open();
    };
    reg.perguntaTodas = u"Confirma a inclusão de todas as regiões de venda?"_s;
    // The NOT EXISTS limits the insert to regions the agent does not have yet, so running it again
    // adds nothing. It is written out here because it inserts through the view but checks the
    // table.
    reg.sqlTodas = kTag + u" INSERT INTO KORVA_VEN.V_REGIAO_REPRESENTANTE (SEQUENCIAL_REGIAO_REPRESENTANT, SEQUENCIAL_REGIAO_VENDA,"
                          " CODIGO_REPRESENTANTE)\n"
                          "SELECT nextval('korva_fin.sq_regiao_representante'), R.SEQUENCIAL_REGIAO_VENDA, :CODIGO_REPRESENTANTE\n"
                          "  FROM KORVA_FIN.REGIAO_VENDA R\n"
                          " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.REGIAO_REPRESENTANTE X WHERE X.CODIGO_REPRESENTANTE ="
                          " :CODIGO_REPRESENTANTE AND X.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA)"_s;
    {
        // This sheet shows two grids side by side, the sectors on the left choosing the regions on
        // the right, so it is laid out by hand instead of by paginaLista.
        auto* h = new QHBoxLayout(TS_Regioes);
        GridSetor = new ui::DBGrid(TS_Regioes);
        GridSetor->setObjectName(u"GridSetor"_s);
        GridSetor->SetDataSource(&DS_Setor);
        GridSetor->SetReadOnly(true);
        GridSetor->SetColumns({{u"SEQUENCIAL_SETOR_VENDA"_s, u"Setor"_s, 60}, {u"NOME_SETOR"_s, u"Descrição"_s, 200}});
        h->addWidget(GridSetor, 1);
        h->addWidget(grade(TS_Regioes, reg, "GridRegiao",
                           {{u"SEQUENCIAL_REGIAO_VENDA"_s, u"Região"_s, 60}, {u"NOME_REGIAO"_s, u"Descrição"_s, 240}}),
                     1);
        reg.Adiciona = Botao(TS_Regioes, u"B_AdicionaRegiao"_s, u"Adiciona"_s);
        reg.Exclui = Botao(TS_Regioes, u"B_ExcluiRegiao"_s, u"Exclui"_s);
        reg.Todas = Botao(TS_Regioes, u"B_TodasRegiao"_s, u"Adicionar Todas"_s);
        h->addLayout(botoes({reg.Adiciona, reg.Exclui, reg.Todas}));
    }
    reg.Adiciona->OnClick = [this](QObject*) {
        Prepara();
        auto* d = ui::Form::Create<TF_Entidade2_Representante_Detalhe_Regiao>(*this);
        ui::FreeAtExit libera(d);
        d->NovoRegistro(Regioes.Q);
        // The sectors are reopened and not just the regions, because the first region of a sector
        // brings a new row to the left grid.
        AbreSetores();
    };
    reg.Exclui->OnClick = [this](QObject*) {
        Prepara();
        if (Regioes.Q.IsEmpty() || !confirma(u"Deseja excluir registro?"_s)) return;
        Regioes.Q.Delete();
        AplicaPendentes(Regioes.Q);
        // The flag is raised only once the delete has been applied; a delete that fails leaves by
        // the exception and does not set it.
        Excluiu_Regiao_Representante = true;
    };
    // The region list has its own version of this handler because it must end by reopening the
    // sectors, from which the regions follow.
    reg.Todas->OnClick = [this](QObject*) {
        Prepara();
        if (!confirma(Regioes.perguntaTodas)) return;
        db::Query q;
        q.SQL().SetText(Regioes.sqlTodas);
        q.ParamByName(u"CODIGO_REPRESENTANTE"_s).SetAsFloat(double(CodigoRepresentante()));
        q.ExecSQL();
        AbreSetores();
    };
}

// ---- customers -----------------------------------------------------------------------------

namespace {

// The same statement serves both customer lists. For active links the second marker is empty and
// the test reads IS NULL; for excluded ones it reads IS NOT NULL, and the customer's number joins
// the columns. The arg calls act on the literal alone, before kTag is put in front. SELECAO is a
// constant 0 that gives the grid a tick column, and the left join keeps customers without a city.
QString sqlClientes(bool excluidos)
{
    return kTag + u" SELECT 0 SELECAO, CR.ID_CLIENTE_REPRESENTANTE, CR.CODIGO_CLIENTE, CR.CODIGO_REPRESENTANTE, CR.DATA_EXCLUSAO,"
                  " CR.USUARIO_EXCLUSAO, CR.ATUALIZADO,\n"
                  "       CI.DESCRICAO DESCRICAO_CIDADE, C.CGC, C.TIPO_PESSOA, C.RAZAO_SOCIAL, C.NOME_FANTAZIA, C.FONE, C.E_MAIL, C.ENDERECO,"
                  " C.BAIRRO, C.CEP%1\n"
                  "  FROM KORVA_FIN.CLIENTE_REPRESENTANTE CR\n"
                  "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE\n"
                  "  LEFT JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE\n"
                  " WHERE COALESCE(CR.CODIGO_REPRESENTANTE, 0) = :CODIGO_REPRESENTANTE AND CR.DATA_EXCLUSAO IS %2 NULL\n"
                  " ORDER BY CI.DESCRICAO, C.RAZAO_SOCIAL"_s.arg(excluidos ? u", C.NUMERO"_s : QString(),
                                                                  excluidos ? u"NOT"_s : QString());
}

} // namespace

void TF_Entidade2_Representante::criaClientes()
{
    auto& c = Clientes;
    // The selection lives in the list only; links change through their own statements.
    c.Q.SetCachedUpdates(false);
    // With no update object and with every update reported as applied, posting a row changes it
    // only in memory. This is what lets the ticks be edited freely in a query that joins three
    // tables.
    c.Q.SetUpdateObject(nullptr);
    c.Q.OnUpdateRecord = [](db::DataSet&, db::UpdateKind, db::UpdateAction& a) { a = db::UpdateAction::Applied; };
    c.Q.SQL().SetText(sqlClientes(false));
    c.Q.AfterOpen = [](db::DataSet& q) { ExibeCpfCnpj(q, u"CGC"_s, u"TIPO_PESSOA"_s); };
    auto* v = new QVBoxLayout(TS_Clientes);
    auto* topo = new QHBoxLayout;
    v->addLayout(topo);
    rbAtivo = new ui::RadioButton(u"Ativo"_s, TS_Clientes);
    rbAtivo->setObjectName(u"rbAtivo"_s);
    rbExcluido = new ui::RadioButton(u"Excluído"_s, TS_Clientes);
    rbExcluido->setObjectName(u"rbExcluido"_s);
    // The button is checked before its handler is set further down, so building the page does not
    // open the list.
    rbAtivo->setChecked(true);
    B_MarcaTodos = Botao(TS_Clientes, u"B_MarcaTodos"_s, u"Todos"_s, {}, 70, u"Selecionar Todos"_s);
    B_DesmarcaTodos = Botao(TS_Clientes, u"B_DesmarcaTodos"_s, u"Nenhum"_s, {}, 70, u"Desmarcar Todos"_s);
    B_InverteSelecao = Botao(TS_Clientes, u"B_InverteSelecao"_s, u"Inverter"_s, {}, 70, u"Inverter Seleção"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{rbAtivo, rbExcluido, B_MarcaTodos, B_DesmarcaTodos, B_InverteSelecao})
        topo->addWidget(w);
    topo->addStretch(1);
    auto* legenda = new ui::GroupBox(u"Legenda"_s, TS_Clientes);
    auto* hl = new QHBoxLayout(legenda);
    auto* quadrado = new QLabel(legenda);
    quadrado->setFixedSize(14, 14);
    quadrado->setStyleSheet(u"background: red;"_s);
    hl->addWidget(quadrado);
    hl->addWidget(new ui::Label(u"Não Atualizado"_s, legenda));
    topo->addWidget(legenda);
    auto* h = new QHBoxLayout;
    v->addLayout(h, 1);
    h->addWidget(grade(TS_Clientes, c, "GridClientes",
                       {{u"SELECAO"_s, u"SELECAO"_s, 60}, {u"CODIGO_CLIENTE"_s, u"Código"_s, 70}, {u"CGC"_s, u"CNPJ"_s, 130},
                        {u"DESCRICAO_CIDADE"_s, u"Cidade"_s, 130}, {u"NOME_FANTAZIA"_s, u"Fantasia"_s, 160},
                        {u"FONE"_s, u"Telefone"_s, 100}, {u"E_MAIL"_s, u"E-Mail"_s, 160}, {u"ENDERECO"_s, u"Endereço"_s, 180},
                        {u"BAIRRO"_s, u"Bairro"_s, 110}, {u"CEP"_s, u"CEP"_s, 80}}),
                 1);
    // The grid is writable only for the sake of the ticks; whatever is posted in it stays in
    // memory.
    c.Grid->SetReadOnly(false);
    c.Grid->OnTitleClick = nullptr;
    // Shows the first column, SELECAO, as a check box, with 1 for ticked and 0 for clear. The same
    // values are written by MarcaClientes and read by selecionados, so the three must agree.
    ui::CheckColumn(*c.Grid, 0, u"1"_s, u"0"_s);
    // The text turns red when ATUALIZADO is 1, which is what the legend calls Não Atualizado.
    c.Grid->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& cor) {
        if (Campo(Clientes.Q, "ATUALIZADO").AsString() == u"1"_s) cor.Text = QColor(Qt::red);
    };
    c.Adiciona = Botao(TS_Clientes, u"B_AdicionaCliente"_s, u"Adiciona"_s);
    c.Exclui = Botao(TS_Clientes, u"B_ExcluiCliente"_s, u"Exclui"_s);
    // The list's Todas slot is reused here for the button that brings excluded customers back.
    // Wherever Clientes.Todas appears it therefore means reactivation, not adding all.
    c.Todas = Botao(TS_Clientes, u"B_AtivaCliente"_s, u"Ativa"_s); // "Ativa"
    h->addLayout(botoes({c.Adiciona, c.Exclui, c.Todas}));
    // The three buttons start disabled and stay so until botoesClientes finds that changes are
    // allowed.
    for (auto* b : {c.Adiciona, c.Exclui, c.Todas}) b->setEnabled(false);
    c.Adiciona->OnClick = [this](QObject*) { AdicionaClientes(); };
    c.Exclui->OnClick = [this](QObject*) { ExcluiClientes(); };
    c.Todas->OnClick = [this](QObject*) { AtivaClientes(); };
    B_MarcaTodos->OnClick = [this](QObject*) { MarcaClientes(1); };
    B_DesmarcaTodos->OnClick = [this](QObject*) { MarcaClientes(0); };
    B_InverteSelecao->OnClick = [this](QObject*) { MarcaClientes(2); };
    // The list is opened before the buttons are set, because the state of Ativa depends on whether
    // the new list has rows.
    rbAtivo->OnClick = [this](QObject*) {
        AbreClientes();
        botoesClientes();
    };
    // Both radio buttons share one handler, which looks at the checked state and not at who called
    // it. The copy has to come after the assignment above, or it would be empty.
    rbExcluido->OnClick = rbAtivo->OnClick;
}

// The statement is set again on each opening because its text, not just a parameter, depends on
// which list is chosen. The ticks are lost here, since each row comes back with SELECAO at 0.
void TF_Entidade2_Representante::AbreClientes()
{
    Clientes.Q.Close();
    Clientes.Q.SQL().SetText(sqlClientes(rbExcluido->isChecked()));
    Clientes.Q.ParamByName(u"CODIGO_REPRESENTANTE"_s).SetAsFloat(double(CodigoRepresentante()));
    Clientes.Q.Open();
}

void TF_Entidade2_Representante::botoesClientes()
{
    // For a read-only form, or when the hub is not active, the buttons are left as they are, which
    // after criaClientes means disabled.
    if (SomenteLeitura || !Hub().Ativa()) return;
    const bool ativo = rbAtivo->isChecked();
    Clientes.Adiciona->setEnabled(ativo);
    // Exclui does not depend on the list having rows, because ExcluiClientes copes with an empty
    // selection by itself.
    Clientes.Exclui->setEnabled(ativo);
    // "Ativa" has something to bring back only when the excluded list has rows.
    Clientes.Todas->setEnabled(!ativo && Clientes.Q.Active() && !Clientes.Q.IsEmpty());
}

// Sets the tick of all listed customers: modo 0 clears it, 1 sets it and 2 inverts it. In mode 2 a
// row with 0 becomes 1 and a row with 1 becomes 0, while in the other modes the value of modo is
// itself the new tick.
void TF_Entidade2_Representante::MarcaClientes(int modo)
{
    db::Query& q = Clientes.Q;
    if (!q.Active() || q.IsEmpty()) return;
    // The grid is cut off during the loop so that it does not follow the cursor through the rows.
    // The small guard object returns to the first row and connects the grid again when the method
    // ends, even if a post throws, because each DisableControls needs its EnableControls.
    q.DisableControls();
    struct Fim {
        db::Query& q;
        ~Fim()
        {
            q.First();
            q.EnableControls();
        }
    } fim{q};
    for (q.First(); !q.Eof(); q.Next()) {
        const int atual = int(Campo(q, "SELECAO").AsInteger());
        const int novo = modo == 2 ? (atual == 0 ? 1 : 0) : modo;
        // Rows that already have the wanted value are skipped to save an edit and a post. A null
        // is written even when the wanted value is 0, so that the check box finds one of its two
        // values.
        if (novo == atual && !Campo(q, "SELECAO").IsNull()) continue;
        q.Edit();
        Campo(q, "SELECAO").SetAsInteger(novo);
        q.Post();
    }
}

namespace {

// The links of the rows ticked in the list, as "1,2,3".
QString selecionados(db::Query& q)
{
    // Walks the whole list and collects the link keys, not the customer codes, because the link is
    // what will be changed. The cursor ends on the first row, and with nothing ticked the result
    // is an empty text, which the callers test before running their statement.
    QStringList ids;
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next())
        if (Campo(q, "SELECAO").AsInteger() == 1) ids << Campo(q, "ID_CLIENTE_REPRESENTANTE").AsString();
    q.First();
    q.EnableControls();
    return ids.join(u',');
}

} // namespace

// Ends the links of the ticked customers without deleting them: the row gets an exclusion date and
// the user, which moves it from the active list to the excluded one. The permission is checked
// before the question, so a user without it is not asked to confirm.
void TF_Entidade2_Representante::ExcluiClientes()
{
    if (!Clientes.Exclui->isEnabled()) return;
    if (!Hub().Verifica_Permissao_Manutencao_Agente()) return;
    if (!confirma(u"Todos os clientes selecionados serão excluídos. Confirma?"_s)) return;
    const QString ids = selecionados(Clientes.Q);
    if (!ids.isEmpty()) {
        db::Query u;
        // All the keys travel in a single text parameter, and the server turns it into an array:
        // with links 12 and 15 the parameter is 12,15 and both rows change in one statement. This
        // keeps the SQL text the same for any number of customers.
        u.SQL().SetText(kTag + u" UPDATE KORVA_FIN.CLIENTE_REPRESENTANTE SET DATA_EXCLUSAO = sysdate(), USUARIO_EXCLUSAO = session_user\n"
                               " WHERE ID_CLIENTE_REPRESENTANTE = ANY (string_to_array(:IDS, ',')::bigint[])"_s);
        u.ParamByName(u"IDS"_s).SetAsString(ids);
        u.ExecSQL();
    }
    // The form returns to the active list and reopens it even when nothing was ticked, and the
    // buttons are then set from that state.
    rbAtivo->setChecked(true);
    AbreClientes();
    botoesClientes();
}

// The reverse of ExcluiClientes. Clearing the exclusion date and user on the same row makes it
// active again, so a customer who comes back keeps the original link instead of getting a second
// one.
void TF_Entidade2_Representante::AtivaClientes()
{
    if (!Clientes.Todas->isEnabled()) return;
    if (!Hub().Verifica_Permissao_Manutencao_Agente()) return;
    if (!confirma(u"Todos os clientes selecionados serão ativados novamente. Confirma?"_s)) return;
    const QString ids = selecionados(Clientes.Q);
    if (!ids.isEmpty()) {
        db::Query u;
        u.SQL().SetText(kTag + u" UPDATE KORVA_FIN.CLIENTE_REPRESENTANTE SET DATA_EXCLUSAO = NULL, USUARIO_EXCLUSAO = NULL\n"
                               " WHERE ID_CLIENTE_REPRESENTANTE = ANY (string_to_array(:IDS, ',')::bigint[])"_s);
        u.ParamByName(u"IDS"_s).SetAsString(ids);
        u.ExecSQL();
    }
    AbreClientes();
    // The form stays on the excluded list, so only this button needs checking: it goes off once
    // the last excluded customer has been brought back.
    Clientes.Todas->setEnabled(!Clientes.Q.IsEmpty());
}

void TF_Entidade2_Representante::AdicionaClientes()
{
    if (!Clientes.Adiciona->isEnabled()) return;
    if (!Hub().Verifica_Permissao_Manutencao_Agente()) return;
    // Prepara comes before the dialog, which uses the agent's code in its searches and writes it
    // into the links it inserts.
    Prepara();
    auto* d = ui::Form::Create<TF_Entidade2_Representante_Adiciona_Cliente>(*this);
    ui::FreeAtExit libera(d);
    d->ShowModal();
    // The list is read again however the dialog was closed. A customer whose link was excluded
    // earlier is not added by the group options, because their statement skips any existing link;
    // such a customer comes back through Ativa.
    AbreClientes();
}

// The dialog keeps a reference to the agent form and asks it for the agent's code each time it is
// needed, so the form must outlive it.
TF_Entidade2_Representante_Adiciona_Cliente::TF_Entidade2_Representante_Adiciona_Cliente(TF_Entidade2_Representante& agente)
    : ui::Form(&agente), f_(agente)
{
    setObjectName(u"F_Entidade2_Representante_Adiciona_Cliente"_s);
    SetCaption(u"Adiciona Cliente"_s);
    F_Entidade2_Representante_Adiciona_Cliente = this;
    auto* v = new QVBoxLayout(this);
    rgOpcao = new ui::RadioGroup(u"Opção"_s, this);
    rgOpcao->setObjectName(u"rgOpcao"_s);
    rgOpcao->SetItems({u"Região de Venda"_s, u"Setor de Entrega"_s, u"Agente"_s, u"Todos"_s, u"Cliente"_s});
    rgOpcao->SetItemIndex(3);
    rgOpcao->OnClick = [this](QObject*) { OpcaoClick(); };
    v->addWidget(rgOpcao);
    auto* g = new QGridLayout;
    v->addLayout(g);
    const char* nomes[] = {"edtRegiao", "edtSetor", "edtAgente", nullptr, "edtCliente"};
    const QString rotulos[] = {u"Região de Venda"_s, u"Setor de Entrega"_s, u"Agente"_s, {}, u"Cliente"_s};
    for (int i = 0; i < 5; ++i) {
        if (!nomes[i]) continue;
        edt[i] = new ui::NumericEdit(this);
        edt[i]->setObjectName(QString::fromLatin1(nomes[i]));
        edt[i]->setFixedWidth(90);
        btn[i] = BotaoPesquisa(this, u"b_"_s + QString::fromLatin1(nomes[i]));
        lbl[i] = RotuloDescricao(this, u"lbl_"_s + QString::fromLatin1(nomes[i]));
        g->addWidget(new ui::Label(rotulos[i], this), i, 0);
        g->addWidget(edt[i], i, 1);
        g->addWidget(btn[i], i, 2);
        g->addWidget(lbl[i], i, 3);
        PesquisaPorF3(edt[i], btn[i]);
        // A wrong code aborts the exit, which keeps the user on the field; VerificaCampo has
        // already shown the message. Zero passes, so an empty field can be left.
        edt[i]->OnExit = [this, i](QObject*) {
            if (!VerificaCampo(i)) throw platform::Abort();
        };
        btn[i]->OnClick = [this, i](QObject*) {
            edt[i]->setFocus();
            const qint64 representante = f_.CodigoRepresentante();
            // The agent's code is needed as text for the two searches below that put it into the
            // statement itself. It comes from an integer, so the text holds nothing but a number.
            const QString a = QString::number(representante);
            QVariant r;
            if (i == 0) {
                auto* p = F_PesquisaGlobal;
                // The search form is shared with other callers, so its query is closed and its
                // statement, result column and search mode are all set again before it is opened.
                // Only regions linked to this agent are offered.
                p->Query.Close();
                p->Query.SQL().SetText(kTag + u" SELECT RV.SEQUENCIAL_REGIAO_VENDA \"Código\", RV.NOME \"Descrição\""
                                              " FROM KORVA_FIN.REGIAO_VENDA RV JOIN KORVA_FIN.REGIAO_REPRESENTANTE RR"
                                              " ON RR.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA"
                                              " WHERE RR.CODIGO_REPRESENTANTE = :AGENTE ORDER BY 2"_s);
                p->Query.ParamByName(u"AGENTE"_s).SetAsFloat(double(representante));
                p->ResultField = 1;
                p->WordSearch = false;
                r = p->Open();
            } else if (i == 1) {
                auto* p = F_PesquisaGlobal;
                p->Query.Close();
                // DISTINCT is needed because a sector appears once for each of the agent's regions
                // in it. Regions without a sector are left out, as they have no code to return.
                p->Query.SQL().SetText(kTag + u" SELECT DISTINCT V.SEQUENCIAL_SETOR_VENDA \"Código\", V.NOME_SETOR \"Descrição\""
                                              " FROM KORVA_VEN.V_REGIAO_REPRESENTANTE V WHERE V.CODIGO_REPRESENTANTE = :AGENTE"
                                              " AND V.SEQUENCIAL_REGIAO_REPRESENTANT > 0 AND V.SEQUENCIAL_SETOR_VENDA IS NOT NULL ORDER BY 2"_s);
                p->Query.ParamByName(u"AGENTE"_s).SetAsFloat(double(representante));
                p->ResultField = 1;
                p->WordSearch = false;
                r = p->Open();
            } else if (i == 2) {
                // Offers only other agents who share at least one sales region with this one: X
                // runs over the candidate's regions, Y over this agent's, and they must meet in
                // the same region.
                r = PesquisaCodigo5(kTag + u" SELECT R.CODIGO_REPRESENTANTE \"Código\", R.RAZAO_SOCIAL \"Razão Social\""
                                           " FROM KORVA_FIN.REPRESENTANTE R WHERE R.CODIGO_REPRESENTANTE <> "_s + a +
                                        u" AND EXISTS (SELECT 1 FROM KORVA_FIN.REGIAO_REPRESENTANTE X JOIN KORVA_FIN.REGIAO_REPRESENTANTE Y"
                                        " ON Y.SEQUENCIAL_REGIAO_VENDA = X.SEQUENCIAL_REGIAO_VENDA WHERE X.CODIGO_REPRESENTANTE ="
                                        " R.CODIGO_REPRESENTANTE AND Y.CODIGO_REPRESENTANTE = "_s + a + u")"_s,
                                    1, 2, Operador::Iniciado);
            } else {
                // The fragment is shared with the insert, where the agent is a parameter. Here a
                // copy of it has each occurrence replaced by the number, and the copy keeps the
                // shared constant unchanged. The condition on blocked customers is not part of
                // this fragment, so the search does not filter by it.
                r = PesquisaCodigo5(kTag + u" SELECT C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ/CPF\"\n"_s +
                                        QString(kClientesDasRegioes).replace(u":CODIGO_REPRESENTANTE"_s, a),
                                    1, 2, Operador::Iniciado);
            }
            // A search closed without a choice leaves the former code and description in place.
            if (Vazio(r)) return;
            edt[i]->SetValue(r.toDouble());
            // A refused code only brings the focus back here and throws nothing, since this runs
            // from a button and there is no exit to stop.
            if (!VerificaCampo(i)) edt[i]->setFocus();
        };
    }
    auto* bs = new QHBoxLayout;
    v->addLayout(bs);
    bs->addStretch(1);
    B_OK = Botao(this, u"B_OK"_s, u"&OK"_s);
    B_Sair = Botao(this, u"B_Sair"_s, u"&Sair"_s);
    bs->addWidget(B_OK);
    bs->addWidget(B_Sair);
    B_OK->OnClick = [this](QObject*) { B_OKClick(); };
    B_Sair->OnClick = [this](QObject*) { SetModalResult(ui::mrCancel); };
    resize(560, 300);
}

TF_Entidade2_Representante_Adiciona_Cliente::~TF_Entidade2_Representante_Adiciona_Cliente()
{
    if (F_Entidade2_Representante_Adiciona_Cliente == this) F_Entidade2_Representante_Adiciona_Cliente = nullptr;
}

// Applies the initial option to the fields; setting the item in the constructor came before the
// click handler existed, so nothing had been disabled yet.
void TF_Entidade2_Representante_Adiciona_Cliente::FormShow()
{
    ui::Form::FormShow();
    OpcaoClick();
}

// Clears and disables all the fields, then enables the one that belongs to the chosen option.
// Because the others go back to 0, a code typed for one option cannot remain behind after a change
// to another.
void TF_Entidade2_Representante_Adiciona_Cliente::OpcaoClick()
{
    for (int i = 0; i < 5; ++i) {
        if (!edt[i]) continue;
        Habilita(edt[i], false);
        edt[i]->SetValue(0);
        lbl[i]->SetCaption(u"-"_s);
        btn[i]->setEnabled(false);
    }
    const int o = rgOpcao->ItemIndex();
    if (o >= 0 && o < 5 && edt[o]) {
        Habilita(edt[o], true);
        btn[o]->setEnabled(true);
    }
}

// Checks the code typed for option i and shows its name. The four statements differ, but each
// takes AGENTE and V and returns a column called NOME, so binding, opening and the error handling
// can be shared below. A new branch has to keep to that form.
bool TF_Entidade2_Representante_Adiciona_Cliente::VerificaCampo(int i)
{
    const qint64 v = qint64(edt[i]->Value());
    // Zero means that nothing was typed and is accepted here, so that the field can be left.
    // B_OKClick tests for a missing code itself.
    if (v == 0) return true;
    const double agente = double(f_.CodigoRepresentante());
    db::Query q;
    QString erro;
    if (i == 0) {
        q.SQL().SetText(kTag + u" SELECT RV.NOME FROM KORVA_FIN.REGIAO_VENDA RV JOIN KORVA_FIN.REGIAO_REPRESENTANTE RR"
                               " ON RR.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA"
                               " WHERE RR.CODIGO_REPRESENTANTE = :AGENTE AND RV.SEQUENCIAL_REGIAO_VENDA = :V LIMIT 1"_s);
        erro = u"Região de Venda Inválida!"_s;
    } else if (i == 1) {
        // The name comes from the agent's own regions, so a sector that exists but holds none of
        // them is refused as invalid. LIMIT 1 is enough because the sector repeats for each of its
        // regions.
        q.SQL().SetText(kTag + u" SELECT V.NOME_SETOR NOME FROM KORVA_VEN.V_REGIAO_REPRESENTANTE V WHERE V.CODIGO_REPRESENTANTE = :AGENTE"
                               " AND V.SEQUENCIAL_REGIAO_REPRESENTANT > 0 AND V.SEQUENCIAL_SETOR_VENDA = :V LIMIT 1"_s);
        erro = u"Setor de Entrega Inválido!"_s;
    } else if (i == 2) {
        // Applies the same rule as the search button: the other agent must share a region with
        // this one and cannot be this one.
        q.SQL().SetText(kTag + u" SELECT R.RAZAO_SOCIAL NOME FROM KORVA_FIN.REPRESENTANTE R WHERE R.CODIGO_REPRESENTANTE = :V"
                               " AND R.CODIGO_REPRESENTANTE <> :AGENTE AND EXISTS (SELECT 1 FROM KORVA_FIN.REGIAO_REPRESENTANTE X"
                               " JOIN KORVA_FIN.REGIAO_REPRESENTANTE Y ON Y.SEQUENCIAL_REGIAO_VENDA = X.SEQUENCIAL_REGIAO_VENDA"
                               " WHERE X.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE AND Y.CODIGO_REPRESENTANTE = :AGENTE)"_s);
        erro = u"Representante Inválido!"_s;
    } else {
        // The customer must lie in one of the agent's regions. This is what stands behind the
        // single insert in B_OKClick, which has no region condition of its own.
        q.SQL().SetText(kTag + u" SELECT C.RAZAO_SOCIAL NOME FROM KORVA_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :V AND EXISTS"
                               " (SELECT 1 FROM KORVA_FIN.REGIAO_REPRESENTANTE RR WHERE RR.SEQUENCIAL_REGIAO_VENDA ="
                               " C.SEQUENCIAL_REGIAO_VENDA AND RR.CODIGO_REPRESENTANTE = :AGENTE"
                               " AND RR.SEQUENCIAL_REGIAO_REPRESENTANT > 0)"_s);
        erro = u"Cliente Inválido!"_s;
    }
    q.ParamByName(u"AGENTE"_s).SetAsFloat(agente);
    q.ParamByName(u"V"_s).SetAsFloat(double(v));
    q.Open();
    if (q.IsEmpty()) {
        informa(erro);
        edt[i]->setFocus();
        return false;
    }
    lbl[i]->SetCaption(Campo(q, "NOME").AsString());
    return true;
}

void TF_Entidade2_Representante_Adiciona_Cliente::B_OKClick()
{
    const int o = rgOpcao->ItemIndex();
    const QString faltando[] = {u"Região de Venda não Informada!"_s, u"Setor de Entrega não Informado!"_s,
                                u"Agente não Informado!"_s, {}, u"Cliente não Informado!"_s};
    // The missing code is tested first because VerificaCampo would let a zero through. Option 3 is
    // left out of both tests, having no field.
    if (o != 3 && edt[o] && qint64(edt[o]->Value()) == 0) {
        informa(faltando[o]);
        edt[o]->setFocus();
        return;
    }
    // The code is checked again here, so the insert does not rely on the field's exit having run.
    if (o != 3 && edt[o] && !VerificaCampo(o)) return;
    const double agente = double(f_.CodigoRepresentante());
    db::Query q;
    const QString insere = kTag + u" INSERT INTO KORVA_FIN.CLIENTE_REPRESENTANTE (ID_CLIENTE_REPRESENTANTE, CODIGO_CLIENTE,"
                                  " CODIGO_REPRESENTANTE)\n"_s;
    if (o == 4) {
        // A single customer is inserted directly by its code. The region was checked just above,
        // and the condition on blocked customers applies only to the group options.
        q.SQL().SetText(insere + u"VALUES (nextval('korva_fin.sq_cliente_representante'), :CLIENTE, :CODIGO_REPRESENTANTE)"_s);
        q.ParamByName(u"CLIENTE"_s).SetAsFloat(edt[4]->Value());
    } else {
        // One statement per option: a failure adds nothing rather than part.
        QString sql = insere + u"SELECT nextval('korva_fin.sq_cliente_representante'), C.CODIGO_CLIENTE, :CODIGO_REPRESENTANTE\n"_s +
                      kClientesDasRegioes + kNaoBloqueado;
        if (o == 0) sql += u"   AND C.SEQUENCIAL_REGIAO_VENDA = :REGIAO\n"_s;
        if (o == 1) sql += u"   AND RV.SEQUENCIAL_SETOR_VENDA = :SETOR\n"_s;
        // Takes the customers that the other agent also has. The exclusion date is not tested, so
        // links which that agent has excluded count as well.
        if (o == 2)
            sql += u"   AND EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE_REPRESENTANTE O WHERE O.CODIGO_CLIENTE = C.CODIGO_CLIENTE"
                   " AND O.CODIGO_REPRESENTANTE = :OUTRO)\n"_s;
        q.SQL().SetText(sql);
        // A parameter is bound only for the option whose condition put it in the text. For option
        // 1 the statement contains SETOR but neither REGIAO nor OUTRO, so only SETOR may be set.
        if (o == 0) q.ParamByName(u"REGIAO"_s).SetAsFloat(edt[0]->Value());
        if (o == 1) q.ParamByName(u"SETOR"_s).SetAsFloat(edt[1]->Value());
        if (o == 2) q.ParamByName(u"OUTRO"_s).SetAsFloat(edt[2]->Value());
    }
    // Both forms of the statement use this name for the agent, so it is bound once, after the
    // branch.
    q.ParamByName(u"CODIGO_REPRESENTANTE"_s).SetAsFloat(agente);
    {
        // Each added link checks its customer and agent: with their plans reused.
        db::PlanosReutilizados planos(db::Database::Get(u"Data_Base"_s).connection());
        q.ExecSQL();
    }
    // The commit comes before the dialog closes, so the links are already final when
    // AdicionaClientes reads the list again. If the insert throws, neither this nor the close is
    // reached and the dialog stays open.
    ConfirmaTransacao();
    // The agent form reopens its list once the dialog is closed.
    SetModalResult(ui::mrOk);
}

// ---- sales team ------------------------------------------------------------------------------

void TF_Entidade2_Representante::criaEquipe()
{
    auto* v = new QVBoxLayout(TS_Equipe);
    auto* topo = new QWidget(TS_Equipe);
    v->addWidget(topo);
    // Only agents of type S or G, supervisor or manager, give a name here, so the code of any
    // other agent is treated as not found. The search below applies the same two types, and the
    // two conditions should be changed together.
    auto nomeGerente = [](const QVariant& c) {
        return RetornaCampo(u"KORVA_FIN.REPRESENTANTE"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_REPRESENTANTE"_s,
                            u"TIPO_AGENTE IN ('S', 'G')"_s, c)
            .toString();
    };
    Gerente = std::make_unique<LinhasCampos>(topo, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Gerente"_s, .campo = u"CODIGO_GERENTE"_s, .tipo = TipoCampo::Codigo, .nome = u"edtGerente"_s, .largura = 80,
         .codigo = {.busca = nomeGerente,
                    .pesquisar = [] {
                        return PesquisaCodigo2(kTag + u" SELECT CODIGO_REPRESENTANTE \"Código\", RAZAO_SOCIAL \"Razão Social\","
                                                      " NOME_FANTASIA \"Nome Fantasia\" FROM KORVA_FIN.REPRESENTANTE"
                                                      " WHERE TIPO_AGENTE IN ('S', 'G') ORDER BY 2"_s, 1, 2, Operador::Contendo);
                    },
                    .nomeDescricao = u"lblGerente"_s}},
    });
    // The label belongs to the field group, so this pointer is valid only as long as Gerente is.
    lblGerente = Gerente->codificado(u"edtGerente"_s)->Descricao;
}

// ---- the list dialogs with their own save -----------------------------------------------------

TF_Entidade2_Representante_Dialogo::TF_Entidade2_Representante_Dialogo(TF_Entidade2_Representante& agente, ListaAgente& lista)
    : TF_DetailGrid2(&agente), f_(agente), lista_(lista)
{
}

// Saves the current row in three steps: Post puts what was typed into the cache, ApplyUpdates
// sends it to the database, and CommitUpdates clears the cache once the write has succeeded. The
// last step does not commit the transaction; it only stops the row from being taken as pending
// again. Any failure is passed on, so the method either returns true or throws.
bool TF_Entidade2_Representante_Dialogo::GravaDetalhe()
{
    db::Query& q = lista_.Q;
    try {
        if (Editando(q)) q.Post();
        q.ApplyUpdates();
    } catch (...) {
        // The typed row stays in the dialog, back in editing, for correction.
        if (q.Active() && !Editando(q) && !q.IsEmpty() && q.UpdatesPending()) q.Edit();
        throw;
    }
    q.CommitUpdates();
    return true;
}

void TF_Entidade2_Representante_Dialogo::B_GravaClick(QObject*)
{
    // Taking the focus away makes the field being typed in finish its work, so that its value
    // reaches the row before the save.
    SetActiveControl(nullptr);
    // The result is set only after a successful save; when GravaDetalhe throws, the dialog stays
    // open with the row.
    if (GravaDetalhe()) SetModalResult(ui::mrOk);
}

void TF_Entidade2_Representante_Dialogo::B_NovoClick(QObject*)
{
    // The current row is saved before a new one is appended, so several rows can be entered in a
    // single visit. If the save fails the exception leaves here and no new row is started.
    if (Editando(lista_.Q)) GravaDetalhe();
    lista_.Q.Append();
    if (FirstTabField) FirstTabField->setFocus();
}

void TF_Entidade2_Representante_Dialogo::FormShow()
{
    // The base form is shown first. The descriptions then have to be filled for the row that is
    // already loaded, and the focus goes to the first field unless it is disabled.
    TF_DetailGrid2::FormShow();
    if (Campos) Campos->AtualizaDescricoes();
    if (FirstTabField && FirstTabField->isEnabled()) FirstTabField->setFocus();
}

void TF_Entidade2_Representante_Dialogo::FormCloseQuery(bool& canClose)
{
    // A close that comes from a successful save has the result mrOk and is not questioned, and
    // neither is a close with no row in editing.
    if (ModalResult() != ui::mrOk && Editando(lista_.Q)) {
        const int r = ui::Dialogs::MessageBox(u"Deseja gravar os dados?"_s, u"Mensagem"_s, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        if (r == ui::IDCANCEL) {
            canClose = false;
            return;
        }
        if (r == ui::IDYES) {
            // A failed save must both keep the dialog open and report its reason, so the close is
            // refused first and the exception is then thrown on.
            try {
                GravaDetalhe();
            } catch (...) {
                canClose = false;
                throw;
            }
            return;
        }
        // "No": the regions and lines dialogs leave the row to the record
        // form's question, which follows.
        if (!perguntaDaBase_) {
            // Cancel drops the row being typed, but a row that was already posted lives on in the
            // cache and needs CancelUpdates as well. Without this second step it would be sent
            // with the next save of the list.
            lista_.Q.Cancel();
            // A row a failed save had posted goes too.
            if (lista_.Q.UpdatesPending()) lista_.Q.CancelUpdates();
        }
    }
}

void TF_Entidade2_Representante_Dialogo::FormClose(ui::CloseAction& action)
{
    // Dialogs that do not use the base question have settled everything in FormCloseQuery. The
    // others arrive here with the row still undecided.
    if (!perguntaDaBase_) return;
    // Its "Yes" commits the partner's transaction (behind a savepoint, so a
    // refused row undoes only itself); the partner's writes go on in a new one.
    struct Reabre {
        // The work is done in a destructor so that it happens on every way out of the method, the
        // early returns and the exception included. It starts a transaction only when none is
        // open, and it lets no exception escape, because throwing from a destructor while another
        // exception is in flight would end the program.
        ~Reabre()
        {
            try {
                db::Database& base = db::Database::Get(u"Data_Base"_s);
                if (!base.InTransaction()) base.StartTransaction();
            } catch (...) {
                // A lost connection: the hub's next write reports it.
            }
        }
    } reabre;
    // As the record form's close: what is typed counts, no field's exit runs again.
    db::Query& q = lista_.Q;
    if (!q.Active() || NO_Update) return;
    // Moves the text still in the controls into the row, so that the test below sees the latest
    // typing. Without it a change in the last field could be missed and the dialog would close
    // with no question.
    q.UpdateRecord();
    // Asks only when there is something to lose: either a row waiting in the cache or a current
    // row that differs from what was read.
    if (!q.UpdatesPending() && !RegistroAlterado(&q)) return;
    const int r = ui::Dialogs::MessageDlg(texto(u"IDS_1"_s), ui::MsgDlgType::Confirmation, ui::mbYesNoCancel);
    if (r == ui::mrYes) {
        try {
            GravaRegistroProtegido(*this, q);
        } catch (...) {
            // The action is changed before the exception goes on, so a refused row leaves the
            // dialog open for correction.
            action = ui::CloseAction::None;
            throw;
        }
    } else if (r == ui::mrNo) {
        // No undoes both levels: first the row being typed, then the rows already posted to the
        // cache.
        if (Editando(q)) q.Cancel();
        q.CancelUpdates();
    } else {
        // Any other answer, including closing the question itself, counts as Cancel and keeps the
        // dialog open.
        action = ui::CloseAction::None;
    }
}

// Adds a region to the agent in two steps: the sector is chosen first and then narrows the search
// for regions. Only the region is stored with the link; the sector and both names are there to
// guide the user. The row edited is the current one of the form's region list.
TF_Entidade2_Representante_Detalhe_Regiao::TF_Entidade2_Representante_Detalhe_Regiao(TF_Entidade2_Representante& agente)
    : TF_Entidade2_Representante_Dialogo(agente, agente.Regioes)
{
    setObjectName(u"F_Entidade2_Representante_Detalhe_Regiao"_s);
    SetCaption(u"Detalhes Entidade Região Venda"_s);
    F_Entidade2_Representante_Detalhe_Regiao = this;
    TF_Entidade2_Representante* f = &agente;
    Campos = std::make_unique<LinhasCampos>(Client(), &agente.Regioes.DS, std::initializer_list<CampoTela>{
        {.rotulo = u"Setor"_s, .campo = u"SEQUENCIAL_SETOR_VENDA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtSetor"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_FIN.SETOR_VENDA"_s, .descricao = u"NOME"_s, .chave = u"SEQUENCIAL_SETOR_VENDA"_s,
                    .pesquisar = [f] {
                        // The description is the first column and the code the second, so
                        // ResultField is 2 here, unlike in the searches that list the code first.
                        auto* p = F_PesquisaGlobal;
                        p->Query.Close();
                        // Sectors with a region not yet linked to the agent, or without any region.
                        p->Query.SQL().SetText(kTag + u" SELECT S.NOME \"Descrição\", S.SEQUENCIAL_SETOR_VENDA \"Código\""
                                                      " FROM KORVA_FIN.SETOR_VENDA S\n"
                                                      " WHERE S.SEQUENCIAL_SETOR_VENDA > 0 AND EXISTS (SELECT 1 FROM KORVA_FIN.REGIAO_VENDA R"
                                                      " WHERE R.SEQUENCIAL_SETOR_VENDA = S.SEQUENCIAL_SETOR_VENDA AND NOT EXISTS (SELECT 1"
                                                      " FROM KORVA_FIN.REGIAO_REPRESENTANTE X WHERE X.SEQUENCIAL_REGIAO_VENDA ="
                                                      " R.SEQUENCIAL_REGIAO_VENDA AND X.CODIGO_REPRESENTANTE = :AGENTE))\n"
                                                      "    OR NOT EXISTS (SELECT 1 FROM KORVA_FIN.REGIAO_VENDA R WHERE"
                                                      " R.SEQUENCIAL_SETOR_VENDA = S.SEQUENCIAL_SETOR_VENDA) ORDER BY 1"_s);
                        p->Query.ParamByName(u"AGENTE"_s).SetAsFloat(double(f->CodigoRepresentante()));
                        p->ResultField = 2;
                        p->WordSearch = false;
                        return p->Open();
                    },
                    .nomeBotao = u"b_setor"_s}},
        {.rotulo = u"Região"_s, .campo = u"SEQUENCIAL_REGIAO_VENDA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtRegiao"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_FIN.REGIAO_VENDA"_s, .descricao = u"NOME"_s, .chave = u"SEQUENCIAL_REGIAO_VENDA"_s,
                    .pesquisar = [f] {
                        auto* p = F_PesquisaGlobal;
                        p->Query.Close();
                        // The regions come from the sector in the row being edited. While no
                        // sector has been chosen the parameter is null, the comparison is never
                        // true and the search shows nothing. Regions the agent already has are
                        // left out.
                        p->Query.SQL().SetText(kTag + u" SELECT R.NOME \"Descrição\", R.SEQUENCIAL_REGIAO_VENDA \"Código\""
                                                      " FROM KORVA_FIN.REGIAO_VENDA R WHERE R.SEQUENCIAL_SETOR_VENDA = :SETOR"
                                                      " AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.REGIAO_REPRESENTANTE X WHERE"
                                                      " X.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA AND X.CODIGO_REPRESENTANTE"
                                                      " = :AGENTE) ORDER BY 1"_s);
                        p->Query.ParamByName(u"SETOR"_s).SetValue(Valor(f->Regioes.Q, "SEQUENCIAL_SETOR_VENDA"));
                        p->Query.ParamByName(u"AGENTE"_s).SetAsFloat(double(f->CodigoRepresentante()));
                        p->ResultField = 2;
                        p->WordSearch = false;
                        return p->Open();
                    },
                    .nomeBotao = u"b_regiao"_s}},
    });
    // The names are copied into the row so that the grid shows them at once. The insert does not
    // mention them, so they are never written to the database.
    Campos->codificado(u"edtSetor"_s)->AoEncontrar = [f](CampoCodificado& c) {
        if (Editando(f->Regioes.Q)) Campo(f->Regioes.Q, "NOME_SETOR").SetAsString(c.Descricao->text());
    };
    Campos->codificado(u"edtRegiao"_s)->AoEncontrar = [f](CampoCodificado& c) {
        if (Editando(f->Regioes.Q)) Campo(f->Regioes.Q, "NOME_REGIAO").SetAsString(c.Descricao->text());
    };
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"edtSetor"_s);
    resize(480, 170);
}

TF_Entidade2_Representante_Detalhe_Regiao::~TF_Entidade2_Representante_Detalhe_Regiao()
{
    // Clears the shared pointer only when it is this dialog's own, as the other dialogs do.
    if (F_Entidade2_Representante_Detalhe_Regiao == this) F_Entidade2_Representante_Detalhe_Regiao = nullptr;
}

// Adds or edits one product line of the agent. The user works with the line's code, while the link
// stores its sequence, which the exit handler of the code fills in together with the description.
TF_Entidade2_Representante_Detalhe_Linha::TF_Entidade2_Representante_Detalhe_Linha(TF_Entidade2_Representante& agente)
    : TF_Entidade2_Representante_Dialogo(agente, agente.Linhas)
{
    setObjectName(u"F_Entidade2_Representante_Detalhe_Linha"_s);
    SetCaption(u"Detalhes Linha Entidade Representante"_s);
    F_Entidade2_Representante_Detalhe_Linha = this;
    TF_Entidade2_Representante* f = &agente;
    // The marker for the agent is left open here and filled when the search is opened, so the
    // search uses the agent's code as it is at that moment and not as it was when the dialog was
    // built.
    const QString naoVinculadas = u" FROM KORVA_VEN.LINHA L WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.LINHA_REPRESENTANTE X"
                                  " WHERE X.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA AND X.CODIGO_REPRESENTANTE = %1)"_s;
    Campos = std::make_unique<LinhasCampos>(Client(), &agente.Linhas.DS, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"CODIGO_LINHA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtLinha"_s, .largura = 80,
         .codigo = {.pesquisar = [f, naoVinculadas] {
                        // The second column, the line's code, is the one returned, because the
                        // field holds the code; the sequence is listed but not taken.
                        return PesquisaCodigo2(kTag + u" SELECT L.DESCRICAO \"Descrição\", L.CODIGO_LINHA \"Código\", L.SIGLA \"Sigla\","
                                                      " L.SEQUENCIAL_LINHA \"Sequencial\""_s +
                                                   naoVinculadas.arg(f->CodigoRepresentante()),
                                               2, 1, Operador::Contendo);
                    },
                    .aoSair = [f](CampoCodificado& c) {
                        db::Query& q = f->Linhas.Q;
                        if (Vazio(Valor(q, "CODIGO_LINHA"))) return;
                        // A line being modified keeps its own line: counting it as "already linked"
                        // would hold the focus on the code, and its discount could not be typed.
                        const QVariant propria =
                            q.State() == db::DataSetState::Edit ? Campo(q, "SEQUENCIAL_LINHA").OldValue() : QVariant();
                        db::Query l;
                        // A line is accepted if it is the row's own or is not yet linked to the
                        // agent. When the line with sequence 7 is edited, typing its code again
                        // passes through PROPRIA, while the code of another linked line is
                        // refused. For a new row PROPRIA is null, the first test is never true and
                        // only unlinked lines pass.
                        l.SQL().SetText(kTag + u" SELECT L.SEQUENCIAL_LINHA, L.DESCRICAO FROM KORVA_VEN.LINHA L"
                                               " WHERE L.CODIGO_LINHA = :C AND (L.SEQUENCIAL_LINHA = :PROPRIA OR NOT EXISTS (SELECT 1"
                                               " FROM KORVA_VEN.LINHA_REPRESENTANTE X WHERE X.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA"
                                               " AND X.CODIGO_REPRESENTANTE = :AGENTE))"_s);
                        l.ParamByName(u"C"_s).SetAsString(Campo(q, "CODIGO_LINHA").AsString());
                        l.ParamByName(u"PROPRIA"_s).SetValue(propria);
                        l.ParamByName(u"AGENTE"_s).SetAsFloat(double(f->CodigoRepresentante()));
                        l.Open();
                        // One message covers both causes, an unknown code and a line the agent
                        // already has, because the statement does not tell them apart. Nothing is
                        // copied to the row in that case.
                        if (l.IsEmpty()) {
                            ui::Dialogs::MessageDlg(u"Linha não cadastrada ou já vinculada ao agente!"_s, ui::MsgDlgType::Error, ui::mbOK);
                            c.Edit->setFocus();
                            return;
                        }
                        // The row enters editing only once the code has been accepted, so a
                        // refused code does not open it for change.
                        if (!Editando(q)) q.Edit();
                        Campo(q, "SEQUENCIAL_LINHA").SetValue(Valor(l, "SEQUENCIAL_LINHA"));
                        Campo(q, "DESCRICAO_LINHA").SetValue(Valor(l, "DESCRICAO"));
                        c.Descricao->SetCaption(Campo(l, "DESCRICAO").AsString());
                    },
                    .nomeDescricao = u"lblDescricaoLinha"_s, .campoDescricao = u"DESCRICAO_LINHA"_s}},
        {.rotulo = u"Desconto"_s, .campo = u"DESCONTO"_s, .tipo = TipoCampo::Valor, .nome = u"edtDesconto"_s, .largura = 80, .sufixo = u"%"_s},
        {.rotulo = u"Acréscimo"_s, .campo = u"ACRESCIMO"_s, .tipo = TipoCampo::Valor, .nome = u"edtAcrescimo"_s, .largura = 80,
         .sufixo = u"%"_s},
        {.rotulo = u"Principal"_s, .campo = u"PRINCIPAL"_s, .tipo = TipoCampo::Marca, .nome = u"cbPrincipal"_s, .valores = {u"1"_s, u"0"_s}},
    });
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"edtLinha"_s);
    resize(480, 210);
}

TF_Entidade2_Representante_Detalhe_Linha::~TF_Entidade2_Representante_Detalhe_Linha()
{
    // The pointer is reset only if no other dialog has replaced it in the meantime.
    if (F_Entidade2_Representante_Detalhe_Linha == this) F_Entidade2_Representante_Detalhe_Linha = nullptr;
}

} // namespace korva::partners
