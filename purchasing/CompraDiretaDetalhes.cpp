/*
 * Builds and fills a dialog about the material on the current row of the purchasing screen's list:
 * last entry, three months of movement, stock figures, cost and price, and stock per warehouse.
 * The constructor writes both queries and ties every control to a data source, but opens nothing.
 * FormShow then copies the list's material, months and company into the query parameters and opens
 * them, so each show needs the list open on the wanted row. Some texts read the screen's own
 * DS_Material instead of the dialog's queries, so the screen has to outlive the dialog.
 */
#include "purchasing/CompraDiretaDetalhes.h"

#include "framework/Tela.h"
#include "platform/db/Param.h"
#include "purchasing/CompraDireta.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

namespace korva::purchasing {

namespace {

// The list's month parameters are first days; the headings keep "mm/yyyy".
QString mesAno(const QVariant& data)
{
    // The day is formatted and then cut off: 1 March 2024 gives "01/03/2024", and seven characters
    // from index 3 leave "03/2024". A null or invalid date gives an empty heading.
    const QDate d = data.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).mid(3, 7) : QString();
}

// Heading above one month column. The caption starts empty because the months are known only when
// the dialog is shown.
ui::Panel* cabecalho(QWidget* parent, const char* name)
{
    auto* p = new ui::Panel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    p->setMinimumWidth(90);
    p->SetCaption(QString());
    p->layout()->setContentsMargins(4, 2, 4, 2);
    return p;
}

// Opens a query whose AfterOpen sets the display formats: the controls are
// told about the rows once the formats are there.
void abre(db::Query& q)
{
    q.DisableControls();
    // The destructor turns the controls back on when the function is left, also when Open throws.
    // Without it a failed query would leave the disable call unmatched and the controls cut off
    // from the dataset.
    struct Reativa {
        db::Query& q;
        ~Reativa() { q.EnableControls(); }
    } reativa{q};
    q.Open();
}

} // namespace

