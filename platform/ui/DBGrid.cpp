/*
 * Shows the records of a dataset in a Qt table view and lets the user edit them cell by cell.
 * Values reach the screen through the model, which adds look-up names, row colours and titles,
 * while an edit goes from the delegate's commit to WriteCell and on to the field, never through
 * the model's setData. The cursor is kept in step both ways: followCursor moves the cell when the
 * dataset moves, and currentMoved with rowSelected moves the dataset when the cell does. The
 * shared flag syncing_ stops one direction from echoing into the other. A refused value is
 * remembered in refused_, which pins the current cell until reopen has put the editor back with
 * the text typed.
 */
#include "platform/ui/DBGrid.h"

#include "platform/core/Error.h"
#include "platform/db/DataSet.h"

#include "platform/ui/Exceptions.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>

namespace korva::platform::ui {

namespace {

// Runs f with the dataset's fields reading a grid row (the edit buffer for the
// record being edited or inserted).
template <class F>
void onRecord(const db::DataSet& ds, int row, F&& f)
{
    // A row being inserted takes a place in the grid but is no stored record yet, so the grid rows
    // under it are one ahead of the records. With insertAt 2, grid row 2 is the buffer, row 3
    // reads record 2 and row 1 still reads record 1.
    const int insertAt = ds.insertPosition();
    const bool isBuffer = (insertAt >= 0 && row == insertAt) ||
                          (ds.State() == db::DataSetState::Edit && row == ds.currentRowIndex());
    if (isBuffer) f();
    else ds.withRow(insertAt >= 0 && row > insertAt ? row - 1 : row, f);
}

// Shared by drawing, hit testing and column fitting: buttonRect, CellDelegate::paint and
// fitNumbers must agree on it, or the value would run under the button.
const int kButtonWidth = 18;

QRect buttonRect(const QRect& cell)
{
    // QRect::right() is the last pixel inside the cell, hence the + 1. A cell of x 0 to 99 gives a
    // button of x 82 to 98, one pixel clear of the right, top and bottom edges.
    return QRect(cell.right() - kButtonWidth + 1, cell.top() + 1, kButtonWidth - 1, cell.height() - 2);
}

QIcon ellipsisIcon()
{
    // Painted by hand on a transparent ground, three squares of 2 by 2 pixels, so no image file is
    // needed.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int x : {3, 7, 11}) p.drawRect(x, 11, 2, 2);
    return QIcon(pixmap);
}

// Adds to the dataset model what only the grid's column settings know. The grid pointer is used
// without a check, so it must be set before a view asks for data; the DBGrid constructor sets it
// ahead of setModel.
class EditableModel : public db::DataSetModel {
public:
    using DataSetModel::DataSetModel;
    // A copy of the grid's own flag, kept in step by DBGrid::SetReadOnly; flags() reads this one.
    bool readOnly = false;
    const DBGrid* grid = nullptr;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole || role == Qt::TextAlignmentRole) {
            // Null when no columns were configured, and the cell then shows its field in the base
            // model's way.
            const GridColumn* c = grid->VisibleColumn(index.column());
            // A look-up shows a name, whatever the key's type.
            if (c && c->Lookup.List)
                return role == Qt::DisplayRole ? QVariant(lookupText(*c, index)) : QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        // Each of these roles calls RowColorsAt anew, so the OnRowColors handler runs several
        // times for one painted cell and must be quick and give the same answer for the same row.
        if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole) && grid->OnRowColors) {
            const RowColors c = grid->RowColorsAt(index.row());
            if (role == Qt::FontRole) {
                // An empty answer leaves the view's own font in use; a font is built only when the
                // handler asked for bold or italic.
                if (!c.Bold && !c.Italic) return {};
                QFont font = grid->font();
                font.setBold(c.Bold);
                font.setItalic(c.Italic);
                return font;
            }
            const QColor& color = role == Qt::ForegroundRole ? c.Text : c.Background;
            // A colour the handler left unset is invalid and yields no brush, so the style's
            // normal colour, including the alternating rows, stays.
            return color.isValid() ? QVariant(QBrush(color)) : QVariant();
        }
        return DataSetModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DataSetModel::flags(index);
        db::Field* field = fieldAt(index.column());
        const GridColumn* c = grid->VisibleColumn(index.column());
        // Four parties can forbid editing: the grid, the field, the column and the dataset. The
        // answer also decides whether the search button is drawn, since showsButton tests this
        // flag.
        if (!readOnly && field && !field->ReadOnly && !field->Calculated() && !(c && c->ReadOnly) && field->dataSet().CanModify())
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Stores nothing. The delegate overrides setModelData and writes through DBGrid::WriteCell,
    // where validation and refusal are handled.
    bool setData(const QModelIndex&, const QVariant&, int) override { return true; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            if (const GridColumn* c = grid->VisibleColumn(section); c && !c->Title.isEmpty()) return c->Title;
        // The narrow left column marks the current row only: a row number
        // from 10 on did not fit in it.
        if (o == Qt::Vertical && role == Qt::DisplayRole) return QString();
        return DataSetModel::headerData(section, o, role);
    }

private:
    QString lookupText(const GridColumn& c, const QModelIndex& index) const
    {
        db::Field* f = fieldAt(index.column());
        if (!f) return {};
        QVariant key;
        // The field reads the wanted record only while the callback runs, so the key is copied out
        // there and looked up afterwards.
        onRecord(f->dataSet(), index.row(), [&] { key = f->Value(); });
        return grid->LookupText(c.Lookup, key);
    }
};

