// "Consulta Cadastro" against a stand-in of the fiscal-document manager (and
// of the postal-code service for the dialog): the request, the day's cache,
// the statuses and the dialog through its controls.
#include "integration/Cep.h"
#include "integration/Sefaz.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/StandInProxy.h"
#include "tests/support/StandInServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

using namespace korva;
using namespace korva::test;
using namespace Qt::StringLiterals;
namespace ui = korva::platform::ui;
using integration::TF_SEFAZ;

namespace {

// Kept with its punctuation, because the request and the cache key are both expected to carry the
// document exactly as passed.
const QString kDocumento = u"11.222.333/0001-81"_s;

// Defaults of one active registration. Tests replace single fields with designated initialisers,
// which must follow the order declared here. The name holds entities on purpose: the tests expect
// "PRE&Ccedil;O &amp; CIA" to be read as "PREÇO & CIA".
struct Cadastro {
    QString ie = u"110042490114"_s;
    QString cSit = u"1"_s;
    QString nome = u"SUPERMERCADOS BOM PRE&Ccedil;O &amp; CIA LTDA"_s;
    QString lgr = u"RUA AUGUSTA"_s;
    QString cpl = u"LOJA 2"_s;
    QString xMun = u"SAO PAULO"_s;
    QString cep = u"01305000"_s;
    bool ender = true;
};

// Builds one registration record. Between them the texts use named, decimal and hexadecimal
// entities, so that one answer exercises each form of decoding. With ender false the whole address
// block is absent, not merely empty.
QString infCad(const Cadastro& c)
{
    QString s = u"<infCad><IE>%1</IE><CNPJ>11222333000181</CNPJ><UF>SP</UF><cSit>%2</cSit><xNome>%3</xNome>"
                u"<xFant>BOM PRE&#199;O</xFant><xRegApur>NORMAL</xRegApur><CNAE>4711302</CNAE>"_s
                    .arg(c.ie, c.cSit, c.nome);
    if (c.ender)
        s += u"<ender><xLgr>%1</xLgr><nro>1500</nro><xCpl>%2</xCpl><xBairro>CONSOLA&#xC7;&Atilde;O</xBairro>"
             u"<cMun>3550308</cMun><xMun>%3</xMun><CEP>%4</CEP></ender>"_s
                 .arg(c.lgr, c.cpl, c.xMun, c.cep);
    return s + u"</infCad>"_s;
}

// Wraps the records in an answer with the given status. extra goes in after the records, which
// lets a test lengthen the answer without changing what is read from it. The "ê" of the reason
// takes two bytes in UTF-8, so the byte size is one more than the character count when the rest is
// ASCII.
QByteArray resposta(const QString& cStat, const QString& cadastros, const QString& extra = {})
{
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsCad versao=\"2.00\"><infCons><verAplic>SP</verAplic>"
            u"<cStat>%1</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF>%2%3</infCons></retConsCad>"_s)
        .arg(cStat, cadastros, extra)
        .toUtf8();
}

