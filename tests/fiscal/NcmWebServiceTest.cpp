// The NCM table update against a stand-in of the fiscal web service: what is
// sent, what a reply stores, the skip rule, and every failure storing nothing.
#include "fiscal/NcmWebService.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/StandInServer.h"

using namespace korva;
using namespace korva::fiscal;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// SetUp writes this to the settings, the request test expects it in the header, and the failure
// test checks that no warning shows it.
const QString kSenha = u"s3gr3d0-Fiscal"_s;

// Builds one record of a reply. The arguments inicio, fim and pis go in as raw JSON, so the caller
// supplies the quotes, a bare number or null. The formatted code is cut from the plain one:
// 02013000 gives 0201.30.00. The placeholders are numbered and filled in one pass, so their order
// in the text need not follow that of the arguments.
QByteArray registro(const QString& ncm, const QString& descricao, const QString& carimbo,
                    const QString& inicio = u"\"2022-04-01 00:00:00\""_s, const QString& fim = u"null"_s,
                    const QString& pis = u"\"0.65\""_s)
{
    return (u"{\"data_ultima_atualizacao\":\"%3\",\"ncm\":\"%1\",\"ncm_formatado\":\"%4\",\"descricao\":\"%2\","
            u"\"inicio_vigencia\":%5,\"fim_vigencia\":%6,\"codigo_situacao_pc_fisica\":\"01\","
            u"\"aliquota_pis_fisica\":%7,\"aliquota_cofins_fisica\":\"3\"}"_s)
        .arg(ncm, descricao, carimbo, ncm.left(4) + u"."_s + ncm.mid(4, 2) + u"."_s + ncm.mid(6), inicio, fim, pis)
        .toUtf8();
}

// The result holds one array per inner list, and each array is stored as a unit of its own, as the
// database failure test shows.
QByteArray resposta(const QList<QList<QByteArray>>& lotes)
{
    QByteArrayList partes;
    for (const auto& lote : lotes) partes << "[" + lote.join(',') + "]";
    return "{\"result\":[" + partes.join(',') + "]}";
}

class NcmWebServiceTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        // The settings are in place before the base SetUp runs. The 800 ms limits keep the
        // time-out case short: its reply is delayed by 2500 ms and so comes well after them.
        StandInServer::useTestSettings(u"idle_timeout_ms=800\nconnect_timeout_ms=800\n[fiscal]\npassword="_s + kSenha);
        ModuleFixture::SetUp();
        // endereco() runs a plain update, which changes nothing in an empty table, so this row has
        // to exist before the address is set.
        db.exec(u"insert into korva.config_korva default values"_s);
        endereco(server.url());
    }
    void endereco(const QString& url)
    {
        // A null QString is bound as SQL null, the unconfigured state; a blank text is stored as
        // it stands.
        db.scalar(u"update korva.config_korva set url_base_webservice_fiscal = $1"_s, {url.isNull() ? QVariant() : url});
    }
    // Asks and stores, as the update does; the status.
    QString atualiza()
    {
        QString corpo, status;
        ConsultaNcmWebService(corpo, status);
        // The body goes on to be stored just for an OK status; with another one the table is left
        // alone and the caller gets that status back.
        if (status == u"OK"_s) GravaNcmWebService(corpo);
        return status;
    }
    QString linhas()
    {
        // concat_ws skips nulls, so the two validity dates are turned into '-' to keep their
        // places in the text. The outer coalesce gives an empty text for an empty table, where
        // string_agg returns null.
        return db.scalar(u"select coalesce(string_agg(concat_ws('|', ncm, ncm_formatado, descricao,"
                         " coalesce(to_char(inicio_vigencia, 'DD/MM/YYYY HH24:MI:SS'), '-'),"
                         " coalesce(to_char(fim_vigencia, 'DD/MM/YYYY'), '-'), codigo_situacao_pc_fisica,"
                         " aliquota_pis_fisica, aliquota_cofins_fisica, to_char(data_ultima_atualizacao, 'DD/MM/YYYY HH24:MI:SS')),"
                         " ' ; ' order by ncm), '') from korva_fis.ncm_ws"_s)
            .toString();
    }
    int quantas() { return db.scalar(u"select count(*) from korva_fis.ncm_ws"_s).toInt(); }

    StandInServer server;
};