// The header: with bands, a row of band cells above the titles of their columns.
class BandedHeader : public QHeaderView {
public:
    explicit BandedHeader(DBGrid& grid) : QHeaderView(Qt::Horizontal, &grid), grid_(grid) {}

    // Hidden sections count as having no band, so the extra header row goes away when the last
    // banded column is hidden.
    bool banded() const
    {
        for (int i = 0; i < count(); ++i)
            if (!band(i).isEmpty()) return true;
        return false;
    }
    int bandHeight() const { return fontMetrics().height() + 8; }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        // The band row is added on top of the normal height. The view reads this hint when it lays
        // itself out, which is why SetColumns ends with updateGeometries.
        if (banded()) s.setHeight(s.height() + bandHeight());
        return s;
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        // A column with a band draws its title in the lower part only; one without a band keeps
        // the full height, so its title spans both rows.
        QHeaderView::paintSection(p, band(logical).isEmpty() ? rect : rect.adjusted(0, bandHeight(), 0, 0), logical);
    }
    void paintEvent(QPaintEvent* e) override
    {
        // The titles are painted first, then the bands over the strip that paintSection left free.
        QHeaderView::paintEvent(e);
        if (!banded()) return;
        QPainter p(viewport());
        // Walks the sections in the order seen on screen and merges neighbours with equal band
        // titles. Bands A, A, none, A give one cell over the first two columns and another over
        // the fourth; v jumps past each run at the end of the loop.
        for (int v = 0; v < count();) {
            const QString title = band(logicalIndex(v));
            int last = v;
            while (!title.isEmpty() && last + 1 < count() && band(logicalIndex(last + 1)) == title) ++last;
            if (!title.isEmpty()) {
                int width = 0;
                for (int i = v; i <= last; ++i) width += sectionSize(logicalIndex(i));
                QStyleOptionHeader o;
                initStyleOption(&o);
                // The left edge comes from the first column's position in the viewport, so a band
                // scrolls sideways with its columns.
                o.rect = QRect(sectionViewportPosition(logicalIndex(v)), 0, width, bandHeight());
                o.text = title;
                o.textAlignment = Qt::AlignCenter;
                o.position = QStyleOptionHeader::Middle;
                style()->drawControl(QStyle::CE_Header, &o, &p, this);
            }
            v = last + 1;
        }
    }
    // A click on a band is no click on a title.
    void mousePressEvent(QMouseEvent* e) override
    {
        // The press never reaches the base class, so no sectionClicked, and with it no
        // OnTitleClick, follows. Right of the last section logicalIndexAt gives -1, for which
        // band() returns an empty text.
        if (e->position().y() < bandHeight() && !band(logicalIndexAt(e->position().toPoint())).isEmpty()) return;
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->position().y() < bandHeight() && !band(logicalIndexAt(e->position().toPoint())).isEmpty()) return;
        QHeaderView::mouseReleaseEvent(e);
    }

private:
    QString band(int logical) const
    {
        const GridColumn* c = grid_.VisibleColumn(logical);
        return c && !isSectionHidden(logical) ? c->Band : QString();
    }
    DBGrid& grid_;
};

} // namespace

