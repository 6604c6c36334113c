/*
 * Holds statement parameters and turns their values into what the driver receives. The typed
 * setters fix the type along with the value, while SetValue takes the type from the value only if
 * none is known yet. That type matters most when there is no value, because boundValue then builds
 * a null of the matching kind. Params owns its items through pointers, and rebuild carries them
 * over when a statement's parameter names change.
 */
#include "platform/db/Param.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"

namespace korva::platform::db {

Param::Param(QString name, FieldType type, ParamType kind) : name_(std::move(name)), type_(type), kind_(kind) {}

void Param::SetValue(const QVariant& value)
{
    value_ = VarIsNull(value) ? QVariant() : value;
    // A type already set survives later values and Clear, so an Integer parameter given a text
    // still counts as Integer.
    if (type_ == FieldType::Unknown && !VarIsNull(value)) type_ = fieldTypeOf(value);
}

bool Param::IsNull() const { return VarIsNull(value_); }
void Param::Clear() { value_ = QVariant(); }

void Param::SetAsString(const QString& value)
{
    type_ = FieldType::String;
    // A null QString is stored as an empty one; boundValue still sends either as a null.
    value_ = value.isNull() ? QString(QLatin1String("")) : value;
}
void Param::SetAsInteger(qint64 value) { type_ = FieldType::Integer; value_ = value; }
void Param::SetAsFloat(double value) { type_ = FieldType::Float; value_ = value; }
void Param::SetAsDateTime(const QDateTime& value)
{
    type_ = FieldType::DateTime;
    // An invalid date leaves no value but keeps the DateTime type, so it is bound as a typed null.
    value_ = value.isValid() ? QVariant(value) : QVariant();
}
void Param::SetAsDate(const QDate& value)
{
    type_ = FieldType::Date;
    value_ = value.isValid() ? QVariant(value) : QVariant();
}
void Param::SetAsBoolean(bool value) { type_ = FieldType::Boolean; value_ = value; }
void Param::SetAsBlob(const QByteArray& value)
{
    type_ = FieldType::Blob;
    value_ = value.isNull() ? QVariant() : QVariant(value);
}

QString Param::AsString() const { return VarToStr(value_); }
qint64 Param::AsInteger() const { return VarIsNull(value_) ? 0 : value_.toLongLong(); }
double Param::AsFloat() const { return VarIsNull(value_) ? 0.0 : value_.toDouble(); }
QDateTime Param::AsDateTime() const { return value_.toDateTime(); }

QVariant Param::boundValue() const
{
    // The database stores empty text as Null, and so it is bound.
    const bool emptyText = value_.typeId() == QMetaType::QString && value_.toString().isEmpty();
    // The null carries the declared type: SetAsInteger(5) followed by Clear binds a null
    // qlonglong, not a null text.
    if (VarIsNull(value_) || emptyText) {
        switch (type_) {
        case FieldType::Integer: case FieldType::LargeInt: return QVariant(QMetaType::fromType<qlonglong>());
        case FieldType::Float: case FieldType::Currency: return QVariant(QMetaType::fromType<double>());
        case FieldType::Date: return QVariant(QMetaType::fromType<QDate>());
        case FieldType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
        case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
        case FieldType::Boolean: return QVariant(QMetaType::fromType<bool>());
        default: return QVariant(QMetaType::fromType<QString>());
        }
    }
    return value_;
}

Params::Params(const Params& other)
{
    *this = other;
}

Params& Params::operator=(const Params& other)
{
    // Without this test, clear() would empty the very list about to be copied.
    if (this == &other) return *this;
    items_.clear();
    for (const auto& p : other.items_) items_.push_back(std::make_unique<Param>(*p));
    return *this;
}

Param* Params::FindParam(const QString& name) const
{
    for (const auto& p : items_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

Param& Params::ParamByName(const QString& name) const
{
    if (Param* p = FindParam(name)) return *p;
    throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

Param& Params::CreateParam(FieldType type, const QString& name, ParamType kind)
{
    // Names are not checked for duplicates, and FindParam returns the first match. The returned
    // reference stays valid as the list grows, since only the pointers move.
    items_.push_back(std::make_unique<Param>(name, type, kind));
    return *items_.back();
}

void Params::rebuild(const QStringList& names)
{
    std::vector<std::unique_ptr<Param>> next;
    for (const QString& name : names) {
        std::unique_ptr<Param> p;
        // A parameter already taken leaves a null pointer behind, hence the test on old. Going
        // from A, B to b, C moves B first with its value, type and old spelling, creates C, and
        // destroys A at the final assignment.
        for (auto& old : items_)
            if (old && old->Name().compare(name, Qt::CaseInsensitive) == 0) { p = std::move(old); break; }
        if (!p) p = std::make_unique<Param>(name);
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

} // namespace korva::platform::db