// With no items the envelope stays well formed and its return element is empty, which is how the
// dialog test plays an unknown postal code.
QByteArray cepEnvelope(const QByteArray& itens)
{
    return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
           "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_XPD-IXPDCep\"><return>" + itens +
           "</return></NS1:ConsultaCepResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Differs from the registry's address in the street, which lacks "LOJA 2", and in the city's
// spelling, "São Paulo" against "SAO PAULO". The dialog test can thus tell which of the two
// addresses was taken.
const QByteArray kCepAugusta = cepEnvelope(
    "<item><cod_munic>3550308</cod_munic><cep>01305000</cep><endereco>RUA AUGUSTA</endereco><uf>SP</uf>"
    "<nome_munic>São Paulo</nome_munic><bairro>CONSOLAÇÃO</bairro></item>");

class SefazTest : public ModuleFixture {
protected:
    // The settings and the company's parameters are in place before the form is created. The city
    // row carries IBGE code 3550308, the cMun of the built answers, for the case where the answer
    // has no usable city name.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        configura();
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social, cgc) values (1, 'Frigorífico', '12.345.678/0001-95');"
                "select pkg_korva.set_empresa(1);"
                "insert into korva_fin.cidade values (1, 1, 'São Paulo', 'SP', 3550308);"_s);
        parametros(u"127.0.0.1"_s, manager.port());
        sefaz = ui::Form::Create<TF_SEFAZ>();
    }
    // Failures of the modal steps are read before clear() drops them. The form is freed and
    // pending events run before the base fixture takes its own part down.
    void TearDown() override
    {
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(u',').toStdString();
        ui::ModalDriver::clear();
        sefaz->Free();
        QApplication::processEvents();
        ModuleFixture::TearDown();
    }
    // The lines in net go ahead of the [cep] header, so that their keys do not fall into that
    // section. The short bounds keep the failure tests quick: 700 ms for reading an answer and 400
    // ms for waiting on a lock. Tests call this again to change the proxy while the form exists.
    void configura(const QString& net = {})
    {
        StandInServer::useTestSettings(net + u"[cep]\nendpoint=%1/WS/ConsultaCepWS.dll/soap/IXPDCep\nhash_aut=h\n"
                                       u"[edoc]\nread_timeout_ms=700\n[database]\nlookup_lock_timeout_ms=400\n"_s.arg(cep.url()));
    }
    // A second call for the same company changes only host and port; the group, user and password
    // stay as first inserted. The group holds a space and "&", and the password holds "@" and ":",
    // characters that need care in a query string or in credentials.
    void parametros(const QString& host, int porta)
    {
        db.scalar(u"insert into korva_nfe.parametros values (1, $1, $2, 'GRUPO A&B', 'usuário', 's3nh@:x')"
                            u" on conflict (codigo_empresa) do update set edoc_host = excluded.edoc_host, edoc_porta = excluded.edoc_porta"_s,
                            {host, porta});
    }
    // The headers list is replaced as a whole, so the reply goes out with the XML content type
    // alone in it.
    StandInReply xml(const QByteArray& body, int status = 200)
    {
        StandInReply r = StandInReply::json(status, body);
        r.headers = {{"Content-Type", "application/xml"}};
        return r;
    }
    // Sums up the cache as "document/state:length" entries, sorted by document and then by age.
    // The length counts characters, not bytes: '<cStat>111</cStat>' shows as 18. With no rows
    // string_agg gives null, which becomes an empty string here.
    QString cache() { return db.scalar(u"select string_agg(cnpj || '/' || uf || ':' || length(xml), ',' order by cnpj, data)"
                                       " from korva.cache_cadastro"_s).toString(); }
    // Does nothing unless KORVA_SHOTS names a directory. Pending events run first, so that the
    // picture shows the form as last laid out.
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVA_SHOTS");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        w->grab().toImage().save(QDir(dir).filePath(name + u".png"_s));
    }

    // Both servers are members, so they have their ports before SetUp writes them into the
    // settings and the parameters table.
    StandInServer manager;
    StandInServer cep;
    TF_SEFAZ* sefaz = nullptr;
};

} // namespace