// Cell edits go through the field's text, so formats and checks apply; pick
// lists and look-ups edit in a drop-down, search columns carry their button.
class CellDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the Qt parent and so deletes the delegate.
    explicit CellDelegate(DBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A look-up takes precedence over a pick list, and a pick list over the plain editor; only
        // the plain line editor gets the search action.
        const GridColumn* c = grid_.VisibleColumn(index.column());
        if (c && c->Lookup.List) {
            auto* combo = new QComboBox(parent);
            const db::DataSet& list = *c->Lookup.List;
            // With the list closed the drop-down stays empty. Its current data is then invalid,
            // which commit takes as nothing chosen, so the stored key survives.
            if (list.Active()) {
                const db::Field& key = list.FieldByName(c->Lookup.Key);
                const db::Field& result = list.FieldByName(c->Lookup.Result);
                // Each item carries the result text for the user and the key as its data; given()
                // reads that key back when the editor is committed.
                for (int r = 0; r < list.RecordCount(); ++r)
                    list.withRow(r, [&] { combo->addItem(result.DisplayText(), key.Value()); });
            }
            return combo;
        }
        if (c && !c->PickList.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // The user may type a value outside the list, and it is written to the field without
            // becoming a new item of the drop-down.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(c->PickList);
            // The keys go to the inner line edit, not to the drop-down, so the filter is needed
            // there too; eventFilter maps the line back to its drop-down.
            combo->lineEdit()->installEventFilter(const_cast<CellDelegate*>(this));
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && c && c->SearchButton) {
            QAction* button = line->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
            button->setToolTip(QStringLiteral("F3 Pesquisa"));
            auto* self = const_cast<CellDelegate*>(this);
            // The line is the context object, so the connection ends with the editor and a late
            // trigger cannot reach a deleted widget.
            QObject::connect(button, &QAction::triggered, line, [self, line] { self->search(line); });
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // True when reopen is putting the editor back after a refusal: the text the user typed is
        // shown again instead of the field's value.
        const bool again = pendingIndex_.isValid() && pendingIndex_ == index;
        const QString text = again ? pendingText_ : index.data(Qt::EditRole).toString();
        // Cleared at once so that the typed text is used for one opening only; a later edit of the
        // same cell starts from the field.
        pendingIndex_ = QPersistentModelIndex();
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo) {
            if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
            else QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        if (combo->isEditable()) {
            combo->setEditText(text);
            return;
        }
        db::Field* f = grid_.ColumnField(index.column());
        // A reopened look-up is found by the name that was shown, because only the text was kept;
        // otherwise the field's key picks the item. No match gives -1, an empty choice.
        combo->setCurrentIndex(again ? combo->findText(text) : (f ? findKey(*combo, f->Value()) : -1));
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // While a write is under way, a message can take the focus and make Qt commit the same
        // editor again; that second call must not write.
        if (busy_) return;
        // By the time this runs the view may already be closing the editor, so a refusal cannot
        // simply keep it open: reopen brings it back with the same text.
        if (!commit(editor, index)) grid_.reopen(index, given(editor).text);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!showsButton(index)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The cell's background across the whole cell, its value beside the
        // button: a right-aligned number would lie under it.
        QStyleOptionViewItem fundo(option);
        initStyleOption(&fundo, index);
        // Text and icon are emptied after initStyleOption has filled them in, which leaves only
        // the background and selection to draw.
        fundo.text.clear();
        fundo.icon = QIcon();
        const QWidget* w = option.widget;
        (w ? w->style() : grid_.style())->drawControl(QStyle::CE_ItemViewItem, &fundo, p, w);
        QStyleOptionViewItem valor(option);
        // Ends the value just before the button. In a cell of x 0 to 99 the value may reach 81,
        // and the button begins at 82.
        valor.rect.setRight(option.rect.right() - kButtonWidth);
        QStyledItemDelegate::paint(p, valor, index);
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect);
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.text = QStringLiteral("...");
        grid_.style()->drawControl(QStyle::CE_PushButton, &b, p, &grid_);
    }

    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        // Only a press on the cell that was already current counts. The click that makes a cell
        // current also makes its button appear, and must not start a search by itself;
        // mousePressEvent records the difference before the view moves the cell.
        if (e->type() == QEvent::MouseButtonPress && showsButton(index) && grid_.pressedOnCurrent_) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton && buttonRect(option.rect).contains(m->position().toPoint())) {
                grid_.Search(index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(e, model, option, index);
    }

    // Writes what the editor holds when it differs from the field: false when refused.
    bool commit(QWidget* editor, const QModelIndex& index) const
    {
        db::Field* f = grid_.ColumnField(index.column());
        // True means that nothing was refused, so a cell without a field, or a call arriving
        // during a write, lets the caller go on.
        if (!f || busy_) return true;
        const Given g = given(editor);
        // A look-up left with nothing chosen (its list closed) keeps the key.
        if (!g.known || (!g.asText && !g.value.isValid())) return true;
        // Comparing first keeps an unchanged cell from putting the dataset into edit state. Keys
        // are compared as text, so a list key 5 and a field value "5" count as equal although
        // their types differ.
        const bool same = g.asText ? g.text == f->Text() : g.value.toString() == f->Value().toString();
        if (same) return true;
        // Covers the whole write, including any message shown for a refusal, so that the loss of
        // focus this causes neither commits again nor closes the editor.
        busy_ = true;
        const bool ok = grid_.WriteCell(index.column(), g.value, g.asText);
        busy_ = false;
        return ok;
    }

    // Set by DBGrid::reopen just before it calls edit() and used up by setEditorData.
    mutable QPersistentModelIndex pendingIndex_;
    mutable QString pendingText_;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The line of an editable drop-down sees the keys first.
        auto* editor = qobject_cast<QWidget*>(o);
        const bool inner = editor && qobject_cast<QComboBox*>(editor->parentWidget()) && qobject_cast<QLineEdit*>(editor);
        // From here on the drop-down stands for its inner line, because commit and closeEditor
        // need the widget that createEditor returned.
        if (inner) editor = editor->parentWidget();
        // A message of our own took the focus: the cell stays.
        if (e->type() == QEvent::FocusOut && busy_) return false;
        if (editor && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool plain = k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier;
            switch (k->key()) {
            case Qt::Key_F3:
                if (!plain) break;
                search(editor);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!plain) break;
                // Enter closes the editor only when the value was accepted, and is consumed either
                // way. If it went on to the base filter, that would commit and close even after a
                // refusal.
                if (commit(editor, grid_.currentIndex()))
                    Q_EMIT closeEditor(editor, grid_.cellNavigation_ ? QAbstractItemDelegate::EditNextItem
                                                                     : QAbstractItemDelegate::SubmitModelCache);
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Written before the key is passed on: a refused value swallows Tab, so the focus
                // stays in the editor with the text intact.
                if (!commit(editor, grid_.currentIndex())) return true;
                break;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // In a drop-down these keys choose an item, so only the other editors write here,
                // before the cursor leaves the row.
                if (!qobject_cast<QComboBox*>(editor) && !commit(editor, grid_.currentIndex())) return true;
                break;
            default:
                break;
            }
        }
        // The line of a drop-down must still receive its key, and the base filter is meant for the
        // editor widget itself, not for a child of it.
        if (inner) return false;
        return QStyledItemDelegate::eventFilter(o, e);
    }

