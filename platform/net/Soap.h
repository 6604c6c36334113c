#pragma once

// SOAP 1.1 in the RPC/encoded style: the request envelope of one operation
// with typed parameters, and a reader of the answer that takes what such
// services really send (any prefixes, inline values or href/id
// multi-reference elements, arrays with or without their type attributes).
// The transport is the HTTP client's; here there is only XML.

#include "platform/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace korva::platform::net {

// The answer was a SOAP Fault: its faultstring is the message.
class SoapFault : public Error {
public:
    SoapFault(const QString& faultString, const QString& faultCode)
        : Error(faultString, QStringLiteral("SOAP Fault %1: %2").arg(faultCode, faultString)), code_(faultCode) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

// One operation call. Parameters keep their order; their xsi:type follows the
// value (text xsd:string, whole numbers xsd:int or xsd:long, fractions
// xsd:double, booleans xsd:boolean; a null value goes as xsi:nil).
class SoapRequest {
public:
    SoapRequest(QString nameSpace, QString operation) : ns_(std::move(nameSpace)), operation_(std::move(operation)) {}
    SoapRequest& add(const QString& name, const QVariant& value)
    {
        params_.append({name, value});
        return *this;
    }
    const QString& operation() const { return operation_; }
    const QString& nameSpace() const { return ns_; }
    // The envelope, UTF-8.
    QByteArray envelope() const;
    // The SOAPAction header's value: "%operationName%" of the pattern replaced
    // by the operation (the header is sent in double quotes).
    QString soapAction(const QString& pattern) const;

private:
    QString ns_;
    QString operation_;
    QList<std::pair<QString, QVariant>> params_;
};

// An element of the answer with the references resolved: its local name, its
// text and its child elements in order.
class SoapValue {
public:
    QString name;
    QString text;
    bool nil = false;
    QList<SoapValue> children;

    // The first child of that local name (case-sensitive), or nullptr.
    const SoapValue* child(const QString& localName) const;
    // Its text; empty when the child is missing or nil.
    QString childText(const QString& localName) const;
};

// Reads an answer: the return value of the operation (the first element of
// the response element), references resolved. Raises SoapFault for a Fault
// and Error for XML that is malformed or holds no response.
SoapValue ReadSoapResponse(const QByteArray& xml);

} // namespace korva::platform::net
