// "Ordens Compra": the reprint list of the purchasing screen.
#include "purchasing/CompraDiretaReimpressao.h"

#include "framework/EntryGrid.h"
#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/OrdemCompraEdicao.h"
#include "framework/Tela.h"
#include "framework/OperadorPesquisa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>

namespace korva::purchasing {

using framework::EntidadeAtiva;
using framework::ParametroSistema;
using framework::RetornaCampo;

// Points to the list while it is open: TF_Compra_Direta::b_imprimeClick sets it before ShowModal,
// and the form's destructor puts it back to null.
TF_Compra_Direta_Reimpressao* F_Compra_Direta_Reimpressao = nullptr;

namespace {

// One half per kind of order: with items (sums of the item quantities) and
// without. Brand and item-level commitment filters need items, so orders
// without items never pass them.
// An order still being built on the purchasing screen (not saved yet, WORKFLOW
// 0, value 0) has no stored value yet: it shows the figure its items and
// header give.
const char* const kOrdens =
    "SELECT /*PRG #1515*/ X.*,\n"
    "       CASE WHEN X.QUANTIDADE_RECEBIDA = 0 AND X.DATA_BAIXA IS NULL THEN 'Aberta'\n"
    "            WHEN X.QUANTIDADE_RECEBIDA > 0 AND X.QUANTIDADE_RECEBIDA < X.QUANTIDADE AND X.DATA_BAIXA IS NULL THEN 'Pendente'\n"
    "            WHEN X.QUANTIDADE - X.QUANTIDADE_RECEBIDA <= 0 THEN 'Atendida'\n"
    "            WHEN X.DATA_BAIXA IS NOT NULL THEN 'Baixada'\n"
    "            ELSE '' END SITUACAO,\n"
    "       SUM(X.VALOR_TOTAL) OVER () VALOR_TOTAL_GERAL\n"
    "  FROM (\n"
    "SELECT SUBSTR(OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA, 1, 40) ORDEM_COMPRA,\n"
    "       OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA,\n"
    "       (CASE WHEN NVL(OC.WORKFLOW, 0) = 0 AND NVL(OC.VALOR_TOTAL, 0) = 0 THEN PKG_ORDEM_COMPRA.VALOR_APROVACAO(OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA) ELSE OC.VALOR_TOTAL END)\n"
    "         * NVL(KORVA_FIN.VALOR_INDICE_FUTURO(OC.CODIGO_INDICE,\n"
    "           PKG_ORDEM_COMPRA.MAIOR_DATA_PAGAMENTO(OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA), OC.DATA_EMISSAO), 1) VALOR_TOTAL,\n"
    "       OC.DATA_EMISSAO, OC.PREVISAO_ENTREGA, OC.DATA_BAIXA, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
    "       F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR,\n"
    "       GREATEST(CAST(CURRENT_DATE AS pg_catalog.date) - CAST(COALESCE(OC.PREVISAO_ENTREGA, CURRENT_DATE) AS pg_catalog.date), 0) ATRASO,\n"
    "       SUM(IT.QUANTIDADE) QUANTIDADE, SUM(NVL(IT.QUANTIDADE_RECEBIDA, 0)) QUANTIDADE_RECEBIDA,\n"
    "       I.DESCRICAO DESCRICAO_INDICE,\n"
    "       CASE WHEN NVL(OC.WORKFLOW, 0) = 0 AND NVL(OC.VALOR_TOTAL, 0) = 0 THEN PKG_ORDEM_COMPRA.VALOR_APROVACAO(OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA) ELSE OC.VALOR_TOTAL END VALOR_INDICE\n"
    "  FROM KORVA_FIN.INDICE I, KORVA_MAT.ITEM_COMPRA IT, KORVA_MAT.ORDEM_COMPRA OC, KORVA_MAT.MATERIAL M,\n"
    "       KORVA_MAT.FORNECEDOR F, KORVA_MAT.PARAMETRO_MATERIAIS P\n"
    " WHERE IT.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
    "   AND IT.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "   AND M.CODIGO_MATERIAL = IT.CODIGO_MATERIAL\n"
    "   AND F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
    "   AND I.CODIGO_INDICE = OC.CODIGO_INDICE\n"
    "   AND P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
    "   AND OC.DIRETA = 1\n"
    "   AND %FILTROS%\n"
    "   AND (CAST(:codigo_marca AS bigint) = 0\n"
    "        OR EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_COMPRA IM, KORVA_MAT.MATERIAL MM\n"
    "                    WHERE IM.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND IM.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "                      AND MM.CODIGO_MATERIAL = IM.CODIGO_MATERIAL\n"
    "                      AND MM.CODIGO_MARCA = CAST(:codigo_marca AS bigint)))\n"
    "   AND (CAST(:empenho AS bigint) = 0\n"
    "        OR (NVL(P.EMPENHO_OBJETO_COMPRA_DIRETA, 'U') = 'U' AND OC.CODIGO_EMPENHO = CAST(:empenho AS bigint))\n"
    "        OR (P.EMPENHO_OBJETO_COMPRA_DIRETA = 'I'\n"
    "            AND EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_COMPRA IE, KORVA_MAT.ITEM_COMPRA_CUSTO C\n"
    "                         WHERE IE.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
    "                           AND IE.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "                           AND C.ID_ITEM_COMPRA = IE.ID_ITEM_COMPRA\n"
    "                           AND C.CODIGO_EMPENHO = CAST(:empenho AS bigint))))\n"
    " GROUP BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, OC.VALOR_TOTAL, OC.WORKFLOW, OC.DATA_EMISSAO, OC.PREVISAO_ENTREGA,\n"
    "          OC.DATA_BAIXA, F.RAZAO_SOCIAL, F.NOME_FANTASIA, OC.CODIGO_INDICE, I.DESCRICAO\n"
    "UNION ALL\n"
    "SELECT SUBSTR(OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA, 1, 40) ORDEM_COMPRA,\n"
    "       OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA,\n"
    "       (CASE WHEN NVL(OC.WORKFLOW, 0) = 0 AND NVL(OC.VALOR_TOTAL, 0) = 0 THEN PKG_ORDEM_COMPRA.VALOR_APROVACAO(OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA) ELSE OC.VALOR_TOTAL END)\n"
    "         * NVL(KORVA_FIN.VALOR_INDICE_FUTURO(OC.CODIGO_INDICE,\n"
    "           PKG_ORDEM_COMPRA.MAIOR_DATA_PAGAMENTO(OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA), OC.DATA_EMISSAO), 1) VALOR_TOTAL,\n"
    "       OC.DATA_EMISSAO, OC.PREVISAO_ENTREGA, OC.DATA_BAIXA, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
    "       F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR,\n"
    "       GREATEST(CAST(CURRENT_DATE AS pg_catalog.date) - CAST(COALESCE(OC.PREVISAO_ENTREGA, CURRENT_DATE) AS pg_catalog.date), 0) ATRASO,\n"
    "       CAST(0 AS numeric) QUANTIDADE, CAST(0 AS numeric) QUANTIDADE_RECEBIDA,\n"
    "       I.DESCRICAO DESCRICAO_INDICE,\n"
    "       CASE WHEN NVL(OC.WORKFLOW, 0) = 0 AND NVL(OC.VALOR_TOTAL, 0) = 0 THEN PKG_ORDEM_COMPRA.VALOR_APROVACAO(OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA) ELSE OC.VALOR_TOTAL END VALOR_INDICE\n"
    "  FROM KORVA_FIN.INDICE I, KORVA_MAT.ORDEM_COMPRA OC, KORVA_MAT.FORNECEDOR F, KORVA_MAT.PARAMETRO_MATERIAIS P\n"
    " WHERE F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
    "   AND I.CODIGO_INDICE = OC.CODIGO_INDICE\n"
    "   AND P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
    "   AND OC.DIRETA = 1\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_COMPRA IX\n"
    "                    WHERE IX.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND IX.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA)\n"
    "   AND %FILTROS%\n"
    "   AND CAST(:codigo_marca AS bigint) = 0\n"
    "   AND (CAST(:empenho AS bigint) = 0\n"
    "        OR (NVL(P.EMPENHO_OBJETO_COMPRA_DIRETA, 'U') = 'U' AND OC.CODIGO_EMPENHO = CAST(:empenho AS bigint)))\n"
    "       ) X\n"
    " WHERE (:situacao = 'TO'\n"
    "        OR (:situacao = 'AB' AND X.QUANTIDADE_RECEBIDA = 0 AND X.DATA_BAIXA IS NULL)\n"
    "        OR (:situacao = 'PE' AND X.QUANTIDADE_RECEBIDA > 0 AND X.QUANTIDADE_RECEBIDA < X.QUANTIDADE\n"
    "            AND X.DATA_BAIXA IS NULL)\n"
    "        OR (:situacao = 'AT' AND X.QUANTIDADE > 0 AND X.QUANTIDADE - X.QUANTIDADE_RECEBIDA <= 0\n"
    "            AND X.DATA_BAIXA IS NULL))\n"
    " ORDER BY X.ANO_ORDEM_COMPRA DESC, X.NUMERO_ORDEM_COMPRA DESC";

// Supplier, period and company, the same in both halves.
const char* const kFiltros =
    "(CAST(:codigo_fornecedor AS bigint) = 0\n"
    "        OR OC.CODIGO_FORNECEDOR IN (\n"
    "           SELECT FS.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR FS, KORVA_MAT.FORNECEDOR FA\n"
    "            WHERE FA.CODIGO_FORNECEDOR = CAST(:codigo_fornecedor AS bigint)\n"
    "              AND (FS.CODIGO_FORNECEDOR = FA.CODIGO_FORNECEDOR\n"
    "                   OR (CAST(:matriz AS integer) = 1 AND (FS.CGC = FA.CGC OR FS.CGC_MATRIZ = FA.CGC_MATRIZ)))))\n"
    "   AND (:periodo <> 'S'\n"
    "        OR TRUNC(OC.DATA_EMISSAO) BETWEEN CAST(:data_inicial AS timestamp(0)) AND CAST(:data_final AS timestamp(0)))\n"
    "   AND (CAST(:usa_empresa AS integer) <> 0 OR OC.CODIGO_EMPRESA = CAST(:codigo_empresa AS bigint))";

// Makes one code filter field. The start value 0 carries meaning: the query takes a supplier,
// brand or commitment code of 0 as "no filter", so an untouched field restricts nothing.
ui::NumericEdit* codigo(QWidget* parent, const char* name)
{
    auto* e = new ui::NumericEdit(parent, 0);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(80);
    e->SetValue(0);
    return e;
}

// Reads a system parameter as a number. A null value becomes 0, so a setting that was never filled
// in acts like one switched off.
int configuracao(const char* coluna)
{
    const QVariant v = ParametroSistema(QString::fromLatin1(coluna));
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

// Builds the filters, grid and footer and wires the events, but loads nothing. The first query
// runs from FormShow, once the filters have their starting state. b_executaClick fills the query's
// parameters, so a refresh of the list goes through there and not through a bare Open.
TF_Compra_Direta_Reimpressao::TF_Compra_Direta_Reimpressao(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Reimpressao"));
    SetCaption(QStringLiteral("Ordens Compra Direta"));
    KeyPreview = true;
    Q_Ordem_Compra.Name = QStringLiteral("Q_Ordem_Compra");
    // %FILTROS% stands in both halves of the UNION ALL and replace() swaps each occurrence, so the
    // supplier, period and company conditions cannot differ between orders with and without items.
    // kFiltros uses the table alias OC, which both halves must keep.
    Q_Ordem_Compra.SQL().SetText(QString::fromUtf8(kOrdens).replace(QStringLiteral("%FILTROS%"), QString::fromUtf8(kFiltros)));
    Q_Ordem_Compra.ReadOnly = true;
    Q_Ordem_Compra.AfterOpen = [](db::DataSet& q) {
        for (const char* f : {"VALOR_TOTAL", "VALOR_TOTAL_GERAL", "VALOR_INDICE"})
            q.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral(",0.00");
    };
    DS_Ordem_Compra.SetDataSet(&Q_Ordem_Compra);

    b_detalhes = AddButton(QStringLiteral("b_detalhes"), QStringLiteral("&Detalhes"), QStringLiteral("Detalhes da ordem"),
                           QStringLiteral("altera"));
    b_imprime = AddButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprimir"), QStringLiteral("Imprimir a ordem"),
                          QStringLiteral("imprime"));

    QWidget* client = Client();
    auto* filtros = new ui::GroupBox(QString(), client);
    filtros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    auto* g = new QGridLayout(filtros);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);