TEST_F(SefazTest, TheRequestCarriesTheCompanysKeysAndTheDayAnswersFromTheCache)
{
    // The postal code comes with its hyphen here, while the default has digits only; both forms
    // must end as "01305-000".
    const QByteArray ativa = resposta(u"111"_s, infCad({.cep = u"01305-000"_s}));
    manager.push(xml(ativa));
    EXPECT_EQ(sefaz->ConsultaCNPJ(7, kDocumento, u"SP"_s), 0) << sefaz->XMLCadastro.MotivoRetorno.toStdString();
    auto pedidos = manager.requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].method, "GET");
    // Values are percent-encoded: an unescaped "&" would end the group at "GRUPO A" and start
    // another parameter. The headers below carry the same values unescaped.
    EXPECT_EQ(pedidos[0].path, "/ManagerAPIWeb/nfe/conscad?grupo=GRUPO%20A%26B&cnpj=12.345.678%2F0001-95"
                               "&CNPJConsCad=11.222.333%2F0001-81&UF=SP");
    EXPECT_EQ(pedidos[0].header("encode"), "true");
    EXPECT_EQ(pedidos[0].header("cnpj"), "12.345.678/0001-95");
    EXPECT_EQ(pedidos[0].header("grupo"), "GRUPO A&B");
    // The password contains a colon itself. Basic credentials are divided at the first one, so
    // user and password still come apart correctly; the pair is turned into UTF-8 before base64
    // because of the "á".
    EXPECT_EQ(pedidos[0].header("Authorization"), "Basic " + u"usuário:s3nh@:x"_s.toUtf8().toBase64());

    const auto& x = sefaz->XMLCadastro;
    EXPECT_EQ(x.XML.toUtf8(), ativa);
    EXPECT_EQ(x.SituacaoRetorno, u"111"_s);
    EXPECT_EQ(x.MotivoRetorno, u"Consulta cadastro com uma ocorrência"_s);
    EXPECT_EQ(x.SituacaoCadastro, u"1"_s);
    EXPECT_EQ(x.Nome, u"SUPERMERCADOS BOM PREÇO & CIA LTDA"_s);
    EXPECT_EQ(x.Fantasia, u"BOM PREÇO"_s);
    EXPECT_EQ(x.CNPJ, u"11222333000181"_s);
    EXPECT_EQ(x.IE, u"110042490114"_s);
    EXPECT_EQ(x.Endereco, u"RUA AUGUSTA, LOJA 2"_s);
    EXPECT_EQ(x.Numero, u"1500"_s);
    EXPECT_EQ(x.Bairro, u"CONSOLAÇÃO"_s);
    EXPECT_EQ(x.Cidade, u"SAO PAULO"_s);
    EXPECT_EQ(x.CEP, u"01305-000"_s); // digits kept, then shown hyphenated
    EXPECT_EQ(x.UF, u"SP"_s);
    EXPECT_EQ(x.RegimeApuracao, u"NORMAL"_s);
    EXPECT_EQ(x.CNAE, u"4711302"_s);
    // Cached with the document as passed; the password is in no row.
    EXPECT_EQ(cache(), u"11.222.333/0001-81/SP:%1"_s.arg(ativa.size() - 1 /* "ê" is one character */));
    EXPECT_EQ(db.scalar(u"select count(*) from korva.cache_cadastro where xml like '%s3nh%'"_s).toInt(), 0);

    // Within the day: nothing sent; another state asks again.
    EXPECT_EQ(sefaz->ConsultaCNPJ(7, kDocumento, u"SP"_s), 0);
    EXPECT_EQ(sefaz->XMLCadastro.Nome, u"SUPERMERCADOS BOM PREÇO & CIA LTDA"_s);
    // Still one request in total, so the second look-up was answered from the cached row.
    EXPECT_EQ(manager.requests().size(), 1);
    manager.push(xml(resposta(u"111"_s, infCad({.cSit = u"0"_s}))));
    // The cached row belongs to SP, so RJ goes to the manager. Its answer has cSit 0, and the
    // result is 1, against 0 for an active registration.
    EXPECT_EQ(sefaz->ConsultaCNPJ(7, kDocumento, u"RJ"_s), 1);
    EXPECT_EQ(manager.requests().size(), 2);

    // A host stored with its scheme keeps it: https, its certificate verified.
    StandInServer seguro(StandInTls::Trusted);
    seguro.push(xml(ativa));
    // The leading space must not keep the scheme from being recognised.
    parametros(u" https://localhost"_s, seguro.port());
    // A document not used before is needed here; kDocumento with SP would be answered from the
    // cache and no connection would be made.
    EXPECT_EQ(sefaz->ConsultaCNPJ(7, u"99"_s, u"SP"_s), 0) << sefaz->XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_EQ(seguro.requests().size(), 1);
    StandInServer falso(StandInTls::Untrusted);
    parametros(u"https://localhost"_s, falso.port());
    EXPECT_EQ(sefaz->ConsultaCNPJ(7, u"98"_s, u"SP"_s), -1);
    // The certificate is refused during the TLS handshake, before any HTTP request, so the server
    // never sees the Authorization header.
    EXPECT_TRUE(falso.requests().isEmpty());
    EXPECT_FALSE(sefaz->XMLCadastro.MotivoRetorno.isEmpty());
}

