/*
 * Fetches NCM records from a fiscal web service as JSON and stores them in the database. One
 * function sends the request and hands back the body with a status text; another reads that body,
 * checks the records and writes them. Arrays already stored are skipped, recognised by the newest
 * update stamp in the table and the number of rows that carry it. The two report failure
 * differently: the request warns the user and fills the status, while the saving warns and then
 * throws.
 */
#include "fiscal/NcmWebService.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/core/InstallationSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

namespace ui = platform::ui;
namespace net = platform::net;

namespace {

// The short text shown to the user; the Error objects below add the exact cause as their second
// argument.
const QString kErroJson = u"Erro ao ler o arquivo json."_s;

// A redirect is followed only where the credentials were meant to go.
bool mesmaOrigem(const QUrl& a, const QUrl& b)
{
    // A missing port counts as the default one, so https without a port equals https with 443. As
    // the scheme must match too, a redirect from https to http is refused and the credentials do
    // not travel unencrypted.
    const auto porta = [](const QUrl& u) { return u.port(u.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && porta(a) == porta(b);
}

void avisa(const QString& texto) { ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK); }

// One member as its text: null stays null, numbers as the service wrote them.
QJsonValue texto(const QJsonObject& o, const char* nome)
{
    // A missing member, a JSON null and an empty string all become null, so callers have one case
    // to test. A nested list or object is an error.
    const QJsonValue v = o.value(QLatin1String(nome));
    if (v.isNull() || v.isUndefined()) return QJsonValue::Null;
    if (v.isString()) return v.toString().isEmpty() ? QJsonValue(QJsonValue::Null) : v;
    // Seventeen significant digits are enough to read back the same double.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? u"1"_s : u"0"_s;
    throw platform::Error(kErroJson, u"O campo \"%1\" não é um valor simples."_s.arg(QLatin1String(nome)));
}

// A malformed date throws in ConverteDataJson instead of turning into null, so a bad value is not
// stored as a missing one.
QJsonValue data(const QJsonObject& o, const char* nome)
{
    const QJsonValue v = texto(o, nome);
    if (v.isNull()) return v;
    const QDateTime d = ConverteDataJson(v.toString());
    return d.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(d.toString(u"yyyy-MM-dd HH:mm:ss"_s));
}

QJsonValue numero(const QJsonObject& o, const char* nome)
{
    const QJsonValue v = texto(o, nome);
    if (v.isNull()) return v;
    bool ok = false;
    v.toString().trimmed().toDouble(&ok);
    if (!ok) throw platform::Error(kErroJson, u"O campo \"%1\" não é um número: \"%2\"."_s.arg(QLatin1String(nome), v.toString()));
    return v.toString().trimmed();
}

// A records array checked and turned into the rows the database stores.
struct Lote {
    QJsonArray linhas;
    // Stamp of the first record only; invalid when that record has none.
    QDateTime primeiroCarimbo;
};

// One bad record throws and so rejects the whole array. Only ncm is mandatory: the other members
// may be missing and become null, and members not listed here are dropped.
Lote leLote(const QJsonValue& elemento)
{
    if (!elemento.isArray()) throw platform::Error(kErroJson, u"Um elemento de \"result\" não é uma lista de registros."_s);
    Lote lote;
    const QJsonArray registros = elemento.toArray();
    for (qsizetype i = 0; i < registros.size(); ++i) {
        if (!registros[i].isObject()) throw platform::Error(kErroJson, u"Um registro de NCM não é um objeto."_s);
        const QJsonObject r = registros[i].toObject();
        const QJsonValue ncm = texto(r, "ncm");
        if (ncm.isNull()) throw platform::Error(kErroJson, u"Um registro de NCM não tem o código \"ncm\"."_s);
        QJsonObject linha{
            {u"ncm"_s, ncm},
            {u"ncm_formatado"_s, texto(r, "ncm_formatado")},
            {u"descricao"_s, texto(r, "descricao")},
            {u"inicio_vigencia"_s, data(r, "inicio_vigencia")},
            {u"fim_vigencia"_s, data(r, "fim_vigencia")},
            {u"codigo_situacao_pc_fisica"_s, texto(r, "codigo_situacao_pc_fisica")},
            {u"aliquota_pis_fisica"_s, numero(r, "aliquota_pis_fisica")},
            {u"aliquota_cofins_fisica"_s, numero(r, "aliquota_cofins_fisica")},
            {u"data_ultima_atualizacao"_s, data(r, "data_ultima_atualizacao")},
        };
        if (i == 0) {
            const QJsonValue c = linha.value(u"data_ultima_atualizacao"_s);
            if (!c.isNull()) lote.primeiroCarimbo = QDateTime::fromString(c.toString(), u"yyyy-MM-dd HH:mm:ss"_s);
        }
        lote.linhas.append(linha);
    }
    return lote;
}

} // namespace

// Blank text and the word null give a null date; anything else must be a full date and time, or it
// throws.
QDateTime ConverteDataJson(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.compare(u"null"_s, Qt::CaseInsensitive) == 0) return {};
    // Exactly "yyyy-mm-dd hh:nn:ss": a date without its time is another layout.
    static const QRegularExpression formato(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s);
    QDateTime d;
    if (formato.match(t).hasMatch()) d = QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_s);
    // One test covers two errors: a wrong layout leaves d unset, and a day such as 30 February
    // fits the pattern but is not a valid date.
    if (!d.isValid()) throw platform::Error(kErroJson, u"Data inválida no arquivo json: \"%1\"."_s.arg(t));
    return d;
}