TEST_F(NcmWebServiceTest, TheRequestCarriesTheAccountAndAReplyIsStoredColumnByColumn)
{
    // The first record sends its PIS rate as a quoted text and the second as a bare number; both
    // must end up as numerics with four decimals.
    server.push(StandInReply::json(
        200, resposta({{registro(u"02013000"_s, u"Carnes desossadas de bovino, frescas ou refrigeradas – açougue"_s,
                                 u"2024-03-01 10:00:00"_s),
                        registro(u"02023000"_s, u"Carnes congeladas"_s, u"2024-03-01 10:00:00"_s, u"null"_s,
                                 u"\"2024-12-31 00:00:00\""_s, u"1.65"_s)}})));
    EXPECT_EQ(atualiza(), u"OK"_s);
    ASSERT_EQ(server.requests().size(), 1);
    const StandInRequest pedido = server.requests().first();
    EXPECT_EQ(pedido.method, "GET");
    EXPECT_EQ(pedido.path, "/datasnap/rest/TVelmorraFiscal/NCM/atualizados");
    // Basic authentication is the account and password joined by a colon, as UTF-8, in base64.
    EXPECT_EQ(pedido.header("Authorization"), "Basic " + (u"VelmorraDesktopApplication:"_s + kSenha).toUtf8().toBase64());
    EXPECT_EQ(pedido.header("Content-Type"), "application/json");
    // Accents intact; a null start stays empty, not 30/12/1899; a null end stays empty.
    EXPECT_EQ(linhas(),
              u"02013000|0201.30.00|Carnes desossadas de bovino, frescas ou refrigeradas – açougue|01/04/2022 00:00:00|-|01|0.6500|3.0000|01/03/2024 10:00:00"
              " ; 02023000|0202.30.00|Carnes congeladas|-|31/12/2024|01|1.6500|3.0000|01/03/2024 10:00:00"_s);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(NcmWebServiceTest, AnUnchangedReplyIsSkippedAndOneRecordMoreStoresTheWholeArrayAgain)
{
    const QString carimbo = u"2024-03-01 10:00:00"_s;
    server.push(StandInReply::json(200, resposta({{registro(u"02013000"_s, u"Original"_s, carimbo),
                                                   registro(u"02023000"_s, u"Outra"_s, carimbo)}})));
    ASSERT_EQ(atualiza(), u"OK"_s);
    // Same first stamp, same size: nothing read from it is written.
    server.push(StandInReply::json(200, resposta({{registro(u"02013000"_s, u"Original"_s, carimbo, u"\"2023-01-01 00:00:00\""_s),
                                                   registro(u"02023000"_s, u"Outra"_s, carimbo)}})));
    ASSERT_EQ(atualiza(), u"OK"_s);
    // The second reply carried a start in 2023. The year still being 2022 shows that it was
    // skipped although its status was OK.
    EXPECT_EQ(db.scalar(u"select to_char(inicio_vigencia, 'YYYY') from korva_fis.ncm_ws where ncm = '02013000'"_s).toString(),
              u"2022"_s);
    // One record more: every record of the array again; a known NCM keeps its description.
    server.push(StandInReply::json(
        200, resposta({{registro(u"02013000"_s, u"Descrição nova"_s, carimbo, u"\"2023-01-01 00:00:00\""_s,
                                 u"\"2025-06-30 00:00:00\""_s),
                        registro(u"02023000"_s, u"Outra"_s, carimbo), registro(u"02031100"_s, u"Suínos"_s, carimbo)}})));
    ASSERT_EQ(atualiza(), u"OK"_s);
    EXPECT_EQ(quantas(), 3);
    // Both dates of the known NCM come from the new reply, while the description sent with them is
    // dropped in favour of the stored one.
    EXPECT_EQ(db.scalar(u"select concat_ws('|', descricao, to_char(inicio_vigencia, 'YYYY'), to_char(fim_vigencia, 'DD/MM/YYYY'))"
                        " from korva_fis.ncm_ws where ncm = '02013000'"_s)
                  .toString(),
              u"Original|2023|30/06/2025"_s);
}

TEST_F(NcmWebServiceTest, FailedRequestsWarnAndStoreNothing)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString aviso; // a part of the warning
    };
    StandInReply lento = StandInReply::json(200, resposta({{registro(u"02013000"_s, u"x"_s, u"2024-03-01 10:00:00"_s)}}));
    lento.delayMs = 2500;
    StandInReply redireciona = StandInReply::json(302, "");
    redireciona.headers = {{"Location", "http://127.0.0.2:9/datasnap/rest/TVelmorraFiscal/NCM/atualizados"}};
    // The lambdas only describe each state; they run in the loop, after the address has been reset
    // and the server's queue emptied. A null address and a blank one must give the same warning,
    // and an error reply with a body shows that body.
    const Caso casos[] = {
        {"not configured", [&] { endereco(QString()); }, u"É necessário parametrizar a URL Base no Config."_s},
        {"empty address", [&] { endereco(u" "_s); }, u"É necessário parametrizar a URL Base no Config."_s},
        {"403 without a body", [&] { server.push(StandInReply::json(403, "")); }, u"403 : Permissão negada"_s},
        {"500 with a body", [&] { server.push(StandInReply::json(500, "Falha interna no serviço fiscal")); },
         u"Falha interna no serviço fiscal"_s},
        {"refused", [&] { endereco(StandInServer::refusedUrl()); }, u"Conexão recusada"_s},
        {"time-out", [&] { server.push(lento); }, u"não respondeu em"_s},
        {"credentials over plain http", [&] { endereco(u"http://localhost:%1"_s.arg(server.port())); },
         u"Credenciais não são enviadas sem TLS"_s},
        {"redirect elsewhere", [&] { server.push(redireciona); }, u"O serviço fiscal redirecionou para outro endereço"_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Reset before prepara(), because several cases replace the address and would otherwise
        // pass it on to the next one.
        endereco(server.url());
        server.clear();
        dialogs.clear();
        c.prepara();
        const QString status = atualiza();
        EXPECT_NE(status, u"OK"_s);
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_TRUE(dialogs.calls().first().text.contains(c.aviso)) << dialogs.calls().first().text.toStdString();
        EXPECT_EQ(dialogs.calls().first().type, platform::ui::MsgDlgType::Warning);
        EXPECT_FALSE(dialogs.calls().first().text.contains(kSenha));
        EXPECT_EQ(quantas(), 0);
    }
    // Neither the unconfigured service nor the refused plain-http request reached the server.
    endereco(QString());
    server.clear();
    atualiza();
    endereco(u"http://localhost:%1"_s.arg(server.port()));
    atualiza();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NcmWebServiceTest, ARedirectToTheSameServerIsFollowed)
{
    StandInReply redireciona = StandInReply::json(301, "");
    redireciona.headers = {{"Location", "/v2/ncm"}};
    server.push(redireciona);
    server.push(StandInReply::json(200, resposta({{registro(u"02013000"_s, u"x"_s, u"2024-03-01 10:00:00"_s)}})));
    EXPECT_EQ(atualiza(), u"OK"_s);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].path, "/v2/ncm");
    EXPECT_EQ(quantas(), 1);
}

