/*
 * Runs a modal row picker that returns one column of the chosen row, or of the ticked rows in
 * multiple mode, as a list of strings. The caller fills parametrosPesquisa and calls Open, which
 * opens the wrapped query once to learn its columns, then runs the same search as the Localizar
 * button. Each search rebuilds the SQL and reopens Query; a single hit presses OK by itself, even
 * before the dialog is shown. Ticks live in the first field of Query. Open resets the parameters
 * when it ends, so they must be filled before each call.
 */
#include "framework/PesquisaGlobal5Report.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace korva::framework {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Used only to take the tick column out of the search list by name; the ticking code finds that
// column by position, as field 0.
const QString kSel = QStringLiteral("SEL");

// The tick column: a check box for SEL = 1; a click or the space bar turns it.
class MarcaDelegate : public QStyledItemDelegate {
public:
    MarcaDelegate(QObject* parent, std::function<void(int row)> toggle) : QStyledItemDelegate(parent), toggle_(std::move(toggle)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // Only the text "1" counts as ticked; an empty cell or another value shows a clear box.
        const bool checked = item.text.trimmed() == QLatin1String("1");
        item.text.clear();
        const QWidget* w = item.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // The whole cell takes the row's selection colour, as the text cells do.
        if (item.state & QStyle::State_Selected) {
            const QPalette::ColorGroup group = item.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
            painter->fillRect(item.rect, item.palette.brush(group, QPalette::Highlight));
        } else {
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, w);
        }
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        // The style supplies only the indicator's size here; its position is dropped and the box
        // is centred in the cell.
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
        box.rect = QRect(QPoint(0, 0), indicator.size());
        box.rect.moveCenter(item.rect.center());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
    }

    // Turns the tick on release rather than press, and only if the left button comes up inside the
    // cell. Returning true marks the event as handled. The model is left alone: the change goes
    // through toggle_ to the dataset.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        (void)model;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !option.rect.contains(e->position().toPoint())) return false;
            toggle_(index.row());
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            toggle_(index.row());
            return true;
        }
        return false;
    }

private:
    // Receives the row counted from 0; the form's constructor ties it to alternaSel.
    std::function<void(int)> toggle_;
};

// Two check boxes, one over the other: both ticked, both clear, or one of each.
QIcon iconeMarcas(const QWidget* w, bool first, bool second)
{
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    QStyle* style = w->style();
    auto draw = [&](QRect r, bool on) {
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        box.rect = r;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, w);
    };
    // Two 13-pixel boxes need 26 rows and the pixmap has 24, so the second starts at row 11,
    // overlaps the first by two rows and ends on row 23.
    draw(QRect(5, 0, 13, 13), first);
    draw(QRect(5, 11, 13, 13), second);
    return QIcon(pix);
}

ui::SpeedButton* botaoDeMarca(QWidget* parent, const QString& name, const QString& hint, bool first, bool second)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(name);
    b->SetHint(hint);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(false);
    b->setMinimumWidth(0);
    b->setFixedSize(32, 32);
    b->setIconSize(QSize(24, 24));
    b->setIcon(iconeMarcas(parent, first, second));
    return b;
}

} // namespace

