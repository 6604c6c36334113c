/*
 * Reads one saved record from the database, wraps it in a JSON document and posts it to the
 * webhook endpoint. Each Post_ method fills a Documento with its query, keys and messages, and
 * publica runs it and answers "OK" or an error text; the Publica... functions adapt them to a list
 * of key texts. TWebHooksRegistro sits on a record form: its event filter installs the save hook
 * on show, the hook collects the key columns and calls EnviaWebHook, which turns a result other
 * than "OK" into an exception. Both flags must be set before the commit, and hiding the form puts
 * them back to "N".
 */
#include "integration/Webhooks.h"

#include "framework/DetailGrid.h"
#include "framework/Globais.h"
#include "integration/Conexao.h"
#include "integration/Conversor.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QEvent>

namespace korva::integration {

using platform::db::Query;
using platform::net::JsonObject;

namespace {

// EnviaWebHook takes any other text as a failure, which is why publica must give this one for a
// disabled resource too.
const QString kOK = QStringLiteral("OK");

// A key text as the query's number parameter: not a number counts as 0.
qint64 numero(const QString& texto)
{
    // Trimmed first: " 42 " gives 42, while "4A", an empty text or a number beyond 64 bits leaves
    // ok false and gives 0.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QString mensagemDe(std::exception_ptr erro)
{
    // Throwing the stored exception again lets the handlers sort it by type. The first handler
    // that matches wins, so platform::Error gives its own message() before std::exception is
    // tried.
    try {
        std::rethrow_exception(erro);
    } catch (const platform::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Falha desconhecida");
    }
}

// What one publication varies: its resource, query and keys.
struct Documento {
    // Asks whether the resource is enabled, finds the service name and goes into the document as
    // "documento".
    QString recurso;
    QString sql;
    // The names must match the ":" parameters of `sql`, as the values are bound by name.
    QList<QPair<QString, qint64>> parametros;
    QString naoEncontrado;
    // Both functions below run after the query has opened on a row, so they may read its columns.
    std::function<QString(Query&)> idIntegracao; // the document's key
    std::function<QString(Query&)> chaveLog;
    bool exigeBanco = false; // families check the library database first
};

QString publica(const Documento& d, const QString& AOperacao, const QString& AJsonRetorno)
{
    // These two lines stand before the try: an exception here reaches the caller, while one raised
    // further down comes back as a text.
    TConexao conexao;
    if (!conexao.RecursoHabilitado(kApiWebHooks, d.recurso)) return kOK;
    try {
        if (d.exigeBanco) {
            // Find can give null, so the pointer is tested before the connection.
            platform::db::Database* banco = platform::db::Database::Find(QStringLiteral("Data_Base"));
            if (!banco || !banco->Connected()) throw platform::Error(QStringLiteral("Data Base Não Conectado"));
        }
        Query q(QStringLiteral("Data_Base"));
        q.SQL().SetText(d.sql);
        for (const auto& [nome, valor] : d.parametros) q.ParamByName(nome).SetValue(valor);
        q.Open();
        // The throw lands in the catch below and comes back as the document's own message. A key
        // text that was not a number arrives here too, bound as 0, when no row has that code.
        if (q.IsEmpty()) throw platform::Error(d.naoEncontrado);
        const QString operacao = TConexao::RetornaOperacao(AOperacao);
        const QString servico = conexao.RetornaNomeServico(kApiWebHooks, d.recurso);
        JsonObject documento;
        documento.insert(QStringLiteral("documento"), d.recurso);
        documento.insert(QStringLiteral("operacao"), operacao);
        documento.insert(QStringLiteral("id_integracao"), TConexao::IdIntegracao(d.idIntegracao(q)));
        documento.insert(QStringLiteral("dados"), *DataSetParaJson(q));
        int status = 0;
        // Always a POST; the log names the real operation.
        return conexao.RequestJson(kApiWebHooks, QStringLiteral("I"), servico, d.chaveLog(q), documento, status, AOperacao,
                                   AJsonRetorno);
    } catch (...) {
        return mensagemDe(std::current_exception());
    }
}

// The text is captured by value, so the function stays valid after the caller's string is gone.
std::function<QString(Query&)> texto(const QString& valor)
{
    return [valor](Query&) { return valor; };
}

// For a key that must come from the row: Post_Produto_Novo searches by sequence, yet its key is
// the product code.
std::function<QString(Query&)> coluna(const QString& nome)
{
    return [nome](Query& q) { return q.FieldByName(nome).AsString(); };
}

// The seven aliases are the same as in kSqlCadastroProduto, so both product sources hand
// DataSetParaJson the same columns. A column added to one belongs in the other.
const char* const kSqlProduto =
    "select codigo_material       codigo_produto,\n"
    "       nome                  nome,\n"
    "       tipo_material         tipo,\n"
    "       codigo_unidade_medida codigo_unidade_medida,\n"
    "       codigo_almoxarifado   codigo_almoxarifado,\n"
    "       codigo_familia        codigo_familia,\n"
    "       codigo_grupo          codigo_grupo\n"
    "  from korva_mat.material\n"
    " where codigo_material = :codigo_material";

const char* const kSqlCadastroProduto =
    "select codigo_produto        codigo_produto,\n"
    "       descricao             nome,\n"
    "       'P'::varchar(1)       tipo,\n"
    "       codigo_unidade_medida codigo_unidade_medida,\n"
    "       codigo_almoxarifado   codigo_almoxarifado,\n"
    "       codigo_familia        codigo_familia,\n"
    "       codigo_grupo          codigo_grupo\n"
    "  from korva_ven.produto\n"
    " where sequencial_produto = :sequencial_produto";

} // namespace

QString TFamilia::Post_Familia(const QString& Aid_Familia, const QString& AOperacao, const QString& AJsonRetorno)
{
    // The received text serves as a number for the query and unchanged as both keys. The final
    // true makes this the one publisher that tests the connection first, with its own message.
    return publica({QStringLiteral("Familia"),
                    QStringLiteral("select codigo_familia codigo_familia, nome descricao\n"
                                   "  from korva_mat.familia\n"
                                   " where codigo_familia = :codigo_familia"),
                    {{QStringLiteral("codigo_familia"), numero(Aid_Familia)}},
                    QStringLiteral("Familia não foi encontrada, Verifique."), texto(Aid_Familia), texto(Aid_Familia), true},
                   AOperacao, AJsonRetorno);
}

QString TGrupo::Post_Grupo(const QString& ACodigo_Familia, const QString& ACodigo_Grupo, const QString& AOperacao,
                           const QString& AJsonRetorno)
{
    // Two groups of one code in different families share the log key.
    return publica({QStringLiteral("Grupos"),
                    QStringLiteral("select codigo_familia codigo_familia, codigo_grupo codigo_grupo, nome descricao\n"
                                   "  from korva_mat.grupo\n"
                                   " where codigo_grupo = :codigo_grupo\n"
                                   "   and codigo_familia = :codigo_familia"),
                    {{QStringLiteral("codigo_grupo"), numero(ACodigo_Grupo)},
                     {QStringLiteral("codigo_familia"), numero(ACodigo_Familia)}},
                    QStringLiteral("Grupo não foi encontrado, Verifique."), coluna(QStringLiteral("codigo_grupo")),
                    texto(ACodigo_Grupo)},
                   AOperacao, AJsonRetorno);
}

QString TProdutos::Post_Produto(const QString& AId_Produto, const QString& AOperacao, const QString& AJsonRetorno)
{
    // The row must exist, but both keys are the received text and not a column read back.
    return publica({QStringLiteral("Produtos"), QString::fromLatin1(kSqlProduto),
                    {{QStringLiteral("codigo_material"), numero(AId_Produto)}},
                    QStringLiteral("Produto não foi encontrado, Verifique."), texto(AId_Produto), texto(AId_Produto)},
                   AOperacao, AJsonRetorno);
}

QString TProdutos::Post_Produto_Novo(const QString& ASequencial_Produto, const QString& AOperacao, const QString& AJsonRetorno)
{
    return publica({QStringLiteral("Produtos"), QString::fromUtf8(kSqlCadastroProduto),
                    {{QStringLiteral("sequencial_produto"), numero(ASequencial_Produto)}},
                    QStringLiteral("Produto não foi encontrado, Verifique."), coluna(QStringLiteral("codigo_produto")),
                    coluna(QStringLiteral("codigo_produto"))},
                   AOperacao, AJsonRetorno);
}

QString PublicaFamilia(const QStringList& chaves, const QString& operacao)
{
    // value(0) gives an empty text for a list that is too short, and numero then makes it 0
    // instead of the access failing.
    return TFamilia().Post_Familia(chaves.value(0), operacao, QStringLiteral("N"));
}

QString PublicaGrupo(const QStringList& chaves, const QString& operacao)
{
    // Family first, group second: the order in which the form must list its key columns.
    return TGrupo().Post_Grupo(chaves.value(0), chaves.value(1), operacao, QStringLiteral("N"));
}

QString PublicaProduto(const QStringList& chaves, const QString& operacao)
{
    return TProdutos().Post_Produto(chaves.value(0), operacao, QStringLiteral("N"));
}

bool EnviaWebHook(const QString& recurso, const std::function<QString()>& publica, bool comRetornoDeCarro)
{
    // Asked here although publica asks again: publica answers "OK" both for a disabled resource
    // and for a sent document, and only this test lets the caller tell them apart.
    if (!framework::RecursoApiHabilitado(kApiWebHooks, recurso)) return false;
    try {
        const QString resultado = publica();
        // Thrown inside the try, so an error text and an exception from the publisher leave with
        // the same prefix.
        if (resultado != kOK) throw platform::Error(resultado);
    } catch (...) {
        const QString prefixo = comRetornoDeCarro ? QStringLiteral("Erro ao comunicar com o WebHooks \r")
                                                  : QStringLiteral("Erro ao comunicar com o WebHooks ");
        throw platform::Error(prefixo + mensagemDe(std::current_exception()));
    }
    return true;
}

TWebHooksRegistro::TWebHooksRegistro(framework::TF_DetailGridBase& form, QString recurso, QStringList colunasChave,
                                     Publicador publicador)
    : QObject(&form), form_(form), recurso_(std::move(recurso)), colunasChave_(std::move(colunasChave)),
      publicador_(std::move(publicador))
{
    // The filter sees the form's show and hide without the form overriding anything. The form is
    // also the QObject parent; as a member of the form, this object is destroyed first and leaves
    // the parent's child list, so it is not deleted twice.
    form.installEventFilter(this);
}

void TWebHooksRegistro::Publica(bool Exclusao)
{
    // When the announcement fails, EnviaWebHook throws and the flag stays "S", so another save
    // from the open form tries again.
    if (Exclusao) return;
    if (Tipo_Operacao != QLatin1String("I") && Tipo_Operacao != QLatin1String("U")) return;
    if (EnviaWebHooks != QLatin1String("S")) return;
    QStringList chaves;
    // The texts follow the order of colunasChave_, on which the publisher relies to tell one key
    // from another.
    for (const QString& c : colunasChave_) chaves << form_.MainTable->FieldByName(c).AsString();
    const QString operacao = Tipo_Operacao;
    // Saving again without a new change announces nothing more.
    if (EnviaWebHook(recurso_, [&] { return publicador_(chaves, operacao); }, ComRetornoDeCarro))
        EnviaWebHooks = QStringLiteral("N");
}

bool TWebHooksRegistro::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, for example when the window is minimised or
    // restored. Skipping them keeps the flags of a form that is still in use.
    if (watched == &form_ && !event->spontaneous()) {
        if (event->type() == QEvent::Show && InstalaHook) form_.OnCommit = [this](bool Exclusao) { Publica(Exclusao); };
        else if (event->type() == QEvent::Hide) Tipo_Operacao = EnviaWebHooks = QStringLiteral("N");
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korva::integration