TEST_F(NcmWebServiceTest, ARepliesThatDoNotReadStoreNothing)
{
    // A good record that stands in an array of its own before the bad one. That it is not stored
    // either shows that the whole reply is read before the first array is written.
    const QByteArray bom = registro(u"02013000"_s, u"x"_s, u"2024-03-01 10:00:00"_s);
    struct Caso {
        const char* nome;
        QByteArray corpo;
        bool erro;
    } casos[] = {
        {"malformed", "{\"result\":[[" + bom + "]", true},
        {"a date without its time", resposta({{bom}, {registro(u"02023000"_s, u"y"_s, u"2024-03-01"_s)}}), true},
        {"a rate that is no number", resposta({{bom}, {registro(u"02023000"_s, u"y"_s, u"2024-03-01 10:00:00"_s,
                                                                u"null"_s, u"null"_s, u"\"abc\""_s)}}),
         true},
        {"no data", "{\"result\":[\"Nenhum registro\"]}", false},
        {"empty result", "{\"result\":[]}", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        server.push(StandInReply::json(200, c.corpo));
        if (c.erro) {
            // A reply that cannot be read both warns and throws, so status never comes back from
            // atualiza(); a readable reply without records is simply OK.
            EXPECT_THROW(atualiza(), platform::Error);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Erro ao ler o arquivo json."_s});
        } else {
            EXPECT_EQ(atualiza(), u"OK"_s);
            EXPECT_TRUE(dialogs.calls().isEmpty());
        }
        EXPECT_EQ(quantas(), 0);
    }
}

TEST_F(NcmWebServiceTest, ADatabaseFailureKeepsTheArraysStoredBeforeIt)
{
    // The reply reads well, so the failure comes while writing. The first array is already stored
    // by then. In the second, 02023000 would fit but is undone together with the 13-digit code
    // that the column refuses, which leaves 02013000 alone in the table.
    server.push(StandInReply::json(
        200, resposta({{registro(u"02013000"_s, u"x"_s, u"2024-03-01 10:00:00"_s)},
                       {registro(u"02023000"_s, u"y"_s, u"2024-03-02 10:00:00"_s),
                        registro(u"0202300099999"_s, u"NCM longo demais para a coluna"_s, u"2024-03-02 10:00:00"_s)}})));
    EXPECT_THROW(atualiza(), platform::Error);
    EXPECT_EQ(dialogs.texts(), QStringList{u"Erro ao ler o arquivo json."_s});
    EXPECT_EQ(db.scalar(u"select string_agg(ncm, ',' order by ncm) from korva_fis.ncm_ws"_s).toString(), u"02013000"_s);
    EXPECT_FALSE(database().InTransaction());
}

TEST(ConverteDataJson, ReadsTheServiceLayoutOnly)
{
    // 2024 is a leap year, so 29 February reads; the same day of 2023 is among the refused texts
    // below, as are a missing time and a T between date and time.
    EXPECT_EQ(ConverteDataJson(u"2024-02-29 13:45:07"_s), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)));
    EXPECT_TRUE(ConverteDataJson(u"null"_s).isNull());
    for (const QString& t : {u"2024-02-29"_s, u"29/02/2024 13:45:07"_s, u"2023-02-29 00:00:00"_s, u"2024-02-29T13:45:07"_s})
        EXPECT_THROW(ConverteDataJson(t), platform::Error) << t.toStdString();
}

} // namespace