    RadioGroup1 = new ui::RadioGroup(QStringLiteral("Si&tuação"), filtros);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // The order of these captions is tied to the situacoes array in b_executaClick: index 0 sends
    // TO, 1 AB, 2 PE and 3 AT. The last three demand a null DATA_BAIXA, so an order with that date
    // filled shows up only under "Todas".
    RadioGroup1->SetItems({QStringLiteral("Todas"), QStringLiteral("Abertas"), QStringLiteral("Pendentes"),
                           QStringLiteral("Atendidas")});
    RadioGroup1->SetColumns(4);
    g->addWidget(RadioGroup1, 0, 0, 1, 6);

    auto* lFornecedor = new ui::Label(QStringLiteral("F&ornecedor"), filtros);
    Edit1 = codigo(filtros, "Edit1");
    lFornecedor->setBuddy(Edit1);
    B_Fornecedor = framework::BotaoPesquisa(filtros, "B_Fornecedor");
    Label4 = new ui::Label(QStringLiteral("< Todos >"), filtros);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setMinimumWidth(280);
    // Widens the supplier filter to suppliers with the same CGC or CGC_MATRIZ as the one typed. It
    // means nothing without a supplier code, so it starts disabled and atualizaFornecedor enables
    // it.
    CheckBox3 = new ui::CheckBox(QStringLiteral("Matri&z"), filtros);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setEnabled(false);
    g->addWidget(lFornecedor, 1, 0);
    g->addWidget(Edit1, 1, 1);
    g->addWidget(B_Fornecedor, 1, 2);
    g->addWidget(Label4, 1, 3);
    g->addWidget(CheckBox3, 1, 4);

