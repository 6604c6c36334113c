// The NCM table update against a stand-in answering 10 000 NCM records:
// a full import into an empty table, every row changed, an unchanged reply
// skipped (each end to end: request, reading, storing); then both correction
// lists over 10 000 NCM rows and 10 000 classifications, and the
// classification list. Prints medians and fastest runs in milliseconds.
//   korva-bench-ncm [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "fiscal/ClassificacaoFiscal.h"
#include "fiscal/ClassificacaoFiscalAtualizaNcm.h"
#include "fiscal/NcmWebService.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/StandInServer.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace korva;

namespace {

// Builds the service's reply as text, with the same codes for the same count whatever the stamp
// and start date, so that two replies can differ in their dates alone. Both dates are spliced in
// without escaping and must hold no quotes or backslashes.
QByteArray resposta(int quantos, const char* carimbo, const char* inicio)
{
    QByteArray b = "{\"result\":[[";
    for (int i = 0; i < quantos; ++i) {
        // Codes run upward from 10000000, all of eight digits and none repeated. For i = 1234 the
        // code is 10001234 and its formatted form, cut after the fourth and sixth digits,
        // 1000.12.34.
        const QByteArray ncm = QByteArray::number(10000000 + i);
        // The comma goes before every record but the first, so a count of zero still gives valid
        // JSON with an empty inner list.
        if (i) b += ',';
        // Every tenth record, from i = 0 on, has an end of validity, 1 000 in 10 000; the others
        // carry a bare JSON null, which is why the quotes belong to the date's branch.
        b += "{\"data_ultima_atualizacao\":\"" + QByteArray(carimbo) + "\",\"ncm\":\"" + ncm + "\",\"ncm_formatado\":\""
             + ncm.left(4) + '.' + ncm.mid(4, 2) + '.' + ncm.mid(6) + "\",\"descricao\":\"Mercadoria número " + ncm
             + " – descrição\",\"inicio_vigencia\":\"" + inicio + "\",\"fim_vigencia\":" + (i % 10 == 0 ? "\"2024-06-30 00:00:00\"" : "null")
             + ",\"codigo_situacao_pc_fisica\":\"01\",\"aliquota_pis_fisica\":\"1.65\",\"aliquota_cofins_fisica\":\"7.6\"}";
    }
    return b + "]]}";
}

// A median at or over the target's milliseconds ("< N ms...") is marked, as the other benchmarks mark a miss.
void imprime(const char* o, const bench::Tempos& t, const char* alvo)
{
    // Skips the two characters "< " and reads up to the first character that is no number: "< 1000
    // ms (includes...)" gives 1000. A target written another way may read as 0, and every median
    // would then be marked.
    const double limite = std::atof(alvo + 2);
    std::printf("%s: %.1f ms (median, fastest %.1f ms; target %s)%s\n", o, t.mediana, t.menor, alvo,
                t.mediana < limite ? "" : "  ABOVE TARGET");
}

// Every warning answered, none shown.
class Silencio : public platform::ui::Responder {
public:
    // Prints the message and answers OK at once, so that a dialog cannot hold up a run nobody is
    // watching; the text argument is left as it came.
    int answer(const platform::ui::DialogCall& call, QString&) override
    {
        std::printf("  (message: %s)\n", qPrintable(call.text));
        return platform::ui::IDOK;
    }
};

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_ncm");
    auto admin = bench::criaCopia(origem, copia);
    platform::db::ConnectionOptions o;
    o.dbname = copia;
    auto c = std::make_unique<platform::db::Connection>(o);

