/*
 * Ties widgets to dataset fields in both directions. Dataset events reach link_.OnDataChange,
 * which drops pending input and calls the control's display(). A user's change passes
 * beginChange(), which starts editing and sets Modified; UpdateRecord() then has writeValue()
 * store it, at once for picks and clicks, later for typed text. displaying_ keeps changes made by
 * display() from being taken for the user's, and changing_ holds back redisplay while edit mode
 * starts.
 */
#include "platform/ui/DBControls.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/ValorExato.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace korva::platform::ui {

using db::DataSetState;

// ---- the link ---------------------------------------------------------------

db::Field* FieldDataLink::field() const
{
    // Looked up by name on each call and not kept, so a new dataset or FieldName takes effect at
    // once. Null without a dataset or a name.
    db::DataSet* ds = dataSet();
    if (!ds || FieldName.isEmpty()) return nullptr;
    return ds->FindField(FieldName);
}

bool FieldDataLink::Editing() const
{
    db::DataSet* ds = dataSet();
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

bool FieldDataLink::CanModify() const
{
    db::DataSet* ds = dataSet();
    db::Field* f = field();
    // A non-null f means field() found a dataset, so ds needs no test of its own.
    return Active() && f && !f->ReadOnly && ds->CanModify();
}

bool FieldDataLink::Edit()
{
    if (!CanModify()) return false;
    // A record being inserted counts as editing too, so the data source is asked only when neither
    // state is set.
    if (Editing()) return true;
    return dataSource()->Edit();
}

void FieldDataLink::UpdateRecord()
{
    if (!Modified) return;
    if (OnUpdateData) OnUpdateData();
    // Cleared only after the write has returned: when OnUpdateData throws, Modified stays set and
    // the value is still pending for the next attempt.
    Modified = false;
}

void FieldDataLink::dataChanged()
{
    if (OnDataChange) OnDataChange();
}

// ---- shared settings --------------------------------------------------------

DataAware::DataAware()
{
    link_.OnDataChange = [this] {
        // The edit mode a keystroke starts must not wipe that keystroke.
        if (changing_) return;
        displaying_ = true;
        // What is about to be shown replaces any unwritten input, so nothing is left to write. Esc
        // and a refused change rely on this.
        link_.Modified = false;
        display();
        displaying_ = false;
    };
    link_.OnUpdateData = [this] {
        try {
            writeValue();
        } catch (const InvalidNumberError& e) {
            // Named as the buyer reads the control, not by the column.
            const QString caption = CaptionOf(dynamic_cast<const QWidget*>(this));
            if (caption.isEmpty()) throw;
            throw e.named(caption);
        }
    };
    link_.OnEditingChange = [this] { refreshReadOnly(); };
}

void DataAware::SetDataSource(db::DataSource* source)
{
    link_.SetDataSource(source);
    refreshReadOnly();
}

void DataAware::SetDataField(const QString& fieldName)
{
    link_.FieldName = fieldName;
    // FieldName is a plain member whose assignment raises no event, so the display is refreshed by
    // hand.
    link_.OnDataChange();
    refreshReadOnly();
}

void DataAware::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    refreshReadOnly();
    // Published on the control as well, for what stands beside it (a coded
    // field's search button) to follow: the edit's own read-only state changes
    // with the dataset's too, so it cannot tell.
    if (auto* o = dynamic_cast<QObject*>(this)) o->setProperty("korvaSomenteLeitura", readOnly);
}

void DataAware::refreshReadOnly()
{
    // With AutoEdit off, a control on a dataset that is only being browsed stays read-only until
    // editing is started elsewhere. With it on, the control accepts input and the first change
    // starts the editing.
    const bool modifiable = link_.CanModify() && (link_.Editing() || (link_.dataSource() && link_.dataSource()->AutoEdit));
    applyReadOnly(readOnly_ || !modifiable);
}