    CheckBox2 = new ui::CheckBox(QStringLiteral("&Período"), filtros);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    DateEdit1 = new ui::DateEdit(filtros);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new ui::DateEdit(filtros);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (auto* d : {DateEdit1, DateEdit2}) d->setFixedWidth(100);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(DateEdit1);
    periodo->addWidget(new ui::Label(QStringLiteral("a"), filtros));
    periodo->addWidget(DateEdit2);
    periodo->addStretch(1);
    g->addWidget(CheckBox2, 2, 0);
    g->addLayout(periodo, 2, 1, 1, 3);

    CheckBox1 = new ui::CheckBox(QStringLiteral("&Marca"), filtros);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    edMarca = codigo(filtros, "edMarca");
    b_marca = framework::BotaoPesquisa(filtros, "b_marca");
    lbMarca = new ui::Label(QStringLiteral("< Todas >"), filtros);
    lbMarca->setObjectName(QStringLiteral("lbMarca"));
    g->addWidget(CheckBox1, 3, 0);
    g->addWidget(edMarca, 3, 1);
    g->addWidget(b_marca, 3, 2);
    g->addWidget(lbMarca, 3, 3);

    // The text is provisional: FormShow sets it by the plano_contas_unificado parameter. The query
    // decides by EMPENHO_OBJETO_COMPRA_DIRETA whether the code is compared with the order itself
    // ('U' or null) or with the cost rows of its items ('I').
    CheckBox4 = new ui::CheckBox(QStringLiteral("&Empenho"), filtros);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    edEmpenho = codigo(filtros, "edEmpenho");
    b_empenho = framework::BotaoPesquisa(filtros, "b_empenho");
    lbEmpenho = new ui::Label(QStringLiteral("< Todos >"), filtros);
    lbEmpenho->setObjectName(QStringLiteral("lbEmpenho"));
    g->addWidget(CheckBox4, 4, 0);
    g->addWidget(edEmpenho, 4, 1);
    g->addWidget(b_empenho, 4, 2);
    g->addWidget(lbEmpenho, 4, 3);

