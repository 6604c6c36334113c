// The SOAP envelope written for the postal-code service and the reader of
// the answers such services send.
#include "integration/CepServico.h"
#include "platform/net/Soap.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace korva;
using integration::CepStructArray;
using integration::IXPDCep;

namespace {

// An answer of ConsultaCep with the array's elements inline.
QByteArray inlineAnswer(const QByteArray& items)
{
    // The return element announces "CepStruct[]" without a size, so the reader has to take the
    // count from the elements it finds. The items are inserted as they stand, with no escaping:
    // pass finished markup, or an empty array for an answer without addresses.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<soap:Body><ns1:ConsultaCepResponse xmlns:ns1=\"urn:U_XPD-IXPDCep\">"
           "<return enc:arrayType=\"ns2:CepStruct[]\" xsi:type=\"enc:Array\">" +
           items + "</return></ns1:ConsultaCepResponse></soap:Body></soap:Envelope>";
}

// The code and the city vary, the rest is fixed. Both arguments are copied straight into the
// markup, so a value with "&" or "<" would make the answer malformed.
QByteArray item(const char* cep, const char* munic)
{
    return QByteArray("<item><cod_munic>3550308</cod_munic><cep>") + cep +
           "</cep><endereco>RUA AUGUSTA</endereco><uf>SP</uf><nome_munic>" + munic +
           "</nome_munic><bairro>CONSOLAÇÃO</bairro></item>";
}

} // namespace

TEST(SoapTest, TheRequestIsAnRpcEncodedEnvelopeWithTypedParameters)
{
    // The hash carries "&" and "<" so that escaping shows: "h&sh<" has to arrive as
    // "h&amp;sh&lt;".
    const auto r = IXPDCep::ConsultaCepRequest(QStringLiteral("h&sh<"), QStringLiteral("12345678"), QStringLiteral("SR: CL:"));
    // The envelope is compared as one string, so the prefixes, the order of the attributes and
    // parameters and the closing line feed are all part of what is fixed here. A harmless change
    // to the writer's layout fails this too.
    EXPECT_EQ(QString::fromUtf8(r.envelope()),
              QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                  " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                  " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                  "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                  "<NS1:ConsultaCep xmlns:NS1=\"urn:U_XPD-IXPDCep\">"
                  "<pHashAut xsi:type=\"xsd:string\">h&amp;sh&lt;</pHashAut>"
                  "<cep xsi:type=\"xsd:string\">12345678</cep>"
                  "<pInfo xsi:type=\"xsd:string\">SR: CL:</pInfo>"
                  "</NS1:ConsultaCep></SOAP-ENV:Body></SOAP-ENV:Envelope>\n"));
    // The operation's name is what follows "#"; the second request below gets "ConsultaEndereco"
    // there from the same pattern.
    EXPECT_EQ(r.soapAction(IXPDCep::SoapActionPattern), QStringLiteral("urn:U_XPD-IXPDCep#ConsultaCep"));

    // This request mixes accented text, null strings and an integer, and is checked piece by piece
    // instead of as a whole.
    const auto e = IXPDCep::ConsultaEnderecoRequest(QStringLiteral("h"), QStringLiteral("AVENIDA SÃO JOÃO"), QString(),
                                                    QStringLiteral("SÃO PAULO"), QStringLiteral("SP"), 30, QString());
    const QString xml = QString::fromUtf8(e.envelope());
    EXPECT_TRUE(xml.contains(QStringLiteral("<endereco xsi:type=\"xsd:string\">AVENIDA SÃO JOÃO</endereco>"))) << xml.toStdString();
    // A null string is still written, as an open and close pair with its type; the parameter is
    // not left out.
    EXPECT_TRUE(xml.contains(QStringLiteral("<bairro xsi:type=\"xsd:string\"></bairro>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<limit xsi:type=\"xsd:int\">30</limit>"))) << xml.toStdString();
    // The city goes before the state, the order in which the arguments are passed.
    EXPECT_TRUE(xml.indexOf(QStringLiteral("<nome_munic")) < xml.indexOf(QStringLiteral("<uf")));
    EXPECT_EQ(e.soapAction(IXPDCep::SoapActionPattern), QStringLiteral("urn:U_XPD-IXPDCep#ConsultaEndereco"));
}

