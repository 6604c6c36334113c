#pragma once

#include "platform/db/Field.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace korva::platform::db {

enum class ParamType { Unknown, Input, Output, InputOutput, Result };

// A statement parameter: a name, a data type and a value. Values set through
// the typed setters keep their type. An empty text is a value here, but it
// reaches the database as Null, as the buyers' database has always stored it.
class Param {
public:
    explicit Param(QString name, FieldType type = FieldType::Unknown, ParamType kind = ParamType::Input);

    const QString& Name() const { return name_; }
    FieldType DataType() const { return type_; }
    void SetDataType(FieldType type) { type_ = type; }
    ParamType Kind() const { return kind_; }
    void SetKind(ParamType kind) { kind_ = kind; }

    const QVariant& Value() const { return value_; }
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear();

    void SetAsString(const QString& value);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value) { SetAsFloat(value); }
    void SetAsDateTime(const QDateTime& value);
    void SetAsDate(const QDate& value);
    void SetAsBoolean(bool value);
    void SetAsBlob(const QByteArray& value);

    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;

    // The value as it travels to the driver.
    QVariant boundValue() const;

private:
    QString name_;
    FieldType type_;
    ParamType kind_;
    QVariant value_;
};

// An ordered list of parameters found by name without regard to case.
class Params {
public:
    Params() = default;
    Params(const Params& other);
    Params& operator=(const Params& other);
    Params(Params&&) = default;
    Params& operator=(Params&&) = default;

    int Count() const { return int(items_.size()); }
    Param& operator[](int index) { return *items_.at(size_t(index)); }
    const Param& operator[](int index) const { return *items_.at(size_t(index)); }
    Param* FindParam(const QString& name) const;
    Param& ParamByName(const QString& name) const; // raises when missing
    Param& CreateParam(FieldType type, const QString& name, ParamType kind);
    void Clear() { items_.clear(); }
    bool IsEmpty() const { return items_.empty(); }

    // Keeps the values of parameters whose names survive.
    void rebuild(const QStringList& names);

private:
    std::vector<std::unique_ptr<Param>> items_;
};

} // namespace korva::platform::db
