/*
 * Runs modal look-up dialogs: a query fills a grid, the user narrows the list, and a column of the
 * chosen row goes back to the caller, or a null on cancel. Each Open opens the query before the
 * dialog is shown and closes it on the way out. TF_PesquisaGlobal keeps the caller's SQL and
 * rebinds :WordSearch, while the dialogs with operators wrap that SQL in a sub-select and rewrite
 * the WHERE and ORDER BY parts at two marker lines. Searches, and the sorts that rewrite the SQL,
 * go through abrePesquisa, which falls back to the earlier text when the database refuses.
 */
#include "framework/PesquisaGlobal.h"

#include "framework/Controles.h"
#include "framework/OperadorPesquisa.h"
#include "platform/core/Error.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <functional>

namespace korva::framework {

using platform::db::FieldType;

// The two markers are SQL comments, so the server ignores them; InsereCondicao and
// OrdenaPelaColuna find them in the text to know which lines to replace. The WHERE marker has to
// stand before the ORDER BY one.
const QString kClausulaWhere = QStringLiteral("/* Clausula WHERE */");
const QString kClausulaOrderBy = QStringLiteral("/* Clausula ORDER BY */");
const QString kComparaTexto = QStringLiteral("OPERATOR(korva.~~~)");

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

// The column goes into the SQL exactly as given, so a name that needs quoting must arrive quoted:
// "EMISSAO" of a date type becomes to_char("EMISSAO", 'DD/MM/YYYY').
QString ColunaComoTexto(const QString& coluna, FieldType tipo)
{
    switch (tipo) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        return coluna;
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(coluna);
    default:
        return QStringLiteral("CAST(%1 AS text)").arg(coluna);
    }
}

// Puts a backslash before each character that LIKE treats specially, in a single pass so that an
// added backslash is not escaped again: 10%_a becomes 10\%\_a. Callers add their own wildcards
// afterwards, or those would be escaped too.
QString EscapaLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

namespace {

// Searches from the bottom, so that a marker inside the caller's own query, which stands higher in
// the text, does not win over the dialog's. Gives -1 when no line holds it.
int ultimaLinhaCom(const QStringList& lines, const QString& marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marker)) return i;
    return -1;
}

// Quotes a name as an SQL identifier, doubling the quotes inside it: a"b becomes "a""b". A quoted
// name is case-sensitive on the server, so it has to be spelled as the result set spells it.
QString aspas(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The column as text, as the buyer reads it in the grid.
QString comoTexto(const QString& name, const platform::db::Field* field)
{
    const QString quoted = aspas(name);
    // Without a field the type is not known, and the quoted column is used with no conversion.
    return field ? ColunaComoTexto(quoted, field->DataType()) : quoted;
}

ui::SpeedButton* botaoDoPainel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetGlyph(QStringLiteral("localiza"));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(false);
    b->setIconSize(QSize(16, 16));
    return b;
}

