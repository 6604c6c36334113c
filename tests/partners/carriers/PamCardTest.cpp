/*
 * Checks the PamCard SOAP client from its vocabulary tables up to HTTPS exchanges. Context and
 * field enums become a request, the request becomes an envelope, and the returned key/value pairs
 * become a result with a numeric code. The first tests call those stages directly, without a
 * network. The later ones run the full call against a local TLS server, which hands out queued
 * replies and keeps the requests it received. They share the process-wide installation settings,
 * so they load a configuration before calling the client and drop it afterwards.
 */
#include "platform/net/PamCard.h"
#include "platform/core/InstallationSettings.h"
#include "platform/net/Soap.h"
#include "tests/support/StandInServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace korva::platform::net::pamcard;
using korva::platform::Error;
using korva::platform::net::NetworkError;
using korva::platform::net::NetworkFailure;
using korva::platform::net::SoapFault;
using korva::test::StandInReply;
using korva::test::StandInServer;
using korva::test::StandInTls;

namespace {

const QString kNs = QStringLiteral("http://webservice.pamcard.jee.pamcary.com.br");

// Keeps order and duplicates, so comparing the result with a list checks the sequence sent as well
// as the set of keys.
QStringList keysOf(const requestTO& r)
{
    QStringList out;
    for (const fieldTO& f : r.fields()) out << f.key();
    return out;
}

// Keys and values go into the XML unescaped, so a caller has to pass text that is already valid
// XML, such as "Cartão &amp; cia". The two-argument arg() replaces both marks in one pass, so a
// key containing a percent mark cannot disturb the value. An empty list gives an empty return
// element.
QByteArray answer(const QList<std::pair<QString, QString>>& pairs)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                 "<S:Body><ns2:executeResponse xmlns:ns2=\"%1\"><return>")
                      .arg(kNs);
    for (const auto& [k, v] : pairs) xml += QStringLiteral("<fields><key>%1</key><value>%2</value></fields>").arg(k, v);
    return (xml + QStringLiteral("</return></ns2:executeResponse></S:Body></S:Envelope>")).toUtf8();
}

// Starts from the JSON reply helper and replaces its whole header list, so the reply carries the
// XML content type alone.
StandInReply soap(int status, const QByteArray& body)
{
    StandInReply r = StandInReply::json(status, body);
    r.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    return r;
}

// The two-argument arg() consumes the first two marks and leaves the third for the number. The
// section and key names have to match what the PamCard settings reader looks up.
QString settingsFor(const StandInServer& s, int timeoutMs = 2000)
{
    return QStringLiteral("[pamcard]\nhost=%1\nnamespace=%2\ntimeout_ms=%3\n").arg(s.url(), kNs).arg(timeoutMs);
}

} // namespace

