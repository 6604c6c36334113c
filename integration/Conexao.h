#pragma once

#include "platform/db/Connection.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"

#include <QString>
#include <memory>

namespace korva::integration {

// The one place the module talks to an integration endpoint. Lives for one
// publication: creating it opens a database connection of its own (the log
// on it survives a rollback of the screen's save), freeing it closes it.
class TConexao {
public:
    // Opens the own connection as the host's user, enables the application
    // role and sets the lock time-out. Throws when it cannot (the message
    // never holds the password).
    TConexao();
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Sends AJson to the API's address + "/" + AServico by the method letter
    // AOperacao ("I" POST, "U" PUT, "D" DELETE), logs the exchange under
    // AMetodoLog and Aid_integracao, and answers the reply, "OK", or an error
    // object; raises what the protocol says it raises.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const platform::net::JsonObject& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);
    // On the host's connection (it sees the save's uncommitted rows).
    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    // "delete" for "D", "insert" for "I", "update" for anything else.
    static QString RetornaOperacao(const QString& AOperacao);
    static platform::net::JsonObject RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                                     const QString& Aid_integracao);
    // "id_integracao" of a document: the key's digits as a number; a key that
    // is not a whole number stays a text, so the document is still JSON.
    static platform::net::JsonValue IdIntegracao(const QString& key);

    platform::db::Connection& Conexao() { return *conexao_; }


private:
    static platform::net::JsonObject MontaJsonErro(const QString& mensagem);
    void GravaLogIntegracao(const QString& servico, int operacao, int status, const QString& chave,
                            const QString& jsonEnvio, const QString& jsonRetorno, const QString& prefixo,
                            const QString& nomeApi, const QString& mensagem);
    void ConexaoAfterConnect();

    std::unique_ptr<platform::db::Connection> conexao_;
    platform::net::HttpClient idHTTP_;
};

// The instance while one lives (one publication at a time), else nullptr.
extern TConexao* ConexaoAtual;

// Log operation code of a letter: "I" 0, "U" 1, "G" 2, "D" 3, other 4.
int CodigoOperacao(const QString& letra);
// NOME_RECURSO of the resource of that service path under a configured API
// whose name contains ANomeApi; the path itself when none. Host's connection.
QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico);
// The next value of a sequence, on the host's connection.
qint64 ProximoSequencialConexao(const QString& sequencia);

} // namespace korva::integration