bool DataAware::beginChange()
{
    if (displaying_) return false;
    bool editing = false;
    if (!readOnly_) {
        // Edit() raises dataset events; while this flag is set OnDataChange ignores them, so the
        // new input survives.
        changing_ = true;
        try {
            editing = link_.Edit();
        } catch (...) {
            // Must be cleared before OnDataChange, which does nothing while it is set. The control
            // then shows the field's value again and the caller still gets the exception.
            changing_ = false;
            link_.OnDataChange();
            throw;
        }
        changing_ = false;
    }
    if (!editing) {
        // The widget already shows the user's change by now, so a refusal has to put the field's
        // value back.
        link_.OnDataChange();
        return false;
    }
    // Both flags are set after Edit() has returned, so events raised on the way into edit mode
    // cannot clear them.
    link_.Modified = true;
    link_.Typed = true;
    return true;
}

void DataAware::changedOtherwise()
{
    // Signals caused by display() end here; otherwise merely showing a record would put it in edit
    // mode and write it back.
    if (displaying_) return;
    guarded([this] {
        if (beginChange()) link_.UpdateRecord();
    });
}

namespace {

// Typing is written when the edit is left; any other change of the text (a
// pick from the calendar, a drop, code) at once.
void followText(QLineEdit* edit, const std::function<void()>& changedOtherwise)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, changedOtherwise] {
        // The focus edit of a window that is not active is typed into too
        // (hasFocus is false there): writing each key at once would put the
        // text back and a mask's cursor at its end.
        const bool typing = edit->isModified() && (edit->hasFocus() || edit->window()->focusWidget() == edit);
        if (!typing) changedOtherwise();
    });
}

} // namespace

// ---- DBEdit -------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : Control<QLineEdit>(parent)
{
    followText(this, [this] { changedOtherwise(); });
    // textEdited comes from the user only. It marks the value as pending and leaves the writing to
    // writePending().
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { beginChange(); }); });
    // Not held back by displaying_, so OnChange is also called when display() puts another
    // record's text in the edit.
    connect(this, &QLineEdit::textChanged, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

void DBEdit::display()
{
    db::Field* f = Field();
    if (!f || !f->dataSet().Active()) {
        setText(QString());
        return;
    }
    setText(hasFocus() ? f->Text() : f->DisplayText());
    // A text longer than the edit is read from its start, not its end.
    if (!hasFocus()) setCursorPosition(0);
    // A number's size is its width in bytes, not a count of characters: an
    // eight-digit account shown as "11.010.001" was cut to "11.010.0".
    if (f->Size > 0) setMaxLength(f->DataType() == db::FieldType::String ? f->Size : 32767);
}

void DBEdit::writeValue()
{
    if (db::Field* f = Field()) f->SetText(text());
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    Control<QLineEdit>::focusInEvent(e);
    // On entering, the formatted text gives way to the field's editable text. This is skipped
    // while input is pending, since it would overwrite what was typed; displaying_ keeps the swap
    // from counting as a change.
    if (!link_.Modified) {
        displaying_ = true;
        if (db::Field* f = Field(); f && f->dataSet().Active()) setText(f->Text());
        displaying_ = false;
    }
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    Control<QLineEdit>::focusOutEvent(e);
    // Tested after the base class has handled the event. Input still pending then stays as typed;
    // otherwise the formatted text returns.
    if (!link_.Modified) {
        displaying_ = true;
        display();
        displaying_ = false;
    }
}

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    // Esc drops what was typed, as the classic edit did.
    if (e->key() == Qt::Key_Escape && link_.Modified) {
        // Clears Modified and shows the field's value again, but leaves the dataset in edit mode.
        // Accepting the event keeps the key from also closing a surrounding dialog.
        link_.OnDataChange();
        e->accept();
        return;
    }
    Control<QLineEdit>::keyPressEvent(e);
}

// ---- DBMemo -------------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent) : Control<QPlainTextEdit>(parent)
{
    // Tab moves on to the next control instead of inserting a tab character.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (displaying_) return;
        // Typing is written when the memo is left; a change made elsewhere at once.
        if (hasFocus()) guarded([this] { beginChange(); });
        else changedOtherwise();
    });
}

void DBMemo::display()
{
    db::Field* f = Field();
    setPlainText(f && f->dataSet().Active() ? f->AsString() : QString());
}