    b_executa = new ui::SpeedButton(filtros);
    b_executa->setObjectName(QStringLiteral("b_executa"));
    b_executa->SetCaption(QStringLiteral("E&xecutar"));
    b_executa->SetHint(QStringLiteral("F9 Executa Pesquisa"));
    b_executa->SetGlyph(QStringLiteral("localiza"));
    b_executa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b_executa->setMinimumWidth(110);
    g->addWidget(b_executa, 4, 5, Qt::AlignRight);
    g->setColumnStretch(3, 1);
    ClientLayout()->addWidget(filtros);

    DBGrid1 = new ui::DBGrid(client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(&DS_Ordem_Compra);
    DBGrid1->SetReadOnly(true);
    QList<ui::GridColumn> colunas{{QStringLiteral("ORDEM_COMPRA"), QStringLiteral("Ordem Compra"), 100},
                                  {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), 85},
                                  {QStringLiteral("PREVISAO_ENTREGA"), QStringLiteral("Prev. Entrega"), 90},
                                  {QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("Fornecedor"), 220},
                                  {QStringLiteral("NOME_FANTASIA_FORNECEDOR"), QStringLiteral("Nome Fantasia"), 140},
                                  {QStringLiteral("ATRASO"), QStringLiteral("Atraso"), 55},
                                  {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 100},
                                  {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 80},
                                  {QStringLiteral("DESCRICAO_INDICE"), QStringLiteral("Índice"), 80},
                                  {QStringLiteral("VALOR_INDICE"), QStringLiteral("Valor Índice"), 100}};
    // Positions in the list above, counted from 0: 5 is ATRASO, 6 VALOR_TOTAL and 9 VALOR_INDICE.
    // Inserting or moving a column means changing these numbers too, or the wrong column is
    // aligned to the right.
    for (int i : {5, 6, 9}) colunas[i].Alignment = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->SetColumns(colunas);
    DBGrid1->OnTitleClick = [this](ui::DBGrid& grid, int column) {
        framework::OrdenaPorColuna(grid, column);
    };
    // Goes through the button and its enabled state, so the right to alter that FormShow checks
    // once also holds for the double click and for Enter below.
    DBGrid1->OnDblClick = [this](QObject*) {
        if (b_detalhes->isEnabled()) b_detalhes->Click();
    };
    // Setting key to 0 marks Enter as used, so the grid does not act on it as well; with the
    // button disabled the key is left as it came.
    DBGrid1->OnKeyDown = [this](ui::DBGrid&, int& key) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && b_detalhes->isEnabled()) {
            key = 0;
            b_detalhes->Click();
        }
    };
    ClientLayout()->addWidget(DBGrid1, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(new ui::Label(QStringLiteral("Valor Total"), client));
    LabelTotal = new ui::Label(QString(), client);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setMinimumWidth(120);
    LabelTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrito = LabelTotal->font();
    negrito.setBold(true);
    LabelTotal->setFont(negrito);
    LabelTotal->setFrameShape(QFrame::StyledPanel);
    rodape->addWidget(LabelTotal);
    ClientLayout()->addLayout(rodape);

    ExecutarConsulta1 = PopupMenu3->AddItem(QStringLiteral("ExecutarConsulta1"), QStringLiteral("Executar Consulta"),
                                            QStringLiteral("F9"), this);
    ExecutarConsulta1->OnClick = [this](QObject*) { b_executa->Click(); };

    // RadioGroup1 and CheckBox3 have no handler here: their state is read when the query runs, so
    // changing them leaves the list as it is until the next "Executar".
    CheckBox1->OnClick = [this](QObject* s) { CheckBox1Click(s); };
    CheckBox2->OnClick = [this](QObject* s) { CheckBox2Click(s); };
    CheckBox4->OnClick = [this](QObject* s) { CheckBox4Click(s); };
    B_Fornecedor->OnClick = [this](QObject* s) { B_FornecedorClick(s); };
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    b_marca->OnClick = [this](QObject* s) { b_marcaClick(s); };
    edMarca->OnExit = [this](QObject* s) { edMarcaExit(s); };
    b_empenho->OnClick = [this](QObject* s) { b_empenhoClick(s); };
    edEmpenho->OnExit = [this](QObject* s) { edEmpenhoExit(s); };
    b_executa->OnClick = [this](QObject* s) { b_executaClick(s); };
    b_detalhes->OnClick = [this](QObject* s) { b_detalhesClick(s); };
    b_imprime->OnClick = [this](QObject* s) { b_imprimeClick(s); };
    resize(1100, 620);
}