// The screen pointer is kept and is used here and in FormShow without a null check, so it must be
// a live screen.
TF_Compra_Direta_Detalhes::TF_Compra_Direta_Detalhes(TF_Compra_Direta* tela, QWidget* owner)
    : TF_Single_Form(owner), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Detalhes"));
    SetCaption(QStringLiteral("Detalhes Material"));

    Q_Custo.Name = QStringLiteral("Q_Custo");
    // Works in three layers. The innermost select names each parameter once, gives it a type and
    // moves each date to the first of its month; the middle one calls the functions, with LAST_DAY
    // closing each month; the outer one derives from their results. Margin is a percentage over
    // cost: cost 80 and price 100 give 20 * 100 / 80 = 25. A zero cost is divided by 1 instead, so
    // price 50 shows 5000 rather than raising a division error. Entries of 10, 20 and 33 average
    // 21; a null month makes the average null.
    Q_Custo.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ X.*,\n"
        "       ((X.PRECO_VENDA - X.PRECO_CUSTO) * 100) / DECODE(X.PRECO_CUSTO, 0::numeric, 1::numeric, X.PRECO_CUSTO)\n"
        "         MARGEM_LUCRO,\n"
        "       (X.ENTRADA_PRIMEIRO_MES + X.ENTRADA_SEGUNDO_MES + X.ENTRADA_TERCEIRO_MES) / 3 MEDIA_ENTRADA\n"
        "  FROM (SELECT KORVA_MAT.F_VALOR_REAL(TRUNC(SYSDATE()), P.MATERIAL) PRECO_CUSTO,\n"
        "               PKG_ORDEM_COMPRA.PRECO_VENDA(P.MATERIAL, P.TABELA) PRECO_VENDA,\n"
        "               KORVA_MAT.DATA_ULTIMA_ENTRADA(P.MATERIAL, TRUNC(SYSDATE())) ULTIMA_ENTRADA,\n"
        "               KORVA_MAT.ENTRADAS(P.MATERIAL, P.D1, LAST_DAY(P.D1), P.EMPRESA) ENTRADA_PRIMEIRO_MES,\n"
        "               KORVA_MAT.ENTRADAS(P.MATERIAL, P.D2, LAST_DAY(P.D2), P.EMPRESA) ENTRADA_SEGUNDO_MES,\n"
        "               KORVA_MAT.ENTRADAS(P.MATERIAL, P.D3, LAST_DAY(P.D3), P.EMPRESA) ENTRADA_TERCEIRO_MES,\n"
        "               KORVA_MAT.SAIDAS(P.MATERIAL, P.D1, LAST_DAY(P.D1), P.EMPRESA) SAIDA_PRIMEIRO_MES,\n"
        "               KORVA_MAT.SAIDAS(P.MATERIAL, P.D2, LAST_DAY(P.D2), P.EMPRESA) SAIDA_SEGUNDO_MES,\n"
        "               KORVA_MAT.SAIDAS(P.MATERIAL, P.D3, LAST_DAY(P.D3), P.EMPRESA) SAIDA_TERCEIRO_MES\n"
        "          FROM (SELECT CAST(:codigo_material AS numeric) MATERIAL, CAST(:tabela_preco AS numeric) TABELA,\n"
        "                       CAST(:empresa AS numeric) EMPRESA,\n"
        "                       DATE_TRUNC('month', CAST(:primeira_data AS timestamp(0)))::timestamp(0) D1,\n"
        "                       DATE_TRUNC('month', CAST(:segunda_data AS timestamp(0)))::timestamp(0) D2,\n"
        "                       DATE_TRUNC('month', CAST(:terceira_data AS timestamp(0)))::timestamp(0) D3\n"
        "                  FROM DUAL) P) X"));
    DS_Custo.SetDataSet(&Q_Custo);
    // Runs at each opening and finds the fields by the aliases of the SELECT, so an alias renamed
    // there must be renamed here and in the texto calls below. Monthly quantities show whole
    // numbers, while the average keeps two decimals because of the division by three.
    Q_Custo.AfterOpen = [](db::DataSet& d) {
        for (const char* c : {"PRECO_CUSTO", "PRECO_VENDA", "MARGEM_LUCRO", "MEDIA_ENTRADA"})
            d.FieldByName(QString::fromLatin1(c)).DisplayFormat = QStringLiteral("###,##0.00");
        for (const char* c : {"ENTRADA_PRIMEIRO_MES", "ENTRADA_SEGUNDO_MES", "ENTRADA_TERCEIRO_MES", "SAIDA_PRIMEIRO_MES",
                              "SAIDA_SEGUNDO_MES", "SAIDA_TERCEIRO_MES"})
            d.FieldByName(QString::fromLatin1(c)).DisplayFormat = QStringLiteral("###,##0");
        d.FieldByName(QStringLiteral("ULTIMA_ENTRADA")).DisplayFormat = QStringLiteral("dd/mm/yyyy");
    };

    Q_Estoque_Almoxarifado.Name = QStringLiteral("Q_Estoque_Almoxarifado");
    // The function is read like a table and gives the rows of the warehouse grid, for one material
    // and company as of today.
    Q_Estoque_Almoxarifado.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ E.CODIGO_ALMOXARIFADO, E.DESCRICAO, E.ESTOQUE\n"
        "  FROM KORVA_MAT.ESTOQUE_ALMOXARIFADO(CAST(:codigo_material AS numeric), TRUNC(SYSDATE()),\n"
        "                                      CAST(:empresa AS numeric)) E"));
    DS_Estoque_Almoxarifado.SetDataSet(&Q_Estoque_Almoxarifado);
    Q_Estoque_Almoxarifado.AfterOpen = [](db::DataSet& d) {
        d.FieldByName(QStringLiteral("ESTOQUE")).DisplayFormat = QStringLiteral("###,##0.00");
    };

    QWidget* c = Client();
    ClientLayout()->setContentsMargins(12, 10, 12, 10);
    ClientLayout()->setSpacing(10);

    auto* topo = new QHBoxLayout;
    topo->addWidget(framework::Rotulo(c, QStringLiteral("Última Entrada")));
    topo->addWidget(texto(c, &DS_Custo, QStringLiteral("ULTIMA_ENTRADA")));
    topo->addStretch(1);
    ClientLayout()->addLayout(topo);

    // Entries and exits of the three months.
    auto* movimento = new ui::GroupBox(QStringLiteral("Movimentação"), c);
    auto* mg = new QGridLayout(movimento);
    mg->setHorizontalSpacing(6);
    mg->setVerticalSpacing(6);
    Panel1 = cabecalho(movimento, "Panel1");
    Panel2 = cabecalho(movimento, "Panel2");
    Panel3 = cabecalho(movimento, "Panel3");
    Panel4 = cabecalho(movimento, "Panel4");
    Panel4->SetCaption(QStringLiteral("Média"));
    ui::Panel* paineis[] = {Panel1, Panel2, Panel3, Panel4};
    // Column 0 is left to the row labels, so the panels at indexes 0 to 3 land in columns 1 to 4,
    // above their figures.
    for (int i = 0; i < 4; ++i) mg->addWidget(paineis[i], 0, i + 1);
    mg->addWidget(framework::Rotulo(movimento, QStringLiteral("Entrada")), 1, 0);
    mg->addWidget(texto(movimento, &DS_Custo, QStringLiteral("ENTRADA_PRIMEIRO_MES")), 1, 1);
    mg->addWidget(texto(movimento, &DS_Custo, QStringLiteral("ENTRADA_SEGUNDO_MES")), 1, 2);
    mg->addWidget(texto(movimento, &DS_Custo, QStringLiteral("ENTRADA_TERCEIRO_MES")), 1, 3);
    mg->addWidget(texto(movimento, &DS_Custo, QStringLiteral("MEDIA_ENTRADA")), 1, 4);
    mg->addWidget(framework::Rotulo(movimento, QStringLiteral("Saída")), 2, 0);
    mg->addWidget(texto(movimento, &DS_Custo, QStringLiteral("SAIDA_PRIMEIRO_MES")), 2, 1);
    mg->addWidget(texto(movimento, &DS_Custo, QStringLiteral("SAIDA_SEGUNDO_MES")), 2, 2);
    mg->addWidget(texto(movimento, &DS_Custo, QStringLiteral("SAIDA_TERCEIRO_MES")), 2, 3);
    // The exit average comes from the list's row, while the entry average above it is worked out
    // in Q_Custo. It therefore need not equal the mean of the three exits beside it.
    mg->addWidget(texto(movimento, &tela->DS_Material, QStringLiteral("MEDIA_CONSUMO")), 2, 4);
    mg->setColumnStretch(5, 1);
    ClientLayout()->addWidget(movimento);

    // The list's figures on the left, cost and price on the right.
    auto* valores = new QHBoxLayout;
    valores->setSpacing(10);
    auto* estoque = new ui::GroupBox(QStringLiteral("Estoque"), c);
    auto* eg = new QGridLayout(estoque);
    // Captions and the list columns they show. The captions are read as UTF-8 because of the
    // accent in "Sugestão"; the column names are plain ASCII.
    const std::pair<const char*, const char*> lista[] = {
        {"Estoque", "ESTOQUE_ATUAL"}, {"Giro", "GIRO"}, {"Sugestão", "SUGESTAO_COMPRA"}};
    int linha = 0;
    for (const auto& [caption, campo] : lista) {
        eg->addWidget(framework::Rotulo(estoque, QString::fromUtf8(caption)), linha, 0);
        // The row number advances only here, after the label has used it, so label and value share
        // a row.
        eg->addWidget(texto(estoque, &tela->DS_Material, QString::fromLatin1(campo)), linha++, 1);
    }
    eg->setColumnStretch(2, 1);
    valores->addWidget(estoque, 1);
    auto* precos = new ui::GroupBox(QStringLiteral("Preços"), c);
    auto* pg = new QGridLayout(precos);
    pg->addWidget(framework::Rotulo(precos, QStringLiteral("Custo")), 0, 0);
    pg->addWidget(texto(precos, &DS_Custo, QStringLiteral("PRECO_CUSTO")), 0, 1);
    pg->addWidget(framework::Rotulo(precos, QStringLiteral("Venda")), 1, 0);
    pg->addWidget(texto(precos, &DS_Custo, QStringLiteral("PRECO_VENDA")), 1, 1);
    pg->addWidget(framework::Rotulo(precos, QStringLiteral("Margem")), 2, 0);
    pg->addWidget(texto(precos, &DS_Custo, QStringLiteral("MARGEM_LUCRO")), 2, 1);
    pg->addWidget(framework::Rotulo(precos, QStringLiteral("%")), 2, 2);
    pg->setColumnStretch(3, 1);
    valores->addWidget(precos, 1);
    ClientLayout()->addLayout(valores);

    auto* almoxarifados = new ui::GroupBox(QStringLiteral("Estoque por Almoxarifado"), c);
    auto* ag = new QVBoxLayout(almoxarifados);
    DBGrid1 = new ui::DBGrid(almoxarifados);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(&DS_Estoque_Almoxarifado);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetColumns({ui::GridColumn(QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), 95),
                         ui::GridColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 250),
                         ui::GridColumn(QStringLiteral("ESTOQUE"), QStringLiteral("Estoque"), 100)});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumHeight(110);
    ag->addWidget(DBGrid1);
    // The only part with a vertical stretch factor, so extra height goes to the warehouse grid.
    ClientLayout()->addWidget(almoxarifados, 1);
    resize(600, 480);
}

