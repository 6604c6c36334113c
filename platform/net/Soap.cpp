/*
 * Turns an operation and its parameters into a SOAP envelope, and turns an answer back into a tree
 * of values. The reader works in two passes: ReadSoapResponse first copies the XML into a flat
 * list of nodes plus an index of ids, since a reference may point to an element that comes later.
 * Only then does it choose the response element and have resolve() build the SoapValue tree. Calls
 * share no state beyond the constants, and problems in an answer leave as exceptions, never as an
 * empty value.
 */
#include "platform/net/Soap.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace korva::platform::net {

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The announced type must agree with what xsdText writes. A type without a case of its own, such
// as a date, goes out as xsd:string with QVariant's own text form.
QString xsdType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("xsd:boolean");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
        return QStringLiteral("xsd:int");
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return QStringLiteral("xsd:long");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("xsd:double");
    default:
        return QStringLiteral("xsd:string");
    }
}

QString xsdText(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits let a double be read back exactly, so 0.1 goes out as
    // 0.10000000000000001.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// The answer as read, before references are followed.
struct Node {
    QString name;
    QString text;
    bool nil = false;
    QString id;
    QString href;
    // Positions in the node list, not pointers, because the list reallocates while it grows.
    std::vector<int> children;
};

constexpr int kMaxDepth = 64;

// The result takes its name from the referring element and its nil flag, text and children from
// the element the reference ends at, so callers can look a child up by name whether it came inline
// or not.
SoapValue resolve(const std::vector<Node>& nodes, const QHash<QString, int>& ids, int index, int depth)
{
    // An element that refers back to one of its ancestors would otherwise recurse without end.
    if (depth > kMaxDepth) throw Error(QStringLiteral("Resposta do serviço inválida: referências em ciclo."));
    const Node& at = nodes[size_t(index)];
    const Node* content = &at;
    // A referred element may itself be a reference. The hop count stops a chain that loops without
    // ever reaching content, which the depth check cannot see.
    for (int hops = 0; !content->href.isEmpty(); ++hops) {
        const QString& href = content->href;
        const auto found = ids.constFind(href.startsWith(QLatin1Char('#')) ? href.mid(1) : href);
        if (found == ids.constEnd())
            throw Error(QStringLiteral("Resposta do serviço inválida: referência %1 sem elemento.").arg(href));
        if (hops > kMaxDepth) throw Error(QStringLiteral("Resposta do serviço inválida: referências em ciclo."));
        content = &nodes[size_t(*found)];
    }
    SoapValue v;
    v.name = at.name;
    v.nil = content->nil;
    // An element with children loses its own text, which is normally just the indentation between
    // them.
    if (content->children.empty()) v.text = content->text;
    for (int c : content->children) v.children.append(resolve(nodes, ids, c, depth + 1));
    return v;
}

} // namespace

QByteArray SoapRequest::envelope() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Namespaces declared before the first start tag land on the Envelope. The xsd prefix has to
    // be declared by hand, as it occurs only inside attribute values.
    w.writeNamespace(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(kXsdNs, QStringLiteral("xsd"));
    w.writeNamespace(kXsiNs, QStringLiteral("xsi"));
    w.writeNamespace(kEncodingNs, QStringLiteral("SOAP-ENC"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeAttribute(kEnvelopeNs, QStringLiteral("encodingStyle"), kEncodingNs);
    // The operation's namespace is declared on its own element.
    w.writeStartElement(QStringLiteral("NS1:") + operation_);
    // This must come straight after the start tag, before a parameter closes it. The parameters
    // carry no prefix and so belong to no namespace.
    w.writeAttribute(QStringLiteral("xmlns:NS1"), ns_);
    for (const auto& [name, value] : params_) {
        w.writeStartElement(name);
        if (value.isNull()) {
            w.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
        } else {
            w.writeAttribute(kXsiNs, QStringLiteral("type"), xsdType(value));
            w.writeCharacters(xsdText(value));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString SoapRequest::soapAction(const QString& pattern) const
{
    QString action = pattern;
    action.replace(QStringLiteral("%operationName%"), operation_);
    return action;
}

const SoapValue* SoapValue::child(const QString& localName) const
{
    for (const SoapValue& c : children)
        if (c.name == localName) return &c;
    return nullptr;
}

QString SoapValue::childText(const QString& localName) const
{
    const SoapValue* c = child(localName);
    return c && !c->nil ? c->text : QString();
}

SoapValue ReadSoapResponse(const QByteArray& xml)
{
    std::vector<Node> nodes;
    QHash<QString, int> ids;
    std::vector<int> open;
    int body = -1;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Node n;
            n.name = r.name().toString();
            const auto attrs = r.attributes();
            for (const auto& a : attrs) {
                const auto local = a.name();
                if (local == QLatin1String("id")) n.id = a.value().toString();
                else if (local == QLatin1String("href")) n.href = a.value().toString();
                else if (local == QLatin1String("nil") && a.value() == QLatin1String("true")) n.nil = true;
            }
            const int index = int(nodes.size());
            if (!open.empty()) nodes[size_t(open.back())].children.push_back(index);
            // When an id occurs twice, the later element replaces the earlier one.
            if (!n.id.isEmpty()) ids.insert(n.id, index);
            // One open element means the parent is the root, so an element called Body deeper in
            // the payload is not mistaken for the SOAP body.
            if (body < 0 && n.name == QLatin1String("Body") && open.size() == 1) body = index;
            nodes.push_back(std::move(n));
            open.push_back(index);
        } else if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
        } else if (token == QXmlStreamReader::Characters && !open.empty()) {
            // The reader may deliver one text in several pieces, hence the appending.
            nodes[size_t(open.back())].text += r.text();
        }
    }
    // A parse error also ends the loop, leaving a partial node list, so it is checked before the
    // structure.
    if (r.hasError())
        throw Error(QStringLiteral("Resposta do serviço inválida: %1 (linha %2).").arg(r.errorString()).arg(r.lineNumber()));
    if (nodes.empty() || nodes.front().name != QLatin1String("Envelope") || body < 0)
        throw Error(QStringLiteral("Resposta do serviço inválida: sem envelope SOAP."));

    int response = -1;
    for (int c : nodes[size_t(body)].children) {
        if (nodes[size_t(c)].name == QLatin1String("Fault")) {
            const SoapValue fault = resolve(nodes, ids, c, 0);
            const QString text = fault.childText(QStringLiteral("faultstring")).trimmed();
            throw SoapFault(text.isEmpty() ? QStringLiteral("Falha no serviço (SOAP Fault).") : text,
                            fault.childText(QStringLiteral("faultcode")).trimmed());
        }
        // Elements with an id are multi-reference targets lying beside the response, so the first
        // one without an id is taken. The loop still goes on, since a later Fault must win.
        if (response < 0 && nodes[size_t(c)].id.isEmpty()) response = c;
    }
    if (response < 0 || nodes[size_t(response)].children.empty())
        throw Error(QStringLiteral("Resposta do serviço inválida: sem o retorno da operação."));
    return resolve(nodes, ids, nodes[size_t(response)].children.front(), 0);
}

} // namespace korva::platform::net
