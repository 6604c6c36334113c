#pragma once

// The postal-code web service: SOAP 1.1 RPC/encoded, the interface IXPDCep of
// the namespace "urn:U_XPD-IXPDCep". Only the two look-ups the module calls
// are here.

#include "platform/core/Error.h"
#include "platform/net/Soap.h"

#include <QList>
#include <QString>

namespace korva::integration {

// The installation's settings give the service no usable address: the
// look-up cannot be tried, which the screens say as such.
class ServicoCepNaoConfigurado : public platform::Error {
public:
    ServicoCepNaoConfigurado() : Error(QStringLiteral("O endereço do serviço de CEP não está configurado.")) {}
};

// One address of the service ("CepStruct" of "urn:ActionWebService").
struct CepStruct {
    QString cod_munic;
    QString cep;
    QString endereco;
    QString uf;
    QString nome_munic;
    QString bairro;
};
using CepStructArray = QList<CepStruct>;

class IXPDCep {
public:
    static const QString NameSpace;     // "urn:U_XPD-IXPDCep"
    static const QString SoapActionPattern; // "urn:U_XPD-IXPDCep#%operationName%"

    // The service's SOAP endpoint (".../WS/ConsultaCepWS.dll/soap/IXPDCep").
    explicit IXPDCep(QString endpoint) : endpoint_(std::move(endpoint)) {}

    CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) const;
    CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                    const QString& nome_munic, const QString& uf, int limit, const QString& pInfo) const;

    static platform::net::SoapRequest ConsultaCepRequest(const QString& pHashAut, const QString& cep, const QString& pInfo);
    static platform::net::SoapRequest ConsultaEnderecoRequest(const QString& pHashAut, const QString& endereco,
                                                              const QString& bairro, const QString& nome_munic,
                                                              const QString& uf, int limit, const QString& pInfo);
    // The array of an answer (Fault and malformed answers raise).
    static CepStructArray ReadAnswer(const QByteArray& xml);

private:
    CepStructArray call(const platform::net::SoapRequest& request) const;
    QString endpoint_;
};

} // namespace korva::integration