TF_Compra_Direta_Detalhes::~TF_Compra_Direta_Detalhes() = default;

// Makes a read-only bold value box and records it in textos_ under its column name. The parent
// widget owns the box; the map only points to it. The column name is the key, so a second box for
// the same column would take the first one's place in the map.
ui::DBText* TF_Compra_Direta_Detalhes::texto(QWidget* parent, db::DataSource* ds, const QString& campo)
{
    auto* t = new ui::DBText(parent);
    t->setObjectName(QStringLiteral("DBText_") + campo);
    t->SetDataSource(ds);
    t->SetDataField(campo);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setMinimumWidth(90);
    t->setFrameShape(QFrame::StyledPanel);
    t->setFrameShadow(QFrame::Sunken);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    textos_.insert(campo, t);
    return t;
}

// Gives null for a column that has no box in this dialog.
ui::DBText* TF_Compra_Direta_Detalhes::Texto(const QString& campo) const { return textos_.value(campo); }

void TF_Compra_Direta_Detalhes::FormShow()
{
    TF_Single_Form::FormShow();
    // A reference to the screen's live query, not a copy: the fields read below are those of its
    // current row.
    db::Query& lista = tela_->Q_Material;
    SetCaption(QStringLiteral("Detalhes Material ") + lista.FieldByName(QStringLiteral("NOME")).AsString());
    // The months come from the list's own parameters, so the headings, the entries and exits and
    // the list all speak of the same three months.
    const QVariant d1 = lista.ParamByName(QStringLiteral("primeira_data")).Value();
    const QVariant d2 = lista.ParamByName(QStringLiteral("segunda_data")).Value();
    const QVariant d3 = lista.ParamByName(QStringLiteral("terceira_data")).Value();
    Panel1->SetCaption(mesAno(d1));
    Panel2->SetCaption(mesAno(d2));
    Panel3->SetCaption(mesAno(d3));

    const QVariant material = lista.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value();
    const QVariant empresa = lista.ParamByName(QStringLiteral("empresa")).Value();
    // Closed before the parameters change, so that the opening below runs the query again for this
    // material instead of keeping the rows of an earlier show.
    Q_Custo.Close();
    Q_Custo.ParamByName(QStringLiteral("codigo_material")).SetValue(material);
    // The price table is the screen's default one; it is not among the values taken from the list.
    Q_Custo.ParamByName(QStringLiteral("tabela_preco")).SetAsFloat(tela_->sequencial_tab_preco_default);
    Q_Custo.ParamByName(QStringLiteral("primeira_data")).SetValue(d1);
    Q_Custo.ParamByName(QStringLiteral("segunda_data")).SetValue(d2);
    Q_Custo.ParamByName(QStringLiteral("terceira_data")).SetValue(d3);
    Q_Custo.ParamByName(QStringLiteral("empresa")).SetValue(empresa);
    abre(Q_Custo);

    Q_Estoque_Almoxarifado.Close();
    Q_Estoque_Almoxarifado.ParamByName(QStringLiteral("codigo_material")).SetValue(material);
    Q_Estoque_Almoxarifado.ParamByName(QStringLiteral("empresa")).SetValue(empresa);
    abre(Q_Estoque_Almoxarifado);
}

} // namespace korva::purchasing
