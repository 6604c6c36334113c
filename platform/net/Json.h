#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace korva::platform::net {

class JsonObject;
class JsonArray;

// A malformed JSON text; the message says where.
class JsonError : public Error {
public:
    using Error::Error;
};

// One JSON value. Unlike QJsonValue it keeps whole numbers exact to 64 bits
// (a key of 9007199254740993 stays that key) and objects keep the order in
// which their members were inserted or read: peers compare documents as text.
// Objects and arrays are held by value (a copy is a deep copy).
class JsonValue {
public:
    enum class Type { Null, Bool, Integer, Double, String, Object, Array };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : type_(Type::Bool), int_(b ? 1 : 0) {}
    JsonValue(int i) : type_(Type::Integer), int_(i) {}
    JsonValue(qint64 i) : type_(Type::Integer), int_(i) {}
    JsonValue(double d) : type_(Type::Double), double_(d) {}
    JsonValue(const QString& s) : type_(Type::String), string_(s) {}
    JsonValue(const char* utf8) : type_(Type::String), string_(QString::fromUtf8(utf8)) {}
    JsonValue(JsonObject o);
    JsonValue(JsonArray a);

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&&) noexcept = default;
    ~JsonValue();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isInteger() const { return type_ == Type::Integer; }
    bool isDouble() const { return type_ == Type::Double; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Double; }
    bool isString() const { return type_ == Type::String; }
    bool isObject() const { return type_ == Type::Object; }
    bool isArray() const { return type_ == Type::Array; }

    // The value when it is of that kind (a number converts between the two
    // number kinds), else the fallback.
    bool toBool(bool fallback = false) const { return type_ == Type::Bool ? int_ != 0 : fallback; }
    qint64 toInteger(qint64 fallback = 0) const;
    double toDouble(double fallback = 0) const;
    QString toString(const QString& fallback = {}) const { return type_ == Type::String ? string_ : fallback; }
    // An empty object or array when the value is not one.
    const JsonObject& toObject() const;
    const JsonArray& toArray() const;
    JsonObject* object() { return type_ == Type::Object ? object_.get() : nullptr; }
    JsonArray* array() { return type_ == Type::Array ? array_.get() : nullptr; }

    // Compact UTF-8 text: no blanks, members in their order, "/" not escaped.
    QByteArray toJson() const;
    void write(QByteArray& out) const;

    // Reads one JSON text (UTF-8, blanks around it allowed); throws JsonError.
    static JsonValue parse(QByteArrayView utf8);

    bool operator==(const JsonValue& other) const;
    bool operator!=(const JsonValue& other) const { return !(*this == other); }

private:
    Type type_ = Type::Null;
    qint64 int_ = 0;
    double double_ = 0;
    QString string_;
    std::unique_ptr<JsonObject> object_;
    std::unique_ptr<JsonArray> array_;
};

// Members in insertion order; inserting a name that is there already replaces
// its value where it stands.
class JsonObject {
public:
    using Member = std::pair<QString, JsonValue>;

    JsonObject() = default;
    JsonObject(std::initializer_list<Member> members);

    void insert(const QString& name, JsonValue value);
    bool remove(const QString& name);
    bool contains(const QString& name) const { return find(name) != nullptr; }
    // nullptr when absent.
    const JsonValue* find(const QString& name) const;
    JsonValue* find(const QString& name);
    // A null value when absent.
    JsonValue value(const QString& name) const;
    QStringList keys() const;

    qsizetype size() const { return qsizetype(members_.size()); }
    bool isEmpty() const { return members_.empty(); }
    std::vector<Member>::const_iterator begin() const { return members_.begin(); }
    std::vector<Member>::const_iterator end() const { return members_.end(); }

    QByteArray toJson() const;
    void write(QByteArray& out) const;
    // Reads a JSON text that must be an object; throws JsonError.
    static JsonObject parse(QByteArrayView utf8);

    bool operator==(const JsonObject& other) const { return members_ == other.members_; }

private:
    std::vector<Member> members_;
};

class JsonArray {
public:
    JsonArray() = default;
    JsonArray(std::initializer_list<JsonValue> values) : values_(values) {}

    void append(JsonValue value) { values_.push_back(std::move(value)); }
    qsizetype size() const { return qsizetype(values_.size()); }
    bool isEmpty() const { return values_.empty(); }
    const JsonValue& at(qsizetype i) const { return values_.at(size_t(i)); }
    JsonValue& operator[](qsizetype i) { return values_.at(size_t(i)); }
    std::vector<JsonValue>::const_iterator begin() const { return values_.begin(); }
    std::vector<JsonValue>::const_iterator end() const { return values_.end(); }

    QByteArray toJson() const;
    void write(QByteArray& out) const;
    // Reads a JSON text that must be an array; throws JsonError.
    static JsonArray parse(QByteArrayView utf8);

    bool operator==(const JsonArray& other) const { return values_ == other.values_; }

private:
    std::vector<JsonValue> values_;
};

// Test failures and debugging print the JSON text.
inline void PrintTo(const JsonValue& v, std::ostream* os) { *os << v.toJson().toStdString(); }
inline void PrintTo(const JsonObject& o, std::ostream* os) { *os << o.toJson().toStdString(); }
inline void PrintTo(const JsonArray& a, std::ostream* os) { *os << a.toJson().toStdString(); }

} // namespace korva::platform::net