private:
    // What an editor holds. With asText the value goes through the field's text conversion;
    // without it, as for a look-up key, the value is set directly.
    struct Given {
        QVariant value;
        QString text;
        bool asText = true;
        bool known = true;
    };
    static Given given(QWidget* editor)
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->isEditable()) return {combo->currentText(), combo->currentText()};
            return {combo->currentData(), combo->currentText(), false};
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) return {line->text(), line->text()};
        return {{}, {}, true, false};
    }
    static int findKey(const QComboBox& combo, const QVariant& key)
    {
        // A null key matches no item, not even one whose key turns into an empty text.
        if (key.isNull()) return -1;
        for (int i = 0; i < combo.count(); ++i)
            if (combo.itemData(i).toString() == key.toString()) return i;
        return -1;
    }
    bool showsButton(const QModelIndex& index) const
    {
        const GridColumn* c = grid_.VisibleColumn(index.column());
        // The last test hides the painted button while an editor is open in the cell, since that
        // editor carries a button of its own.
        return c && c->SearchButton && index == grid_.currentIndex() && (index.flags() & Qt::ItemIsEditable) &&
               !grid_.indexWidget(index);
    }
    // F3 or the button in the cell: the cell's text is written, then the search runs.
    void search(QWidget* editor)
    {
        const QModelIndex index = grid_.currentIndex();
        // The order matters: the search handler must find the typed text already in the field, and
        // the editor must be gone so that it cannot later write its old text over what the search
        // put there.
        if (!commit(editor, index)) return;
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid_.Search(index.column());
    }

    DBGrid& grid_;
    // Mutable because Qt declares setModelData const, and the flag has to change during it.
    mutable bool busy_ = false;
};

DBGrid::DBGrid(QWidget* parent) : Control<QTableView>(parent), model_(new EditableModel(this))
{
    // Must come before setModel, since the view starts asking the model for headers and data as
    // soon as it has it.
    static_cast<EditableModel*>(model_)->grid = this;
    // Replaces the default header, so every setting and connection made on horizontalHeader() has
    // to follow this line.
    setHorizontalHeader(new BandedHeader(*this));
    setModel(model_);
    delegate_ = new CellDelegate(*this);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    // Tab leaves the grid for the next control, as on every other control;
    // the grid's cells are walked with the arrows and Enter.
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        guarded([&] { if (OnTitleClick) OnTitleClick(*this, column); });
    });
    connect(model_, &db::DataSetModel::currentRowChanged, this, [this](int row) { followCursor(row); });
    // A reset makes the header build its sections anew and clears the current cell, so widths and
    // resize modes are applied again before the cursor is put back.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followCursor(model_->currentRow());
    });
    // The changed rows are measured at once; the delayed pass then covers the rest of the view,
    // once for a whole burst of changes.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        fitNumbers(from.row(), to.row());
        fitNumbersLater();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitNumbers(); });
    // setModel creates a new selection model, so this connection is valid only after it, and would
    // be lost if the model were replaced later.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { currentMoved(current, previous); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && OnCellClick) guarded([this] { OnCellClick(this); });
    });
    // A save writes the cell being edited first; a refused value stops it.
    editLink_.OnEvent = [this](db::DataEvent event, db::Field*) {
        if (event != db::DataEvent::UpdateData || state() != QAbstractItemView::EditingState) return;
        QWidget* editor = indexWidget(currentIndex());
        if (!editor) return;
        // While this is set WriteCell does not call OnCellWritten, since the write is part of a
        // save already running.
        saving_ = true;
        // Clears the flag on every way out, including the Abort thrown below.
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{saving_};
        // WriteCell has already passed the failure to handleException; the exception here carries
        // the refusal back to the save.
        if (!delegate_->commit(editor, currentIndex())) throw Abort();
    };
}