TEST_F(SefazTest, TheLookUpGoesThroughTheInstallationsProxy)
{
    StandInProxy proxy;
    proxy.requireCredentials(u"compras"_s, u"pr0xy:s3nha"_s);
    // The form already exists at this point, so the test also shows that a look-up follows the
    // settings in force when it is made.
    configura(u"proxy=%1\nproxy_user=compras\nproxy_password=pr0xy:s3nha\n"_s.arg(proxy.address()));
    const QByteArray ativa = resposta(u"111"_s, infCad({}));
    manager.push(xml(ativa));
    EXPECT_EQ(sefaz->ConsultaCNPJ(7, kDocumento, u"SP"_s), 0) << sefaz->XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_EQ(sefaz->XMLCadastro.Nome, u"SUPERMERCADOS BOM PREÇO & CIA LTDA"_s);

    // The proxy got the whole address and its own credentials; the manager
    // got the request as it goes without a proxy, its own Basic header with it.
    const QByteArray path = "/ManagerAPIWeb/nfe/conscad?grupo=GRUPO%20A%26B&cnpj=12.345.678%2F0001-95"
                            "&CNPJConsCad=11.222.333%2F0001-81&UF=SP";
    const auto seen = proxy.seen();
    ASSERT_EQ(seen.size(), 1);
    // Plain HTTP through a proxy puts the absolute address in the request line. The manager itself
    // is expected to see the path alone.
    EXPECT_EQ(seen[0].requestLine, "GET http://127.0.0.1:" + QByteArray::number(manager.port()) + path + " HTTP/1.1");
    EXPECT_EQ(seen[0].proxyAuthorization, "Basic " + "compras:pr0xy:s3nha"_ba.toBase64());
    const auto pedidos = manager.requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].path, path);
    EXPECT_EQ(pedidos[0].header("Authorization"), "Basic " + u"usuário:s3nh@:x"_s.toUtf8().toBase64());

    // A proxy that refuses the password: the look-up fails naming the proxy, not the password.
    configura(u"proxy=%1\nproxy_user=compras\nproxy_password=errada\n"_s.arg(proxy.address()));
    // A new document again, since the answer for kDocumento is now cached and would hide the
    // proxy's refusal.
    EXPECT_EQ(sefaz->ConsultaCNPJ(7, u"99"_s, u"SP"_s), -1);
    EXPECT_TRUE(sefaz->XMLCadastro.MotivoRetorno.contains(proxy.address())) << sefaz->XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_FALSE(sefaz->XMLCadastro.MotivoRetorno.contains(u"errada"_s));
    // The count is unchanged: the refused request was not passed on to the manager.
    EXPECT_EQ(manager.requests().size(), 1);
}