void DBMemo::writeValue()
{
    if (db::Field* f = Field()) f->SetAsString(toPlainText());
}

// ---- DBCheckBox -------------------------------------------------------------

namespace {

bool matchesAny(const QString& value, const QString& list)
{
    // Case is ignored but spaces are not trimmed: the list "S;Y" matches "y", while "S; Y" does
    // not.
    for (const QString& v : list.split(QLatin1Char(';')))
        if (v.compare(value, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

DBCheckBox::DBCheckBox(const QString& caption, QWidget* parent) : Control<QCheckBox>(parent)
{
    setText(caption);
    // Qt emits toggled before clicked, so a user's click is already written here. A setChecked()
    // from code raises only this signal: the field is written and OnClick is not called.
    connect(this, &QCheckBox::toggled, this, [this] { changedOtherwise(); });
    connect(this, &QCheckBox::clicked, this, [this] {
        guarded([this] {
            if (!beginChange()) return;
            link_.UpdateRecord();
            if (OnClick) OnClick(this);
        });
    });
}

void DBCheckBox::display()
{
    db::Field* f = Field();
    const QString v = f && f->dataSet().Active() ? f->AsString() : QString();
    // A Boolean field ignores the value lists. For other types an empty value leaves the box
    // clear, even when ValueChecked has an empty entry.
    if (f && f->DataType() == db::FieldType::Boolean) setChecked(f->AsBoolean());
    else setChecked(!v.isEmpty() && matchesAny(v, ValueChecked));
}

void DBCheckBox::writeValue()
{
    db::Field* f = Field();
    if (!f) return;
    if (f->DataType() == db::FieldType::Boolean) {
        f->SetAsBoolean(isChecked());
        return;
    }
    // Only the first entry is stored: "S;Y" writes "S".
    f->SetAsString((isChecked() ? ValueChecked : ValueUnchecked).section(QLatin1Char(';'), 0, 0));
}

// ---- DBComboBox ---------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent, bool dropDownList) : Control<QComboBox>(parent)
{
    setEditable(!dropDownList);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { changedOtherwise(); });
    // Qt emits this for a pick by the user, even of the entry already shown, so OnChange is not
    // called for an index set by code.
    connect(this, &QComboBox::activated, this, [this] {
        guarded([this] {
            if (!beginChange()) return;
            link_.UpdateRecord();
            if (OnChange) OnChange(this);
        });
    });
    // Also for a list made editable later: what is typed is the value.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (displaying_ || !isEditable()) return;
        if (hasFocus()) guarded([this] { beginChange(); });
        else changedOtherwise();
    });
}

void DBComboBox::SetItems(const QStringList& items)
{
    // Clearing and refilling moves the current index, which would otherwise write a wrong entry to
    // the field. The OnDataChange below then selects the field's value again and drops pending
    // input.
    displaying_ = true;
    clear();
    addItems(items);
    displaying_ = false;
    link_.OnDataChange();
}

void DBComboBox::display()
{
    db::Field* f = Field();
    const QString v = f && f->dataSet().Active() ? f->AsString() : QString();
    // The match is exact and case-sensitive. A value not in the list appears as text in an
    // editable combo and as no selection in a fixed one; the field itself keeps it.
    const int i = findText(v);
    if (i >= 0) setCurrentIndex(i);
    else if (isEditable()) setEditText(v);
    else setCurrentIndex(-1);
}

void DBComboBox::writeValue()
{
    if (db::Field* f = Field()) f->SetAsString(currentText());
}

void DBComboBox::applyReadOnly(bool r)
{
    // QComboBox has no read-only mode, so the whole control is disabled.
    setEnabled(!r);
}

// ---- DBRadioGroup ---------------------------------------------------------------

DBRadioGroup::DBRadioGroup(const QString& caption, QWidget* parent) : RadioGroup(caption, parent) {}

QString DBRadioGroup::Value() const
{
    // With captions "Ativo" and "Inativo" and Values "A" and "I", index 1 gives "I". No selection
    // gives an empty string.
    const int i = ItemIndex();
    if (i < 0) return QString();
    return i < Values.size() ? Values[i] : Items().value(i);
}

void DBRadioGroup::itemClicked(int index)
{
    (void)index;
    // A refused change stops here, and the base class handler runs only once the field holds the
    // new value.
    if (!beginChange()) return;
    link_.UpdateRecord();
    RadioGroup::itemClicked(index);
}

void DBRadioGroup::itemChecked(int)
{
    changedOtherwise();
}

void DBRadioGroup::display()
{
    db::Field* f = Field();
    const QString v = f && f->dataSet().Active() ? f->AsString() : QString();
    // Stays -1, with no button chosen, when the field's value matches no key. With duplicate keys
    // the last one wins.
    int index = -1;
    const QStringList& keys = Values.isEmpty() ? Items() : Values;
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i] == v) index = i;
    SetItemIndex(index);
}