// The caller's "x LIKE :WordSearch" (and "x LIKE UPPER(:WordSearch)", of
// callers that folded the case themselves) compared that way.
QString ComparacaoSemCaixa(const QString& sql)
{
    // Just one of the two groups captures, depending on whether the parameter sits inside UPPER or
    // LOWER; the other is empty, so writing both back yields the bare parameter. nome LIKE
    // UPPER(:WordSearch) becomes nome OPERATOR(korva.~~~) :WordSearch. A LIKE on another parameter
    // is left alone.
    static const QRegularExpression like(
        QStringLiteral("\\bLIKE\\s+(?:(?:UPPER|LOWER)\\s*\\(\\s*(:WordSearch)\\s*\\)|(:WordSearch)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(like, kComparaTexto + QStringLiteral(" \\1\\2"));
    return out;
}

// Opens the query after `prepara` changed it; a refusal of the database (a
// value that does not fit the column) puts the list back as it was and
// reaches the buyer in the dialog's words, the database's text kept as the
// technical one.
void abrePesquisa(platform::db::Query& q, const std::function<void()>& prepara)
{
    // Taken before prepara runs, since prepara may replace the text.
    const QStringList antes = q.SQL().lines();
    try {
        // Inside the try because prepara already closes the query, so a database error there needs
        // the same way back as one from Open.
        prepara();
        q.Open();
    } catch (const platform::DatabaseError& e) {
        // A failure while going back is dropped, so that the user is told about the first error
        // and not about the second.
        try {
            q.Close();
            q.SQL().Assign(antes);
            q.Open();
        } catch (const platform::Error&) {
        }
        // The state code and technical text come from the first error; only the message is
        // replaced.
        throw platform::Error(QStringLiteral("Não foi possível pesquisar com o valor informado.\rVerifique o valor e a coluna escolhida."),
                              e.technical(), e.sqlState());
    }
}

} // namespace

// ---- the frame ------------------------------------------------------------------

TF_PesquisaGlobalBase::TF_PesquisaGlobalBase(QWidget* owner) : TF_BaseForm(owner), DataSource1(&Query)
{
    SetCaption(QStringLiteral("Pesquisa "));
    KeyPreview = true;
    setSizeGripEnabled(true);
    resize(680, 460);
    Query.Name = QStringLiteral("Query");
    DataSource1.Name = QStringLiteral("DataSource1");

    B_OK = AddButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), QStringLiteral("ok"));
    B_Cancela = AddButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), QStringLiteral("cancela"));
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };

    Panel1 = new QFrame(Client());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    panelLayout_ = new QGridLayout(Panel1);
    panelLayout_->setContentsMargins(8, 6, 8, 6);
    panelLayout_->setHorizontalSpacing(8);
    panelLayout_->setVerticalSpacing(4);
    ClientLayout()->addWidget(Panel1);

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DataSource1);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Double click, menu and Enter all go through the button's own Click, so accepting a row has a
    // single path, B_OKClick.
    DBGrid1->OnDblClick = [this](QObject*) { B_OK->Click(); };
    ClientLayout()->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->AddItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), QStringLiteral("F3"), this);
    PopupMenu1->AddSeparator();
    // Enter is dispatched by the focused control (FormKeyPress); the menu only shows it.
    OK1 = PopupMenu1->AddItem(QStringLiteral("OK1"), QStringLiteral("OK"), QStringLiteral("Enter"), nullptr);
    Cancela1 = PopupMenu1->AddItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QStringLiteral("Esc"), this);
    OK1->OnClick = [this](QObject*) { B_OK->Click(); };
    Cancela1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    // Runs after each open, so the widths follow the rows of every new search. TF_PesquisaGlobal5
    // puts its own handler in this place.
    Query.AfterOpen = [this](platform::db::DataSet&) { DimensionaColunas(); };
}

void TF_PesquisaGlobalBase::B_OKClick(QObject* sender)
{
    (void)sender;
    // Only ends the modal run. The row is read afterwards by Open, while the query is still open
    // and standing on it.
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobalBase::B_CancelaClick(QObject* sender)
{
    (void)sender;
    SetModalResult(ui::mrCancel);
}

// resultField counts from 1 and the query's fields from 0, so 2 reads Fields(1). A closed or empty
// query and a number out of range give a null value, which the caller cannot tell from a cancel.
QVariant TF_PesquisaGlobalBase::ValorDaColuna(int resultField) const
{
    if (!Query.Active() || Query.IsEmpty() || resultField < 1 || resultField > Query.FieldCount()) return QVariant();
    return Query.Fields(resultField - 1).Value();
}

void TF_PesquisaGlobalBase::Comando(ui::MenuItem* item)
{
    // The key is taken whatever happens: a failure is reported once, and the
    // key does not travel on to the parents to run the command again.
    ui::guarded([item] { item->Click(); });
}

// True when the focus is on the container or on a control nested in it; false when no control has
// the focus.
bool TF_PesquisaGlobalBase::FocoEm(const QWidget* container) const
{
    const QWidget* w = ActiveControl();
    return w && (w == container || container->isAncestorOf(w));
}

// Sizes each column to the widest of its title and its cells, held between 48 and 360 pixels. A
// title of 60 pixels asks for 84 and a cell of 90 for 106, so that column gets 106.
void TF_PesquisaGlobalBase::DimensionaColunas()
{
    const QFontMetrics fm = DBGrid1->fontMetrics();
    const QAbstractItemModel* m = DBGrid1->model();
    // Only the first 100 rows are measured, which bounds the cost on a long list; a wider value
    // further down may be cut off.
    const int rows = std::min(m->rowCount(), 100);
    for (int c = 0; c < m->columnCount(); ++c) {
        int w = fm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < rows; ++r) w = std::max(w, fm.horizontalAdvance(m->index(r, c).data().toString()) + 16);
        DBGrid1->setColumnWidth(c, std::clamp(w, 48, 360));
    }
}