    test::StandInServer::useTestSettings(QStringLiteral("[fiscal]\npassword=bench"));
    test::StandInServer peer;
    c->execScript(QStringLiteral("insert into korva.config_korva default values"));
    c->run(QStringLiteral("update korva.config_korva set url_base_webservice_fiscal = $1"), {peer.url()});
    module::LibraryLoad();
    module::DBSync(c.get());
    Silencio silencio;
    // The former responder is kept to be put back at the end, because silencio is a local of main
    // and must not stay registered after it is gone.
    auto* anterior = platform::ui::Dialogs::setResponder(&silencio);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The reply is stored only when the request's status is OK. After a failure the table stays as
    // it was and the time covers the request alone.
    const auto atualiza = [] {
        QString corpo, status;
        fiscal::ConsultaNcmWebService(corpo, status);
        if (status == QStringLiteral("OK")) fiscal::GravaNcmWebService(corpo);
    };
    // Both replies are built before the timing starts. They hold the same 10 000 codes with other
    // stamps and start dates, so the second one bears on every row the first one stored.
    const QByteArray primeira = resposta(10000, "2024-07-01 08:00:00", "2022-04-01 00:00:00");
    const QByteArray mudada = resposta(10000, "2024-08-01 08:00:00", "2023-01-01 00:00:00");
    std::printf("reply: 10 000 records, %.1f MB\n", double(primeira.size()) / 1e6);
    peer.setDefault(test::StandInReply::json(200, primeira));
    // Emptying the table is part of each run, so that each run inserts all the rows. The last run
    // leaves the first reply stored, which the next measurement needs.
    const auto cheia = bench::mede(5, [&] {
        c->execScript(QStringLiteral("delete from korva_fis.ncm_ws"));
        atualiza();
    });
    imprime("full import into an empty table", cheia, "< 1000 ms (includes emptying the table)");
    const auto igual = bench::mede(11, atualiza);
    imprime("unchanged reply skipped", igual, "< 150 ms");
    // Each run ends by putting the old stamps back, or the next would find its reply already
    // stored; that update is within the timed body. The start of validity is not put back and
    // stays at 2023-01-01, the date the classifications below are set against.
    const auto muda = bench::mede(5, [&] {
        peer.setDefault(test::StandInReply::json(200, mudada));
        atualiza();
        // Back to the first stamps, outside the timing of the next run's reply.
        c->execScript(QStringLiteral("update korva_fis.ncm_ws set data_ultima_atualizacao = timestamp '2024-07-01 08:00:00'"));
    });
    imprime("every row changed", muda, "< 1500 ms");
    std::printf("rows: %lld\n", c->scalar(QStringLiteral("select count(*) from korva_fis.ncm_ws")).toLongLong());

    // 10 000 classifications: half the NCMs, a tenth of them with another validity.
    c->execScript(QStringLiteral(
        "insert into korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, descricao, codigo_ncm, inicio_vigencia)"
        " select g, g, 'Classificação ' || g, case when g % 2 = 0 then (10000000 + g)::text else (20000000 + g)::text end,"
        " case when g % 20 = 0 then timestamp '2021-01-01' else timestamp '2023-01-01' end from generate_series(1, 10000) g"));
    // The repeated deletes and updates left dead rows in the NCM table, and the classifications
    // are new to the planner, so both tables are vacuumed and analysed before the lists are timed.
    c->execScript(QStringLiteral("VACUUM (ANALYZE) korva_fis.classificacao_fiscal"));
    c->execScript(QStringLiteral("VACUUM (ANALYZE) korva_fis.ncm_ws"));
    auto* ncm = platform::ui::Form::Create<fiscal::TF_Classificacao_Fiscal_Atualiza_NCM>();
    const auto listas = bench::mede(11, [&] { ncm->ReabreConsultasNcm(); });
    // Even g from 2 to 9998 have a code in the NCM table, 4 999 classifications; g = 10000 gives
    // 10010000, one past the last code. Of those, the 499 multiples of 20 start in 2021 instead of
    // 2023, and the 999 multiples of 10 meet a code with an end of validity.
    std::printf("divergent rows %d, expired rows %d\n", ncm->Q_Divergente.RecordCount(), ncm->Q_Expirado.RecordCount());
    imprime("both correction lists opened", listas, "< 300 ms");
    ncm->Free();
    auto* lista = platform::ui::Form::Create<fiscal::TF_Classificacao_Fiscal>();
    const auto classificacoes = bench::mede(11, [&] {
        // Closed first, so that each run opens the list anew and reads its rows again.
        lista->Q_Classificacao_Fiscal.Close();
        lista->Q_Classificacao_Fiscal.Open();
    });
    imprime("classification list opened (10 000 rows)", classificacoes, "< 300 ms");
    lista->Free();

    // Put back while silencio still exists. After that the library lets go of c, c is closed, and
    // only then can the copy be dropped, since PostgreSQL refuses while a session is in it.
    platform::ui::Dialogs::setResponder(anterior);
    module::LibraryExit();
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