// The ages of A and B hold at whatever hour the test runs. Thirty hours back falls before today,
// yet is less than two days: at 03:00 it is 21:00 two days earlier. B is counted from midnight, so
// it is more than two days old at any time of day.
TEST_F(SefazTest, WhatIsCachedAndWhatIsNot)
{
    // Rows of other days: one only yesterday's (not an answer any more), one
    // older than two days (purged with the next cached answer), one without status.
    db.exec(u"insert into korva.cache_cadastro (cnpj, uf, xml, data) values"
            " ('A', 'SP', '<cStat>111</cStat>', localtimestamp(0) - interval '30 hours'),"
            " ('B', 'SP', '<cStat>111</cStat>', date_trunc('day', localtimestamp(0)) - interval '2 days 1 hour'),"
            " ('C', 'SP', '<xMotivo>sem status</xMotivo>', localtimestamp(0) - interval '1 hour')"_s);
    // The 4001 blanks alone exceed the limit of 4000 characters, whatever the length of the record
    // beside them.
    const QByteArray grande = resposta(u"111"_s, infCad({}), QString(4001, u' '));
    const QByteArray semStatus = "<retConsCad><infCad><xNome>X</xNome></infCad></retConsCad>";
    struct Caso {
        const char* caso;
        QString documento;
        QByteArray corpo;
        int resultado;
        QString cache;
    };
    // The cases build on one another and must keep their order. The first two leave the three rows
    // as they were; the third replaces C's row and purges B; the fourth replaces A's. Both new
    // lengths come from one number, because cSit 0 and cSit 1 make answers of equal length, and
    // arg() fills each occurrence of %1.
    const Caso casos[] = {
        {"over 4000 characters: used, not cached", u"D"_s, grande, 0,
         u"A/SP:18,B/SP:18,C/SP:29"_s},
        {"without cStat: used, not cached", u"E"_s, semStatus, -1, u"A/SP:18,B/SP:18,C/SP:29"_s},
        {"a cached row without cStat is asked again, and older rows go", u"C"_s, resposta(u"111"_s, infCad({})), 0,
         u"A/SP:18,C/SP:%1"_s.arg(resposta(u"111"_s, infCad({})).size() - 1)},
        {"yesterday's row is asked again", u"A"_s, resposta(u"111"_s, infCad({.cSit = u"0"_s})), 1,
         u"A/SP:%1,C/SP:%1"_s.arg(resposta(u"111"_s, infCad({})).size() - 1)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Clearing before each case makes the count of one request below refer to that case alone.
        manager.clear();
        manager.push(xml(c.corpo));
        EXPECT_EQ(sefaz->ConsultaCNPJ(1, c.documento, u"SP"_s), c.resultado);
        EXPECT_EQ(manager.requests().size(), 1);
        // The record keeps the whole answer even when it was too long, or lacked the status, to be
        // cached.
        EXPECT_EQ(sefaz->XMLCadastro.XML.toUtf8(), c.corpo);
        EXPECT_EQ(cache(), c.cache);
    }
    // The newest row with a status answers.
    db.exec(u"insert into korva.cache_cadastro (cnpj, uf, xml, data) values"
            " ('F', 'MT', '<cStat>111</cStat><infCad><xNome>VELHA</xNome></infCad>', localtimestamp(0) - interval '3 hours'),"
            " ('F', 'MT', '<cStat>111</cStat><infCad><xNome>NOVA</xNome></infCad>', localtimestamp(0) - interval '2 hours'),"
            " ('F', 'MT', '<infCad><xNome>SEM STATUS</xNome></infCad>', localtimestamp(0) - interval '1 hour')"_s);
    manager.clear();
    // The newest of the three rows has no cStat and is passed over, so the one from two hours ago
    // answers with "NOVA". It has status 111 but no cSit, and the result is 1.
    EXPECT_EQ(sefaz->ConsultaCNPJ(1, u"F"_s, u"MT"_s), 1);
    EXPECT_EQ(sefaz->XMLCadastro.Nome, u"NOVA"_s);
    EXPECT_TRUE(manager.requests().isEmpty());
}

TEST_F(SefazTest, StatusesAnswersAndFailures)
{
    // The registration is stored with dots while the answer's IE has digits only; the customer's
    // case below matches just when punctuation is ignored.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome) values (1, 1, 'Cliente');"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, cgc, inscricao_estadual)"
            " values (1, 1, 'Cliente', '11222333000181', '110.042.490.222')"_s);
    struct Caso {
        const char* caso;
        StandInReply resposta;
        int resultado;
        QString nome;    // of the record afterwards
        QString motivo;  // part of MotivoRetorno
        QString cidade;
        QString cep;
    };
    // With status 112 the walk goes from record to record until one is active or carries the
    // customer's own registration; if none does, the last one read stands. In the third case
    // "DOIS" has no address block, so the city and postal code read from "UM" remain. In the 403
    // case the body holds status 111, yet the HTTP status decides and the result is -1.
    const Caso casos[] = {
        {"112: the first inactive, the second active", xml(resposta(u"112"_s,
             infCad({.ie = u"1"_s, .cSit = u"0"_s, .nome = u"PRIMEIRA"_s}) +
             infCad({.ie = u"2"_s, .nome = u"SEGUNDA"_s, .lgr = u"RUA DOIS"_s, .cep = u"02000000"_s}))),
         0, u"SEGUNDA"_s, u"ocorrência"_s, u"SAO PAULO"_s, u"02000-000"_s},
        {"112: the customer's registration stops the walk, inactive", xml(resposta(u"112"_s,
             infCad({.ie = u"110042490222"_s, .cSit = u"0"_s, .nome = u"DO CLIENTE"_s}) + infCad({.nome = u"ATIVA"_s}))),
         1, u"DO CLIENTE"_s, u"ocorrência"_s, u"SAO PAULO"_s, u"01305-000"_s},
        {"112: none stops, the last without address keeps the one before", xml(resposta(u"112"_s,
             infCad({.ie = u"1"_s, .cSit = u"0"_s, .nome = u"UM"_s}) +
             infCad({.ie = u"2"_s, .cSit = u"0"_s, .nome = u"DOIS"_s, .ender = false}))),
         1, u"DOIS"_s, u"ocorrência"_s, u"SAO PAULO"_s, u"01305-000"_s},
        {"the city by its IBGE code when xMun is -", xml(resposta(u"111"_s, infCad({.xMun = u"-"_s}))), 0,
         u"SUPERMERCADOS BOM PREÇO & CIA LTDA"_s, u"ocorrência"_s, u"São Paulo"_s, u"01305-000"_s},
        {"another status", xml(resposta(u"259"_s, QString())), -1, QString(), u"ocorrência"_s, QString(), QString()},
        {"an exception answer, cleaned", xml("EspdManNFeException|Erro na comunica\xc3\xa7\xc3\xa3o; com a SEFAZ|exception"),
         -1, QString(), u"Erro na comunicação com a SEFAZ"_s, QString(), QString()},
        {"403", xml("<cStat>111</cStat>", 403), -1, QString(), u"403"_s, QString(), QString()},
        {"500", xml("falhou", 500), -1, QString(), u"500"_s, QString(), QString()},
    };
    // One state per case, so that none answers from the cache.
    const char* estados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO"};
    // n is not checked against the array, so estados needs at least as many entries as there are
    // cases.
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        manager.clear();
        manager.push(c.resposta);
        EXPECT_EQ(sefaz->ConsultaCNPJ(1, kDocumento, QString::fromLatin1(estados[n++])), c.resultado);
        const auto& x = sefaz->XMLCadastro;
        // Failing cases expect an empty name, although the same form held a filled record just
        // before: each look-up must start from a blank record.
        EXPECT_EQ(x.Nome, c.nome);
        EXPECT_TRUE(x.MotivoRetorno.contains(c.motivo)) << x.MotivoRetorno.toStdString();
        EXPECT_EQ(x.Cidade, c.cidade);
        EXPECT_EQ(x.CEP, c.cep);
    }
    EXPECT_EQ(sefaz->XMLCadastro.SituacaoRetorno, QString());
    EXPECT_EQ(db.scalar(u"select count(*) from korva.cache_cadastro where xml not like '%<cStat>%'"_s).toInt(), 0);
    // Five rows: the four answers with registrations, and status 259, which has a cStat although
    // it has no record. The exception text, the 403 and the 500 leave none.
    EXPECT_EQ(db.scalar(u"select count(*) from korva.cache_cadastro"_s).toInt(), 5);

    // The exception text loses its markers whatever their case.
    manager.push(xml("EXCEPTION;Rejeição|espdmannfeexception"));
    // The markers, the bar and the semicolon go, and only the message is left.
    EXPECT_EQ(sefaz->ConsultaCNPJ(1, u"X"_s, u"SP"_s), -1);
    EXPECT_EQ(sefaz->XMLCadastro.MotivoRetorno, u"Rejeição"_s);

    // No answer within the read time-out.
    StandInServer lento;
    // The answer is valid but comes after 2000 ms, well past the 700 ms read time-out.
    StandInReply lenta = xml(resposta(u"111"_s, infCad({})));
    lenta.delayMs = 2000;
    lento.push(lenta);
    parametros(u"127.0.0.1"_s, lento.port());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(sefaz->ConsultaCNPJ(1, u"W"_s, u"SP"_s), -1);
    // The bound lies below the 2000 ms delay, so passing it proves that the call gave up instead
    // of waiting for the answer; the distance from 700 ms allows for a slow machine.
    EXPECT_LT(t.elapsed(), 1900);
    EXPECT_TRUE(sefaz->XMLCadastro.MotivoRetorno.contains(u"127.0.0.1"_s)) << sefaz->XMLCadastro.MotivoRetorno.toStdString();

    // Without the company's parameters nothing is sent.
    db.exec(u"delete from korva_nfe.parametros"_s);
    manager.clear();
    // "Y" has no cached row, so the look-up has to reach the point where the missing parameters
    // stop it.
    EXPECT_EQ(sefaz->ConsultaCNPJ(1, u"Y"_s, u"SP"_s), -1);
    EXPECT_EQ(sefaz->XMLCadastro.MotivoRetorno, u"Parametros NFE não configurado para a empresa"_s);
    EXPECT_TRUE(manager.requests().isEmpty());
}