// ---- TF_PesquisaGlobal ----------------------------------------------------------

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : TF_PesquisaGlobalBase(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));

    Word_Search = new ui::Edit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = botaoDoPainel(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    Label1 = new ui::Label(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new ui::RadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->SetChecked(true);
    RadioButton2 = new ui::RadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new ui::RadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));

    auto* modes = new QHBoxLayout;
    modes->setSpacing(12);
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch(1);
    panelLayout_->addWidget(Word_Search, 0, 0);
    panelLayout_->addWidget(B_Pesquisa, 0, 1);
    panelLayout_->addLayout(modes, 1, 0, 1, 2);
    panelLayout_->setColumnStretch(0, 1);

    PopupMenu2 = new ui::PopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = PopupMenu2->AddItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), QStringLiteral("Enter"), nullptr);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu2->popup(Panel1->mapToGlobal(p)); });

    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    Pesquisar1->OnClick = [this](QObject*) { B_Pesquisa->Click(); };
    // After the search the focus goes to the grid, where FormKeyPress takes the next Enter as OK:
    // one Enter searches, a second accepts the row.
    Pesquisar2->OnClick = [this](QObject*) {
        B_Pesquisa->Click();
        DBGrid1->setFocus(Qt::OtherFocusReason);
    };
    // The sort is left to AlternaOrdenacaoGrid here; the dialogs with operators query again with
    // an ORDER BY of their own.
    DBGrid1->OnTitleClick = [](ui::DBGrid& grid, int column) { AlternaOrdenacaoGrid(grid, column); };
}

// Turns the typed word into the pattern of the chosen mode: "ana" gives %ANA%, ANA% or %ANA. The
// word is escaped before the wildcards are added, so only those act as wildcards. An empty word in
// the first mode gives %%, which matches any text but not a null column.
void TF_PesquisaGlobal::BindWordSearch()
{
    const QString text = EscapaLike(Word_Search->text().trimmed().toUpper());
    QString pattern;
    if (RadioButton2->Checked()) pattern = text + QLatin1Char('%');
    else if (RadioButton3->Checked()) pattern = QLatin1Char('%') + text;
    else pattern = QLatin1Char('%') + text + QLatin1Char('%');
    Query.ParamByName(QStringLiteral("WordSearch")).SetAsString(pattern);
}