DBGrid::~DBGrid() = default;

void DBGrid::SetDataSource(db::DataSource* source)
{
    // The link receives the events of the same source that the model shows, so both must always be
    // switched together.
    editLink_.SetDataSource(source);
    model_->SetDataSource(source);
    applyColumns();
}

void DBGrid::SetColumns(const QList<GridColumn>& columns)
{
    columns_ = columns;
    // Maps grid columns to entries of columns_. With the second of three columns hidden it holds 0
    // and 2, so grid column 1 is the third entry. It is rebuilt before the model gets the names,
    // as the model's headerData already reads it.
    visible_.clear();
    QStringList names;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).Visible) {
            names << columns_.at(i).FieldName;
            visible_ << i;
        }
    model_->SetColumns(names);
    applyColumns();
    updateGeometries();
}

const GridColumn* DBGrid::VisibleColumn(int index) const
{
    // The pointer leads into columns_ and is good only until the next SetColumns.
    return index >= 0 && index < visible_.size() ? &columns_.at(visible_.at(index)) : nullptr;
}

RowColors DBGrid::RowColorsAt(int row) const
{
    RowColors colors;
    db::DataSet* ds = model_->dataSource() ? model_->dataSource()->dataSet() : nullptr;
    if (!OnRowColors || !ds || !ds->Active() || row < 0 || row >= model_->rowCount()) return colors;
    // Painting cannot stop for a failure: a handler that throws leaves the defaults.
    try {
        // The handler sees the dataset's fields on the row being painted, not on the cursor's
        // record.
        onRecord(*ds, row, [&] { OnRowColors(const_cast<DBGrid&>(*this), row, colors); });
    } catch (...) {
        // Drops whatever the handler had set before it failed, so a row is never half coloured.
        colors = RowColors();
    }
    return colors;
}

QString DBGrid::LookupText(const GridLookup& lookup, const QVariant& key) const
{
    if (!lookup.List || !lookup.List->Active() || key.isNull()) return {};
    // Painting cannot stop for a failure (a field the list lacks shows nothing).
    try {
        return lookup.List->Lookup(lookup.Key, key, lookup.Result).toString();
    } catch (...) {
        return {};
    }
}

