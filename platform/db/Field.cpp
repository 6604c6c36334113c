/*
 * Moves one column's values between typed text, the form the dataset holds and the text shown.
 * Writes meet in SetValue, which runs convert before the dataset sees the value; the typed setters
 * go through it, and so does SetText unless an OnSetText handler takes over. Reads start at Value,
 * which asks the dataset for the row's value, and the As methods or formatValue then turn it into
 * a C++ type or text. The field caches no value, so each read reflects what the dataset holds at
 * that moment.
 */
#include "platform/db/Field.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/core/FormatoEdicao.h"
#include "platform/db/DataSet.h"

#include <cmath>

using NestedRows = std::shared_ptr<korva::platform::db::DataSet>;
// Lets a QVariant slot of a record carry a nested table. Copying such a QVariant copies the shared
// pointer, so both copies refer to the same rows.
Q_DECLARE_METATYPE(NestedRows)

namespace korva::platform::db {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Blob: return QStringLiteral("Blob");
    case FieldType::DataSet: return QStringLiteral("DataSet");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

// Goes by the type stored in the QVariant. Currency, Memo and DataSet never come out of it,
// because no QVariant type tells them apart from the others, so such columns need their type
// stated. An invalid QVariant gives Unknown.
FieldType fieldTypeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return FieldType::String;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::UChar:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return FieldType::LargeInt;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

namespace {

// The first layout that fits wins: the configured date with a time, then looser day/month forms,
// then a date alone (taken as midnight), then ISO. "5/3/2024 8:05" lacks leading zeros and is read
// by "d/M/yyyy h:mm" as 5 March, 08:05. Failure is an empty result, not an exception, so that
// callers can raise their own message.
std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    const QString dateFmt = formatSettings().shortDateFormat;
    for (const QString& f : {dateFmt + QStringLiteral(" hh:mm:ss"), dateFmt + QStringLiteral(" hh:mm"),
                             QStringLiteral("d/M/yyyy h:mm:ss"), QStringLiteral("d/M/yyyy h:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) return dt;
    }
    if (auto d = TryStrToDate(t)) return QDateTime(*d, QTime(0, 0));
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid()) return iso;
    return std::nullopt;
}

} // namespace

Field::Field(DataSet& dataSet, QString name, FieldType type, int index, bool calculated)
    : dataSet_(&dataSet), name_(std::move(name)), type_(type), index_(index), calculated_(calculated)
{
}

// Defined here because the header only forward-declares DataSet, and destroying the unique_ptr to
// it needs the complete type.
Field::~Field() = default;

// Holds the field definitions shared by all records, not any record's rows. It is created on the
// first call, so fields can be added to the result at once.
DataSet& Field::NestedFields()
{
    if (type_ != FieldType::DataSet)
        throw Error(QStringLiteral("O campo '%1' não é um conjunto de dados").arg(name_));
    if (!nestedFields_) {
        nestedFields_ = std::make_unique<DataSet>();
        nestedFields_->Name = name_;
    }
    return *nestedFields_;
}

// NestedFields is called first, so a field of another type raises before any slot is touched.
// Definitions are copied when a record's table is made; fields added to NestedFields afterwards do
// not reach tables that already exist.
DataSet& Field::NestedDataSet() const
{
    Field& self = const_cast<Field&>(*this);
    DataSet& definition = self.NestedFields();
    QVariant& slot = dataSet_->currentSlot(index_);
    // A slot can hold the right type with a null pointer inside, hence both tests. The new table
    // goes straight into the slot, without SetValue or convert. The slot's shared pointer keeps
    // the returned reference alive, so replacing the slot's value can leave it dangling.
    if (!slot.canConvert<NestedRows>() || !slot.value<NestedRows>()) {
        auto rows = std::make_shared<DataSet>();
        rows->Name = name_;
        rows->CopyFieldDefs(definition);
        rows->Open();
        slot = QVariant::fromValue(rows);
    }
    return *slot.value<NestedRows>();
}

Qt::Alignment Field::Alignment() const
{
    if (alignmentSet_) return alignment_;
    switch (type_) {
    case FieldType::Integer: case FieldType::LargeInt: case FieldType::Float: case FieldType::Currency:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// Passing -1 instead of a row number leaves the choice of row to the dataset.
QVariant Field::Value() const
{
    return dataSet_->valueAt(-1, index_);
}

QVariant Field::OldValue() const
{
    return dataSet_->oldValueFor(index_);
}

bool Field::IsNull() const
{
    return VarIsNull(Value());
}

// The conversion comes first: if it raises, setFieldValue is not reached and the record keeps its
// value.
void Field::SetValue(const QVariant& value)
{
    dataSet_->setFieldValue(*this, convert(value));
}

// An invalid QVariant stands for null in the result. Text made only of spaces is not empty, so it
// goes on to the case of its type: a String field keeps it as it is.
QVariant Field::convert(const QVariant& value) const
{
    if (VarIsNull(value)) return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    if (isText && text.isEmpty()) return QVariant(); // empty text is Null
    switch (type_) {
    case FieldType::String:
    case FieldType::Memo:
        return isText ? value : QVariant(VarToStr(value));
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (isText) {
            bool ok = false;
            qint64 v = text.trimmed().toLongLong(&ok);
            if (!ok) {
                // "1.500" typed in a code or a count is fifteen hundred as well.
                const std::optional<double> n = TryStrToFloat(text);
                // Text with a fraction is refused, not rounded. The bound lies just below 2^53
                // (about 9.007e15), up to which a double holds every whole number exactly, so the
                // cast to qint64 loses nothing.
                if (!n || *n != std::trunc(*n) || std::fabs(*n) > 9.0e15)
                    throw InvalidNumberError(DisplayLabel(), text, true);
                v = qint64(*n);
            }
            // A number too large for int stays 64-bit instead of wrapping: 3000000000 in an
            // Integer field is held as a qint64. Readers must therefore not assume that an Integer
            // field's value is an int.
            return type_ == FieldType::Integer && v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v);
        }
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // Unlike text, a floating value is rounded, with halves going away from zero: 2.5
            // becomes 3 and -2.5 becomes -3.
            const qint64 v = std::llround(value.toDouble());
            return type_ == FieldType::Integer && v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v);
        }
        if (type_ == FieldType::Integer) {
            const qint64 v = value.toLongLong();
            if (v >= INT_MIN && v <= INT_MAX) return QVariant(int(v));
            return QVariant(v);
        }
        return QVariant(value.toLongLong());
    }
    case FieldType::Float:
    case FieldType::Currency: {
        if (isText) {
            auto v = TryStrToFloat(text);
            if (!v) throw InvalidNumberError(DisplayLabel(), text);
            return *v;
        }
        if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1.0 : 0.0;
        return value.toDouble();
    }
    case FieldType::Boolean: {
        if (isText) {
            // Case and surrounding spaces do not matter. Unrecognized text raises here, while
            // AsBoolean reads it as false.
            const QString t = text.trimmed().toUpper();
            if (t == QLatin1String("TRUE") || t == QLatin1String("S") || t == QLatin1String("1") || t == QLatin1String("T"))
                return true;
            if (t == QLatin1String("FALSE") || t == QLatin1String("N") || t == QLatin1String("0") || t == QLatin1String("F"))
                return false;
            throw Error(QStringLiteral("'%1' não é um valor lógico válido").arg(text));
        }
        return value.toBool();
    }
    case FieldType::Date: {
        if (isText) {
            auto dt = parseDateTime(text);
            if (!dt) throw Error(QStringLiteral("'%1' não é uma data válida").arg(text));
            // A time in the text is accepted and dropped, so a date typed with 14:30 keeps only
            // its day.
            return dt->date();
        }
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
        return value.toDate();
    }
    case FieldType::DateTime: {
        if (isText) {
            auto dt = parseDateTime(text);
            if (!dt) throw Error(QStringLiteral("'%1' não é uma data válida").arg(text));
            return *dt;
        }
        if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        return value.toDateTime();
    }
    case FieldType::Time: {
        if (isText) {
            QTime t = QTime::fromString(text.trimmed(), QStringLiteral("hh:mm:ss"));
            // "14:30" fails the pattern with seconds and is read by this one as 14:30:00.
            if (!t.isValid()) t = QTime::fromString(text.trimmed(), QStringLiteral("hh:mm"));
            if (!t.isValid()) throw Error(QStringLiteral("'%1' não é uma hora válida").arg(text));
            return t;
        }
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().time();
        return value.toTime();
    }
    case FieldType::Blob:
        // Anything but bytes is stored as the UTF-8 of its text, which AsString decodes the same
        // way.
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(value.toString().toUtf8());
    case FieldType::DataSet:
        // The rows are not copied: the converted value points to the same table as the one given.
        // A null pointer of this type also passes, and NestedDataSet then makes a fresh table for
        // it.
        if (!value.canConvert<NestedRows>()) throw Error(QStringLiteral("O campo '%1' guarda um conjunto de dados").arg(name_));
        return value;
    case FieldType::Unknown:
        break;
    }
    return value;
}