TEST(SoapTest, InlineAndMultiReferenceAnswersReadTheSame)
{
    // Every value here is reached through a reference: return leads to #1, the array, whose items
    // lead to #2 and #3, and the street of #2 leads on to #4. The structs stand in the body as 3,
    // then 2, so a reader that went by document order instead of by the items would return them
    // swapped.
    const QByteArray multiRef =
        "<?xml version=\"1.0\"?>"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
        " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">\n"
        "  <SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n"
        "    <NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_XPD-IXPDCep\">\n"
        "      <return href=\"#1\"/>\n"
        "    </NS1:ConsultaCepResponse>\n"
        "    <SOAP-ENC:Array id=\"1\" SOAP-ENC:arrayType=\"NS2:CepStruct[2]\">\n"
        "      <item href=\"#2\"/>\n"
        "      <item href=\"#3\"/>\n"
        "    </SOAP-ENC:Array>\n"
        "    <NS2:CepStruct id=\"3\" xmlns:NS2=\"urn:ActionWebService\"><cod_munic>3550308</cod_munic><cep>01310200</cep>"
        "<endereco>AVENIDA PAULISTA</endereco><uf>SP</uf><nome_munic>São Paulo</nome_munic><bairro>BELA VISTA</bairro>"
        "</NS2:CepStruct>\n"
        "    <NS2:CepStruct id=\"2\" xmlns:NS2=\"urn:ActionWebService\"><cod_munic>3550308</cod_munic><cep>01310100</cep>"
        "<endereco href=\"#4\"/><uf>SP</uf><nome_munic>São Paulo</nome_munic><bairro xsi:nil=\"true\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/></NS2:CepStruct>\n"
        "    <xsd:string id=\"4\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">AVENIDA PAULISTA &amp; CIA</xsd:string>\n"
        "  </SOAP-ENV:Body>\n"
        "</SOAP-ENV:Envelope>";
    const CepStructArray m = IXPDCep::ReadAnswer(multiRef);
    // Fatal on purpose: the lines below index both elements.
    ASSERT_EQ(m.size(), 2);
    // The first item points to id 2, which is the later struct in the document.
    EXPECT_EQ(m[0].cep, QStringLiteral("01310100"));
    // Two steps in one value: the reference to #4 is followed and "&amp;" is decoded.
    EXPECT_EQ(m[0].endereco, QStringLiteral("AVENIDA PAULISTA & CIA"));
    // The element is marked xsi:nil. Qt compares a null and an empty QString as equal, so either
    // one passes.
    EXPECT_EQ(m[0].bairro, QString());
    EXPECT_EQ(m[1].cep, QStringLiteral("01310200"));
    EXPECT_EQ(m[1].nome_munic, QStringLiteral("São Paulo"));

    // The same fields read from elements that hold their values directly, in the order they are
    // written.
    const CepStructArray i = IXPDCep::ReadAnswer(inlineAnswer(item("12345678", "São Paulo") + item("87654321", "Osasco")));
    ASSERT_EQ(i.size(), 2);
    EXPECT_EQ(i[0].cod_munic, QStringLiteral("3550308"));
    EXPECT_EQ(i[0].bairro, QStringLiteral("CONSOLAÇÃO"));
    EXPECT_EQ(i[1].cep, QStringLiteral("87654321"));
    EXPECT_EQ(i[1].nome_munic, QStringLiteral("Osasco"));
    // An array with no items is a valid answer that found nothing, not an error.
    EXPECT_TRUE(IXPDCep::ReadAnswer(inlineAnswer("")).isEmpty());
}

TEST(SoapTest, FaultsAndBrokenAnswersRaiseWithTheirText)
{
    // The envelope prefix is "s" here, unlike in the other answers, so a Fault has to be
    // recognised whatever prefix its sender chose.
    const QByteArray fault =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
        "<faultcode>s:Server</faultcode><faultstring>Hash de autenticação inválido</faultstring>"
        "</s:Fault></s:Body></s:Envelope>";
    try {
        IXPDCep::ReadAnswer(fault);
        ADD_FAILURE() << "a Fault was read as an answer";
    } catch (const platform::net::SoapFault& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Hash de autenticação inválido"));
        // The code is handed on as written, with its prefix.
        EXPECT_EQ(f.code(), QStringLiteral("s:Server"));
    }

    // "not closed" cuts 12 of the 16 characters of the final closing tag and leaves "</so". In
    // "references in a ring", #a leads to #b and #b back to #a, so a reader that followed
    // references without a check would never come to an end.
    const struct {
        const char* caso;
        QByteArray xml;
    } broken[] = {
        {"not closed", inlineAnswer(item("1", "x")).chopped(12)},
        {"not XML", "<html><body>502 Bad Gateway</body></html>"},
        {"empty", ""},
        {"no response element", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body/></s:Envelope>"},
        {"dangling reference", inlineAnswer("<item href=\"#9\"/>")},
        {"references in a ring",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r><return href=\"#a\"/></r>"
         "<x id=\"a\" href=\"#b\"/><x id=\"b\" href=\"#a\"/></s:Body></s:Envelope>"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.caso);
        // Handlers are tried in order: a SoapFault ends in the first one and fails the case, so
        // just the other errors get their text checked.
        try {
            IXPDCep::ReadAnswer(b.xml);
            ADD_FAILURE() << "read as an answer";
        } catch (const platform::net::SoapFault&) {
            ADD_FAILURE() << "taken for a Fault";
        } catch (const platform::Error& e) {
            // The opening words are fixed; what follows them may differ from case to case.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Resposta do serviço inválida"))) << e.message().toStdString();
        }
    }
}