// Returns false only when something threw, which the callers treat as a refusal. True also covers
// cells with no field and a source that does not go into edit, so neither makes the editor open
// again.
bool DBGrid::WriteCell(int column, const QVariant& value, bool asText)
{
    db::Field* f = ColumnField(column);
    db::DataSource* ds = DataSource();
    if (!f || !ds) return true;
    try {
        // Runs before Edit(), so a value the handler rejects by throwing does not put the dataset
        // into edit state.
        if (OnValidate) OnValidate(*this, column, value);
        if (!ds->Edit()) return true;
        if (asText) f->SetText(value.toString());
        else f->SetValue(value);
        // Still inside the try: an exception from this handler counts as a refusal too, although
        // the field already holds the value.
        if (OnCellWritten && !saving_) OnCellWritten(*this, column);
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
    return true;
}

void DBGrid::Search(int column)
{
    if (OnSearch) guarded([&] { OnSearch(*this, column); });
}

void DBGrid::reopen(const QModelIndex& index, const QString& text)
{
    // From now until the timer fires, currentMoved sends every move of the cell back here.
    refused_ = index;
    // Waits for the event loop, because the view is still in the middle of closing the old editor
    // when setModelData calls this.
    QTimer::singleShot(0, this, [this, text] {
        const QModelIndex at = refused_;
        // Released before the cell is set, since currentMoved would otherwise still treat it as
        // pinned.
        refused_ = QPersistentModelIndex();
        // The row may have gone in the meantime, for example through a reset of the model; then
        // there is nothing to reopen.
        if (!at.isValid()) return;
        // Going back to the cell is no real move: no exit or enter handler runs and the record
        // stays.
        syncing_ = true;
        setCurrentIndex(at);
        syncing_ = false;
        setFocus(Qt::OtherFocusReason);
        // Has to be set before edit(), which calls setEditorData straight away; it is cleared
        // again below in case no editor was opened.
        delegate_->pendingIndex_ = at;
        delegate_->pendingText_ = text;
        edit(at);
        delegate_->pendingIndex_ = QPersistentModelIndex();
    });
}

int DBGrid::ColumnCount() const
{
    return model_->columnCount();
}

db::Field* DBGrid::ColumnField(int index) const
{
    return model_->fieldAt(index);
}

void DBGrid::applyColumns()
{
    int visible = -1;
    for (const GridColumn& c : std::as_const(columns_)) {
        if (!c.Visible) continue;
        ++visible;
        // The model can have fewer columns than were configured, and setting a resize mode for a
        // section that does not exist is not allowed.
        if (visible >= model_->columnCount()) break;
        if (c.Stretch) {
            horizontalHeader()->setSectionResizeMode(visible, QHeaderView::Stretch);
            continue;
        }
        // A section left in stretch mode from an earlier layout ignores a set width, so it is made
        // adjustable again first.
        if (horizontalHeader()->sectionResizeMode(visible) == QHeaderView::Stretch)
            horizontalHeader()->setSectionResizeMode(visible, QHeaderView::Interactive);
        if (c.Width > 0) {
            // Never narrower than its caption: a cut title names no column.
            const QString titulo = model_->headerData(visible, Qt::Horizontal, Qt::DisplayRole).toString();
            // Room for the header's margin on both sides plus 8 pixels. With a width of 40, a
            // title of 70 pixels and a margin of 4, the column becomes 70 + 8 + 8 = 86.
            const int margem = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 8;
            setColumnWidth(visible, std::max(c.Width, horizontalHeader()->fontMetrics().horizontalAdvance(titulo) + margem));
        }
    }
    if (columns_.isEmpty()) {
        for (int i = 0; i < model_->columnCount(); ++i) {
            db::Field* f = model_->fieldAt(i);
            // Without configured columns the field's width in characters decides: 10 characters of
            // 7 pixels give 82 with the padding.
            if (f && f->DisplayWidth > 0) setColumnWidth(i, f->DisplayWidth * fontMetrics().averageCharWidth() + 12);
        }
    }
    // Measured now for a grid already laid out, and again from the event loop, when the viewport
    // has its final size.
    fitNumbers();
    fitNumbersLater();
}

void DBGrid::fitNumbersLater()
{
    // Many requests in a row share one timer, so a burst of changes costs a single extra pass.
    if (fitPending_) return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        fitNumbers();
    });
}

// Widens numeric columns until the figures of the rows in view fit. It never narrows one, so a
// width does not jump about while scrolling, and repeated calls settle.
void DBGrid::fitNumbers(int first, int last)
{
    const int rows = model_->rowCount();
    if (rows == 0) return;
    // Only the rows in view are measured: a list of many thousand rows costs
    // what its screenful does, and a row scrolled into view is measured then.
    const int top = std::max(0, rowAt(0));
    int bottom = rowAt(viewport()->height() - 1);
    // Below the last row, or a grid not laid out yet (no height): as many rows as the height holds.
    if (bottom < 0) bottom = top + std::max(0, viewport()->height()) / std::max(1, rowHeight(top)) + 1;
    // The rows asked for are cut down to those in view; when none of them is visible nothing is
    // measured.
    first = std::max(first, top);
    last = std::min({last, bottom, rows - 1});
    if (first > last) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The grid line takes one pixel of the column's width, so it is added to the measured text.
    const int grid = showGrid() ? 1 : 0;
    for (int column = 0; column < model_->columnCount(); ++column) {
        db::Field* f = model_->fieldAt(column);
        if (!f || isColumnHidden(column) || itemDelegateForColumn(column)) continue;
        const db::FieldType type = f->DataType();
        if (type != db::FieldType::Integer && type != db::FieldType::LargeInt && type != db::FieldType::Float &&
            type != db::FieldType::Currency)
            continue;
        const GridColumn* c = VisibleColumn(column);
        // A look-up draws a name instead of its number, and a stretched column gets its width from
        // the header.
        if ((c && c->Lookup.List) || horizontalHeader()->sectionResizeMode(column) == QHeaderView::Stretch) continue;
        int widest = 0;
        for (int row = first; row <= last; ++row)
            widest = std::max(widest, delegate_->sizeHint(option, model_->index(row, column)).width());
        // The current cell of a search column draws its value beside the button.
        const int needed = widest + grid + (c && c->SearchButton ? kButtonWidth : 0);
        if (needed > columnWidth(column)) setColumnWidth(column, needed);
    }
}

