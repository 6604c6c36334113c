#pragma once

// The freight-payment-card service (PamCard): SOAP 1.1 document/literal, one
// operation "execute" that takes a context name and a flat list of dotted
// key/value pairs and answers such a list, the first value being the result
// code. The client keeps no state, touches no database and shows nothing.
// Its peer comes from the installation settings ([pamcard]): host, namespace,
// time-out and an optional client certificate and key; never built in.

#include "platform/core/Error.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace korva::platform::net::pamcard {

// The kinds of transaction, each sent as a fixed name.
enum TContext {
    cFinCard,
    cFindFavored,
    cFindRNTRC,
    cFindFleet,
    cInsertCardFreight,
    cInsertFreightContract,
    cCancelTrip,
    cCloseFreightContract,
};

// The request fields, each mapped to its key (ordinals 0 to 273).
enum TFields {
#define KORVA_PAMCARD_CAMPO(member, key) member,
#include "platform/net/PamCardCampos.inc"
#undef KORVA_PAMCARD_CAMPO
};
inline constexpr int TFieldsCount = int(fFreteItemValor) + 1;

// One field given by a caller; the list goes in the order it is to be sent.
struct RFields {
    TFields field;
    QString value;
};
using ARFields = QList<RFields>;
using AFields = QList<TFields>;

// One answer pair.
struct TRecResposta {
    QString codigo;
    QString valor;
};
using TArrayReturn = QList<TRecResposta>;

// The outcome of one exchange.
class TReturnPamCard {
public:
    // The first pair's value as a number; 0 means success to the callers and
    // is also what an answer without pairs gives.
    int codigoResultado = 0;
    TArrayReturn ArrayReturn;

    // Per pair: CR, key, " - ", value; empty for no pairs.
    QString toString() const;
    // Commas become points and points commas.
    static QString TrocaVirgPPto(const QString& Valor);
    // The answer key holding a context's status description.
    static QString status(TContext context);
};

// ---- the SOAP message types ----------------------------------------------

// One pair; a property is written only once it was set.
class fieldTO {
public:
    const QString& key() const { return key_; }
    const QString& value() const { return value_; }
    void setKey(const QString& k) { key_ = k, keySpecified_ = true; }
    void setValue(const QString& v) { value_ = v, valueSpecified_ = true; }
    bool keySpecified() const { return keySpecified_; }
    bool valueSpecified() const { return valueSpecified_; }

private:
    QString key_, value_;
    bool keySpecified_ = false, valueSpecified_ = false;
};

class requestTO {
public:
    const QString& context() const { return context_; }
    void setContext(const QString& c) { context_ = c, contextSpecified_ = true; }
    bool contextSpecified() const { return contextSpecified_; }
    const QList<fieldTO>& fields() const { return fields_; }
    void addField(const fieldTO& f) { fields_.append(f), fieldsSpecified_ = true; }
    bool fieldsSpecified() const { return fieldsSpecified_; }

    // The whole envelope, UTF-8, the body element qualified with the
    // service's namespace and everything inside it unqualified.
    QByteArray envelope(const QString& nameSpace) const;

private:
    QString context_;
    QList<fieldTO> fields_;
    bool contextSpecified_ = false, fieldsSpecified_ = false;
};

using responseTO = QList<fieldTO>;

// Reads an answer's pairs in order. SoapFault for a Fault, Error for XML that
// is malformed or holds no response element.
responseTO ReadExecuteResponse(const QByteArray& xml);

// The service's settings, read from the installation file.
struct PamCardSettings {
    QString host;       // "https://operator.example" (scheme and host, maybe a port)
    QString nameSpace;  // the service's namespace URI
    int timeoutMs = 0;  // 0: the installation's HTTP time-outs
    QString clientCertificateFile, clientKeyFile;

    static PamCardSettings current();
    bool configured() const { return !host.isEmpty() && !nameSpace.isEmpty(); }
};

// Raised when the installation has no host or namespace for the service.
class PamCardNotConfigured : public Error {
public:
    PamCardNotConfigured();
};

// The service interface: one call per "execute".
class WSTransacional {
public:
    virtual ~WSTransacional() = default;
    virtual responseTO execute(const requestTO& arg0) = 0;
};

inline const QString EndpointPath = QStringLiteral("/sistemapamcard/services/WSTransacional");
inline const QString DescriptionSuffix = QStringLiteral("-wsdl.xml?WSDL");

// A proxy for one exchange. An empty address takes the default: the endpoint
// (or, through the description, the description) on the configured host.
// Without a transport the proxy makes its own. Raises PamCardNotConfigured
// when the address must come from settings that are missing.
std::unique_ptr<WSTransacional> NewWSTransacional(bool useWSDL = false, const QString& addr = {},
                                                  HttpClient* transport = nullptr);

// The request builder; holds no data.
class TTComunicacaoPamCard {
public:
    static QString contextTitle(TContext context);
    // The key; for the freight-item members the template, placeholder kept.
    static QString fieldsTitle(TFields field);
    static AFields getFields(TContext context);
    // The request as sent: empty values skipped, freight items numbered.
    static requestTO buildRequest(TContext context, const ARFields& fields);
    // Builds, sends and reads. Raises for a transport failure, an HTTP error,
    // a SOAP fault, an unreadable answer or a first value that is no number.
    static std::unique_ptr<TReturnPamCard> getPamCard(TContext context, const ARFields& fields);
};

} // namespace korva::platform::net::pamcard