// The order of the operators is part of the contract with callers: DefaultOperator is a position
// in this list from 1, so 1 selects "Iniciado" and 3 "Contendo".
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : TF_PesquisaGlobalOperador({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                 QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                 QStringLiteral(">="), QStringLiteral("<>")},
                                owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(760, 480);
    // Ticks are posted in memory only; nothing is ever written back.
    Query.SetCachedUpdates(true);
    UPD_Query.Name = QStringLiteral("UPD_Query");
    Query.SetUpdateObject(&UPD_Query);

    B_Localiza = AddButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                           QStringLiteral("localiza"));
    ToolBar1->buttons()->insertWidget(0, B_Localiza);
    B_Localiza->setEnabled(false);
    Pesquisar1->SetCaption(QStringLiteral("&Localizar"));
    Localizar1->SetCaption(QStringLiteral("Localizar"));
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
    Word_Search->OnChange = [this](QObject*) { B_Localiza->setEnabled(!Word_Search->Text().isEmpty()); };

    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* situacoes = new QVBoxLayout(pnlAtivo);
    situacoes->setContentsMargins(12, 0, 0, 0);
    situacoes->setSpacing(2);
    chkAtivos = new ui::CheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->SetChecked(true);
    chkInativos = new ui::CheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    situacoes->addWidget(chkAtivos);
    situacoes->addWidget(chkInativos);
    panel()->addWidget(pnlAtivo, 0, 3, 2, 1);

    // The selection buttons stand at the grid's left.
    pnlMultiplasSelecao = new QFrame(Client());
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* marcas = new QVBoxLayout(pnlMultiplasSelecao);
    marcas->setContentsMargins(0, 0, 0, 0);
    marcas->setSpacing(2);
    b_SelecionarTodos = botaoDeMarca(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), true, true);
    b_DesmarcarTodos = botaoDeMarca(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), false, false);
    b_InverterSelecao = botaoDeMarca(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), true, false);
    marcas->addWidget(b_SelecionarTodos);
    marcas->addWidget(b_DesmarcarTodos);
    marcas->addWidget(b_InverterSelecao);
    marcas->addStretch(1);
    // The grid leaves the client layout first, so that it can join the selection buttons in a row
    // of their own; its stretch of 1 gives it the width the buttons don't use.
    ClientLayout()->removeWidget(DBGrid1);
    auto* lista = new QHBoxLayout;
    lista->setSpacing(4);
    lista->addWidget(pnlMultiplasSelecao);
    lista->addWidget(DBGrid1, 1);
    ClientLayout()->addLayout(lista, 1);

    // A selected row in white on dark blue, whether the grid has the focus or not.
    QPalette selection = DBGrid1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        selection.setColor(g, QPalette::Highlight, QColor(0x0A, 0x24, 0x6A)); // 6956042
        selection.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    DBGrid1->setPalette(selection);
    // While the active flag is in use, a row whose flag is anything but "1" is written in red, and
    // so is every row if the field can't be found.
    DBGrid1->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& colors) {
        colors.Text = Qt::black;
        if (!ativoVisivel()) return;
        const platform::db::Field* f = Query.FindField(campoAtivo_);
        if (!f || f->AsString() != QLatin1String("1")) colors.Text = Qt::red;
    };
    marcaDelegate_ = new MarcaDelegate(DBGrid1, [this](int row) { ui::guarded([&] { alternaSel(row); }); });
    // The order stays the query's: reopening it would lose the ticks.
    DBGrid1->OnTitleClick = nullptr;

    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    Pesquisar1->OnClick = [this](QObject*) { B_Localiza->Click(); };
    // After a search that leaves the dialog open, the focus moves to the grid, so the next Enter
    // accepts the current row instead of searching again (see FormKeyPress). A single hit may
    // already have closed the dialog, hence the test.
    Localizar1->OnClick = [this](QObject*) {
        B_Localiza->Click();
        if (isVisible()) DBGrid1->setFocus(Qt::OtherFocusReason);
    };
    chkAtivos->OnClick = [this](QObject*) { B_Localiza->Click(); };
    chkInativos->OnClick = [this](QObject*) { B_Localiza->Click(); };
    b_SelecionarTodos->OnClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };
    // In multiple mode a double click sets the row's tick rather than turning it, so the row is in
    // the result together with those ticked before.
    DBGrid1->OnDblClick = [this](QObject*) {
        if (multipla()) {
            if (platform::db::Field* sel = campoSel(); sel && !Query.IsEmpty()) {
                Query.Edit();
                sel->SetValue(1);
                Query.Post();
            }
        }
        B_OK->Click();
    };
    // Runs on every opening, thus after each search too, because the widths depend on the rows
    // found.
    Query.AfterOpen = [this](platform::db::DataSet&) { dimensiona(); };
}

void TF_PesquisaGlobal5Report::FormCreate()
{
    TF_PesquisaGlobalOperador::FormCreate();
    LimpaParametros();
}

void TF_PesquisaGlobal5Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// Wraps the caller's SELECT as derived table T, so conditions can name its output columns,
// computed ones included. Starting from the bare text each time keeps conditions of earlier
// searches from piling up. Query is left closed.
void TF_PesquisaGlobal5Report::textoDaConsulta()
{
    Query.Close();
    Query.SQL().Assign({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "), kClausulaWhere,
                        kClausulaOrderBy});
}

// Opens without any condition; Open needs the field names before it can fill the column list, and
// its first search then replaces these rows.
void TF_PesquisaGlobal5Report::PreparaConsulta()
{
    textoDaConsulta();
    Query.Open();
}

// The tick field by position: in multiple mode the caller's query must return it first. Null while
// Query has no fields. In single mode field 0 is an ordinary column, so users of this method also
// test multipla().
platform::db::Field* TF_PesquisaGlobal5Report::campoSel() const
{
    return Query.FieldCount() > 0 ? &Query.Fields(0) : nullptr;
}