void DBGrid::resizeEvent(QResizeEvent* e)
{
    Control<QTableView>::resizeEvent(e);
    // A taller viewport can bring rows into view that were not measured before.
    fitNumbers();
}

// What is drawn is measured first: a format or a font changed since the rows
// came (no event tells the grid) still shows every figure whole.
void DBGrid::paintEvent(QPaintEvent* e)
{
    // Widening a column here asks for another paint, but the next pass finds the column wide
    // enough, so this does not go round for ever.
    fitNumbers();
    Control<QTableView>::paintEvent(e);
}

void DBGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    static_cast<EditableModel*>(model_)->readOnly = readOnly;
    if (newItemRow_) updateGeometries();
}

int DBGrid::SelectedIndex() const
{
    const QModelIndex i = currentIndex();
    // Gives 0 when there is no current cell, so the result alone does not tell that case from the
    // first column.
    return i.isValid() ? i.column() : 0;
}

void DBGrid::SetSelectedIndex(int index)
{
    // Stays on the current cell's row, or takes the dataset's row when no cell is current. An
    // index out of range, or a grid without rows, changes nothing.
    const int row = currentIndex().isValid() ? currentIndex().row() : std::max(0, model_->currentRow());
    if (model_->rowCount() == 0 || index < 0 || index >= model_->columnCount()) return;
    setCurrentIndex(model_->index(row, index));
}

void DBGrid::SelectNextColumn()
{
    const int columns = model_->columnCount();
    if (columns == 0) return;
    // Wraps round: from column 3 of 4 it goes to column 0 of the same row.
    SetSelectedIndex((SelectedIndex() + 1) % columns);
}

void DBGrid::followCursor(int row)
{
    // Ignored while the grid itself is moving the cell or the record, as the move would otherwise
    // come back as a new one.
    if (syncing_ || row < 0 || row >= model_->rowCount()) return;
    syncing_ = true;
    // A reset of the model forgets the current cell: its column comes back.
    const int column = currentIndex().isValid() ? currentIndex().column() : column_;
    // The remembered column is cut to those that exist: column 5 in a grid now three columns wide
    // becomes 2.
    setCurrentIndex(model_->index(row, std::min(column, std::max(0, model_->columnCount() - 1))));
    syncing_ = false;
}

// Order of a user's move: the exit handler first, which may refuse by throwing, then the record
// moves, then the enter handler. Moves made under syncing_ only update the remembered column.
void DBGrid::currentMoved(const QModelIndex& current, const QModelIndex& previous)
{
    // A cell whose value was refused keeps the current cell until it is open again.
    if (refused_.isValid()) {
        if (current != refused_) {
            syncing_ = true;
            setCurrentIndex(refused_);
            syncing_ = false;
        }
        return;
    }
    if (syncing_) {
        if (current.isValid()) column_ = current.column();
        return;
    }
    // A move up or down in the same column, or the first cell to become current, calls neither the
    // exit nor the enter handler.
    const bool columnChanged = previous.isValid() && current.isValid() && current.column() != previous.column();
    if (columnChanged && OnColExit) {
        bool refused = false;
        try {
            OnColExit(*this, previous.column());
        } catch (...) {
            refused = true;
            handleException(std::current_exception());
        }
        if (refused) {
            syncing_ = true;
            // Puts the cell back before the record has moved, so the dataset needs no undoing.
            setCurrentIndex(previous);
            syncing_ = false;
            return;
        }
        if (currentIndex() != current) return; // the exit moved the cell itself
    }
    if (current.isValid()) column_ = current.column();
    rowSelected(current);
    // The record's move may have sent the cell elsewhere, so the enter handler runs only if the
    // column is still the one reached.
    if (columnChanged && OnColEnter && currentIndex().column() == current.column())
        guarded([&] { OnColEnter(*this, current.column()); });
}

void DBGrid::rowSelected(const QModelIndex& current)
{
    if (syncing_ || !current.isValid()) return;
    db::DataSet* ds = model_->dataSource() ? model_->dataSource()->dataSet() : nullptr;
    if (!ds || !ds->Active() || current.row() == model_->currentRow()) return;
    // Leaving a new row saves or drops it first; dropped, the records under it move up one, and the
    // row clicked is then one higher.
    const int insertAt = ds->insertPosition();
    const int records = ds->RecordCount();
    // Keeps the dataset's own cursor events from moving the cell through followCursor while the
    // record is being changed.
    syncing_ = true;
    guarded([&] {
        ds->CheckBrowseMode();
        // An unchanged record count after an insert means that the new row was not kept.
        const bool dropped = insertAt >= 0 && ds->RecordCount() == records;
        // Record numbers start at 1, so row 4 is normally record 5. If a new row at position 2 was
        // dropped, the record clicked in row 4 has moved up to row 3, which is record 4; a click
        // on row 1, above it, still gives 2.
        ds->SetRecNo(current.row() + (dropped && current.row() > insertAt ? 0 : 1));
    });
    syncing_ = false;
    // The move may have been refused (a record that does not post), and a
    // record saved on the way resets the rows and their current cell.
    if (model_->currentRow() != current.row() || !currentIndex().isValid()) followCursor(model_->currentRow());
}