TEST(PamCardVocabulary, TitlesKeysAndFields)
{
    // Adding or removing an enum member has to come with a new count here, because the loop
    // further down walks the title table from zero to this count.
    EXPECT_EQ(TFieldsCount, 274);
    const QList<std::pair<TContext, QString>> contexts = {
        {cFinCard, "FindCard"},       {cFindFavored, "FindFavored"},
        {cFindRNTRC, "FindRNTRC"},    {cFindFleet, "FindFleet"},
        {cInsertCardFreight, "InsertCardFreight"}, {cInsertFreightContract, "InsertFreightContract"},
        {cCancelTrip, "CancelTrip"},  {cCloseFreightContract, "CloseFreightContract"}};
    for (const auto& [c, name] : contexts) EXPECT_EQ(TTComunicacaoPamCard::contextTitle(c), name);

    // Spot keys across the groups; the two card members share a key.
    EXPECT_EQ(TTComunicacaoPamCard::fieldsTitle(fContratanteDocNum), "viagem.contratante.documento.numero");
    EXPECT_EQ(TTComunicacaoPamCard::fieldsTitle(fCartaoNum), "viagem.cartao.numero");
    EXPECT_EQ(TTComunicacaoPamCard::fieldsTitle(fCartaoNumero), "viagem.cartao.numero");
    // These numbers pin enum positions. A member inserted ahead of one of them shifts it, and a
    // title table read by position would then pair fields with the wrong keys.
    EXPECT_EQ(int(fCartaoNumero), 20);
    EXPECT_EQ(int(FCargaPerfil), 84);
    EXPECT_EQ(TTComunicacaoPamCard::fieldsTitle(fDoc4PessoaFiscal2EndCep), "viagem.documento4.pessoafiscal2.endereco.cep");
    EXPECT_EQ(int(fDoc1PessoaFiscal2tipo), 238);
    EXPECT_EQ(TTComunicacaoPamCard::fieldsTitle(fAnttCancelamentoMotivo), "viagem.antt.cancelamento.motivo");
    // Freight item keys are templates: the %s stays in the title and is replaced by the item
    // number when the request is built.
    EXPECT_EQ(TTComunicacaoPamCard::fieldsTitle(fFreteItemTipo), "viagem.frete.item%s.tipo");
    EXPECT_EQ(TTComunicacaoPamCard::fieldsTitle(fFreteItemValor), "viagem.frete.item%s.valor");
    // Every key is a dotted "viagem." name.
    for (int i = 0; i < TFieldsCount; ++i)
        EXPECT_TRUE(TTComunicacaoPamCard::fieldsTitle(TFields(i)).startsWith("viagem.")) << i;

    EXPECT_EQ(TTComunicacaoPamCard::getFields(cFinCard),
              (AFields{fContratanteDocNum, fUnidadeDocTipo, fUnidadeDocNum, fCartaoNum}));
    EXPECT_TRUE(TTComunicacaoPamCard::getFields(cInsertCardFreight).isEmpty());

    EXPECT_EQ(TReturnPamCard::status(cFinCard), "viagem.cartao.status.descricao");
    EXPECT_EQ(TReturnPamCard::status(cCancelTrip), "");
    // Commas and points are exchanged in a single pass. Two successive replacements would not do:
    // turning points into commas first and then commas into points would make "1.234,56" into
    // "1.234.56".
    EXPECT_EQ(TReturnPamCard::TrocaVirgPPto("1.234,56"), "1,234.56");
    EXPECT_EQ(TReturnPamCard::TrocaVirgPPto(""), "");
    EXPECT_EQ(TReturnPamCard::TrocaVirgPPto("a,b.c"), "a.b,c");

    TReturnPamCard r;
    EXPECT_EQ(r.toString(), "");
    r.ArrayReturn = {{"viagem.mensagem.codigo", "0"}, {"viagem.mensagem.descricao", "OK"}};
    // Each pair is preceded by a carriage return, so the text starts with one, and an empty list
    // gives an empty string.
    EXPECT_EQ(r.toString(), "\rviagem.mensagem.codigo - 0\rviagem.mensagem.descricao - OK");
}

TEST(PamCardBuilder, SkipsEmptyValuesAndNumbersFreightItems)
{
    struct Case {
        const char* name;
        ARFields fields;
        QStringList keys;
    };
    // The item number is a counter raised by each non-empty type, and a freight value takes the
    // counter as it stands. With types "1" and "2" the keys get item1 and item2. An empty type is
    // skipped without counting, so the following type "2" is still item1. A value that comes
    // before the first type gets item0.
    const QList<Case> cases = {
        {"all empty: context alone", {{fCartaoNum, ""}, {fContratanteDocNum, ""}}, {}},
        {"two items", {{fFreteItemTipo, "1"}, {fFreteItemValor, "10"}, {fFreteItemTipo, "2"}, {fFreteItemValor, "20"}},
         {"viagem.frete.item1.tipo", "viagem.frete.item1.valor", "viagem.frete.item2.tipo", "viagem.frete.item2.valor"}},
        {"empty type does not count",
         {{fFreteItemTipo, ""}, {fFreteItemValor, ""}, {fFreteItemTipo, "2"}, {fFreteItemValor, "20"}},
         {"viagem.frete.item1.tipo", "viagem.frete.item1.valor"}},
        {"value before any type is item 0", {{fFreteItemValor, "5"}, {fFreteItemTipo, "1"}},
         {"viagem.frete.item0.valor", "viagem.frete.item1.tipo"}},
        {"both card members sent, caller's order",
         {{fCartaoNumero, "9"}, {fContratanteDocNum, "1"}, {fCartaoNum, "9"}},
         {"viagem.cartao.numero", "viagem.contratante.documento.numero", "viagem.cartao.numero"}},
    };
    for (const Case& c : cases) {
        const requestTO r = TTComunicacaoPamCard::buildRequest(cInsertFreightContract, c.fields);
        EXPECT_EQ(r.context(), "InsertFreightContract") << c.name;
        EXPECT_EQ(keysOf(r), c.keys) << c.name;
        // The flag has to follow what survived the skipping: it is false when fields were given
        // but their values were empty.
        EXPECT_EQ(r.fieldsSpecified(), !c.keys.isEmpty()) << c.name;
    }
    // Values go as given: nothing converted.
    const requestTO r = TTComunicacaoPamCard::buildRequest(cFinCard, {{fCartaoNum, " 0012,50 "}});
    // value(0) returns a default element when the list is empty, so a dropped field fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(r.fields().value(0).value(), " 0012,50 ");
}