TF_Compra_Direta_Reimpressao::~TF_Compra_Direta_Reimpressao()
{
    // Only the instance the global points to may clear it; otherwise destroying a second one would
    // take the pointer away from a live form.
    if (F_Compra_Direta_Reimpressao == this) F_Compra_Direta_Reimpressao = nullptr;
}

// Puts the filters in their starting state and then runs the query, so the list opens with orders
// of all situations and no period, brand or commitment filter. The run must come last, because
// b_executaClick reads these controls.
void TF_Compra_Direta_Reimpressao::FormShow()
{
    TF_Single_Form::FormShow();
    RadioGroup1->SetItemIndex(0);
    DateEdit1->SetDate({});
    DateEdit2->SetDate({});
    DateEdit1->setEnabled(false);
    DateEdit2->setEnabled(false);
    CheckBox1->SetChecked(false);
    CheckBox2->SetChecked(false);
    CheckBox4->SetChecked(false);
    // Called directly so the brand and commitment fields end up disabled, zeroed and with hidden
    // labels, even if SetChecked(false) on a box already unticked raises no click. The dates were
    // cleared and disabled by hand above.
    CheckBox1Click(CheckBox1);
    CheckBox4Click(CheckBox4);
    // The right asked for is b_altera on FormularioAtual, though the button is b_detalhes: the
    // details lead into the edit form.
    b_detalhes->setEnabled(framework::PermissaoAcao(QStringLiteral("b_altera"), framework::FormularioAtual));
    // With order approval in use the list offers no printing at all; a null parameter counts as 0
    // and leaves the button visible.
    b_imprime->setVisible(configuracao("utiliza_aprovacao_ordem_compra") == 0);
    CheckBox4->setText(configuracao("plano_contas_unificado") != 0 ? QStringLiteral("&Conta Contábil")
                                                                   : QStringLiteral("&Empenho"));
    b_executaClick(b_executa);
}

// F3 presses the search button beside the code field that has the focus. If the focus is elsewhere
// or that button is disabled, as the brand's is while "Marca" is unticked, the key goes on to the
// base class. A handled key is set to 0 so nothing else acts on it.
void TF_Compra_Direta_Reimpressao::FormKeyPress(int& key)
{
    if (key == Qt::Key_F3) {
        QWidget* w = ActiveControl();
        ui::SpeedButton* b = w == Edit1 ? B_Fornecedor : w == edMarca ? b_marca : w == edEmpenho ? b_empenho : nullptr;
        if (b && b->isEnabled()) {
            key = 0;
            b->Click();
            return;
        }
    }
    if (key == Qt::Key_F9) {
        key = 0;
        b_executa->Click();
        return;
    }
    TF_Single_Form::FormKeyPress(key);
}

// Ticking the box empties the list and sets the total to 0,00, so rows found without a period are
// not taken for the result of the new filter. Unticking clears the dates but keeps the present
// rows until the next run.
void TF_Compra_Direta_Reimpressao::CheckBox2Click(QObject*)
{
    const bool on = CheckBox2->Checked();
    DateEdit1->setEnabled(on);
    DateEdit2->setEnabled(on);
    if (on) {
        Q_Ordem_Compra.Close();
        mostraTotal();
    } else {
        DateEdit1->SetDate({});
        DateEdit2->SetDate({});
    }
}

