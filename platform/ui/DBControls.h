#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"

namespace korva::platform::ui {

// The link of one data-aware control to one field of a data source.
class FieldDataLink : public db::DataLink {
public:
    QString FieldName;
    db::Field* field() const;
    // Puts the dataset in edit mode for a change the user started.
    bool Edit();
    bool Editing() const;
    bool CanModify() const;
    // Writes the control's pending value (when it has one) into the field.
    void UpdateRecord();
    bool Modified = false;
    // The buyer changed the field through the control since the record was
    // last put into editing (what code writes into the field is not counted).
    bool Typed = false;

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;

protected:
    void activeChanged() override { Typed = false; dataChanged(); if (OnEditingChange) OnEditingChange(); }
    void dataSetChanged() override { Typed = false; dataChanged(); }
    void recordChanged(db::Field* f) override { if (!f || f == field()) dataChanged(); }
    void stateChanged() override
    {
        if (!Editing()) Typed = false;
        if (OnEditingChange) OnEditingChange();
        if (!Editing()) dataChanged();
    }
    void dataSetScrolled() override { Typed = false; dataChanged(); }
    void updateData() override { UpdateRecord(); }
    void layoutChanged() override { if (!Modified) dataChanged(); }

private:
    void dataChanged();
};

// The settings every data-aware control shares.
class DataAware {
public:
    virtual ~DataAware() = default;
    void SetDataSource(db::DataSource* source);
    db::DataSource* DataSource() const { return link_.dataSource(); }
    void SetDataField(const QString& fieldName);
    const QString& DataField() const { return link_.FieldName; }
    db::Field* Field() const { return link_.field(); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Whether the buyer changed the field through this control in this edit.
    bool Typed() const { return link_.Typed; }

protected:
    DataAware();
    virtual void display() = 0;          // shows the field's value
    virtual void writeValue() = 0;       // writes the control's value to the field
    virtual void applyReadOnly(bool) = 0;
    void refreshReadOnly();
    // The user changed the value: false (and the display restored) when the
    // dataset cannot be edited.
    bool beginChange();
    // The value changed some other way than typing (a pick from a pop-up, a
    // click, code): the record is modified and the field written at once.
    void changedOtherwise();
    FieldDataLink link_;
    bool readOnly_ = false;
    bool displaying_ = false;
    bool changing_ = false;
};

class DBEdit : public Control<QLineEdit>, public DataAware {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    void SetText(const QString& t) { setText(t); }
    Notify OnChange;

protected:
    void display() override;
    void writeValue() override;
    void writePending() override { link_.UpdateRecord(); }
    void applyReadOnly(bool r) override { setReadOnly(r); }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class DBMemo : public Control<QPlainTextEdit>, public DataAware {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    QString Text() const { return toPlainText(); }

protected:
    void display() override;
    void writeValue() override;
    void writePending() override { link_.UpdateRecord(); }
    void applyReadOnly(bool r) override { setReadOnly(r); }
};

class DBCheckBox : public Control<QCheckBox>, public DataAware {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& caption = {}, QWidget* parent = nullptr);
    // Stored values; a list separated by ";" accepts each, the first is written.
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    bool Checked() const { return isChecked(); }
    Notify OnClick;

protected:
    void display() override;
    void writeValue() override;
    void applyReadOnly(bool r) override { setAttribute(Qt::WA_TransparentForMouseEvents, r); setFocusPolicy(r ? Qt::NoFocus : Qt::StrongFocus); }
};

class DBComboBox : public Control<QComboBox>, public DataAware {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr, bool dropDownList = true);
    void SetItems(const QStringList& items);
    QString Text() const { return currentText(); }
    Notify OnChange;

protected:
    void display() override;
    void writeValue() override;
    void writePending() override { link_.UpdateRecord(); }
    void applyReadOnly(bool r) override;
};

class DBRadioGroup : public RadioGroup, public DataAware {
    Q_OBJECT
public:
    explicit DBRadioGroup(const QString& caption = {}, QWidget* parent = nullptr);
    // Values stored per item; without them the captions are stored.
    QStringList Values;
    QString Value() const;

protected:
    void itemClicked(int index) override;
    void itemChecked(int index) override;
    void display() override;
    void writeValue() override;
    void applyReadOnly(bool r) override { for (int i = 0; i < Items().size(); ++i) if (Button(i)) Button(i)->setEnabled(!r); }
};

class DBDateEdit : public DateEdit, public DataAware {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    using DataAware::ReadOnly;
    using DataAware::SetReadOnly;

protected:
    void display() override;
    void writeValue() override;
    void writePending() override { link_.UpdateRecord(); }
    void applyReadOnly(bool r) override { DateEdit::SetReadOnly(r); }
};

class DBCurrencyEdit : public CurrencyEdit, public DataAware {
    Q_OBJECT
public:
    explicit DBCurrencyEdit(QWidget* parent = nullptr);
    using DataAware::ReadOnly;
    using DataAware::SetReadOnly;

protected:
    void display() override;
    void writeValue() override;
    void writePending() override { link_.UpdateRecord(); }
    void applyReadOnly(bool r) override { setReadOnly(r); }
    // Shown in another format on entering and leaving: no change of the value.
    void reformat(const QString& text) override;
};

// Chooses the key of a row of another dataset, showing one of its fields.
class DBLookupComboBox : public Control<QComboBox>, public DataAware {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void SetListSource(db::DataSource* source);
    QString KeyField;
    QString ListField;
    QVariant KeyValue() const;
    Notify OnClick;

protected:
    void display() override;
    void writeValue() override;
    void applyReadOnly(bool r) override { setEnabled(!r); }

private:
    void fill();
    db::CallbackLink list_;
};

class DBImage : public QLabel, public DataAware {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);

protected:
    void display() override;
    void writeValue() override {}
    void applyReadOnly(bool) override {}
};

// A label that shows a field.
class DBText : public QLabel, public DataAware {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);

protected:
    void display() override;
    void writeValue() override {}
    void applyReadOnly(bool) override {}
};

} // namespace korva::platform::ui