// Gives the plain value: neither the display format nor OnGetText plays a part.
QString Field::AsString() const
{
    const QVariant v = Value();
    if (type_ == FieldType::Blob) return QString::fromUtf8(v.toByteArray());
    return VarToStr(v);
}

// Null reads as 0, so call IsNull where the difference matters. Text is read more strictly than in
// convert: "1.500" held as text raises here, though typed into an Integer field it is stored as
// 1500.
qint64 Field::AsInteger() const
{
    const QVariant v = Value();
    if (VarIsNull(v)) return 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 r = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
        return r;
    }
    return v.toLongLong();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (VarIsNull(v)) return 0.0;
    if (v.typeId() == QMetaType::QString) {
        // A number kept as text in the database: with a decimal comma it is
        // the module's own notation, otherwise the database's decimal point.
        const QString t = v.toString().trimmed();
        // Without the decimal separator the text takes the database notation, so a stored "1.500"
        // reads as 1.5 here, not as fifteen hundred.
        auto r = t.contains(formatSettings().decimalSeparator) ? TryStrToFloat(t) : std::optional<double>();
        bool ok = r.has_value();
        const double d = ok ? *r : t.toDouble(&ok);
        if (!ok) throw InvalidNumberError(DisplayLabel(), t);
        return d;
    }
    return v.toDouble();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (VarIsNull(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toUpper();
        return t == QLatin1String("TRUE") || t == QLatin1String("S") || t == QLatin1String("1") || t == QLatin1String("T");
    }
    return v.toBool();
}

