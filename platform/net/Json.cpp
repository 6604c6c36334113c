/*
 * Holds JSON documents as trees of values, writes them as text and reads them back. Writing walks
 * the tree recursively, with values, objects and arrays appending to one shared byte buffer.
 * Reading is driven by nlohmann's parser, which calls Builder; that keeps a stack of the
 * containers still open and moves each into its parent when it closes. The object and array
 * parsers go through JsonValue::parse and then insist on the kind of the root. Malformed text ends
 * in a JsonError, while asking a value for another kind gives a fallback.
 */
#include "platform/net/Json.h"

#include <QLocale>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace korva::platform::net {

// ---- values ----------------------------------------------------------------

JsonValue::JsonValue(JsonObject o) : type_(Type::Object), object_(std::make_unique<JsonObject>(std::move(o))) {}
JsonValue::JsonValue(JsonArray a) : type_(Type::Array), array_(std::make_unique<JsonArray>(std::move(a))) {}
// Defaulted here and not in the class, because unique_ptr can delete JsonObject and JsonArray only
// where both types are complete.
JsonValue::~JsonValue() = default;

JsonValue::JsonValue(const JsonValue& other)
    : type_(other.type_), int_(other.int_), double_(other.double_), string_(other.string_),
      object_(other.object_ ? std::make_unique<JsonObject>(*other.object_) : nullptr),
      array_(other.array_ ? std::make_unique<JsonArray>(*other.array_) : nullptr)
{
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    // The copy is finished before the old content is released. So a value may be assigned from one
    // of its own descendants, and a copy that throws leaves this value as it was.
    if (this != &other) *this = JsonValue(other);
    return *this;
}

qint64 JsonValue::toInteger(qint64 fallback) const
{
    if (type_ == Type::Integer) return int_;
    // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. Infinity and NaN have no
    // whole part and take the fallback.
    if (type_ == Type::Double && std::isfinite(double_)) return qint64(double_);
    return fallback;
}

double JsonValue::toDouble(double fallback) const
{
    if (type_ == Type::Double) return double_;
    // Whole numbers beyond 53 bits are rounded here: 9007199254740993 comes out as
    // 9007199254740992. Keys belong in toInteger.
    if (type_ == Type::Integer) return double(int_);
    return fallback;
}

const JsonObject& JsonValue::toObject() const
{
    static const JsonObject empty;
    // Tests the pointer and not type_: a moved-from value still says Object but has lost its
    // content, and gives the shared empty object too.
    return object_ ? *object_ : empty;
}

const JsonArray& JsonValue::toArray() const
{
    static const JsonArray empty;
    return array_ ? *array_ : empty;
}

bool JsonValue::operator==(const JsonValue& other) const
{
    // 150 and 150.0 are one JSON number: the writer gives both as "150".
    if (type_ == Type::Integer && other.type_ == Type::Double) return double(int_) == other.double_;
    if (type_ == Type::Double && other.type_ == Type::Integer) return double_ == double(other.int_);
    // The two mixed number cases must come before this line, which makes values of different types
    // unequal.
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::Bool:
    case Type::Integer: return int_ == other.int_;
    case Type::Double: return double_ == other.double_;
    case Type::String: return string_ == other.string_;
    // Compares the member lists in order, so the same members in another order make a different
    // object.
    case Type::Object: return *object_ == *other.object_;
    case Type::Array: return *array_ == *other.array_;
    }
    return false;
}

// ---- writer ----------------------------------------------------------------

