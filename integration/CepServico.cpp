/*
 * Speaks SOAP to the postal-code service and turns its answers into a list of addresses. Each
 * look-up has a static method that builds its request and a member that passes it to call, which
 * checks the endpoint, posts the envelope and has ReadAnswer decode a successful reply. Failures
 * leave as exceptions: a missing address, a Fault from the service or an HTTP error status. The
 * object holds nothing but the endpoint, so look-ups do not affect one another.
 */
#include "integration/CepServico.h"

#include "platform/net/HttpClient.h"

#include <QUrl>

namespace korva::integration {

using platform::net::SoapRequest;
using platform::net::SoapValue;

const QString IXPDCep::NameSpace = QStringLiteral("urn:U_XPD-IXPDCep");
const QString IXPDCep::SoapActionPattern = QStringLiteral("urn:U_XPD-IXPDCep#%operationName%");

// Building is kept apart from sending, so a request can be made without an endpoint. The parameter
// names are part of the service's interface and must keep their exact spelling.
SoapRequest IXPDCep::ConsultaCepRequest(const QString& pHashAut, const QString& cep, const QString& pInfo)
{
    SoapRequest r(NameSpace, QStringLiteral("ConsultaCep"));
    r.add(QStringLiteral("pHashAut"), pHashAut).add(QStringLiteral("cep"), cep).add(QStringLiteral("pInfo"), pInfo);
    return r;
}

SoapRequest IXPDCep::ConsultaEnderecoRequest(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                             const QString& nome_munic, const QString& uf, int limit, const QString& pInfo)
{
    SoapRequest r(NameSpace, QStringLiteral("ConsultaEndereco"));
    r.add(QStringLiteral("pHashAut"), pHashAut)
        .add(QStringLiteral("endereco"), endereco)
        .add(QStringLiteral("bairro"), bairro)
        .add(QStringLiteral("nome_munic"), nome_munic)
        .add(QStringLiteral("uf"), uf)
        .add(QStringLiteral("limit"), limit)
        .add(QStringLiteral("pInfo"), pInfo);
    return r;
}

// Keeps the order of the answer, which matters because Consulta takes the first address. An array
// without items gives an empty list, not an error.
CepStructArray IXPDCep::ReadAnswer(const QByteArray& xml)
{
    const SoapValue array = platform::net::ReadSoapResponse(xml);
    CepStructArray out;
    for (const SoapValue& item : array.children) {
        CepStruct c;
        c.cod_munic = item.childText(QStringLiteral("cod_munic"));
        c.cep = item.childText(QStringLiteral("cep"));
        c.endereco = item.childText(QStringLiteral("endereco"));
        c.uf = item.childText(QStringLiteral("uf"));
        c.nome_munic = item.childText(QStringLiteral("nome_munic"));
        c.bairro = item.childText(QStringLiteral("bairro"));
        out.append(c);
    }
    return out;
}

CepStructArray IXPDCep::ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) const
{
    return call(ConsultaCepRequest(pHashAut, cep, pInfo));
}

CepStructArray IXPDCep::ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                         const QString& nome_munic, const QString& uf, int limit, const QString& pInfo) const
{
    return call(ConsultaEnderecoRequest(pHashAut, endereco, bairro, nome_munic, uf, limit, pInfo));
}

CepStructArray IXPDCep::call(const SoapRequest& request) const
{
    const QUrl url(endpoint_);
    // The host test catches text that Qt accepts as a relative address: "server/soap" without a
    // scheme is a valid QUrl but has no host. Nothing is sent in these cases.
    if (endpoint_.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw ServicoCepNaoConfigurado();
    platform::net::HttpRequest http;
    http.method = "POST";
    http.url = url;
    http.header("Content-Type", "text/xml; charset=utf-8");
    // SOAP 1.1 expects the action as a quoted URI, hence the added quotation marks.
    http.header("SOAPAction", '"' + request.soapAction(SoapActionPattern).toUtf8() + '"');
    http.body = request.envelope();
    const platform::net::HttpReply reply = platform::net::HttpClient().send(http);
    if (reply.ok()) return ReadAnswer(reply.body);
    // A Fault travels with an error status; any other body is no answer.
    try {
        // Called only for the exception it may raise; its result is dropped. A Fault goes on with
        // the service's own explanation, while a body that is not SOAP, such as a proxy's HTML
        // page, falls through to the status text below.
        platform::net::ReadSoapResponse(reply.body);
    } catch (const platform::net::SoapFault&) {
        throw;
    } catch (const platform::Error&) {
    }
    // A 503 reads "O serviço de CEP respondeu 503 Service Unavailable."
    throw platform::Error(QStringLiteral("O serviço de CEP respondeu %1 %2.")
                              .arg(reply.status)
                              .arg(QString::fromUtf8(reply.reason))
                              .trimmed());
}

} // namespace korva::integration