TEST_F(SefazTest, TheHelpersReadTagsAndEntitiesAsTheAnswersNeed)
{
    using integration::DecodificaEntidades;
    using integration::GetValueTag;
    // The first pair wins when a tag is repeated. The next three lines show that a missing opening
    // or closing tag, or a closing tag before its opening one, yields an empty text.
    EXPECT_EQ(GetValueTag(u"a"_s, u"<b><a>um</a><a>dois</a></b>"_s), u"um"_s);
    EXPECT_EQ(GetValueTag(u"a"_s, u"<a>sem fim"_s), QString());
    EXPECT_EQ(GetValueTag(u"a"_s, u"sem início</a>"_s), QString());
    EXPECT_EQ(GetValueTag(u"a"_s, u"</a><a>"_s), QString());
    // What cannot be decoded stays as written: an unknown name, a lone "&" and the character
    // number 0. The numbers 65 and hexadecimal 42 give "A" and "B".
    EXPECT_EQ(DecodificaEntidades(u"A&amp;B &lt;C&gt; &quot;D&quot; &#65;&#x42; &atilde;&Ccedil;&ecirc; &naoexiste; & x &#0;"_s),
              u"A&B <C> \"D\" AB ãÇê &naoexiste; & x &#0;"_s);
}

// Another workstation holding the rows the cache would delete: the answer is
// used, uncached, after no more than the bound.
TEST_F(SefazTest, ACacheWriteThatCannotRunLeavesTheAnswerUsed)
{
    // Five days old, so storing the next answer would have to purge this row.
    db.exec(u"insert into korva.cache_cadastro (cnpj, uf, xml, data) values"
            " ('Z', 'SP', '<cStat>111</cStat>', localtimestamp(0) - interval '5 days')"_s);
    auto outra = db.connect();
    outra->StartTransaction();
    // The delete is left uncommitted on a second connection, which keeps the row locked; a delete
    // from the form's side has to wait for it.
    outra->execScript(u"delete from korva.cache_cadastro where cnpj = 'Z'"_s);
    manager.push(xml(resposta(u"111"_s, infCad({}))));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(sefaz->ConsultaCNPJ(1, kDocumento, u"SP"_s), 0);
    // The lock wait is set to 400 ms in the settings; the wider bound leaves room for the request
    // and for a slow machine.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(sefaz->XMLCadastro.Nome, u"SUPERMERCADOS BOM PREÇO & CIA LTDA"_s);
    outra->Rollback();
    // After the rollback the old row is back and no row for kDocumento exists, so the blocked
    // write left nothing behind.
    EXPECT_EQ(cache(), u"Z/SP:18"_s);
    // The electronic-invoice parameters are the administrator's to write.
    auto usuario = db.connect();
    // The role is changed on a connection of its own, so the fixture's session keeps its rights.
    // Reading stays allowed to this role; only the update is refused.
    usuario->execScript(u"set role korva_user"_s);
    EXPECT_THROW(usuario->execScript(u"update korva_nfe.parametros set edoc_host = 'outro'"_s), platform::DatabaseError);
    EXPECT_EQ(usuario->scalar(u"select count(*) from korva_nfe.parametros"_s).toInt(), 1);
}