namespace {

// Common rule of the brand and commitment boxes. Unticking writes 0 into the field, so an earlier
// code cannot come back: type 15, untick, tick again, and the field holds 0. That is why ticking
// can show the "all" caption without looking at the value.
void regraCodigo(ui::CheckBox* caixa, ui::NumericEdit* edit, ui::SpeedButton* botao, ui::Label* rotulo, const QString& todos)
{
    const bool on = caixa->Checked();
    edit->setEnabled(on);
    botao->setEnabled(on);
    ui::SetColor(edit, on ? ui::clWindow() : ui::clMenu());
    if (on) {
        rotulo->SetCaption(todos);
        rotulo->setVisible(true);
    } else {
        edit->SetValue(0);
        rotulo->setVisible(false);
    }
}

} // namespace

void TF_Compra_Direta_Reimpressao::CheckBox1Click(QObject*)
{
    regraCodigo(CheckBox1, edMarca, b_marca, lbMarca, QStringLiteral("< Todas >"));
}

void TF_Compra_Direta_Reimpressao::CheckBox4Click(QObject*)
{
    regraCodigo(CheckBox4, edEmpenho, b_empenho, lbEmpenho, QStringLiteral("< Todos >"));
}

void TF_Compra_Direta_Reimpressao::B_FornecedorClick(QObject*)
{
    const QVariant r = framework::PesquisaCodigo2(
        QStringLiteral("SELECT /*PRG #1515*/ F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CGC\",\n"
                       "       F.NOME_FANTASIA \"Fantasia\"\n"
                       "  FROM KORVA_MAT.FORNECEDOR F, KORVA_VEN.V_ENTIDADE E\n"
                       " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE"),
        2, 1, framework::Operador::Contendo);
    if (r.isNull() || !r.isValid()) return;
    Edit1->SetValue(r.toDouble());
    // Setting the value from code moves no focus, so the exit step is called by hand to fetch the
    // name and test whether the supplier is active. It may throw, which ends this click as well.
    Edit1Exit(Edit1);
}

// Brings Label4 and CheckBox3 in line with the code in Edit1. A code without a supplier row gives
// an empty label yet returns true; the list then comes out empty, because the filter's subselect
// finds no such supplier. Callers answer false with Abort.
bool TF_Compra_Direta_Reimpressao::atualizaFornecedor()
{
    const double codigo = Edit1->Value();
    if (codigo == 0) {
        Label4->SetCaption(QStringLiteral("< Todos >"));
        // Unticked as well as disabled, or the box would stay ticked out of the user's reach and
        // still be sent as matriz = 1.
        CheckBox3->SetChecked(false);
        CheckBox3->setEnabled(false);
        return true;
    }
    const QVariant nome = RetornaCampo(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("RAZAO_SOCIAL"),
                                       QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo);
    Label4->SetCaption(nome.toString());
    CheckBox3->setEnabled(true);
    if (nome.isNull()) return true;
    const QVariant entidade = RetornaCampo(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("ID_ENTIDADE"),
                                           QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo);
    // The active state is asked for by partner entity, not by supplier code, so ID_ENTIDADE has to
    // be fetched first.
    if (EntidadeAtiva(entidade.toDouble()) == 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. "
                                               "Verificar o Cadastro de Entidades! "),
                                ui::MsgDlgType::Error, ui::mbOK);
        return false;
    }
    return true;
}

void TF_Compra_Direta_Reimpressao::Edit1Exit(QObject*)
{
    if (!atualizaFornecedor()) throw platform::Abort();
}

namespace {

// Writes the description of a brand or commitment code beside its field. Code 0 gets the "all"
// caption without a lookup; a code that is not found gives a null value, whose text is empty, so
// the label goes blank and no message appears.
void descricao(ui::NumericEdit* edit, ui::Label* rotulo, const char* tabela, const char* chave, const QString& todos)
{
    const double codigo = edit->Value();
    if (codigo == 0) {
        rotulo->SetCaption(todos);
        return;
    }
    rotulo->SetCaption(RetornaCampo(QString::fromLatin1(tabela), QStringLiteral("DESCRICAO"), QString::fromLatin1(chave),
                                    QString(), codigo)
                           .toString());
}

} // namespace

void TF_Compra_Direta_Reimpressao::b_marcaClick(QObject*)
{
    const QVariant r = framework::PesquisaCodigo(QStringLiteral("SELECT /*PRG #1515*/ descricao \"Nome\", codigo_marca \"Código\"\n"
                                          "  FROM korva_mat.marca WHERE Descricao like :wordsearch ORDER BY descricao"));
    // As in the supplier search, a null result leaves field and label untouched; otherwise the
    // exit handler is called by hand to renew the label.
    if (r.isNull() || !r.isValid()) return;
    edMarca->SetValue(r.toDouble());
    edMarcaExit(edMarca);
}