void TF_PesquisaGlobal5Report::ligaColunas()
{
    // The tick column, then at most ten of the listed columns, in the query's
    // order; the active flag is never shown.
    QList<ui::GridColumn> columns;
    const int first = multipla() ? 1 : 0;
    if (multipla() && Query.FieldCount() > 0) columns.append({Query.Fields(0).FieldName(), QStringLiteral(" "), 30});
    // Subtracting first keeps the tick column out of the limit: in multiple mode the list starts
    // with one entry, 1 - 1 = 0, and may grow to eleven. A skipped active flag doesn't use up a
    // place either.
    for (int i = first; i < Query.FieldCount() && columns.size() - first < 10; ++i) {
        const QString name = Query.Fields(i).FieldName();
        if (campoAtivo_.isEmpty() || name.compare(campoAtivo_, Qt::CaseInsensitive) != 0) columns.append({name, QString(), 0});
    }
    DBGrid1->SetColumns(columns);
    // Null takes away the delegate left by an earlier multiple-mode use of the same dialog;
    // without it the first data column would be drawn as check boxes.
    DBGrid1->setItemDelegateForColumn(0, multipla() ? marcaDelegate_ : nullptr);
}

void TF_PesquisaGlobal5Report::dimensiona()
{
    QHeaderView* header = DBGrid1->horizontalHeader();
    const int first = multipla() ? 1 : 0;
    const int count = DBGrid1->model()->columnCount();
    // listadas_ counts the searchable columns, without tick and flag, so three data columns still
    // share the width in multiple mode.
    if (listadas_ > 3) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(true);
        DimensionaColunas();
    } else {
        // Few columns share the grid's width.
        for (int c = first; c < count; ++c) header->setSectionResizeMode(c, QHeaderView::Stretch);
    }
    // Comes last because the modes set above for the whole header would otherwise make the tick
    // column resizable. The count test avoids addressing a section that doesn't exist.
    if (first == 1 && count > 0) {
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        DBGrid1->setColumnWidth(0, 30);
    }
}

// No value means cancel or failure; an empty list means OK was pressed with nothing ticked or no
// row present. Callers must tell the two apart.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> result;
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        pnlMultiplasSelecao->setVisible(multipla());
        // Without a name from the caller, the mere presence of ATIVO in the SQL text turns the
        // flag on. The query must then return a column of that name, since the search condition
        // refers to it.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO"))) p.nomeCampoAtivo = QStringLiteral("ATIVO");
        campoAtivo_ = p.nomeCampoAtivo;
        pnlAtivo->setVisible(!campoAtivo_.isEmpty());
        PreparaConsulta();
        Panel1->setVisible(true);
        B_Localiza->setVisible(true);
        Pesquisar1->setEnabled(true);

        PreencheColunas();
        auto remove = [&](const QString& name) {
            const int i = ComboBox1->findText(name, Qt::MatchFixedString);
            if (i >= 0) ComboBox1->removeItem(i);
        };
        if (!campoAtivo_.isEmpty()) remove(campoAtivo_);
        if (multipla()) remove(kSel);
        // Must be set before B_LocalizaClick below, whose reopening calls dimensiona with this
        // count.
        listadas_ = ComboBox1->count();
        ligaColunas();
        // DefaultField counts in the shortened list, ResultField in the query. For SEL, ATIVO,
        // CODIGO, NOME in multiple mode, CODIGO is DefaultField 1 but ResultField 2.
        SelecionaItem(ComboBox1, p.DefaultField);
        SelecionaItem(ComboBox2, p.DefaultOperator);
        B_Localiza->setEnabled(!Word_Search->Text().isEmpty());

        // The show step's search runs before the dialog appears: when it finds
        // exactly one row that row is the answer, and a failure ends here.
        aceito_ = false;
        chkInativos->SetChecked(false);
        chkAtivos->SetChecked(true);
        B_LocalizaClick(nullptr);
        if (aceito_ || ShowModal() == ui::mrOk) {
            Query.CheckBrowseMode();
            QStringList values;
            const int resultField = p.ResultField;
            if (multipla()) {
                // ResultField starts at 1 after the tick column, so here it serves unchanged as an
                // index from 0; single mode subtracts 1 instead.
                platform::db::Field& value = Query.Fields(resultField);
                platform::db::Field& sel = Query.Fields(0);
                // A lone row is the answer even without a tick, because the search accepts it
                // before the buyer could tick anything.
                if (Query.RecordCount() == 1) {
                    values << Query.withRow(0, [&] { return value.AsString(); });
                } else {
                    for (int r = 0; r < Query.RecordCount(); ++r)
                        Query.withRow(r, [&] {
                            if (sel.AsInteger() == 1) values << value.AsString();
                        });
                }
            } else if (!Query.IsEmpty()) {
                values << Query.Fields(resultField - 1).AsString();
            }
            result = values;
        }
    } catch (...) {
        // The caller gets no list and the buyer no message.
        result.reset();
    }
    LimpaParametros();
    campoAtivo_.clear();
    // Guarded on its own, so a failing Close doesn't cost the caller a result already collected.
    try {
        Query.Close();
    } catch (...) {
    }
    return result;
}