TEST_F(SefazTest, TheDialogThroughItsControls)
{
    recordErrors();
    const QByteArray ativa = resposta(u"111"_s, infCad({}));
    // A default reply serves however many requests the dialog sends, so the steps below need not
    // count which look-ups the cache answers.
    manager.setDefault(xml(ativa));

    // Postal code found: the choice shows its address; taking it empties the number.
    cep.push(xml(kCepAugusta));
    // The step is queued before the call because ConsultaNovoCNPJ shows the form modally and
    // returns only once it is closed; the checks run while it is open.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = dynamic_cast<TF_SEFAZ&>(f);
        EXPECT_EQ(s.lblDocumento->text(), u"CNPJ"_s);
        EXPECT_EQ(s.edtDocumento->text(), kDocumento);
        EXPECT_TRUE(s.edtDocumento->isReadOnly());
        EXPECT_FALSE(s.pnlResultado->isVisible());
        EXPECT_EQ(s.lblStatus->text(), u"Selecione a UF do cadastro que deseja consultar e clique em \"Prosseguir\"."_s);
        EXPECT_EQ(s.cbUF->count(), 27);
        const int baixa = s.height();
        s.cbUF->setFocus();
        s.cbUF->SetText(u"AC"_s);
        // Typing a letter must not move the choice: "S" leaves "AC" in place, and the state
        // changes only through SetText here.
        typeInto(s.cbUF, u"S"_s);
        EXPECT_EQ(s.cbUF->Text(), u"AC"_s);
        s.cbUF->SetText(u"SP"_s);
        QTest::mouseClick(s.btnProsseguir, Qt::LeftButton);
        EXPECT_TRUE(s.pnlResultado->isVisible());
        EXPECT_GT(s.height(), baixa);
        EXPECT_EQ(s.lblNome->text(), u"SUPERMERCADOS BOM PREÇO & CIA LTDA"_s);
        // The parts are joined by blanks, with the city and state as "SAO PAULO-SP". The
        // postal-code choice below has no number, since that service gives none, which is why
        // taking it empties Numero.
        EXPECT_EQ(s.rbEnderecoSefaz->text(), u"RUA AUGUSTA, LOJA 2 1500 CONSOLAÇÃO SAO PAULO-SP"_s);
        EXPECT_TRUE(s.rbEnderecoSefaz->isChecked());
        EXPECT_EQ(s.rbEnderecoCep->text(), u"RUA AUGUSTA CONSOLAÇÃO São Paulo-SP"_s);
        EXPECT_EQ(s.lblCep->text(), u"01305-000"_s);
        EXPECT_EQ(s.lblStatus->text(), u"Escolha o endereço e clique em \"Confirmar\"."_s);
        EXPECT_TRUE(s.btnConfirmar->isEnabled());
        shot(&s, u"consulta_cadastro"_s);
        QTest::mouseClick(s.rbEnderecoCep, Qt::LeftButton);
        QTest::mouseClick(s.btnConfirmar, Qt::LeftButton);
    });
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, kDocumento), 0);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(sefaz->XMLCadastro.Endereco, u"RUA AUGUSTA"_s);
    EXPECT_EQ(sefaz->XMLCadastro.Bairro, u"CONSOLAÇÃO"_s);
    EXPECT_EQ(sefaz->XMLCadastro.Cidade, u"São Paulo"_s);
    EXPECT_EQ(sefaz->XMLCadastro.Numero, QString());
    EXPECT_EQ(manager.requests().at(0).path.right(5), "UF=SP");

    // Postal code unknown: 3, the choice disabled; the registry's address stays.
    cep.push(xml(cepEnvelope("")));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = dynamic_cast<TF_SEFAZ&>(f);
        // The panel is hidden again although the call before had shown it, so each call starts
        // from the small form.
        EXPECT_FALSE(s.pnlResultado->isVisible());
        s.cbUF->SetText(u"SP"_s);
        QTest::mouseClick(s.btnProsseguir, Qt::LeftButton);
        EXPECT_TRUE(s.pnlResultado->isVisible());
        EXPECT_FALSE(s.rbEnderecoCep->isEnabled());
        EXPECT_EQ(s.rbEnderecoCep->text(), u"CEP não encontrado!"_s);
        EXPECT_EQ(s.lblStatus->text(), u"CEP não encontrado!"_s);
        QTest::mouseClick(s.btnConfirmar, Qt::LeftButton);
    });
    // The result stays 3 even though the user confirms, which lets the caller know that the postal
    // code was not found.
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, kDocumento), 3);
    EXPECT_EQ(sefaz->XMLCadastro.Endereco, u"RUA AUGUSTA, LOJA 2"_s);
    EXPECT_EQ(sefaz->XMLCadastro.Numero, u"1500"_s);

    // Postal-code service failing: 9 and the question; Yes stays, No cancels.
    cep.setDefault(xml("erro", 500));
    // The answers are used in order: Yes after the first failure keeps the dialog open for a
    // second click, and No after the second closes it with 9. The failing reply is the server's
    // default because both clicks need it.
    dialogs.push(ui::mrYes);
    dialogs.push(ui::mrNo);
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = dynamic_cast<TF_SEFAZ&>(f);
        QTest::mouseClick(s.btnProsseguir, Qt::LeftButton);
        EXPECT_TRUE(s.isVisible());
        EXPECT_FALSE(s.pnlResultado->isVisible());
        EXPECT_EQ(s.lblStatus->text(), u"Problema de comunicação com WebService CEP. Verifique sua conexão com a Internet e"
                                       u" tente consultar novamente."_s);
        QTest::mouseClick(s.btnProsseguir, Qt::LeftButton);
    });
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, kDocumento), 9);
    EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja efetuar nova consulta?"_s, u"Deseja efetuar nova consulta?"_s}));

    // The dialog can be left: an answer shown but not confirmed is no answer.
    cep.push(xml(kCepAugusta));
    // The pushed postal-code reply comes before the failing default set above, so this look-up
    // succeeds and the panel is shown. Cancelling then discards it.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = dynamic_cast<TF_SEFAZ&>(f);
        s.cbUF->SetText(u"SP"_s);
        QTest::mouseClick(s.btnProsseguir, Qt::LeftButton);
        EXPECT_TRUE(s.pnlResultado->isVisible());
        QTest::mouseClick(s.btnCancelar, Qt::LeftButton);
        EXPECT_FALSE(s.isVisible());
    });
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, kDocumento), -1);

    // Closed by its title bar after "&Prosseguir": shown but not confirmed.
    cep.push(xml(kCepAugusta));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = dynamic_cast<TF_SEFAZ&>(f);
        s.cbUF->SetText(u"SP"_s);
        QTest::mouseClick(s.btnProsseguir, Qt::LeftButton);
        // The button being enabled shows that an answer was ready; closing the window must still
        // count as leaving without one.
        EXPECT_TRUE(s.btnConfirmar->isEnabled());
        s.close();
    });
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, kDocumento), -1);

    // The next call closed at once: the answer held before is no answer now.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = dynamic_cast<TF_SEFAZ&>(f);
        // The call before ended with the panel shown and the button enabled. Both must be reset
        // before the form appears, or an old answer could be confirmed for a new call.
        EXPECT_FALSE(s.pnlResultado->isVisible());
        EXPECT_FALSE(s.btnConfirmar->isEnabled());
        s.close();
    });
    EXPECT_EQ(sefaz->ConsultaNovoCNPJ(1, u"11.222.333/0001-81"_s), -1);
    // The record is emptied as well, so a caller reading it after -1 finds nothing of the earlier
    // company.
    EXPECT_EQ(sefaz->XMLCadastro.Nome, QString());
    EXPECT_EQ(sefaz->XMLCadastro.CNPJ, QString());
    EXPECT_EQ(errors, QStringList{});
}