void TF_Compra_Direta_Reimpressao::edMarcaExit(QObject*)
{
    descricao(edMarca, lbMarca, "korva_mat.marca", "codigo_marca", QStringLiteral("< Todas >"));
}

void TF_Compra_Direta_Reimpressao::b_empenhoClick(QObject*)
{
    // The search offers only commitments with ativo = 1 and tipo_empenho_financeiro = 1. A code
    // typed into the field does not pass through these conditions: edEmpenhoExit looks up its
    // description alone.
    const QVariant r = framework::PesquisaCodigo(QStringLiteral(
        "SELECT /*PRG #1515*/ descricao \"Descrição\", codigo_empenho \"Código\"\n"
        "  FROM korva_ger.empenho\n"
        " WHERE Descricao like :wordsearch and ativo = 1 and tipo_empenho_financeiro = 1 ORDER BY descricao"));
    if (r.isNull() || !r.isValid()) return;
    edEmpenho->SetValue(r.toDouble());
    edEmpenhoExit(edEmpenho);
}

void TF_Compra_Direta_Reimpressao::edEmpenhoExit(QObject*)
{
    descricao(edEmpenho, lbEmpenho, "korva_ger.empenho", "codigo_empenho", QStringLiteral("< Todos >"));
}

// Checks the filters, fills the parameters and reopens the list; the button, F9, FormShow and the
// return from the details all come through here. Supplier and period are checked before Close, so
// a filter refused there throws while the rows already listed stay on screen.
void TF_Compra_Direta_Reimpressao::b_executaClick(QObject*)
{
    const double fornecedor = Edit1->Value();
    // F9 can arrive while the cursor is still in Edit1, before its exit handler has run, so the
    // supplier is tested here too. A code without a supplier row passes this step and simply finds
    // no orders.
    if (fornecedor > 0
        && !RetornaCampo(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("CODIGO_FORNECEDOR"),
                         QStringLiteral("CODIGO_FORNECEDOR"), QString(), fornecedor)
                .isNull()
        && !atualizaFornecedor())
        throw platform::Abort();
    static const char* const situacoes[] = {"TO", "AB", "PE", "AT"};
    const int item = RadioGroup1->ItemIndex();
    QString periodo = QStringLiteral("N");
    QDate inicial, final_;
    if (CheckBox2->Checked()) {
        inicial = DateEdit1->Date();
        final_ = DateEdit2->Date();
        if (!inicial.isValid() || !final_.isValid()) {
            ui::Dialogs::MessageDlg(QStringLiteral("Período inicial e/ou final não pode ficar em BRANCO !"),
                                    ui::MsgDlgType::Error, ui::mbOK);
            DateEdit1->setFocus();
            throw platform::Abort();
        }
        // Equal dates pass and mean a single day. The query truncates DATA_EMISSAO to the day, so
        // an order issued at 15:30 on the final date is still inside the period.
        if (final_ < inicial) {
            ui::Dialogs::MessageDlg(QStringLiteral("Período inicial não pode ser maior que o final !"), ui::MsgDlgType::Error,
                                    ui::mbOK);
            DateEdit1->setFocus();
            throw platform::Abort();
        }
        periodo = QStringLiteral("S");
    }
    ui::HourGlass espera;
    Q_Ordem_Compra.Close();
    // An index outside 0 to 3, such as -1 when nothing is selected, falls back to TO instead of
    // reading outside the array.
    Q_Ordem_Compra.ParamByName(QStringLiteral("situacao"))
        .SetAsString(QString::fromLatin1(situacoes[item >= 0 && item < 4 ? item : 0]));
    Q_Ordem_Compra.ParamByName(QStringLiteral("periodo")).SetAsString(periodo);
    // Without a period both dates go as null. The query copes, because :periodo is then 'N' and
    // the condition :periodo <> 'S' is already true.
    Q_Ordem_Compra.ParamByName(QStringLiteral("data_inicial")).SetValue(inicial.isValid() ? QVariant(QDateTime(inicial, {})) : QVariant());
    Q_Ordem_Compra.ParamByName(QStringLiteral("data_final")).SetValue(final_.isValid() ? QVariant(QDateTime(final_, {})) : QVariant());
    // An unticked box sends 0, which switches the condition off; a ticked box with 0 in its field
    // does the same.
    Q_Ordem_Compra.ParamByName(QStringLiteral("codigo_marca")).SetAsFloat(CheckBox1->Checked() ? edMarca->Value() : 0);
    Q_Ordem_Compra.ParamByName(QStringLiteral("empenho")).SetAsFloat(CheckBox4->Checked() ? edEmpenho->Value() : 0);
    Q_Ordem_Compra.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(fornecedor);
    // A nonzero setting makes the company condition true for every order; with 0 only orders of
    // the current company are listed.
    Q_Ordem_Compra.ParamByName(QStringLiteral("usa_empresa")).SetAsInteger(configuracao("UTILIZA_EMPRESA_COMPRA_DIRETA"));
    Q_Ordem_Compra.ParamByName(QStringLiteral("codigo_empresa")).SetValue(framework::EmpresaAtual());
    // Repeated just before CheckBox3 is read: this call unticks "Matriz" when the code is 0, so
    // the flag sent always fits the supplier sent with it.
    if (!atualizaFornecedor()) throw platform::Abort();
    Q_Ordem_Compra.ParamByName(QStringLiteral("matriz")).SetAsInteger(CheckBox3->Checked() ? 1 : 0);
    Q_Ordem_Compra.Open();
    mostraTotal();
}

