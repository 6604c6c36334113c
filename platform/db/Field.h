#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace korva::platform::db {

class DataSet;

enum class FieldType {
    Unknown, String, Integer, LargeInt, Float, Currency, Boolean, Date, Time, DateTime, Memo, Blob,
    DataSet // a nested dataset: each record holds rows of its own (memory tables only)
};

QString fieldTypeName(FieldType type);
FieldType fieldTypeOf(const QVariant& value);

// One column of a dataset. Reads and writes go to the dataset's current
// record (or the record the grid is drawing).
class Field {
public:
    Field(DataSet& dataSet, QString name, FieldType type, int index, bool calculated);
    ~Field();

    DataSet& dataSet() const { return *dataSet_; }
    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Index() const { return index_; }
    bool Calculated() const { return calculated_; }

    int Size = 0;
    // The decimal places the column keeps (a numeric's scale); -1 when it does not say.
    int Decimals = -1;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    int DisplayWidth = 0;
    QString DisplayFormat; // "#,##0.00", "dd/mm/yyyy"
    QString EditFormat;
    // Where the value comes from; readers such as the JSON converter take kind
    // hints from it ("Boolean", "Integer", "JSONObject", "JSONArray").
    QString Origin;
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void SetDisplayLabel(const QString& label) { displayLabel_ = label; }
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment a) { alignment_ = a; alignmentSet_ = true; }

    QVariant Value() const;
    void SetValue(const QVariant& value);
    QVariant OldValue() const;
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QVariant AsVariant() const { return Value(); }
    void SetAsString(const QString& value);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value) { SetAsFloat(value); }
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime& value);
    void SetAsBytes(const QByteArray& value);

    // What a grid or a label shows, and what an edit control edits.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString& text);
    QString formatValue(const QVariant& value, bool forDisplay) const;

    // Converts a value to the field's type; raises on text that is no number or date.
    QVariant convert(const QVariant& value) const;

    // A nested-dataset field: its fields are defined once on NestedFields()
    // (before the owner opens); NestedDataSet() gives the rows of the current
    // record, an open memory table made on first use with those fields.
    // Raises for other fields and when there is no current record.
    DataSet& NestedFields();
    DataSet& NestedDataSet() const;

    std::function<void(Field&)> OnChange;
    std::function<void(Field&)> OnValidate;
    std::function<void(Field&, QString& text, bool displayText)> OnGetText;
    std::function<void(Field&, const QString& text)> OnSetText;

private:
    friend class DataSet;
    DataSet* dataSet_;
    QString name_;
    FieldType type_;
    int index_;
    bool calculated_;
    QString displayLabel_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool alignmentSet_ = false;
    std::unique_ptr<DataSet> nestedFields_;
};

} // namespace korva::platform::db