TEST(PamCardEnvelope, GoldenRequestAndAnswerReading)
{
    const requestTO r = TTComunicacaoPamCard::buildRequest(
        cFinCard, {{fContratanteDocNum, "12345678000199"}, {fUnidadeDocTipo, ""}, {fCartaoNum, "4000<&>"}});
    // The text is compared in full, with the declaration, prefixes and final newline. The empty
    // document type leaves no fields element, and "4000<&>" comes out escaped.
    const QByteArray golden =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
        "<ns:execute xmlns:ns=\"http://webservice.pamcard.jee.pamcary.com.br\"><arg0><context>FindCard</context>"
        "<fields><key>viagem.contratante.documento.numero</key><value>12345678000199</value></fields>"
        "<fields><key>viagem.cartao.numero</key><value>4000&lt;&amp;&gt;</value></fields>"
        "</arg0></ns:execute></soapenv:Body></soapenv:Envelope>\n";
    EXPECT_EQ(QString::fromUtf8(r.envelope(kNs)), QString::fromUtf8(golden)) << r.envelope(kNs).toStdString();
    // Only the body element is qualified: arg0 sits in no namespace.
    QXmlStreamReader x(r.envelope(kNs));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("arg0")) {
            EXPECT_TRUE(x.namespaceUri().isEmpty());
        }

    // A request with no field writes only the context.
    EXPECT_FALSE(TTComunicacaoPamCard::buildRequest(cFinCard, {}).envelope(kNs).contains("<fields>"));

    const responseTO got = ReadExecuteResponse(answer({{"a", "0"}, {"b", "Cartão &amp; cia"}, {"c", ""}}));
    // Stops here on a wrong count, since the lines below index the list. The pair with an empty
    // value still counts on reading, although building a request drops such pairs.
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[1].key(), "b");
    EXPECT_EQ(got[1].value(), "Cartão & cia");
    EXPECT_EQ(got[2].value(), "");

    try {
        ReadExecuteResponse("<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault>"
                            "<faultcode>S:Server</faultcode><faultstring>Contexto inválido</faultstring></S:Fault></S:Body></S:Envelope>");
        FAIL() << "a fault must raise";
    } catch (const SoapFault& f) {
        EXPECT_EQ(f.message(), "Contexto inválido");
        EXPECT_EQ(f.code(), "S:Server");
    }
    // One input is truncated XML, the other is well-formed but holds no SOAP answer. Both have to
    // raise, so that neither passes for an empty list of pairs.
    EXPECT_THROW(ReadExecuteResponse("<S:Envelope xmlns:S=\"x\"><a>"), Error);
    EXPECT_THROW(ReadExecuteResponse("<html>erro</html>"), Error);
}

// A fresh trusted server is built for each test, with the settings pointing at its address.
// TearDown unsets the variable and loads again, because otherwise the loaded settings would still
// name a server that no longer exists.
class PamCardServerTest : public ::testing::Test {
protected:
    StandInServer server{StandInTls::Trusted};
    void SetUp() override { StandInServer::useTestSettings(settingsFor(server)); }
    void TearDown() override
    {
        qunsetenv("KORVA_SETTINGS");
        korva::platform::InstallationSettings::load();
    }
};

TEST_F(PamCardServerTest, SuccessPostsTheEnvelopeAndReadsPairsInOrder)
{
    server.push(soap(200, answer({{"viagem.mensagem.codigo", "0"}, {"viagem.mensagem.descricao", "Sucesso"},
                                  {"viagem.cartao.status.descricao", "ATIVO"}})));
    // The result code comes from the first pair by position, whatever its key: the failure test
    // below gets its code error from a key named "c".
    const auto r = TTComunicacaoPamCard::getPamCard(cFinCard, {{fContratanteDocNum, "1"}, {fCartaoNum, "42"}});
    EXPECT_EQ(r->codigoResultado, 0);
    ASSERT_EQ(r->ArrayReturn.size(), 3);
    EXPECT_EQ(r->ArrayReturn[2].codigo, "viagem.cartao.status.descricao");
    EXPECT_EQ(r->ArrayReturn[2].valor, "ATIVO");
    // The server's own record shows what was really sent: one POST, with a SOAPAction header that
    // is a pair of quotes around nothing.
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/sistemapamcard/services/WSTransacional");
    EXPECT_EQ(got[0].header("SOAPAction"), "\"\"");
    EXPECT_TRUE(got[0].header("Content-Type").startsWith("text/xml"));
    EXPECT_TRUE(got[0].body.contains("<context>FindCard</context>"));
    EXPECT_TRUE(got[0].body.contains("<key>viagem.cartao.numero</key><value>42</value>"));

    // Blanks around the code are trimmed, so " 17 " reads as 17. A non-zero code is a result for
    // the caller and raises nothing.
    server.push(soap(200, answer({{"viagem.mensagem.codigo", " 17 "}, {"viagem.mensagem.descricao", "Cartão bloqueado"}})));
    EXPECT_EQ(TTComunicacaoPamCard::getPamCard(cFinCard, {})->codigoResultado, 17);

    // No pairs: code 0, nothing in the list (the callers judge it).
    server.push(soap(200, answer({})));
    const auto empty = TTComunicacaoPamCard::getPamCard(cFinCard, {});
    EXPECT_EQ(empty->codigoResultado, 0);
    EXPECT_TRUE(empty->ArrayReturn.isEmpty());
}

