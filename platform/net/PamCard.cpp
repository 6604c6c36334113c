/*
 * Talks to the PamCard service: turns a context and a list of fields into a SOAP request, posts it
 * and turns the answer into key and value pairs. getPamCard runs the whole path: buildRequest
 * names the fields, NewWSTransacional works out the address from the installation's settings, and
 * the proxy's execute wraps the request in an envelope, sends it and hands the reply to
 * ReadExecuteResponse. That reader raises a fault as SoapFault, and execute relies on this for
 * error statuses too. The first value of the answer is the numeric result code.
 */
#include "platform/net/PamCard.h"

#include "platform/core/InstallationSettings.h"
#include "platform/net/Soap.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace korva::platform::net::pamcard {

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Built from the .inc list, one key per row. fieldsTitle indexes it with the enumerator's number,
// so the rows must stand in the order of TFields.
constexpr const char* kFieldKeys[] = {
#define KORVA_PAMCARD_CAMPO(member, key) key,
#include "platform/net/PamCardCampos.inc"
#undef KORVA_PAMCARD_CAMPO
};
static_assert(std::size(kFieldKeys) == TFieldsCount);
// Pins the length as well: a row added or lost stops the build here even when table and
// enumeration still agree with each other.
static_assert(TFieldsCount == 274);

// An element as read: local name, namespace, text and children.
struct Element {
    QString name;
    QString ns;
    // The element's own text, joined from the pieces around its children; the children's text
    // stays with them.
    QString text;
    QList<Element> children;

    // The first direct child of that local name, whatever its namespace or prefix. The pointer
    // lasts as long as this element is neither changed nor destroyed.
    const Element* child(const QString& local) const
    {
        for (const Element& c : children)
            if (c.name == local) return &c;
        return nullptr;
    }
    // Gives an empty string both for a missing child and for an empty one; where the difference
    // matters, ask child() first.
    QString childText(const QString& local) const
    {
        const Element* c = child(local);
        return c ? c->text : QString();
    }
};

// Bounds the recursion of readElement, so a deeply nested answer ends in an Error and not in an
// exhausted stack. The root has depth 0; depth 64 is still read, 65 throws.
constexpr int kMaxDepth = 64;

// Expects the reader to stand on a start tag and leaves it on the matching end tag, which lets the
// caller's loop go on with the next sibling.
Element readElement(QXmlStreamReader& xml, int depth)
{
    if (depth > kMaxDepth) throw Error(QStringLiteral("Resposta do serviço PamCard inválida: XML aninhado demais."));
    Element e;
    e.name = xml.name().toString();
    e.ns = xml.namespaceUri().toString();
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            e.children.append(readElement(xml, depth + 1));
            break;
        case QXmlStreamReader::Characters:
            // Appended, not assigned: the reader may deliver one text in several pieces, for
            // instance around a comment or a child.
            e.text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            return e;
        default:
            break;
        }
    }
    // Reached when the text breaks off or is malformed. The element is then incomplete, and the
    // caller must check the reader's error before using it.
    return e;
}

} // namespace

// ---- answer ----------------------------------------------------------------

QString TReturnPamCard::toString() const
{
    QString out;
    // The carriage return comes before each entry, so a non-empty result also starts with one.
    for (const TRecResposta& r : ArrayReturn) out += QLatin1Char('\r') + r.codigo + QStringLiteral(" - ") + r.valor;
    return out;
}

// Swaps commas and points in one pass: "1.234,56" becomes "1,234.56". Two replacements in a row
// would merge both signs into one.
QString TReturnPamCard::TrocaVirgPPto(const QString& Valor)
{
    QString out = Valor;
    for (QChar& c : out) {
        if (c == QLatin1Char(',')) c = QLatin1Char('.');
        else if (c == QLatin1Char('.')) c = QLatin1Char(',');
    }
    return out;
}

QString TReturnPamCard::status(TContext context)
{
    return context == cFinCard ? QStringLiteral("viagem.cartao.status.descricao") : QString();
}

// ---- messages --------------------------------------------------------------