db::DataSet* DBGrid::rowToDrop() const
{
    // With an editor open Esc belongs to the editor, so there is no row to drop yet.
    if (state() == QAbstractItemView::EditingState || readOnly_) return nullptr;
    db::DataSet* d = model_->dataSource() ? model_->dataSource()->dataSet() : nullptr;
    if (!d || !d->Active() || (d->State() != db::DataSetState::Edit && d->State() != db::DataSetState::Insert)) return nullptr;
    return d;
}

bool DBGrid::event(QEvent* e)
{
    // Esc drops the row being typed before it reaches the form's own Esc
    // (which closes the form); with the row at rest it is the form's.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && rowToDrop()) {
            // Accepting the override makes Qt deliver Esc as an ordinary key press instead of a
            // shortcut; keyPressEvent then cancels the row.
            e->accept();
            return true;
        }
    }
    return Control<QTableView>::event(e);
}

// The order decides who gets a key: Esc for a row in progress comes first, then the OnKeyDown
// handler, then F3, Enter and the start of a first row. Only what is left reaches the table view.
void DBGrid::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (db::DataSet* d = rowToDrop()) {
            guarded([d] { d->Cancel(); });
            return;
        }
    }
    if (OnKeyDown) {
        // A copy the handler may change: setting it to 0 swallows the key, while any other value
        // has no effect on what follows.
        int key = e->key();
        guarded([&] { OnKeyDown(*this, key); });
        if (key == 0 && e->key() != 0) return; // eaten by the handler
    }
    if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier && OnSearch) {
        Search(SelectedIndex());
        return;
    }
    // Enter belongs to the form (next column or next control), unless the grid walks its cells.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState &&
        cellNavigation_ && e->modifiers() == Qt::NoModifier) {
        const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
        if (next.isValid()) setCurrentIndex(next);
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        // An ignored key event goes on to the parent widget.
        e->ignore();
        return;
    }
    // Typing into an empty grid that takes rows starts its first one, as the
    // blank row of an empty grid does: the key then opens the cell's editor.
    if (state() != QAbstractItemView::EditingState && model_->rowCount() == 0 && !readOnly_ && isEnabled()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        db::DataSource* ds = DataSource();
        db::DataSet* d = ds ? ds->dataSet() : nullptr;
        if (d && d->Active() && d->CanModify() && d->State() == db::DataSetState::Browse) {
            // Stays false when Append fails, and the key is then dropped rather than typed into a
            // row that does not exist.
            bool ok = false;
            guarded([&] {
                d->Append();
                ok = true;
            });
            if (!ok) return;
            setFocus();
            // With no current cell yet this picks column 0, so the key passed to the base class
            // below finds a cell to open.
            SetSelectedIndex(std::max(0, SelectedIndex()));
        }
    }
    Control<QTableView>::keyPressEvent(e);
}

void DBGrid::mousePressEvent(QMouseEvent* e)
{
    // Must be read before the base class runs, because that makes the pressed cell current;
    // editorEvent uses it to tell a second click from the first.
    pressedOnCurrent_ = currentIndex().isValid() && indexAt(e->position().toPoint()) == currentIndex();
    Control<QTableView>::mousePressEvent(e);
    // A press whose move was refused, or that dropped a row on the way, leaves the cursor elsewhere
    // than the cell pressed: the highlight shows the cursor's cell, the one a key or "Exclui" acts on.
    const QModelIndex at = currentIndex();
    if (selectionMode() == QAbstractItemView::SingleSelection && at.isValid() && !selectionModel()->isSelected(at))
        selectionModel()->select(at, QItemSelectionModel::ClearAndSelect |
                                         (selectionBehavior() == QAbstractItemView::SelectRows ? QItemSelectionModel::Rows
                                                                                               : QItemSelectionModel::NoUpdate));
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A handler replaces the default action, so a double click then does not open the cell's
    // editor.
    if (OnDblClick) {
        guarded([this] { OnDblClick(this); });
        return;
    }
    Control<QTableView>::mouseDoubleClickEvent(e);
}

} // namespace korva::platform::ui
