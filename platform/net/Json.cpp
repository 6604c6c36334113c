#include "platform/net/Json.h"

#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace korva::platform::net {

// ---- values ----------------------------------------------------------------

JsonValue::JsonValue(JsonObject o) : type_(Type::Object), object_(std::make_unique<JsonObject>(std::move(o))) {}
JsonValue::JsonValue(JsonArray a) : type_(Type::Array), array_(std::make_unique<JsonArray>(std::move(a))) {}
JsonValue::~JsonValue() = default;

JsonValue::JsonValue(const JsonValue& other)
    : type_(other.type_), int_(other.int_), double_(other.double_), string_(other.string_),
      object_(other.object_ ? std::make_unique<JsonObject>(*other.object_) : nullptr),
      array_(other.array_ ? std::make_unique<JsonArray>(*other.array_) : nullptr)
{
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    if (this != &other) *this = JsonValue(other);
    return *this;
}

qint64 JsonValue::toInteger(qint64 fallback) const
{
    if (type_ == Type::Integer) return int_;
    if (type_ == Type::Double && std::isfinite(double_)) return qint64(double_);
    return fallback;
}

double JsonValue::toDouble(double fallback) const
{
    if (type_ == Type::Double) return double_;
    if (type_ == Type::Integer) return double(int_);
    return fallback;
}

const JsonObject& JsonValue::toObject() const
{
    static const JsonObject empty;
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
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::Bool:
    case Type::Integer: return int_ == other.int_;
    case Type::Double: return double_ == other.double_;
    case Type::String: return string_ == other.string_;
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

// Deep enough for any document a peer sends; a hostile text cannot exhaust the stack.
constexpr int maxDepth = 256;

class Parser {
public:
    explicit Parser(QByteArrayView text) : text_(text) {}

    JsonValue document()
    {
        skipBlanks();
        JsonValue v = value(0);
        skipBlanks();
        if (pos_ != text_.size()) fail("texto depois do fim");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw JsonError(QStringLiteral("JSON inválido na posição %1: %2").arg(pos_).arg(QString::fromUtf8(what)));
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipBlanks()
    {
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    void expectWord(const char* word)
    {
        for (const char* p = word; *p; ++p, ++pos_)
            if (peek() != *p) fail("valor desconhecido");
    }

    JsonValue value(int depth)
    {
        if (depth > maxDepth) fail("aninhamento profundo demais");
        switch (peek()) {
        case '{': return object(depth);
        case '[': return array(depth);
        case '"': return JsonValue(string());
        case 't': expectWord("true"); return JsonValue(true);
        case 'f': expectWord("false"); return JsonValue(false);
        case 'n': expectWord("null"); return JsonValue();
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number();
            fail(atEnd() ? "fim inesperado" : "valor esperado");
        }
    }

    JsonValue object(int depth)
    {
        JsonObject o;
        ++pos_;
        skipBlanks();
        if (peek() == '}') {
            ++pos_;
            return JsonValue(std::move(o));
        }
        for (;;) {
            skipBlanks();
            if (peek() != '"') fail("nome de membro esperado");
            QString name = string();
            skipBlanks();
            if (peek() != ':') fail("':' esperado");
            ++pos_;
            skipBlanks();
            o.insert(name, value(depth + 1));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return JsonValue(std::move(o));
            }
            fail("',' ou '}' esperado");
        }
    }

    JsonValue array(int depth)
    {
        JsonArray a;
        ++pos_;
        skipBlanks();
        if (peek() == ']') {
            ++pos_;
            return JsonValue(std::move(a));
        }
        for (;;) {
            skipBlanks();
            a.append(value(depth + 1));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                return JsonValue(std::move(a));
            }
            fail("',' ou ']' esperado");
        }
    }

    int hex4()
    {
        int v = 0;
        for (int i = 0; i < 4; ++i, ++pos_) {
            const char c = peek();
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else fail("escape \\u inválido");
        }
        return v;
    }

    QString string()
    {
        ++pos_; // opening quote
        QByteArray utf8;
        for (;;) {
            if (atEnd()) fail("texto sem fim");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                break;
            }
            if (static_cast<unsigned char>(c) < 0x20) fail("caractere de controle no texto");
            if (c != '\\') {
                utf8 += c;
                ++pos_;
                continue;
            }
            ++pos_;
            const char e = peek();
            ++pos_;
            switch (e) {
            case '"': utf8 += '"'; break;
            case '\\': utf8 += '\\'; break;
            case '/': utf8 += '/'; break;
            case 'b': utf8 += '\b'; break;
            case 'f': utf8 += '\f'; break;
            case 'n': utf8 += '\n'; break;
            case 'r': utf8 += '\r'; break;
            case 't': utf8 += '\t'; break;
            case 'u': {
                char32_t code = char32_t(hex4());
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (peek() != '\\' || pos_ + 1 >= text_.size() || text_[pos_ + 1] != 'u') fail("par substituto incompleto");
                    pos_ += 2;
                    const char32_t low = char32_t(hex4());
                    if (low < 0xDC00 || low > 0xDFFF) fail("par substituto inválido");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail("par substituto inválido");
                }
                utf8 += QString::fromUcs4(&code, 1).toUtf8();
                break;
            }
            default: fail("escape inválido");
            }
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = decoder(utf8);
        if (decoder.hasError()) fail("UTF-8 inválido");
        return s;
    }

    JsonValue number()
    {
        const qsizetype start = pos_;
        bool whole = true;
        if (peek() == '-') ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') ++pos_;
        } else {
            fail("número inválido");
        }
        if (peek() == '.') {
            whole = false;
            ++pos_;
            if (!(peek() >= '0' && peek() <= '9')) fail("número inválido");
            while (peek() >= '0' && peek() <= '9') ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            whole = false;
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!(peek() >= '0' && peek() <= '9')) fail("número inválido");
            while (peek() >= '0' && peek() <= '9') ++pos_;
        }
        const QByteArray digits = text_.sliced(start, pos_ - start).toByteArray();
        bool ok = false;
        if (whole) {
            const qint64 i = digits.toLongLong(&ok);
            if (ok) return JsonValue(i);
        }
        // Beyond 64 bits, or with a fraction or exponent.
        const double d = digits.toDouble(&ok);
        if (!ok) fail("número fora do alcance");
        return JsonValue(d);
    }

    QByteArrayView text_;
    qsizetype pos_ = 0;
};

} // namespace

JsonValue JsonValue::parse(QByteArrayView utf8)
{
    // A byte-order mark some servers put first.
    if (utf8.startsWith("\xEF\xBB\xBF")) utf8 = utf8.sliced(3);
    return Parser(utf8).document();
}

JsonObject JsonObject::parse(QByteArrayView utf8)
{
    JsonValue v = JsonValue::parse(utf8);
    if (!v.isObject()) throw JsonError(QStringLiteral("JSON inválido: um objeto era esperado"));
    return std::move(*v.object());
}

JsonArray JsonArray::parse(QByteArrayView utf8)
{
    JsonValue v = JsonValue::parse(utf8);
    if (!v.isArray()) throw JsonError(QStringLiteral("JSON inválido: uma lista era esperada"));
    return std::move(*v.array());
}

} // namespace korva::platform::net