QByteArray requestTO::envelope(const QString& nameSpace) const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declared before the first element is open, so the prefix lands on Envelope.
    w.writeNamespace(kEnvelopeNs, QStringLiteral("soapenv"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    // The service's namespace is declared on the operation element itself.
    w.writeStartElement(QStringLiteral("ns:execute"));
    // Must directly follow the start of the element, since attributes can be written only while
    // its tag is open. The elements inside carry no prefix and so are in no namespace.
    w.writeAttribute(QStringLiteral("xmlns:ns"), nameSpace);
    w.writeStartElement(QStringLiteral("arg0"));
    // A context that was never set leaves the element out, which differs from sending it empty;
    // key and value below follow the same rule.
    if (contextSpecified_) w.writeTextElement(QStringLiteral("context"), context_);
    for (const fieldTO& f : fields_) {
        w.writeStartElement(QStringLiteral("fields"));
        if (f.keySpecified()) w.writeTextElement(QStringLiteral("key"), f.key());
        if (f.valueSpecified()) w.writeTextElement(QStringLiteral("value"), f.value());
        w.writeEndElement();
    }
    w.writeEndElement(); // arg0
    w.writeEndElement(); // execute
    w.writeEndElement(); // Body
    w.writeEndElement(); // Envelope
    w.writeEndDocument();
    return out;
}

responseTO ReadExecuteResponse(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    Element root;
    bool found = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            root = readElement(reader, 0);
            found = true;
            break;
        }
    }
    // Text that breaks off inside the root still sets found, so the reader's error has to be
    // checked along with it.
    if (reader.hasError() || !found)
        throw Error(QStringLiteral("Resposta do serviço PamCard ilegível."),
                    reader.hasError() ? reader.errorString() : QStringLiteral("no XML element"));
    // The namespace counts as well as the name: a SOAP 1.2 envelope has another one and is
    // refused.
    if (root.name != QLatin1String("Envelope") || root.ns != kEnvelopeNs)
        throw Error(QStringLiteral("Resposta do serviço PamCard ilegível: não é um envelope SOAP."));
    const Element* body = root.child(QStringLiteral("Body"));
    if (!body || body->children.isEmpty())
        throw Error(QStringLiteral("Resposta do serviço PamCard ilegível: envelope sem resposta."));
    const Element& response = body->children.first();
    if (response.name == QLatin1String("Fault"))
        throw SoapFault(response.childText(QStringLiteral("faultstring")).trimmed(),
                        response.childText(QStringLiteral("faultcode")).trimmed());
    const Element* ret = response.child(QStringLiteral("return"));
    responseTO out;
    // An answer without a return element is an empty response, not an error.
    if (!ret) return out;
    for (const Element& f : ret->children) {
        if (f.name != QLatin1String("fields")) continue;
        fieldTO pair;
        // Sets key and value only when their elements are there, so the pair can tell a missing
        // one from an empty one.
        if (f.child(QStringLiteral("key"))) pair.setKey(f.childText(QStringLiteral("key")));
        if (f.child(QStringLiteral("value"))) pair.setValue(f.childText(QStringLiteral("value")));
        out.append(pair);
    }
    return out;
}

// ---- settings and proxy --------------------------------------------------------

PamCardSettings PamCardSettings::current()
{
    const InstallationSettings& s = InstallationSettings::current();
    PamCardSettings p;
    // Trailing slashes go as well, because NewWSTransacional appends the endpoint path directly to
    // the host.
    p.host = s.value(QStringLiteral("pamcard/host")).toString().trimmed();
    while (p.host.endsWith(QLatin1Char('/'))) p.host.chop(1);
    p.nameSpace = s.value(QStringLiteral("pamcard/namespace")).toString().trimmed();
    // One setting serves as both connect and idle timeout; 0, also the default, leaves both to
    // HttpClient's own rule.
    p.timeoutMs = s.intValue(QStringLiteral("pamcard/timeout_ms"), 0);
    p.clientCertificateFile = s.value(QStringLiteral("pamcard/client_certificate")).toString().trimmed();
    p.clientKeyFile = s.value(QStringLiteral("pamcard/client_key")).toString().trimmed();
    return p;
}

PamCardNotConfigured::PamCardNotConfigured()
    : Error(QStringLiteral("O serviço PamCard não está configurado: informe host e namespace na seção [pamcard] das "
                           "configurações da instalação."))
{
}

namespace {

class Proxy : public WSTransacional {
public:
    Proxy(QString address, PamCardSettings settings, HttpClient* transport)
        : address_(std::move(address)), settings_(std::move(settings)), transport_(transport)
    {
        // A transport passed in is borrowed and must outlive the proxy; without one the proxy
        // creates and owns its client.
        if (!transport_) {
            own_ = std::make_unique<HttpClient>();
            transport_ = own_.get();
        }
    }

    responseTO execute(const requestTO& arg0) override
    {
        // Checked here because an explicit address gets past the host check in NewWSTransacional,
        // while the namespace always comes from the settings.
        if (settings_.nameSpace.isEmpty()) throw PamCardNotConfigured();
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(address_);
        request.header("Content-Type", "text/xml; charset=utf-8").header("SOAPAction", "\"\"");
        request.body = arg0.envelope(settings_.nameSpace);
        request.connectTimeoutMs = settings_.timeoutMs;
        request.idleTimeoutMs = settings_.timeoutMs;
        request.clientCertificateFile = settings_.clientCertificateFile;
        request.clientKeyFile = settings_.clientKeyFile;
        const HttpReply reply = transport_->send(request);
        // A SOAP 1.1 fault comes with 500: its text says more than the status.
        if (!reply.ok()) {
            // A cheap search that spares parsing bodies that cannot hold a fault, such as a
            // gateway's HTML page.
            if (reply.body.contains("Fault")) {
                try {
                    // Called for its SoapFault alone; the result is dropped. Other read errors are
                    // swallowed so that the HTTP status below is what gets reported.
                    ReadExecuteResponse(reply.body);
                } catch (const SoapFault&) {
                    throw;
                } catch (const Error&) {
                }
            }
            throw Error(QStringLiteral("O serviço PamCard respondeu HTTP %1 %2.")
                            .arg(reply.status)
                            .arg(QString::fromLatin1(reply.reason)),
                        QString::fromUtf8(reply.body.left(2000)));
        }
        // A fault sent with a success status is thrown from here as well.
        return ReadExecuteResponse(reply.body);
    }

private:
    QString address_;
    PamCardSettings settings_;
    HttpClient* transport_;
    std::unique_ptr<HttpClient> own_;
};

} // namespace

