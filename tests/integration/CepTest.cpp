// "Pesquisa CEP" against a stand-in of the postal-code service: what is sent,
// what an answer writes into the city and postal-code tables, the failures,
// and the search window through its controls.
#include "integration/Cep.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/StandInServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

using namespace korva;
using namespace korva::test;
using namespace Qt::StringLiterals;
namespace ui = korva::platform::ui;
using integration::TF_CEP;

namespace {

const QString kCaminho = u"/WS/ConsultaCepWS.dll/soap/IXPDCep"_s;

// The operation name becomes the element "<operation>Response", and itens is pasted in as it is,
// so it must already be well-formed XML. An empty itens gives an empty array, which the look-up
// must treat as not found rather than as a failure.
QByteArray envelope(const QByteArray& operation, const QByteArray& itens)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<SOAP-ENV:Body><NS1:" + operation + "Response xmlns:NS1=\"urn:U_XPD-IXPDCep\">"
           "<return xsi:type=\"SOAP-ENC:Array\">" + itens + "</return></NS1:" + operation + "Response>"
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The values are not escaped, so a "&" or "<" in one of them would make the answer malformed. The
// state goes before the city in the argument list. Passing all six to one arg() call replaces the
// markers in a single pass, so a "%1" inside a value would not be expanded again.
QByteArray item(const QString& ibge, const QString& cep, const QString& rua, const QString& uf, const QString& cidade,
                const QString& bairro)
{
    return (u"<item><cod_munic>%1</cod_munic><cep>%2</cep><endereco>%3</endereco><uf>%4</uf><nome_munic>%5</nome_munic>"
            u"<bairro>%6</bairro></item>"_s)
        .arg(ibge, cep, rua, uf, cidade, bairro)
        .toUtf8();
}

StandInReply soap(const QByteArray& body, int status = 200)
{
    StandInReply r = StandInReply::json(status, body);
    // Assigning the list replaces whatever headers json() had set, so the answer is labelled as
    // XML while keeping the status and body given above.
    r.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    return r;
}

// The same answer with its elements as multi-reference values.
const QByteArray kMultiRef =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<SOAP-ENV:Body><NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_XPD-IXPDCep\"><return href=\"#1\"/></NS1:ConsultaCepResponse>"
    "<SOAP-ENC:Array id=\"1\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><item href=\"#2\"/></SOAP-ENC:Array>"
    "<NS2:CepStruct id=\"2\" xmlns:NS2=\"urn:ActionWebService\"><cod_munic>3550308</cod_munic><cep>04567000</cep>"
    "<endereco>RUA FUNCHAL</endereco><uf>SP</uf><nome_munic>São Paulo</nome_munic><bairro>VILA OLÍMPIA</bairro>"
    "</NS2:CepStruct></SOAP-ENV:Body></SOAP-ENV:Envelope>";

class CepTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        configura(servidor.url() + kCaminho);
        // nextval must come before currval, which fails in a session that has not yet drawn from
        // the sequence. Both columns therefore get the same number, and the seeded city reads
        // "1=1:São Paulo/SP:3550308" in cidades(). Cities added by the tests start at 2.
        db.exec(u"insert into korva_fin.cidade values (nextval('korva_fin.sq_cidade'), currval('korva_fin.sq_cidade'),"
                " 'São Paulo', 'SP', 3550308)"_s);
        cep = ui::Form::Create<TF_CEP>();
    }
    void TearDown() override
    {
        // Problems met while a scripted modal window was open are reported here. The list is
        // static, so it is cleared afterwards to keep it out of the next test.
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(u',').toStdString();
        ui::ModalDriver::clear();
        cep->Free();
        // Events still queued after the form is released are run before the base fixture takes its
        // environment down.
        QApplication::processEvents();
        ModuleFixture::TearDown();
    }
    static void configura(const QString& endpoint)
    {
        // These limits are tied to numbers in the tests: the 1500 ms idle limit must stay below
        // the 3000 ms delay of the slow reply, and the 400 ms lock limit must stay between the 350
        // and 3000 ms checked in the lock test. The hash_aut value must match the one used to
        // build the expected requests.
        StandInServer::useTestSettings(u"idle_timeout_ms=1500\n[cep]\nendpoint=%1\nhash_aut=h4sh-da-instalação\n"
                                       u"[database]\nlookup_lock_timeout_ms=400\n"_s.arg(endpoint));
    }
    // Rows read "id=codigo:descricao/uf:ibge" in id order. Without the coalesce, a null IBGE code
    // would make the row's whole text null, and string_agg would silently drop that city.
    QString cidades() { return db.scalar(u"select string_agg(id_cidade || '=' || codigo || ':' || descricao || '/' || uf || ':' ||"
                                         " coalesce(codigo_municipio_ibge::text, '-'), ',' order by id_cidade) from korva_fin.cidade"_s).toString(); }
    // A null bairro shows as nothing after the last colon, as in "99999-999:RUA DO CHAMADOR:1:".
    // With no rows string_agg returns null, which reads as an empty string and compares equal to
    // QString(). The query also sees rows not yet committed by the application's transaction,
    // which the transaction test relies on.
    QString ceps() { return db.scalar(u"select string_agg(cep || ':' || logradouro || ':' || codigo_cidade || ':' || coalesce(bairro, ''), ','"
                                      " order by cep) from korva_fin.cep"_s).toString(); }
    // Does nothing unless KORVA_SHOTS names a directory, which must exist because saving an image
    // does not create it. The result of save() is not checked, so a failed picture does not fail
    // the test.
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVA_SHOTS");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        w->grab().toImage().save(QDir(dir).filePath(name + u".png"_s));
    }

    StandInServer servidor;
    TF_CEP* cep = nullptr;
};

} // namespace