// Returns the newest stored stamp and sets quantos to the number of rows that share it. When the
// table has no stamp, the date is null and the count 0.
QDateTime DataUltimaAtualizacaoNcm(int& quantos)
{
    auto& c = platform::db::Database::Get(u"Data_Base"_s).connection();
    QSqlQuery& q = c.run(u"SELECT data_ultima_atualizacao, count(*)\n"
                          "  FROM korva_fis.ncm_ws\n"
                          " WHERE data_ultima_atualizacao = (SELECT max(data_ultima_atualizacao) FROM korva_fis.ncm_ws)\n"
                          " GROUP BY data_ultima_atualizacao"_s,
                         {});
    quantos = 0;
    if (!q.next()) return {};
    quantos = q.value(1).toInt();
    return q.value(0).toDateTime();
}

// On success corpo holds the body and status stays "OK". On the failures handled here corpo stays
// empty, and status carries the message the user has been shown.
void ConsultaNcmWebService(QString& corpo, QString& status)
{
    corpo.clear();
    status = u"OK"_s;
    const QString base = framework::ParametroSistema(u"URL_BASE_WEBSERVICE_FISCAL"_s).toString().trimmed();
    if (base.isEmpty()) {
        status = u"É necessário parametrizar a URL Base no Config."_s;
        avisa(status);
        return;
    }
    // Trailing slashes are dropped, so a base address set with or without them gives the same
    // request.
    QString base_ = base;
    while (base_.endsWith(u'/')) base_.chop(1);
    net::HttpRequest pedido;
    pedido.method = "GET";
    pedido.url = QUrl(base_ + QLatin1String(kRotaNcm));
    pedido.header("Content-Type", "application/json").header("Accept", "application/json");
    pedido.basicAuth(QLatin1String(kUsuarioFiscal),
                     platform::InstallationSettings::current().value(QLatin1String(kSenhaFiscal)).toString());
    // Kept apart because pedido.url changes with each redirect; every hop is compared with the
    // first address, not with the one before it.
    const QUrl origem = pedido.url;
    try {
        net::HttpReply resposta;
        for (int saltos = 0;; ++saltos) {
            resposta = net::HttpClient().send(pedido);
            // A 3xx reply without a Location cannot be followed, so it leaves the loop and is
            // reported below as an error.
            if (resposta.status < 300 || resposta.status > 399 || resposta.header("Location").isEmpty()) break;
            const QUrl destino = pedido.url.resolved(QUrl(QString::fromUtf8(resposta.header("Location"))));
            // Tested before sending again, because the next request carries the same credentials.
            // saltos runs from 0, so five redirects are followed and a sixth is refused.
            if (!mesmaOrigem(origem, destino) || saltos >= 5) {
                status = u"O serviço fiscal redirecionou para outro endereço (%1); a consulta não foi enviada para lá."_s.arg(
                    destino.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
                avisa(status);
                return;
            }
            pedido.url = destino;
        }
        if (resposta.ok()) {
            corpo = QString::fromUtf8(resposta.body);
            return;
        }
        // The service's own text is preferred; the status code and reason are used only when the
        // body is empty.
        const QString texto = QString::fromUtf8(resposta.body).trimmed();
        if (texto.isEmpty())
            status = resposta.status == 403 ? u"403 : Permissão negada"_s
                                              : u"%1 : %2"_s.arg(resposta.status).arg(QString::fromUtf8(resposta.reason));
        else
            status = texto;
        avisa(status);
    } catch (const net::NetworkError& e) {
        status = e.message();
        avisa(status);
    }
}

// Returns the number of records sent to the database, 0 when there is nothing new.
int GravaNcmWebService(const QString& corpo)
{
    int quantosGuardados = 0;
    // Read once before any writing, so all arrays are compared with the same stored state.
    const QDateTime ultimo = DataUltimaAtualizacaoNcm(quantosGuardados);

    // The whole reply is read and checked before anything is written.
    std::vector<Lote> lotes;
    try {
        QJsonParseError erro{};
        const QJsonDocument doc = QJsonDocument::fromJson(corpo.toUtf8(), &erro);
        if (erro.error != QJsonParseError::NoError || !doc.isObject())
            throw platform::Error(kErroJson, u"Resposta do serviço fiscal ilegível: %1."_s.arg(erro.errorString()));
        const QJsonValue resultado = doc.object().value(u"result"_s);
        if (!resultado.isArray()) throw platform::Error(kErroJson, u"A resposta não tem a lista \"result\"."_s);
        // An empty list or a plain first value returns 0 without a warning. An object passes this
        // test, but leLote then refuses it, as it accepts only lists.
        const QJsonArray lista = resultado.toArray();
        // A first element that is a plain value means there is no data.
        if (lista.isEmpty() || !(lista.first().isArray() || lista.first().isObject())) return 0;
        for (const QJsonValue& elemento : lista) {
            // An array the stored stamp and count show as known is neither checked nor written.
            if (elemento.isArray() && quantosGuardados > 0 && elemento.toArray().size() == quantosGuardados
                && elemento.toArray().first().isObject()) {
                // With 3 rows stored under the newest stamp, an array of 3 whose first record has
                // that stamp is skipped; one of 4 is read in full.
                const QJsonValue c = elemento.toArray().first().toObject().value(u"data_ultima_atualizacao"_s);
                if (c.isString() && ultimo.isValid()
                    && QDateTime::fromString(c.toString().trimmed(), u"yyyy-MM-dd HH:mm:ss"_s) == ultimo)
                    continue;
            }
            lotes.push_back(leLote(elemento));
        }
    } catch (const platform::Error&) {
        avisa(kErroJson);
        throw;
    }

    platform::db::Database& base = platform::db::Database::Get(u"Data_Base"_s);
    int gravados = 0;
    for (const Lote& lote : lotes) {
        if (lote.linhas.isEmpty()) continue;
        if (lote.primeiroCarimbo.isValid() && lote.primeiroCarimbo == ultimo && lote.linhas.size() == quantosGuardados) continue;
        try {
            // One transaction per array, the records in batches of upserts.
            framework::ExecutaEmTransacao(base, [&] {
                // 4500 records go in batches of 2000, 2000 and 500. They share one transaction, so
                // a failure in the third undoes the first two, while arrays saved earlier remain.
                constexpr qsizetype kPorVez = 2000;
                for (qsizetype i = 0; i < lote.linhas.size(); i += kPorVez) {
                    QJsonArray parte;
                    for (qsizetype j = i; j < std::min(i + kPorVez, lote.linhas.size()); ++j) parte.append(lote.linhas[j]);
                    base.connection().run(u"SELECT pkg_classificacao_fiscal.grava_ncm_ws($1::jsonb)"_s,
                                          {QString::fromUtf8(QJsonDocument(parte).toJson(QJsonDocument::Compact))});
                }
            });
        } catch (const platform::Error&) {
            avisa(kErroJson);
            throw;
        }
        // Reached only after the array's transaction has ended without an error.
        gravados += int(lote.linhas.size());
    }
    return gravados;
}

} // namespace korva::fiscal