// Null gives an invalid QDateTime, which SetAsDateTime turns back into null, so a null survives
// being copied from field to field.
QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (VarIsNull(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        auto dt = parseDateTime(v.toString());
        if (!dt) throw Error(QStringLiteral("'%1' não é uma data válida").arg(v.toString()));
        return *dt;
    }
    return v.toDateTime();
}

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

// An empty string ends up as null, through convert.
void Field::SetAsString(const QString& value) { SetValue(value); }
void Field::SetAsInteger(qint64 value) { SetValue(value); }
void Field::SetAsFloat(double value) { SetValue(value); }
void Field::SetAsBoolean(bool value) { SetValue(value); }
void Field::SetAsDateTime(const QDateTime& value) { SetValue(value.isValid() ? QVariant(value) : QVariant()); }
// Only a null array clears the field here; an empty array that is not null is passed on as a
// value.
void Field::SetAsBytes(const QByteArray& value) { SetValue(value.isNull() ? QVariant() : QVariant(value)); }

// Works on the value it is given, not on the current record, and does not run OnGetText. Null
// gives empty text for every type.
QString Field::formatValue(const QVariant& v, bool forDisplay) const
{
    if (VarIsNull(v)) return QString();
    const QString& picture = forDisplay ? DisplayFormat : (EditFormat.isEmpty() ? QString() : EditFormat);
    switch (type_) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        // A number is edited in its display format (with every decimal it
        // holds: editing never rounds it) unless it has one for editing.
        const QString number = forDisplay ? DisplayFormat : !EditFormat.isEmpty() ? EditFormat : EditPictureOf(DisplayFormat);
        // Shown, a picture's decimals are the least: a value keeps every
        // decimal its column holds (a grid, a label and a printed list alike).
        const int kept = forDisplay && (type_ == FieldType::Float || type_ == FieldType::Currency) ? Decimals : 0;
        // A picture takes precedence over the defaults of the type below, for integers too. When
        // the column states no scale, a Float or Currency shown passes -1 as the decimals to keep.
        if (!number.isEmpty()) return FormatFloat(number, v.toDouble(), kept);
        // The currency sign and the digit grouping appear only when shown; editing starts from a
        // plain number with two decimals.
        if (type_ == FieldType::Currency)
            return forDisplay ? QStringLiteral("R$ ") + FormatFloat(QStringLiteral("#,##0.00"), v.toDouble(), kept)
                              : FormatFloat(QStringLiteral("0.00"), v.toDouble());
        if (type_ == FieldType::Float) return FloatToStr(v.toDouble());
        return QString::number(v.toLongLong());
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        // A date alone needs no moment in time (each costs a look at the time zone).
        if (picture.isEmpty() && type_ == FieldType::Date && v.typeId() == QMetaType::QDate) return DateToStr(v.toDate());
        // A bare date becomes midnight, so a picture that asks for hours still has a time to
        // print.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!picture.isEmpty()) return FormatDateTime(picture, dt);
        return type_ == FieldType::Date ? DateToStr(dt.date()) : DateTimeToStr(dt);
    }
    case FieldType::Time:
        // Time fields follow the general time format only; DisplayFormat and EditFormat are not
        // consulted.
        return v.toTime().toString(formatSettings().longTimeFormat);
    case FieldType::Blob:
        // The placeholder is for display only, so an editor never receives it as if it were
        // content.
        return forDisplay ? QStringLiteral("(BLOB)") : QString();
    case FieldType::DataSet:
        return forDisplay ? QStringLiteral("(DATASET)") : QString();
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return VarToStr(v);
    }
}

// The handler runs last and may replace the formatted text, even for a null, where it starts from
// an empty string. If it calls DisplayText or Text on the same field, it is entered again.
QString Field::DisplayText() const
{
    QString text = formatValue(Value(), true);
    if (OnGetText) OnGetText(const_cast<Field&>(*this), text, true);
    return text;
}

QString Field::Text() const
{
    QString text = formatValue(Value(), false);
    if (OnGetText) OnGetText(const_cast<Field&>(*this), text, false);
    return text;
}

// A handler replaces the default storing altogether: unless it sets a value itself, the field does
// not change.
void Field::SetText(const QString& text)
{
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    if (type_ == FieldType::Currency || type_ == FieldType::Float) {
        // The text may come back with the marks of the field's own format.
        QString t = text.trimmed();
        if (t.startsWith(QLatin1String("R$"))) t = t.mid(2).trimmed();
        // The sign is only removed, with no division by 100: "12,5%" is stored as 12.5. Text that
        // was nothing but a mark, such as "R$", is empty by now and stores null.
        if (t.endsWith(QLatin1Char('%'))) t = t.chopped(1).trimmed();
        SetValue(t);
        return;
    }
    SetValue(text);
}

} // namespace korva::platform::db