TEST_F(CepTest, TheCodeTravelsWithoutItsHyphenInTheServicesEnvelope)
{
    servidor.push(soap(envelope("ConsultaCep", item(u"3550308"_s, u"01310100"_s, u"AVENIDA PAULISTA"_s, u"SP"_s,
                                                    u"São Paulo"_s, u"BELA VISTA"_s))));
    ASSERT_EQ(cep->Consulta(u"01310-100"_s), 0) << cep->UltimaFalha.toStdString();
    const auto pedidos = servidor.requests();
    // Stops the test here if the count differs, because the next line indexes the first request.
    ASSERT_EQ(pedidos.size(), 1);
    const auto& p = pedidos[0];
    EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(p.path, kCaminho.toUtf8());
    EXPECT_EQ(p.header("SOAPAction"), "\"urn:U_XPD-IXPDCep#ConsultaCep\"");
    EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
    // The installation's information comes from the database session.
    const QString info = integration::InformacaoInstalacao();
    EXPECT_TRUE(info.startsWith(u"SR:"_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u" DB:"_s + db.name() + u" U:"_s)) << info.toStdString();
    EXPECT_TRUE(info.endsWith(u" UC:"_s + db.scalar(u"select pg_temp.login()"_s).toString())) << info.toStdString();
    // The expected body comes from the program's own request class, so this proves which values
    // were passed but not how they look in the XML. The literal check on the next line covers that
    // for the postal code.
    EXPECT_EQ(p.body, integration::IXPDCep::ConsultaCepRequest(u"h4sh-da-instalação"_s, u"01310100"_s, info).envelope());
    EXPECT_TRUE(p.body.contains("<cep xsi:type=\"xsd:string\">01310100</cep>"));
    // Nothing of the authentication value in the rows written.
    EXPECT_EQ(db.scalar(u"select count(*) from korva_fin.cep where cep || logradouro || bairro like '%h4sh%'"_s).toInt(), 0);
}