// Each row carries VALOR_TOTAL_GERAL, the window sum over all rows the filters let through, so
// reading the current row is enough. Orders of 1000 and 234.50 both carry 1234.50, shown as
// 1.234,50. A closed or empty query has no row to read, hence the fixed 0,00.
void TF_Compra_Direta_Reimpressao::mostraTotal()
{
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty()) {
        LabelTotal->SetCaption(QStringLiteral("0,00"));
        return;
    }
    LabelTotal->SetCaption(QLocale(QLocale::Portuguese, QLocale::Brazil)
                               .toString(Q_Ordem_Compra.FieldByName(QStringLiteral("VALOR_TOTAL_GERAL")).AsFloat(), 'f', 2));
}

void TF_Compra_Direta_Reimpressao::b_imprimeClick(QObject*)
{
    // The purchasing screen does the printing, so F_Compra_Direta must exist; without it, or
    // without a row, the click does nothing.
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty() || !F_Compra_Direta) return;
    // The order of the list's row, never the screen's open order (whose key a
    // later cancel, save or item removal works on).
    F_Compra_Direta->Impressao(Q_Ordem_Compra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).AsFloat(),
                               Q_Ordem_Compra.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).AsFloat());
}

// Opens the order under the cursor in the edit form, then reruns the list with the filters as they
// stand now, including those changed since the last run.
void TF_Compra_Direta_Reimpressao::b_detalhesClick(QObject*)
{
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty()) return;
    // Number and year together identify the order. They are handed to the edit form's own query,
    // so the edit works on a freshly read row and not on the list's read-only one.
    const QVariant numero = Q_Ordem_Compra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value();
    const QVariant ano = Q_Ordem_Compra.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value();
    auto* form = ui::Form::Create<TF_Compra_Direta_Altera>(this);
    ui::FreeAtExit libera(form);
    form->Q_Ordem_Compra.Close();
    form->Q_Ordem_Compra.ParamByName(QStringLiteral("numero_ordem")).SetValue(numero);
    form->Q_Ordem_Compra.ParamByName(QStringLiteral("ano_ordem")).SetValue(ano);
    form->Q_Ordem_Compra.Open();
    // The order may have been removed since the list was loaded; the edit is then skipped, but the
    // list is still refreshed.
    if (!form->Q_Ordem_Compra.IsEmpty()) form->AlteraRegistro(form->Q_Ordem_Compra);
    // The list shows the order as it is now (or no more).
    const int linha = Q_Ordem_Compra.RecNo();
    b_executaClick(b_executa);
    // The cursor goes back by row number, not by key. If the order at row 5 of 5 has dropped out,
    // 4 rows remain and the cursor stays where the reopening put it; had it been row 3, the cursor
    // lands on the order that followed.
    if (linha > 0 && linha <= Q_Ordem_Compra.RecordCount()) Q_Ordem_Compra.SetRecNo(linha);
}

// ---- the purchasing screen's "O&rdens Compra" ----

void TF_Compra_Direta::b_imprimeClick(QObject*)
{
    db::Database& base = db::Database::Get(QStringLiteral("Data_Base"));
    // Pending changes on Data_Base have to be committed before the list opens. Any answer other
    // than yes returns without the list and leaves the transaction open, so the entries are
    // neither confirmed nor undone.
    if (base.InTransaction()) {
        if (ui::Dialogs::MessageBox(QStringLiteral("Existem Lançamentos em Andamento.\r\n"
                                                   "Você deseja confirmar estes lançamentos para continuar?"),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_YESNO | ui::MB_ICONQUESTION)
            != ui::mrYes)
            return;
        base.Commit();
    }
    // ShowModal returns only once the list is closed, so the form lives through its whole use and
    // is freed on the way out, also when something throws. Its owner is this purchasing screen.
    F_Compra_Direta_Reimpressao = ui::Form::Create<TF_Compra_Direta_Reimpressao>(this);
    ui::FreeAtExit libera(&F_Compra_Direta_Reimpressao);
    F_Compra_Direta_Reimpressao->ShowModal();
}

} // namespace korva::purchasing