namespace {

void writeString(QByteArray& out, const QString& s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        // Plain char may be signed, and then the bytes of a non-ASCII character would be negative
        // and pass for control characters below.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

void JsonValue::write(QByteArray& out) const
{
    switch (type_) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += int_ ? "true" : "false"; break;
    case Type::Integer: out += QByteArray::number(int_); break;
    case Type::Double:
        // JSON has no infinity or NaN.
        if (!std::isfinite(double_)) out += "null";
        else out += QByteArray::number(double_, 'g', QLocale::FloatingPointShortest);
        break;
    case Type::String: writeString(out, string_); break;
    case Type::Object: object_->write(out); break;
    case Type::Array: array_->write(out); break;
    }
}

QByteArray JsonValue::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

void JsonObject::write(QByteArray& out) const
{
    out += '{';
    bool first = true;
    for (const auto& [name, value] : members_) {
        if (!first) out += ',';
        first = false;
        writeString(out, name);
        out += ':';
        value.write(out);
    }
    out += '}';
}

QByteArray JsonObject::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

void JsonArray::write(QByteArray& out) const
{
    out += '[';
    bool first = true;
    for (const JsonValue& v : values_) {
        if (!first) out += ',';
        first = false;
        v.write(out);
    }
    out += ']';
}

QByteArray JsonArray::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

// ---- objects ---------------------------------------------------------------

JsonObject::JsonObject(std::initializer_list<Member> members)
{
    // Goes through insert, so a name listed twice ends as one member, at its first place with its
    // last value.
    for (const Member& m : members) insert(m.first, m.second);
}

void JsonObject::insert(const QString& name, JsonValue value)
{
    if (JsonValue* there = find(name)) *there = std::move(value);
    else members_.emplace_back(name, std::move(value));
}

bool JsonObject::remove(const QString& name)
{
    for (auto it = members_.begin(); it != members_.end(); ++it) {
        if (it->first == name) {
            members_.erase(it);
            return true;
        }
    }
    return false;
}

// Scans the members one by one, since the vector that keeps their order is the sole index. The
// pointer is good until the object next gains or loses a member, which can move the others.
const JsonValue* JsonObject::find(const QString& name) const
{
    for (const auto& m : members_)
        if (m.first == name) return &m.second;
    return nullptr;
}

JsonValue* JsonObject::find(const QString& name)
{
    for (auto& m : members_)
        if (m.first == name) return &m.second;
    return nullptr;
}

// Returns a deep copy; find gives the member itself without copying a large subtree.
JsonValue JsonObject::value(const QString& name) const
{
    const JsonValue* v = find(name);
    return v ? *v : JsonValue();
}

QStringList JsonObject::keys() const
{
    QStringList k;
    k.reserve(size());
    for (const auto& m : members_) k << m.first;
    return k;
}

// ---- parser ----------------------------------------------------------------

namespace {

// Deep enough for any document a peer sends; a hostile text cannot make the
// values it builds deep enough to exhaust the stack when they are copied.
constexpr size_t maxDepth = 256;

// Builds the value as nlohmann's parser reports it: the library reads the
// grammar, the escapes and the UTF-8, the value keeps our types.
class Builder : public nlohmann::json_sax<nlohmann::ordered_json> {
public:
    bool null() override { return add(JsonValue()); }
    bool boolean(bool b) override { return add(JsonValue(b)); }
    bool number_integer(number_integer_t i) override { return add(JsonValue(qint64(i))); }
    // The library reports whole numbers without a minus sign here and negative ones through
    // number_integer. 9223372036854775807 stays an Integer, 9223372036854775808 becomes a Double.
    bool number_unsigned(number_unsigned_t u) override
    {
        // Beyond 64 signed bits a whole number is read as a double, as any
        // number beyond unsigned 64 bits is.
        return add(u <= number_unsigned_t(std::numeric_limits<qint64>::max()) ? JsonValue(qint64(u)) : JsonValue(double(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return add(JsonValue(double(d))); }
    bool string(string_t& s) override { return add(JsonValue(QString::fromStdString(s))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(JsonObject()); }
    bool key(string_t& k) override
    {
        // The name waits in the enclosing object's entry until its value is complete. A nested
        // container gets an entry of its own, so its keys don't overwrite this one.
        open_.back().key = QString::fromStdString(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonArray()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        position_ = position;
        failure_ = e.what();
        return false;
    }

    JsonValue result(QByteArrayView text, bool parsed)
    {
        if (parsed && done_) return std::move(root_);
        // When open() refuses a container the library stops without calling parse_error, so
        // failure_ is still empty and the full stack identifies the case.
        if (failure_.empty() && open_.size() >= maxDepth) failure_ = "aninhamento profundo demais";
        throw JsonError(QStringLiteral("JSON inválido na posição %1.").arg(position_ ? position_ : size_t(text.size())),
                        QString::fromStdString(failure_));
    }

private:
    struct Open {
        JsonValue value;
        QString key;
    };

    // Puts a finished value where it belongs: the root when nothing is open, else the innermost
    // open container. A name repeated in the text replaces the earlier value.
    bool add(JsonValue v)
    {
        if (open_.empty()) {
            root_ = std::move(v);
            done_ = true;
        } else if (JsonObject* o = open_.back().value.object()) {
            o->insert(open_.back().key, std::move(v));
        } else {
            // open() stacks objects and arrays and nothing else, so what is not an object here is
            // an array and the pointer is not null.
            open_.back().value.array()->append(std::move(v));
        }
        return true;
    }
    bool open(JsonValue container)
    {
        // 256 containers may be open at once; the 257th returns false, which ends the parse.
        if (open_.size() >= maxDepth) return false;
        open_.push_back({std::move(container), {}});
        return true;
    }
    bool close()
    {
        // Taken off the stack before add() runs, so that add() sees the parent. For [[1]] the
        // inner array goes into the outer one, then the outer one, with the stack empty, becomes
        // the root.
        JsonValue v = std::move(open_.back().value);
        open_.pop_back();
        return add(std::move(v));
    }

    std::vector<Open> open_;
    JsonValue root_;
    bool done_ = false;
    size_t position_ = 0;
    std::string failure_;
};

} // namespace

JsonValue JsonValue::parse(QByteArrayView utf8)
{
    // A byte-order mark some servers put first.
    if (utf8.startsWith("\xEF\xBB\xBF")) utf8 = utf8.sliced(3);
    Builder builder;
    const bool parsed = nlohmann::ordered_json::sax_parse(utf8.begin(), utf8.end(), &builder);
    return builder.result(utf8, parsed);
}

JsonObject JsonObject::parse(QByteArrayView utf8)
{
    JsonValue v = JsonValue::parse(utf8);
    if (!v.isObject()) throw JsonError(QStringLiteral("JSON inválido: um objeto era esperado"));
    // Moves the object out of the local value, which spares a deep copy of the document.
    return std::move(*v.object());
}

JsonArray JsonArray::parse(QByteArrayView utf8)
{
    JsonValue v = JsonValue::parse(utf8);
    if (!v.isArray()) throw JsonError(QStringLiteral("JSON inválido: uma lista era esperada"));
    return std::move(*v.array());
}

} // namespace korva::platform::net