// The cases share one database and build on each other: each expects the rows left by those before
// it, so they cannot be reordered or run alone.
TEST_F(CepTest, AnswersFillTheDataAndKeepTheLocalTablesInStep)
{
    const QString sp = u"1=1:São Paulo/SP:3550308"_s;
    struct Caso {
        const char* caso;
        QString codigo;
        StandInReply resposta;
        int resultado;
        QString cidades;
        QString ceps;
        int pedidos;
    };
    // City ids follow the order of insertion: Osasco takes 2, and "SAO PAULO" takes 3 although its
    // IBGE code 3550308 already belongs to city 1. A shared IBGE code is thus not enough to reuse
    // a city; the name must match exactly, as "São Paulo" does in the multi-reference case, which
    // points to city 1.
    const Caso casos[] = {
        {"a new city, then its postal code", u"12345-678"_s,
         soap(envelope("ConsultaCep", item(u"3534401"_s, u"12345678"_s, u"RUA JOÃO PESSOA"_s, u"SP"_s, u"Osasco"_s, u"CENTRO"_s))), 0,
         sp + u",2=2:Osasco/SP:3534401"_s, u"12345-678:RUA JOÃO PESSOA:2:CENTRO"_s, 1},
        {"a repeat adds nothing", u"12345-678"_s,
         soap(envelope("ConsultaCep", item(u"3534401"_s, u"12345678"_s, u"RUA JOÃO PESSOA"_s, u"SP"_s, u"Osasco"_s, u"CENTRO"_s))), 0,
         sp + u",2=2:Osasco/SP:3534401"_s, u"12345-678:RUA JOÃO PESSOA:2:CENTRO"_s, 1},
        {"a known city is reused, multi-reference answer, accents kept", u"04567-000"_s, soap(kMultiRef), 0,
         sp + u",2=2:Osasco/SP:3534401"_s, u"04567-000:RUA FUNCHAL:1:VILA OLÍMPIA,12345-678:RUA JOÃO PESSOA:2:CENTRO"_s, 1},
        {"only the first element counts; accents or case make another city", u"22222-000"_s,
         soap(envelope("ConsultaCep", item(u"3550308"_s, u"22222000"_s, u"RUA A"_s, u"SP"_s, u"SAO PAULO"_s, u"SÉ"_s) +
                                          item(u"1"_s, u"33333000"_s, u"RUA B"_s, u"RJ"_s, u"Outra"_s, u"X"_s))),
         0, sp + u",2=2:Osasco/SP:3534401,3=3:SAO PAULO/SP:3550308"_s,
         u"04567-000:RUA FUNCHAL:1:VILA OLÍMPIA,12345-678:RUA JOÃO PESSOA:2:CENTRO,22222-000:RUA A:3:SÉ"_s, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Forgets the requests of the previous case, so the count checked below belongs to this
        // one alone.
        servidor.clear();
        servidor.push(c.resposta);
        EXPECT_EQ(cep->Consulta(c.codigo), c.resultado) << cep->UltimaFalha.toStdString();
        EXPECT_EQ(cidades(), c.cidades);
        EXPECT_EQ(ceps(), c.ceps);
        EXPECT_EQ(servidor.requests().size(), c.pedidos);
    }
    // The data of the last look-up, the postal code hyphenated.
    EXPECT_EQ(cep->Dados.CEP, u"22222-000"_s);
    // The id of the city this look-up has just inserted, not that of the seeded city with the same
    // IBGE code.
    EXPECT_EQ(cep->Dados.IDCidade, 3);
    EXPECT_EQ(cep->Dados.CodigoMunicipio, u"3550308"_s);
    EXPECT_EQ(cep->Dados.Municipio, u"SAO PAULO"_s);
    EXPECT_EQ(cep->Dados.Endereco, u"RUA A"_s);
    EXPECT_EQ(cep->Dados.Bairro, u"SÉ"_s);
    EXPECT_EQ(cep->Dados.UF, u"SP"_s);
}

// Separates two outcomes: -1 when the code is malformed or the service finds nothing, and 9 when
// the look-up fails. Neither may leave a row behind, even when the city was inserted before the
// postal code was refused.
TEST_F(CepTest, NotFoundAndEveryFailureWriteNothing)
{
    StandInReply lenta = soap(envelope("ConsultaCep", item(u"1"_s, u"11111111"_s, u"R"_s, u"SP"_s, u"Lenta"_s, u"B"_s)));
    // Twice the configured idle limit of 1500 ms, so the look-up gives up before the answer
    // arrives.
    lenta.delayMs = 3000;
    StandInReply fechada;
    fechada.close = true;
    const QByteArray falha =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><SOAP-ENV:Fault>"
        "<faultcode>SOAP-ENV:Server</faultcode><faultstring>Hash inválido</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body>"
        "</SOAP-ENV:Envelope>";
    struct Caso {
        const char* caso;
        QString codigo;
        StandInReply resposta;
        int resultado;
        int pedidos;
        QString falha; // part of the failure's text
    };
    const Caso casos[] = {
        {"without its hyphen", u"12345678"_s, {}, -1, 0, {}},
        {"hyphen elsewhere", u"1234-5678"_s, {}, -1, 0, {}},
        {"too long", u"12345-6789"_s, {}, -1, 0, {}},
        {"an empty array", u"12345-678"_s, soap(envelope("ConsultaCep", "")), -1, 1, {}},
        {"a Fault", u"12345-678"_s, soap(falha, 500), 9, 1, u"Hash inválido"_s},
        {"500 without a Fault", u"12345-678"_s, soap("<html>erro</html>", 500), 9, 1, u"500"_s},
        {"200 with malformed XML", u"12345-678"_s, soap("<SOAP-ENV:Envelope><SOAP-ENV:Body>"), 9, 1, u"inválida"_s},
        {"connection closed", u"12345-678"_s, fechada, 9, 1, {}},
        {"an IBGE code that is no number", u"12345-678"_s,
         soap(envelope("ConsultaCep", item(u"35A"_s, u"12345678"_s, u"R"_s, u"SP"_s, u"Nova"_s, u"B"_s))), 9, 1, u"35A"_s},
        {"a city written, its postal code refused: neither stays", u"12345-678"_s,
         soap(envelope("ConsultaCep", item(u"1"_s, u"123456789012"_s, u"R"_s, u"SP"_s, u"Nova"_s, u"B"_s))), 9, 1, {}},
        {"time-out", u"12345-678"_s, lenta, 9, 1, {}},
    };
    const QString antes = cidades();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // The malformed codes send no request and leave their reply in the queue; without this the
        // next case would be given that stale reply.
        servidor.clear();
        servidor.push(c.resposta);
        // A marker that tells data left untouched from data that was cleared.
        cep->Dados.CEP = u"antes"_s;
        EXPECT_EQ(cep->Consulta(c.codigo), c.resultado);
        EXPECT_EQ(servidor.requests().size(), c.pedidos);
        // Any text contains the empty string, so cases with {} as falha put no condition on the
        // message.
        EXPECT_TRUE(cep->UltimaFalha.contains(c.falha)) << cep->UltimaFalha.toStdString();
        // A code refused before any request leaves the marker in place. Once a request has gone
        // out the data is cleared, including for the empty array, which also returns -1.
        if (c.resultado == -1 && c.pedidos == 0) { EXPECT_EQ(cep->Dados.CEP, u"antes"_s); }
        else EXPECT_EQ(cep->Dados.CEP, QString());
        EXPECT_EQ(cidades(), antes);
        EXPECT_EQ(ceps(), QString());
    }

    // No peer, an untrusted certificate.
    configura(StandInServer::refusedUrl() + kCaminho);
    EXPECT_EQ(cep->Consulta(u"12345-678"_s), 9);
    StandInServer falso(StandInTls::Untrusted);
    // A good answer is queued so that the certificate is the one thing that can make this look-up
    // fail. The empty request list then shows that the connection was dropped before the
    // authentication value was sent.
    falso.push(soap(envelope("ConsultaCep", item(u"1"_s, u"12345678"_s, u"R"_s, u"SP"_s, u"Nova"_s, u"B"_s))));
    configura(falso.url() + kCaminho);
    EXPECT_EQ(cep->Consulta(u"12345-678"_s), 9);
    EXPECT_TRUE(falso.requests().isEmpty());
    EXPECT_EQ(ceps(), QString());
}

