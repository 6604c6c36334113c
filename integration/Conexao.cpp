#include "integration/Conexao.h"

#include "framework/Globais.h"
#include "module/DataModuleLibrary.h"
#include "module/Library.h"
#include "platform/core/InstallationSettings.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QSqlQuery>

#include <optional>

namespace korva::integration {

using platform::Error;
using platform::db::Connection;
using platform::db::ConnectionOptions;
using platform::db::Query;
using platform::net::HttpReply;
using platform::net::HttpRequest;
using platform::net::JsonObject;
using platform::net::JsonValue;
using platform::net::NetworkError;
using platform::net::NetworkFailure;

TConexao* ConexaoAtual = nullptr;

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

const QString kForaDoPadrao = QStringLiteral(
    "Atenção Json fora do padrão esperado pelo Velmorra ERP! Campos esperados: status e message, por favor verifique!");

// Resources under a configured API whose name contains the asked one.
const char* const kRecursoDaApi =
    " from korva_mat.integracao_recurso ir"
    " join korva_mat.integracao_api     ia on ia.id_integracao_api = ir.id_integracao_api"
    " where upper(ia.nome) like ('%'||upper(:nomeApi)||'%')"
    "   and ia.url is not null";

QString textOf(const JsonValue& v)
{
    return v.isString() ? v.toString() : v.isNull() ? QString() : QString::fromUtf8(v.toJson());
}

struct Situacao {
    QString situacao;
    QString ultimaMensagem;
    int pendente;
};

Situacao situacaoDoStatus(int status)
{
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), QStringLiteral("Integração com pendências"), 1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), QStringLiteral("Integração com pendências"), 1};
    if (status == 10061)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), QStringLiteral("Integração com pendências"), 1};
}

QString nomeDaOperacao(int codigo)
{
    switch (codigo) {
    case 0: return QStringLiteral("INCLUSÃO");
    case 1: return QStringLiteral("ALTERAÇÃO");
    case 2: return QStringLiteral("CONSULTA");
    case 3: return QStringLiteral("EXCLUSÃO");
    default: return QStringLiteral("PATCH");
    }
}

// The protocol check failed: the reply itself goes back, the check's text is the message.
struct ForaDoPadrao {
    QString resposta;
};

} // namespace

// ---- lifecycle -------------------------------------------------------------

TConexao::TConexao()
{
    if (!module::DataModule_Library) throw Error(QStringLiteral("Data Base Não Conectado"));
    // The host's server, user and password as DBSync received them; the
    // password stays in memory.
    ConnectionOptions options = module::DataModule_Library->OpcoesConexao();
    const platform::InstallationSettings& settings = platform::InstallationSettings::current();
    // A resource row another session holds must not freeze the screen.
    options.lockTimeoutMs = settings.lockTimeoutMs() > 0 ? settings.lockTimeoutMs() : 10000;
    options.statementTimeoutMs = settings.statementTimeoutMs();
    conexao_ = std::make_unique<Connection>(options);
    ConexaoAfterConnect();
    ConexaoAtual = this;
}

TConexao::~TConexao()
{
    if (ConexaoAtual == this) ConexaoAtual = nullptr;
}

void TConexao::ConexaoAfterConnect()
{
    // The role by membership, as the host enables it: no role password exists.
    conexao_->execScript(QStringLiteral("SET ROLE korva_user"));
}

// ---- look-ups on the host's connection -------------------------------------

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso)
{
    return framework::RecursoApiHabilitado(ANomeApi, ANomeRecurso);
}

namespace {

// One column of the first resource, by one more condition, under a configured
// API whose name contains the asked one; the fallback when none matches.
QString colunaDoRecurso(const QString& coluna, const QString& condicao, const QString& nomeApi, const QString& valor,
                        const QString& fallback)
{
    Query q(kDataBase);
    q.SQL().Add(QStringLiteral("select ir.") + coluna + QString::fromUtf8(kRecursoDaApi));
    q.SQL().Add(QStringLiteral("   and upper(ir.") + condicao + QStringLiteral(") = upper(:valor)"));
    q.SQL().Add(QStringLiteral(" order by ir.id_integracao_recurso"));
    q.ParamByName(QStringLiteral("nomeApi")).SetAsString(nomeApi);
    q.ParamByName(QStringLiteral("valor")).SetAsString(valor);
    q.Open();
    return q.IsEmpty() ? fallback : q.FieldByName(coluna).AsString();
}

} // namespace

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso)
{
    return colunaDoRecurso(QStringLiteral("stored_procedure"), QStringLiteral("nome_recurso"), ANomeApi, ANomeRecurso, ANomeRecurso);
}

QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico)
{
    return colunaDoRecurso(QStringLiteral("nome_recurso"), QStringLiteral("stored_procedure"), ANomeApi, AServico, AServico);
}

qint64 ProximoSequencialConexao(const QString& sequencia)
{
    return qint64(framework::ProximoSequencial(sequencia));
}

int CodigoOperacao(const QString& letra)
{
    switch (letra.isEmpty() ? char16_t(0) : letra.at(0).unicode()) {
    case 'I': return 0;
    case 'U': return 1;
    case 'G': return 2;
    case 'D': return 3;
    default: return 4;
    }
}

// ---- documents -------------------------------------------------------------

QString TConexao::RetornaOperacao(const QString& AOperacao)
{
    const QChar c = AOperacao.isEmpty() ? QChar() : AOperacao.at(0);
    if (c == QLatin1Char('D')) return QStringLiteral("delete");
    if (c == QLatin1Char('I')) return QStringLiteral("insert");
    return QStringLiteral("update");
}

JsonValue TConexao::IdIntegracao(const QString& key)
{
    const QString t = key.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // Digits only: "+5" or " 5" are texts of a key, not its number.
    if (ok && !t.isEmpty() && (t.at(0).isDigit() || t.at(0) == QLatin1Char('-')) && t == key) return JsonValue(n);
    return JsonValue(key);
}

JsonObject TConexao::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao)
{
    JsonObject o;
    o.insert(QStringLiteral("documento"), ADocumento);
    o.insert(QStringLiteral("operacao"), AOperacao);
    o.insert(QStringLiteral("id_integracao"), IdIntegracao(Aid_integracao));
    return o;
}

JsonObject TConexao::MontaJsonErro(const QString& mensagem)
{
    JsonObject o;
    o.insert(QStringLiteral("errorCode"), "404");
    o.insert(QStringLiteral("status"), "Erro");
    o.insert(QStringLiteral("message"), mensagem);
    return o;
}

// ---- the request -----------------------------------------------------------

QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const JsonObject& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    // 1. The document as UTF-8 without a byte-order mark.
    const QByteArray envio = AJson.toJson();
    const QString jsonEnvio = QString::fromUtf8(envio);
    const int operacaoLog = CodigoOperacao(AMetodoLog);

    // 2. The API row, matched by its exact name.
    QSqlQuery& api = conexao_->run(
        QStringLiteral("select id_integracao_api, nome,"
                       "       case when right(url, 1) = '/' then left(url, length(url) - 1) else url end as url,"
                       "       trim(usuario) as usuario, trim(senha) as senha"
                       "  from korva_mat.integracao_api where upper(nome) = $1 order by id_integracao_api"),
        {ANomeApi.toUpper()});
    QString url, usuario, senha;
    if (api.next()) {
        url = api.value(2).toString();
        usuario = api.value(3).toString();
        senha = api.value(4).toString();
    }
    api.finish();
    if (url.isEmpty()) return QString::fromUtf8(MontaJsonErro(QStringLiteral("URL API não informado.")).toJson());

    QString resposta;
    // 10, second road: what goes back in the log, and the text raised after it.
    QString retornoLog, mensagemLog, erro, tecnico;
    int statusLog = 404;
    try {
        // 3 and 4. The request, credentials with the first one.
        HttpRequest r;
        r.url = QUrl(url + QLatin1Char('/') + AServico);
        r.header("Content-Type", "application/json")
            .header("Content-Encoding", "UTF-8")
            .header("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")
            .header("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
        if (!usuario.isEmpty() || !senha.isEmpty()) r.basicAuth(usuario, senha);
        r.body = envio;

        // 5. The method by its letter; any other sends nothing.
        const QChar metodo = AOperacao.isEmpty() ? QChar() : AOperacao.at(0);
        std::optional<HttpReply> reply;
        if (metodo == QLatin1Char('I') || metodo == QLatin1Char('U') || metodo == QLatin1Char('D')) {
            r.method = metodo == QLatin1Char('I') ? "POST" : metodo == QLatin1Char('U') ? "PUT" : "DELETE";
            reply = idHTTP_.send(r);
        }

        // 10, first road: any status outside 2xx, 3xx too (no redirect is followed).
        if (reply && !reply->ok()) {
            AStatusCode = reply->status;
            const QString corpo = QString::fromUtf8(reply->body);
            QString resultado;
            if (reply->status == 403 && corpo.trimmed().isEmpty())
                resultado = QString::fromUtf8(MontaJsonErro(QStringLiteral("403 : Permissão negada")).toJson());
            else if (corpo.trimmed() == QLatin1String("OK"))
                // A failed exchange never reads as success to the caller.
                resultado = QString::fromUtf8(
                    MontaJsonErro(QString::number(reply->status) + QStringLiteral(" : ") + corpo.trimmed()).toJson());
            else
                resultado = corpo;
            GravaLogIntegracao(AServico, operacaoLog, reply->status, Aid_integracao, jsonEnvio, resultado, {}, ANomeApi, {});
            return resultado;
        }

        // 6. The status, and "mensagem" read as "message" once.
        if (reply) {
            AStatusCode = reply->status;
            resposta = QString::fromUtf8(reply->body);
        }
        const qsizetype at = resposta.indexOf(QLatin1String("\"mensagem\""));
        if (at >= 0) resposta.replace(at, 10, QStringLiteral("\"message\""));

        // 7. The protocol check, as plain text.
        if (!resposta.contains(QLatin1String("status")) || !resposta.contains(QLatin1String("message")))
            throw ForaDoPadrao{resposta};

        // 8. The exchange in the log; the reply is its message.
        GravaLogIntegracao(AServico, operacaoLog, AStatusCode, Aid_integracao, jsonEnvio, resposta, {}, ANomeApi, {});

        // 9. The result.
        if (AJsonRetorno != QLatin1String("N")) return resposta;
        const JsonObject o = JsonObject::parse(resposta.toUtf8());
        const JsonValue* status = o.find(QStringLiteral("status"));
        if (!status) return resposta;
        if (textOf(*status) != QLatin1String("OK")) throw Error(textOf(o.value(QStringLiteral("message"))));
        return QStringLiteral("OK");
    } catch (const ForaDoPadrao& f) {
        retornoLog = f.resposta;
        mensagemLog = erro = kForaDoPadrao;
    } catch (const NetworkError& e) {
        // A refused connection is told by its kind, not by the text.
        if (e.kind() == NetworkFailure::Refused) statusLog = 10061;
        erro = e.message();
        tecnico = e.technical();
        retornoLog = QString::fromUtf8(MontaJsonErro(erro).toJson());
    } catch (const Error& e) {
        erro = e.message();
        tecnico = e.technical();
        retornoLog = QString::fromUtf8(MontaJsonErro(erro).toJson());
    }
    // A failure of this write reaches the caller as it is.
    GravaLogIntegracao(AServico, operacaoLog, statusLog, Aid_integracao, jsonEnvio, retornoLog, {}, ANomeApi, mensagemLog);
    throw Error(erro, tecnico);
}

// ---- the log ---------------------------------------------------------------

void TConexao::GravaLogIntegracao(const QString& servico, int operacao, int status, const QString& chave,
                                  const QString& jsonEnvio, const QString& jsonRetorno, const QString& prefixo,
                                  const QString& nomeApi, const QString& mensagem)
{
    // 1 to 3.
    const QString identificador = prefixo.isEmpty() ? nomeDaOperacao(operacao) : prefixo + QLatin1Char(' ') + nomeDaOperacao(operacao);
    const Situacao s = situacaoDoStatus(status);
    const QString mensagemRetorno = mensagem.isEmpty() ? jsonRetorno : mensagem;
    // 4. The resource's name on the host's connection.
    const QString nomeRecurso = RetornaNomeRecurso(nomeApi, servico);
    // Seconds, as the column keeps them; a typed value, not a text in a format.
    QDateTime agora = QDateTime::currentDateTime();
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));

    // One short transaction on the own connection, written by one routine of
    // the database: it locks the resource row, draws the id after the lock,
    // inserts the row, resolves the earlier pending ones and moves the
    // pointer, all or nothing. No resource matched: nothing is logged.
    const auto textoOuNulo = [](const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); };
    conexao_->scalar(QStringLiteral("select korva_mat.grava_log_integracao($1::varchar, $2::varchar, $3::varchar, $4::varchar,"
                                    " $5::varchar, $6::text, $7::text, $8::text, $9::integer, $10::varchar, $11::timestamp)"),
                     {nomeRecurso, servico, identificador, textoOuNulo(chave), s.situacao, textoOuNulo(jsonEnvio),
                      textoOuNulo(jsonRetorno), textoOuNulo(mensagemRetorno), s.pendente, s.ultimaMensagem, agora});
}

} // namespace korva::integration