std::unique_ptr<WSTransacional> NewWSTransacional(bool useWSDL, const QString& addr, HttpClient* transport)
{
    const PamCardSettings settings = PamCardSettings::current();
    QString address = addr;
    // The configured host is needed only when the caller gives no address.
    if (address.isEmpty()) {
        if (settings.host.isEmpty()) throw PamCardNotConfigured();
        address = settings.host + EndpointPath + (useWSDL ? DescriptionSuffix : QString());
    }
    // Through the description the endpoint is the description's address
    // without its query: the service and port are both "WSTransacional".
    if (useWSDL) {
        QUrl u(address);
        // A null string removes the query together with its question mark; the path then loses the
        // description's file ending, so "/a/b-wsdl.xml" becomes "/a/b".
        u.setQuery(QString());
        QString path = u.path();
        if (path.endsWith(QStringLiteral("-wsdl.xml"))) path.chop(int(QStringLiteral("-wsdl.xml").size()));
        u.setPath(path);
        address = u.toString();
    }
    return std::make_unique<Proxy>(address, settings, transport);
}

// ---- builder ---------------------------------------------------------------

QString TTComunicacaoPamCard::contextTitle(TContext context)
{
    switch (context) {
    case cFinCard: return QStringLiteral("FindCard");
    case cFindFavored: return QStringLiteral("FindFavored");
    case cFindRNTRC: return QStringLiteral("FindRNTRC");
    case cFindFleet: return QStringLiteral("FindFleet");
    case cInsertCardFreight: return QStringLiteral("InsertCardFreight");
    case cInsertFreightContract: return QStringLiteral("InsertFreightContract");
    case cCancelTrip: return QStringLiteral("CancelTrip");
    case cCloseFreightContract: return QStringLiteral("CloseFreightContract");
    }
    return {};
}

QString TTComunicacaoPamCard::fieldsTitle(TFields field)
{
    const int i = int(field);
    // The range check also covers TFieldsCount itself and negative numbers, which would read
    // outside the table.
    return i >= 0 && i < TFieldsCount ? QString::fromLatin1(kFieldKeys[i]) : QString();
}

AFields TTComunicacaoPamCard::getFields(TContext context)
{
    if (context == cFinCard) return {fContratanteDocNum, fUnidadeDocTipo, fUnidadeDocNum, fCartaoNum};
    return {};
}

requestTO TTComunicacaoPamCard::buildRequest(TContext context, const ARFields& fields)
{
    requestTO request;
    request.setContext(contextTitle(context));
    int item = 0;
    for (const RFields& f : fields) {
        // Fields without a value are not sent, and an empty fFreteItemTipo doesn't start a new
        // item either.
        if (f.value.isEmpty()) continue;
        fieldTO pair;
        // Each type opens the next freight item and the value after it shares its number: type,
        // value, type, value are numbered 1, 1, 2, 2 in place of "%s". The order of the list
        // therefore matters.
        if (f.field == fFreteItemTipo) ++item;
        if (f.field == fFreteItemTipo || f.field == fFreteItemValor)
            pair.setKey(fieldsTitle(f.field).replace(QStringLiteral("%s"), QString::number(item)));
        else
            pair.setKey(fieldsTitle(f.field));
        pair.setValue(f.value);
        request.addField(pair);
    }
    return request;
}

std::unique_ptr<TReturnPamCard> TTComunicacaoPamCard::getPamCard(TContext context, const ARFields& fields)
{
    const requestTO request = buildRequest(context, fields);
    const responseTO answer = NewWSTransacional()->execute(request);
    auto result = std::make_unique<TReturnPamCard>();
    for (const fieldTO& f : answer) result->ArrayReturn.append({f.key(), f.value()});
    if (!answer.isEmpty()) {
        bool ok = false;
        // The code is found by position, whatever its key. Blanks around it are dropped, so " 0 "
        // gives 0, while an empty or non-numeric value throws.
        const QString first = answer.first().value().trimmed();
        result->codigoResultado = first.toInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("O serviço PamCard respondeu um código de resultado que não é número: \"%1\".")
                            .arg(answer.first().value()));
    }
    return result;
}

} // namespace korva::platform::net::pamcard