// The caller fills Query's SQL and parameters, WordSearch and ResultField beforehand; with
// WordSearch on, the SQL has to use :WordSearch. Results is filled again only on OK, so after a
// cancel it still holds the row of an earlier run.
QVariant TF_PesquisaGlobal::Open()
{
    // Closes the query on every way out, exceptions included. The value returned is built before
    // this destructor runs, so it is still read from an open query.
    struct Fecha {
        platform::db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{Query};
    // What the show step prepares is done here, so that a query that does not
    // open fails in the caller's hands and no empty dialog is shown.
    Pesquisar1->setEnabled(WordSearch);
    // Cleared before BindWordSearch, so the first list is not narrowed by a word left from an
    // earlier run.
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    Query.Close();
    if (WordSearch) {
        // The caller's parameters keep their values across the new text.
        const QString semCaixa = ComparacaoSemCaixa(Query.SQL().Text());
        // A text already converted has nothing left to match, so opening the dialog again with the
        // same SQL does not set it again.
        if (semCaixa != Query.SQL().Text()) Query.SQL().SetText(semCaixa);
        BindWordSearch();
    }
    Query.Open();
    if (ShowModal() != ui::mrOk) return QVariant();
    // The whole row is copied because the query is closed by the time the caller asks GetResults
    // for the other columns.
    Results.clear();
    for (int i = 1; i <= Query.FieldCount(); ++i) Results << ValorDaColuna(i);
    return ValorDaColuna(ResultField);
}

// Counts from 1, as ResultField does: 1 is the first column. A number outside the row gives a null
// value.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::FormShow()
{
    TF_PesquisaGlobalBase::FormShow();
    // Without WordSearch the panel is hidden, and the focus has to start in the grid for the
    // keyboard to work the list.
    if (WordSearch) Word_Search->setFocus(Qt::OtherFocusReason);
    else DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal::FormKeyPress(int& key)
{
    // The base goes first and may change the key; the test below sees what it left.
    TF_PesquisaGlobalBase::FormKeyPress(key);
    if (key != Qt::Key_Return) return;
    // Enter searches from the panel and accepts from the grid. With the focus elsewhere, such as
    // on a button, the key is left as it is.
    if (FocoEm(Panel1)) {
        key = 0;
        Comando(Pesquisar2);
    } else if (FocoEm(DBGrid1)) {
        key = 0;
        Comando(OK1);
    }
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject* sender)
{
    (void)sender;
    ui::HourGlass wait;
    // The text was settled in Open, so a new search only closes the query and binds another
    // pattern.
    abrePesquisa(Query, [this] {
        Query.Close();
        BindWordSearch();
    });
}

// ---- the dialogs with operators -------------------------------------------------

TF_PesquisaGlobalOperador::TF_PesquisaGlobalOperador(const QStringList& operadores, QWidget* owner) : TF_PesquisaGlobalBase(owner)
{
    ComboBox1 = new ui::ComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(170);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox2 = new ui::ComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // Apart from the three text searches, each entry goes into the SQL as the operator itself, so
    // an item added to this list must be valid SQL or be handled by name in InsereCondicao.
    ComboBox2->SetItems(operadores);
    ComboBox2->setMinimumWidth(100);
    Word_Search = new ui::Edit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(180);
    RadioMaiuscula = new ui::RadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->SetChecked(true);
    RadioMinuscula = new ui::RadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new ui::RadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    auto* cases = new QHBoxLayout;
    cases->setSpacing(12);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    cases->addStretch(1);
    panelLayout_->addWidget(ComboBox1, 0, 0);
    panelLayout_->addWidget(ComboBox2, 0, 1);
    panelLayout_->addWidget(Word_Search, 0, 2);
    panelLayout_->addLayout(cases, 1, 0, 1, 3);
    panelLayout_->setColumnStretch(2, 1);

    PopupMenu2 = new ui::PopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->AddItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"), QStringLiteral("Enter"), nullptr);

    // The grid's pop-up menu is the form's too.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    DBGrid1->OnTitleClick = [this](ui::DBGrid&, int column) { OrdenaPelaColuna(column); };
}

// Needs an open query. The names are listed in the order of the result, so a column's number is
// also its position in the list; InsereCondicao later takes the name back from the box.
void TF_PesquisaGlobalOperador::PreencheColunas()
{
    QStringList names;
    for (int i = 0; i < Query.FieldCount(); ++i) names << Query.Fields(i).FieldName();
    ComboBox1->clear();
    ComboBox1->addItems(names);
}

// position counts from 1. One out of range, such as 0 or 12 in a list of 9, falls back to the
// first item, and an empty list gets no selection.
void TF_PesquisaGlobalOperador::SelecionaItem(ui::ComboBox* combo, int position)
{
    if (position >= 1 && position <= combo->count()) combo->SetItemIndex(position - 1);
    else combo->SetItemIndex(combo->count() > 0 ? 0 : -1);
}

// Builds the filter from the two boxes, the word and the case option, and leaves the query closed
// with the new text and its parameter bound; the caller opens it. "Contendo" with "ana" in upper
// case on NOME gives WHERE "NOME" OPERATOR(korva.~~~) :WordSearch, bound to %ANA%.
void TF_PesquisaGlobalOperador::InsereCondicao()
{
    const QString column = ComboBox1->Text();
    const QString op = ComboBox2->Text();
    const bool like = op == QLatin1String("Contendo") || op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado");
    // The type of the field decides the conversion, so it is looked up before the query is closed
    // further down.
    const QString text = comoTexto(column, Query.FindField(column));
    QString value = Word_Search->Text().trimmed();
    QString expression;
    // The case options of a text search both find any case (and accents);
    // "Idêntico" matches as typed.
    const bool semCaixa = like && !RadioIdentico->Checked();
    if (semCaixa) {
        expression = text;
        value = RadioMaiuscula->Checked() ? value.toUpper() : value.toLower();
    } else if (RadioMaiuscula->Checked()) {
        // The text searches were taken by the branch above, so only operators such as = and < come
        // here. Column and value are folded alike, otherwise "Ana" would not equal "ANA".
        expression = QStringLiteral("Upper(%1)").arg(text);
        value = value.toUpper();
    } else if (RadioMinuscula->Checked()) {
        expression = QStringLiteral("Lower(%1)").arg(text);
        value = value.toLower();
    } else {
        // "Idêntico" folds nothing: a text search reads the column as text, while a comparison
        // uses the column itself, in its own type.
        expression = like ? text : aspas(column);
    }
    QString predicate;
    if (like) {
        // The value matches itself only: its own % _ and \ are no wildcards.
        const QString literal = EscapaLike(value);
        if (op == QLatin1String("Contendo")) value = QLatin1Char('%') + literal + QLatin1Char('%');
        else if (op == QLatin1String("Iniciado")) value = literal + QLatin1Char('%');
        else value = QLatin1Char('%') + literal;
        // The plain LIKE names the backslash that EscapaLike put in. The other form is an operator
        // call, which has no place for an ESCAPE clause.
        predicate = semCaixa ? kComparaTexto + QStringLiteral(" :WordSearch") : QStringLiteral("LIKE :WordSearch ESCAPE '\\'");
    } else {
        predicate = op + QStringLiteral(" :WordSearch");
    }

    QStringList lines = Query.SQL().lines();
    int where = ultimaLinhaCom(lines, kClausulaWhere);
    const int order = ultimaLinhaCom(lines, kClausulaOrderBy);
    // Drops the previous filter, from its marker up to the ORDER BY marker, so a new search
    // replaces the old one instead of adding to it, and the chosen order stays.
    if (where >= 0 && order > where) lines.erase(lines.begin() + where, lines.begin() + order);
    // With no marker in the text, the filter goes at the end.
    if (where < 0) where = int(lines.size());
    // The marker goes back in with the clause, so the next search finds the place. With a caller's
    // query of one line, the marker lands at index 3, the WHERE at 4 and the ORDER BY marker at 5.
    lines.insert(where, kClausulaWhere);
    lines.insert(where + 1, QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + predicate);
    Query.Close();
    Query.SQL().Assign(lines);
    // Bound after the new text is in place, as it is the text that brings in :WordSearch.
    Query.ParamByName(QStringLiteral("WordSearch")).SetAsString(value);
}

void TF_PesquisaGlobalOperador::OrdenaPelaColuna(int column)
{
    platform::db::Field* f = DBGrid1->ColumnField(column);
    // A grid column with no field behind it has nothing to sort by.
    if (!f) return;
    const QString name = f->FieldName();
    ui::HourGlass wait;
    QStringList lines = Query.SQL().lines();
    const int order = ultimaLinhaCom(lines, kClausulaOrderBy);
    // The order is the last part of the text, so everything from its marker down is cut: the new
    // column replaces the old order. The filter stands above the marker and is kept.
    if (order >= 0) lines.erase(lines.begin() + order, lines.end());
    lines << kClausulaOrderBy << QStringLiteral("ORDER BY ") + aspas(name);
    // The search value survives: the parameter keeps its value across the new text.
    abrePesquisa(Query, [&] {
        Query.Close();
        Query.SQL().Assign(lines);
    });
}

// ---- TF_PesquisaGlobal2 ---------------------------------------------------------

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : TF_PesquisaGlobalOperador({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                 QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                 QStringLiteral(">="), QStringLiteral("<>")},
                                owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    B_Pesquisa = botaoDoPainel(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    panel()->addWidget(B_Pesquisa, 0, 3);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu2->popup(Panel1->mapToGlobal(p)); });

    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    Pesquisar1->OnClick = [this](QObject*) { B_Pesquisa->Click(); };
    Localizar1->OnClick = [this](QObject*) {
        B_Pesquisa->Click();
        DBGrid1->setFocus(Qt::OtherFocusReason);
    };
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QVariantMap& Values)
{
    struct Fecha {
        platform::db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{Query};
    Query.Close();
    // As a sub-select, the caller's query may have its own WHERE, joins or grouping, and the
    // filter still refers to its output columns by name. The two markers start out with nothing
    // between them, so the first list is unfiltered.
    Query.SQL().Assign({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") X"), kClausulaWhere, kClausulaOrderBy});
    // The parameters belong to the text just assigned, so they are set after it and before Open.
    for (auto v = Values.begin(); v != Values.end(); ++v) Query.ParamByName(v.key()).SetValue(v.value());
    Query.Open();
    // The box shows the filter applied: none yet.
    Word_Search->clear();
    const bool search = Style == pgWordSearch;
    Panel1->setVisible(search);
    B_Pesquisa->setVisible(search);
    Pesquisar1->setEnabled(search);
    // PreencheColunas reads the fields of the open query, so the lists are filled only after Open,
    // and the default column is chosen after that.
    if (search) {
        PreencheColunas();
        SelecionaItem(ComboBox1, DefaultField);
        SelecionaItem(ComboBox2, DefaultOperator);
    }
    if (ShowModal() != ui::mrOk) return QVariant();
    return ValorDaColuna(ResultField);
}

void TF_PesquisaGlobal2::FormShow()
{
    TF_PesquisaGlobalOperador::FormShow();
    // isVisibleTo asks whether the box would show along with the dialog, so it answers rightly
    // even before the dialog is on the screen; it is false when Open hid the panel.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) Word_Search->setFocus(Qt::OtherFocusReason);
    else DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::FormKeyPress(int& key)
{
    TF_PesquisaGlobalOperador::FormKeyPress(key);
    if (key != Qt::Key_Return) return;
    // Enter is taken wherever the focus is: in the panel it searches, anywhere else it accepts the
    // row, unlike in TF_PesquisaGlobal.
    key = 0;
    Comando(FocoEm(Panel1) ? Localizar1 : OK1);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject* sender)
{
    (void)sender;
    ui::HourGlass wait;
    abrePesquisa(Query, [this] { InsereCondicao(); });
}

// ---- TF_PesquisaGlobal5 ---------------------------------------------------------

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : TF_PesquisaGlobalOperador({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                 QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                 QStringLiteral(">="), QStringLiteral("<>")},
                                owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    B_Localiza = AddButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                           QStringLiteral("localiza"));
    ToolBar1->buttons()->insertWidget(0, B_Localiza); // first on the bar
    // Nothing is typed yet; OnChange below turns the button on with the first character and off
    // again when the box is emptied.
    B_Localiza->setEnabled(false);
    Pesquisar1->SetCaption(QStringLiteral("&Localizar"));
    Localizar1->SetCaption(QStringLiteral("Localizar"));
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
    Word_Search->OnChange = [this](QObject*) { B_Localiza->setEnabled(!Word_Search->Text().isEmpty()); };

    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    Pesquisar1->OnClick = [this](QObject*) { B_Localiza->Click(); };
    Localizar1->OnClick = [this](QObject*) {
        B_Localiza->Click();
        // A search with a single hit accepts the dialog by itself, so the dialog may be gone by
        // now and the focus is moved only if it is still showing.
        if (isVisible()) DBGrid1->setFocus(Qt::OtherFocusReason);
    };
    // Takes the place of the base's handler, so it has to size the columns itself, and only after
    // EscondeRowId, which replaces the columns to be measured.
    Query.AfterOpen = [this](platform::db::DataSet&) {
        EscondeRowId();
        DimensionaColunas();
    };
}

// Lists every column but ROWID for the grid. The field stays in the query, so ResultField still
// counts it and ValorDaColuna can return it.
void TF_PesquisaGlobal5::EscondeRowId()
{
    QList<ui::GridColumn> columns;
    for (int i = 0; i < Query.FieldCount(); ++i) {
        const QString name = Query.Fields(i).FieldName();
        if (name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) != 0) columns.append({name, QString(), 0});
    }
    DBGrid1->SetColumns(columns);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QString& OrderField, const QVariantMap& Values)
{
    struct Fecha {
        platform::db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{Query};
    Query.Close();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") X"), kClausulaWhere, kClausulaOrderBy};
    const QString order = OrderField.trimmed();
    // Accepts a plain position with an optional direction, such as "2" or "2 desc", which goes
    // into the ORDER BY unquoted; in quotes it would be taken for a column name.
    static const QRegularExpression posicao(QStringLiteral("^[0-9]+(\\s+(asc|desc))?$"), QRegularExpression::CaseInsensitiveOption);
    if (posicao.match(order).hasMatch()) {
        // A column given by its position in the list.
        lines << QStringLiteral("ORDER BY ") + order;
    } else if (!order.isEmpty()) {
        // A name the caller quoted in its query keeps its case; any other is
        // folded as PostgreSQL folds unquoted names.
        QString quoted = order.startsWith(QLatin1Char('"')) ? order : aspas(order);
        // With OrderField NOME, a query that contains "NOME" in quotes is ordered by "NOME"; one
        // that writes nome or NOME without them is ordered by "nome".
        if (!SQL.contains(quoted)) quoted = aspas(order.toLower());
        lines << QStringLiteral("ORDER BY ") + quoted;
    }
    Query.SQL().Assign(lines);
    for (auto v = Values.begin(); v != Values.end(); ++v) Query.ParamByName(v.key()).SetValue(v.value());
    Query.Open();
    // Kept for FormShow, which decides by it where the focus starts.
    style_ = Style;
    // The box shows the filter applied: none yet.
    Word_Search->clear();
    const bool search = Style == pgWordSearch;
    Panel1->setVisible(search);
    B_Localiza->setVisible(search);
    Pesquisar1->setEnabled(search);
    if (search) {
        PreencheColunas();
        // Chosen while ROWID is still listed, because DefaultField counts it. With ROWID, NOME,
        // COD and DefaultField 2, NOME is selected and stays selected once ROWID is removed; the
        // other way round, 2 would give COD.
        SelecionaItem(ComboBox1, DefaultField);
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            if (ComboBox1->itemText(i).compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) {
                ComboBox1->removeItem(i);
                break;
            }
        }
        SelecionaItem(ComboBox2, DefaultOperator);
    }
    B_Localiza->setEnabled(!Word_Search->Text().isEmpty());
    if (ShowModal() != ui::mrOk) return QVariant();
    return ValorDaColuna(ResultField);
}

void TF_PesquisaGlobal5::FormShow()
{
    TF_PesquisaGlobalOperador::FormShow();
    if (style_ == pgWordSearch) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::FormKeyPress(int& key)
{
    TF_PesquisaGlobalOperador::FormKeyPress(key);
    if (key != Qt::Key_Return) return;
    key = 0;
    // Only the word box searches on Enter; in the two lists, as in the grid, Enter accepts the
    // row.
    Comando(FocoEm(Word_Search) ? Localizar1 : OK1);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject* sender)
{
    (void)sender;
    {
        // The inner block ends the wait cursor before the dialog is accepted or the list is
        // positioned.
        ui::HourGlass wait;
        abrePesquisa(Query, [this] { InsereCondicao(); });
    }
    // With no hit the dialog stays open, ready for another word. A refused search does not get
    // this far, since abrePesquisa throws.
    if (Query.IsEmpty()) return;
    // One hit is the answer; more leave the buyer on the first.
    if (Query.RecordCount() == 1) B_OK->Click();
    else Query.First();
}

} // namespace korva::framework