void DBRadioGroup::writeValue()
{
    if (db::Field* f = Field()) f->SetAsString(Value());
}

// ---- DBDateEdit -------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget* parent) : DateEdit(parent)
{
    followText(this, [this] { changedOtherwise(); });
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { beginChange(); }); });
}

void DBDateEdit::display()
{
    db::Field* f = Field();
    // A null field or closed dataset passes an invalid QDate, which empties the edit.
    SetDate(f && f->dataSet().Active() && !f->IsNull() ? f->AsDateTime().date() : QDate());
}

void DBDateEdit::writeValue()
{
    db::Field* f = Field();
    if (!f) return;
    // Empty is tested first, because it is a valid entry that stores null. Anything Refusal()
    // objects to is thrown before the field is touched, and an accepted date is stored at 00:00.
    if (IsEmpty()) {
        f->Clear();
        return;
    }
    if (const QString r = Refusal(); !r.isEmpty()) throw Error(r);
    f->SetAsDateTime(QDateTime(Date(), QTime(0, 0)));
}

// ---- DBCurrencyEdit -------------------------------------------------------------

DBCurrencyEdit::DBCurrencyEdit(QWidget* parent) : CurrencyEdit(parent)
{
    followText(this, [this] { changedOtherwise(); });
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { beginChange(); }); });
}

void DBCurrencyEdit::reformat(const QString& text)
{
    // The earlier state is put back instead of false, so a call made while display() is running
    // does not end its protection too soon.
    const bool was = displaying_;
    displaying_ = true;
    setText(text);
    displaying_ = was;
}

void DBCurrencyEdit::display()
{
    db::Field* f = Field();
    // Shown in its field's format unless the edit has one of its own.
    setProperty(kFormatoDoCampo, f ? f->DisplayFormat : QString());
    setProperty(kCasasDoCampo, f ? f->Decimals : -1);
    if (!f || !f->dataSet().Active() || f->IsNull()) {
        // Reset together with the text, so that nothing of the record shown before stays on the
        // control.
        setProperty(kValorExato, QVariant());
        clear();
    } else {
        SetValue(f->AsFloat());
    }
}

void DBCurrencyEdit::writeValue()
{
    db::Field* f = Field();
    if (!f) return;
    // An empty edit stores null, not zero.
    if (IsEmpty()) {
        f->Clear();
        return;
    }
    // A typed decimal the column cannot keep is refused, never dropped.
    const double v = Value();
    if (f->Decimals >= 0) {
        // Six digits more than the column keeps are enough to expose surplus decimals, while
        // binary noise is rounded away. With 2 decimals, 1.239 gives "1.23900000"; the part beyond
        // is "900000", not all zeros, so it is refused and shown as "1,239". 0.30000000000000004
        // gives "0.30000000" and passes.
        QString t = QString::number(v, 'f', f->Decimals + 6);
        const qsizetype ponto = t.indexOf(QLatin1Char('.'));
        const QString alem = ponto < 0 ? QString() : t.mid(ponto + 1 + f->Decimals);
        if (alem.count(QLatin1Char('0')) != alem.size()) {
            while (t.endsWith(QLatin1Char('0'))) t.chop(1);
            // The trimming above stops at the non-zero decimal that led here, so it cannot reach
            // zeros of the whole part.
            t.replace(QLatin1Char('.'), QLatin1Char(','));
            reformat(t); // what was typed stays in sight, not a rounded display of it
            const QString nome = CaptionOf(this);
            const QString limite = f->Decimals == 0 ? QStringLiteral("nenhuma")
                                   : f->Decimals == 1 ? QStringLiteral("no máximo 1")
                                                      : QStringLiteral("no máximo %1").arg(f->Decimals);
            const QString texto = QStringLiteral("\"%1\" tem mais casas decimais do que o campo guarda (%2).").arg(t, limite);
            throw Error(nome.isEmpty() ? texto : nome + QStringLiteral(": ") + texto);
        }
    }
    f->SetAsFloat(v);
}