// The caller's transaction holds the rows until it commits; a failure leaves
// it usable, with what it had.
TEST_F(CepTest, RowsGoIntoTheCallersTransaction)
{
    auto& base = database();
    // A second session, which sees the rows only after they are committed.
    auto outra = db.connect();
    base.StartTransaction();
    base.connection().execScript(u"insert into korva_fin.cep values ('99999-999', 'RUA DO CHAMADOR', 1, null)"_s);
    servidor.push(soap(envelope("ConsultaCep", item(u"5300108"_s, u"70040010"_s, u"ESPLANADA"_s, u"DF"_s, u"Brasília"_s, u"ZONA"_s))));
    ASSERT_EQ(cep->Consulta(u"70040-010"_s), 0) << cep->UltimaFalha.toStdString();
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_fin.cep"_s).toInt(), 0);
    // "X" is no number for the IBGE code, so this look-up fails inside the caller's open
    // transaction.
    servidor.push(soap(envelope("ConsultaCep", item(u"X"_s, u"80000000"_s, u"R"_s, u"PR"_s, u"Curitiba"_s, u"B"_s))));
    EXPECT_EQ(cep->Consulta(u"80000-000"_s), 9);
    ASSERT_TRUE(base.InTransaction());
    // The failed look-up undid its own work alone: the caller's row and the row of the earlier
    // successful look-up are both still there.
    EXPECT_EQ(ceps(), u"70040-010:ESPLANADA:2:ZONA,99999-999:RUA DO CHAMADOR:1:"_s);
    base.Commit();
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_fin.cep"_s).toInt(), 2);
}