void TF_PesquisaGlobal5Report::FormShow()
{
    TF_PesquisaGlobalOperador::FormShow();
    // The text of the previous use may still be there; selecting it lets typing replace it.
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
}

void TF_PesquisaGlobal5Report::FormKeyPress(int& key)
{
    TF_PesquisaGlobalOperador::FormKeyPress(key);
    // The base class sees the key first, and a key it sets to 0 goes no further here. Enter
    // searches from the search field and accepts the row from anywhere else.
    if (key != Qt::Key_Return) return;
    key = 0;
    Comando(FocoEm(Word_Search) ? Localizar1 : OK1);
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject* sender)
{
    // Open reads this flag when its first search finds a single row, before ShowModal has run and
    // could return a result.
    aceito_ = true;
    TF_PesquisaGlobalOperador::B_OKClick(sender);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject* sender)
{
    (void)sender;
    // Returns before touching Query, so the rows and ticks already on the grid stay.
    if (ativoVisivel() && !chkAtivos->Checked() && !chkInativos->Checked()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), ui::MsgDlgType::Information,
                                ui::mbOK);
        return;
    }
    {
        ui::HourGlass wait;
        textoDaConsulta();
        InsereCondicao();
        // With both boxes ticked no condition is needed, as neither state is excluded.
        if (ativoVisivel() && chkAtivos->Checked() != chkInativos->Checked()) {
            // The flag is compared with a quoted literal, which PostgreSQL reads
            // as the column's own type (a number or a text).
            QStringList lines = Query.SQL().lines();
            int where = -1;
            // Searches from the end because the caller's SQL may contain the marker text too; the
            // last one is the line textoDaConsulta added, so where is always found.
            for (int i = int(lines.size()) - 1; i >= 0 && where < 0; --i)
                if (lines[i].contains(kClausulaWhere)) where = i;
            // InsereCondicao's condition stands on the line after the marker, and this one must
            // follow it because it begins with AND: marker at index 3, condition at 4, this line
            // at 5, ahead of the ORDER BY marker.
            lines.insert(where + 2, QStringLiteral(" AND %1 = '%2' ").arg(campoAtivo_, chkAtivos->Checked() ? QStringLiteral("1")
                                                                                                             : QStringLiteral("0")));
            Query.SQL().Assign(lines); // the parameter keeps its value
        }
        // The new result replaces the old rows, and ticks set on them are lost.
        Query.Open();
    }
    // With no hit the dialog stays as it is, ready for another search.
    if (Query.IsEmpty()) return;
    if (Query.RecordCount() == 1) B_OK->Click();
    else Query.First();
}

void TF_PesquisaGlobal5Report::alternaSel(int row)
{
    platform::db::Field* sel = campoSel();
    if (!multipla() || !sel || row < 0 || row >= Query.RecordCount()) return;
    // Grid rows count from 0 and record numbers from 1, so row 4 is record 5. The move is skipped
    // when that record is already current.
    if (Query.RecNo() != row + 1) Query.SetRecNo(row + 1);
    Query.Edit();
    sel->SetValue(sel->AsInteger() == 1 ? 0 : 1);
    Query.Post();
}

// Writes novoValor(old tick) to each row of the current result, then returns to the row the buyer
// was on. Controls are disabled during the walk, and the catch enables them again before passing
// the error on, since the grid would otherwise stay cut off from the dataset.
void TF_PesquisaGlobal5Report::marca(const std::function<int(int)>& novoValor)
{
    platform::db::Field* sel = campoSel();
    if (!multipla() || !sel || !Query.Active() || Query.IsEmpty()) return;
    Query.CheckBrowseMode();
    const platform::db::Bookmark current = Query.GetBookmark();
    Query.DisableControls();
    try {
        for (Query.First(); !Query.Eof(); Query.Next()) {
            Query.Edit();
            sel->SetValue(novoValor(int(sel->AsInteger())));
            Query.Post();
        }
        if (Query.BookmarkValid(current)) Query.GotoBookmark(current);
    } catch (...) {
        Query.EnableControls();
        throw;
    }
    Query.EnableControls();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject* sender)
{
    (void)sender;
    marca([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject* sender)
{
    (void)sender;
    marca([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject* sender)
{
    (void)sender;
    // Same rule as alternaSel: 1 becomes 0, and any other value counts as clear and becomes 1.
    marca([](int v) { return v == 1 ? 0 : 1; });
}

} // namespace korva::framework