// ---- DBLookupComboBox -------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : Control<QComboBox>(parent)
{
    // Opening, closing or changing the list's dataset rebuilds the entries; other events leave
    // them alone.
    list_.OnEvent = [this](db::DataEvent e, db::Field*) {
        if (e == db::DataEvent::ActiveChange || e == db::DataEvent::DataSetChange) fill();
    };
    connect(this, &QComboBox::currentIndexChanged, this, [this] { changedOtherwise(); });
    connect(this, &QComboBox::activated, this, [this] {
        guarded([this] {
            if (!beginChange()) return;
            link_.UpdateRecord();
            if (OnClick) OnClick(this);
        });
    });
}

void DBLookupComboBox::SetListSource(db::DataSource* source)
{
    list_.SetDataSource(source);
    // KeyField and ListField are plain members that trigger nothing, so set them before this call;
    // otherwise the list stays empty until its dataset next reports a change.
    fill();
}

void DBLookupComboBox::fill()
{
    // Without this, clear() and the first addItem() would move the index and write a key the user
    // never chose.
    displaying_ = true;
    clear();
    db::DataSet* ds = list_.dataSet();
    if (ds && ds->Active() && !KeyField.isEmpty() && !ListField.isEmpty()) {
        db::Field& key = ds->FieldByName(KeyField);
        db::Field& shown = ds->FieldByName(ListField);
        for (int r = 0; r < ds->RecordCount(); ++r)
            ds->withRow(r, [&] { addItem(shown.DisplayText(), key.Value()); });
    }
    displaying_ = false;
    // Selects the entry for the field's current key in the new list; it has to come after the
    // entries are in place.
    link_.OnDataChange();
}

QVariant DBLookupComboBox::KeyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DBLookupComboBox::display()
{
    db::Field* f = Field();
    int index = -1;
    if (f && f->dataSet().Active() && !f->IsNull()) {
        // Keys are compared as text, so a numeric key 7 matches a field whose text is "7". A key
        // missing from the list shows no selection and leaves the field as it is.
        const QString v = f->AsString();
        for (int i = 0; i < count(); ++i)
            if (VarToStr(itemData(i)) == v) index = i;
    } else if (f && f->dataSet().Active()) {
        // An empty value shows the list's empty entry, when it has one (so the keys can move past it).
        for (int i = 0; i < count() && index < 0; ++i)
            if (itemData(i).isNull()) index = i;
    }
    setCurrentIndex(index);
}

void DBLookupComboBox::writeValue()
{
    // With no entry selected KeyValue() is an invalid QVariant, and that is what the field
    // receives.
    if (db::Field* f = Field()) f->SetValue(KeyValue());
}

// ---- DBImage and DBText -------------------------------------------------------------

DBImage::DBImage(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

void DBImage::display()
{
    db::Field* f = Field();
    QPixmap picture;
    // Qt recognises the image format from the bytes. Data it cannot read leaves the pixmap null,
    // and the label is cleared as for an empty field.
    if (f && f->dataSet().Active() && !f->IsNull()) picture.loadFromData(f->AsBytes());
    if (picture.isNull()) {
        clear();
        return;
    }
    // Scaled to the label's size at this moment; a later resize shows only at the next display().
    setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

DBText::DBText(QWidget* parent) : QLabel(parent) {}

void DBText::display()
{
    db::Field* f = Field();
    // A closed dataset blanks the label, so the last record's text does not linger.
    setText(f && f->dataSet().Active() ? f->DisplayText() : QString());
}

} // namespace korva::platform::ui