// Another workstation holding the same new city or postal code in its open
// transaction: the look-up waits only the bound, writes nothing, and once the
// other commits takes its rows.
TEST_F(CepTest, AnotherWorkstationsOpenTransactionHoldsTheLookUpOnlyTheBound)
{
    const StandInReply resposta =
        soap(envelope("ConsultaCep", item(u"3509502"_s, u"13010000"_s, u"RUA BARÃO"_s, u"SP"_s, u"Campinas"_s, u"CENTRO"_s)));
    auto outra = db.connect();
    outra->StartTransaction();
    // The currval in the second statement gives the id drawn in the first, 2, so the postal code
    // points to the new city. Both rows stay uncommitted while the look-up runs.
    outra->execScript(u"insert into korva_fin.cidade values (nextval('korva_fin.sq_cidade'), currval('korva_fin.sq_cidade'),"
                      " 'Campinas', 'SP', 3509502);"
                      "insert into korva_fin.cep values ('13010-000', 'RUA BARÃO', currval('korva_fin.sq_cidade'), 'CENTRO')"_s);
    servidor.push(resposta);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(cep->Consulta(u"13010-000"_s), 9);
    EXPECT_LT(t.elapsed(), 3000);
    // With the lock limit at 400 ms, the lower bound shows that the look-up really waited for the
    // other session and did not fail at once; 350 leaves some slack for timing.
    EXPECT_GE(t.elapsed(), 350);
    outra->Commit();
    // The failed look-up used up the first reply, so the same answer is queued again.
    servidor.push(resposta);
    EXPECT_EQ(cep->Consulta(u"13010-000"_s), 0) << cep->UltimaFalha.toStdString();
    EXPECT_EQ(db.scalar(u"select count(*) from korva_fin.cidade where descricao = 'Campinas'"_s).toInt(), 1);
    EXPECT_EQ(ceps(), u"13010-000:RUA BARÃO:2:CENTRO"_s);
    EXPECT_EQ(cep->Dados.IDCidade, 2);

    // The postal code alone held by the other.
    outra->StartTransaction();
    // City 2 is committed by now, so this time the wait can come from the postal code alone.
    outra->execScript(u"insert into korva_fin.cep values ('13020-000', 'RUA X', 2, 'Y')"_s);
    servidor.push(soap(envelope("ConsultaCep", item(u"3509502"_s, u"13020000"_s, u"RUA X"_s, u"SP"_s, u"Campinas"_s, u"Y"_s))));
    t.restart();
    EXPECT_EQ(cep->Consulta(u"13020-000"_s), 9);
    EXPECT_LT(t.elapsed(), 3000);
    outra->Rollback();
}