TEST_F(PamCardServerTest, EveryFailureRaisesWithItsMessage)
{
    const QByteArray fault = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault>"
                             "<faultcode>S:Client</faultcode><faultstring>Chave desconhecida</faultstring>"
                             "</S:Fault></S:Body></S:Envelope>";
    StandInReply silent = soap(200, answer({{"c", "0"}}));
    silent.delayMs = 3000;
    struct Case {
        const char* name;
        StandInReply reply;
        QString message;
    };
    // A 500 reply with a fault in its body gives the fault's text, while one without gives the
    // HTTP status. With status 200, an unreadable body and a code that is not a number each have
    // their own message.
    const QList<Case> cases = {
        {"soap fault", soap(500, fault), "Chave desconhecida"},
        {"403", soap(403, "proibido"), "O serviço PamCard respondeu HTTP 403 Forbidden."},
        {"500 without fault", soap(500, "<html/>"), "O serviço PamCard respondeu HTTP 500 Internal Server Error."},
        {"malformed xml", soap(200, "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"),
         "Resposta do serviço PamCard ilegível."},
        {"empty body", soap(200, ""), "Resposta do serviço PamCard ilegível."},
        {"non-numeric code", soap(200, answer({{"c", "OK"}})),
         "O serviço PamCard respondeu um código de resultado que não é número: \"OK\"."},
    };
    for (const Case& c : cases) {
        server.push(c.reply);
        try {
            TTComunicacaoPamCard::getPamCard(cFinCard, {{fCartaoNum, "1"}});
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }

    // A server that never answers: the configured time-out ends it.
    StandInServer::useTestSettings(settingsFor(server, 300));
    // The reply is held for 3000 ms against a limit of 300 ms, so the client has to give up long
    // before an answer could arrive.
    server.push(silent);
    try {
        TTComunicacaoPamCard::getPamCard(cFinCard, {});
        ADD_FAILURE() << "time-out: no error";
    } catch (const NetworkError& e) {
        EXPECT_EQ(e.kind(), NetworkFailure::Timeout);
    }
}

TEST_F(PamCardServerTest, ClosedPortUntrustedCaAndMissingSettings)
{
    // The scheme is changed to https and the port is closed, so the failure has to be reported as
    // a refused connection and not as a TLS error.
    StandInServer::useTestSettings(QStringLiteral("[pamcard]\nhost=%1\nnamespace=%2\n")
                                       .arg(StandInServer::refusedUrl().replace("http:", "https:"), kNs));
    try {
        TTComunicacaoPamCard::getPamCard(cFinCard, {});
        ADD_FAILURE() << "closed port: no error";
    } catch (const NetworkError& e) {
        EXPECT_EQ(e.kind(), NetworkFailure::Refused);
    }

    // The CA is not in the settings: the server's certificate is refused and
    // nothing reaches it.
    QTemporaryDir dir;
    QFile conf(dir.filePath("korva.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(settingsFor(server).toUtf8());
    // Closing flushes the text to disk before load() opens the file by name. The temporary
    // directory has to live until then, since its destructor removes the file.
    conf.close();
    qputenv("KORVA_SETTINGS", conf.fileName().toLocal8Bit());
    korva::platform::InstallationSettings::load();
    try {
        TTComunicacaoPamCard::getPamCard(cFinCard, {});
        ADD_FAILURE() << "untrusted: no error";
    } catch (const NetworkError& e) {
        EXPECT_EQ(e.kind(), NetworkFailure::Tls);
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // A client certificate that cannot be read fails before anything is sent.
    StandInServer::useTestSettings(settingsFor(server) + "client_certificate=/nonexistent/cert.pem\nclient_key=/nonexistent/key.pem\n");
    EXPECT_THROW(TTComunicacaoPamCard::getPamCard(cFinCard, {}), NetworkError);
    EXPECT_TRUE(server.requests().isEmpty());

    // With no PamCard section the call raises its own error type, which lets a caller tell an
    // installation without the service from a network failure.
    StandInServer::useTestSettings(QString());
    EXPECT_FALSE(PamCardSettings::current().configured());
    EXPECT_THROW(TTComunicacaoPamCard::getPamCard(cFinCard, {}), PamCardNotConfigured);
}