TEST_F(CepTest, TheSearchWindowThroughItsControls)
{
    // Must come before the window opens, so that failures shown to the user are collected in
    // errors and can be counted at the end.
    recordErrors();
    const QByteArray lista = envelope("ConsultaEndereco",
                                      item(u"3550308"_s, u"01305000"_s, u"RUA AUGUSTA"_s, u"SP"_s, u"São Paulo"_s, u"CONSOLAÇÃO"_s) +
                                          item(u"3550308"_s, u"01412000"_s, u"RUA AUGUSTA"_s, u"SP"_s, u"São Paulo"_s, u"CERQUEIRA CÉSAR"_s) +
                                          item(u"3550308"_s, u"01413000"_s, u"RUA AUGUSTA"_s, u"SP"_s, u"São Paulo"_s, u"JARDIM PAULISTA"_s));
    // Replies are served in the order queued: the list answers the search started with F3, and the
    // single item answers the look-up made when a row is confirmed.
    servidor.push(soap(lista));
    servidor.push(soap(envelope("ConsultaCep", item(u"3550308"_s, u"01412000"_s, u"RUA AUGUSTA"_s, u"SP"_s, u"São Paulo"_s,
                                                    u"CERQUEIRA CÉSAR"_s))));
    // Pesquisa() does not return until the window closes, so the steps are queued beforehand and
    // run while it is open.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = dynamic_cast<TF_CEP&>(f);
        c.edtEnd->setFocus();
        typeInto(c.edtEnd, u"rua augusta"_s);
        EXPECT_EQ(c.edtEnd->text(), u"RUA AUGUSTA"_s);
        c.edtMunic->setFocus();
        typeInto(c.edtMunic, u"são paulo"_s);
        c.edtUf->setFocus();
        typeInto(c.edtUf, u"sp"_s);
        EXPECT_EQ(c.edtUf->text(), u"SP"_s);
        EXPECT_EQ(c.spnLimite->Value(), 30);
        c.spnLimite->SetValue(5);
        QTest::keyClick(c.edtUf, Qt::Key_F3);
        // A failed ASSERT here leaves the lambda only; the test itself goes on after Pesquisa().
        ASSERT_EQ(c.CDS.RecordCount(), 3);
        QStringList linhas;
        for (c.CDS.First(); !c.CDS.Eof(); c.CDS.Next())
            linhas << c.CDS.FieldByName(u"Cep"_s).AsString() + u" "_s + c.CDS.FieldByName(u"Bairro"_s).AsString();
        EXPECT_EQ(linhas, (QStringList{u"01305-000 CONSOLAÇÃO"_s, u"01412-000 CERQUEIRA CÉSAR"_s, u"01413-000 JARDIM PAULISTA"_s}));
        EXPECT_EQ(c.ActiveControl(), c.DBGrid1);
        // The loop above ran to the end of the data, so the cursor is put back on the first record
        // before Down moves it to the second.
        c.CDS.First();
        QTest::keyClick(c.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(c.CDS.RecNo(), 2);
        shot(&c, u"pesquisa_cep"_s);
        QTest::keyClick(c.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(cep->Pesquisa(), 0) << cep->UltimaFalha.toStdString();
    EXPECT_EQ(errors, QStringList{});
    const auto pedidos = servidor.requests();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].header("SOAPAction"), "\"urn:U_XPD-IXPDCep#ConsultaEndereco\"");
    // The city was typed in lower case and is expected in upper case. The 5 is the limit set in
    // the window in place of its initial 30, and the empty argument is a field the script left
    // blank.
    EXPECT_EQ(pedidos[0].body,
              integration::IXPDCep::ConsultaEnderecoRequest(u"h4sh-da-instalação"_s, u"RUA AUGUSTA"_s, QString(), u"SÃO PAULO"_s,
                                                             u"SP"_s, 5, integration::InformacaoInstalacao())
                  .envelope());
    // Confirming the second row sends its code without the hyphen shown in the grid. This second
    // request is what fills Dados and writes the postal-code row; the search by itself does
    // neither.
    EXPECT_TRUE(pedidos[1].body.contains("<cep xsi:type=\"xsd:string\">01412000</cep>"));
    EXPECT_EQ(cep->Dados.CEP, u"01412-000"_s);
    EXPECT_EQ(cep->Dados.Bairro, u"CERQUEIRA CÉSAR"_s);
    EXPECT_EQ(ceps(), u"01412-000:RUA AUGUSTA:1:CERQUEIRA CÉSAR"_s);

    // Esc: -2, the data as they were; a double click confirms.
    ui::ModalDriver::push([](ui::Form& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_EQ(cep->Pesquisa(), -2);
    EXPECT_EQ(cep->Dados.CEP, u"01412-000"_s);

    // A failing search reaches the error form; the window stays open.
    servidor.clear();
    servidor.push(soap("<html>fora do ar</html>", 500));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = dynamic_cast<TF_CEP&>(f);
        QTest::mouseClick(c.B_Localiza, Qt::LeftButton);
        EXPECT_TRUE(c.isVisible());
        c.B_Cancela->Click();
    });
    // The failed search does not decide the result: the window stayed open, and cancelling it
    // gives the same -2 as Esc.
    EXPECT_EQ(cep->Pesquisa(), -2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u"500"_s)) << errors[0].toStdString();
}
