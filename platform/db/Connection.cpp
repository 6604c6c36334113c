#include "platform/db/Connection.h"

#include "platform/core/Error.h"
#include "platform/db/Constraint.h"

#include <QAtomicInt>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <list>
#include <optional>
#include <vector>

namespace korva::platform::db {

namespace {

QAtomicInt connectionCounter;

// libpq key=value syntax: values may be single-quoted with backslash escapes.
QList<QPair<QString, QString>> parseKeyValues(const QString& text)
{
    QList<QPair<QString, QString>> out;
    int i = 0;
    const int n = text.size();
    auto skipSpace = [&] { while (i < n && text[i].isSpace()) ++i; };
    while (true) {
        skipSpace();
        if (i >= n) break;
        QString key;
        while (i < n && text[i] != QLatin1Char('=') && !text[i].isSpace()) key += text[i++];
        skipSpace();
        if (i >= n || text[i] != QLatin1Char('='))
            throw Error(QStringLiteral("Parâmetro de conexão sem valor: \"%1\"").arg(key));
        ++i;
        skipSpace();
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            ++i;
            while (i < n && text[i] != QLatin1Char('\'')) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n) ++i;
                value += text[i++];
            }
            if (i >= n) throw Error(QStringLiteral("Aspas sem fechamento na conexão"));
            ++i;
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n) ++i;
                value += text[i++];
            }
        }
        out.append({key, value});
    }
    return out;
}

QString quoteValue(const QString& v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    if (out.isEmpty() || out.contains(QLatin1Char(' ')) || out != v) return QLatin1Char('\'') + out + QLatin1Char('\'');
    return out;
}

DatabaseError toError(const QSqlError& e, const QString& sql)
{
    QString text = e.databaseText();
    QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const char* prefix : {"ERROR:", "FATAL:", "ERRO:"}) {
        const QString p = QLatin1String(prefix);
        if (first.startsWith(p)) first = first.mid(p.size()).trimmed();
    }
    // The verbose report puts the SQLSTATE ahead of the message.
    if (const QString code = e.nativeErrorCode(); !code.isEmpty() && first.startsWith(code + QLatin1String(": ")))
        first = first.mid(code.size() + 2).trimmed();
    if (first.isEmpty()) first = e.driverText();
    QString technical = text.trimmed();
    if (!e.driverText().isEmpty()) technical += QLatin1Char('\n') + e.driverText();
    if (!e.nativeErrorCode().isEmpty()) technical += QStringLiteral("\nSQLSTATE: ") + e.nativeErrorCode();
    if (!sql.isEmpty()) technical += QStringLiteral("\nSQL: ") + sql;
    return DatabaseError(first, technical, e.nativeErrorCode());
}

// libpq's own connection under Qt's driver: what Qt does not tell (whether the
// server is still there) and what it cannot do (parse a text as one statement).
PGconn* pgConnection(const QSqlDatabase& db)
{
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

std::optional<DatabaseError> resultError(PGconn* c, PGresult* r, const QString& sql);

// The server parses the text (unnamed statement of the extended protocol,
// which holds one statement only) without running it.
std::optional<DatabaseError> refusedAsOneStatement(PGconn* c, const QString& sql)
{
    if (!c) return DatabaseError(QStringLiteral("Sem conexão com o banco de dados."), {}, QStringLiteral("08003"));
    return resultError(c, PQprepare(c, "", sql.toUtf8().constData(), 0, nullptr), sql);
}

// Takes the result: nothing when it succeeded, else its error.
std::optional<DatabaseError> resultError(PGconn* c, PGresult* r, const QString& sql)
{
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
        PQclear(r);
        return std::nullopt;
    }
    auto field = [r](int code) { return r ? QString::fromUtf8(PQresultErrorField(r, code)) : QString(); };
    QString message = field(PG_DIAG_MESSAGE_PRIMARY);
    const QString state = field(PG_DIAG_SQLSTATE);
    QString technical = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString::fromUtf8(PQerrorMessage(c)).trimmed();
    if (message.isEmpty()) message = technical;
    if (r) PQclear(r);
    if (!state.isEmpty()) technical += QStringLiteral("\nSQLSTATE: ") + state;
    technical += QStringLiteral("\nSQL: ") + sql;
    return DatabaseError(message, technical, state);
}

QString setTimeout(const char* name, int ms)
{
    return QStringLiteral("SET %1 = %2").arg(QLatin1String(name)).arg(qMax(0, ms));
}

// The session plans each execution for its values (see open()).
const char* const sessionPlanMode = "force_custom_plan";

// A value written into an EXECUTE as Qt's driver writes the values it binds
// (null, a date or a text without its right format being null).
QString literal(const QSqlDriver* driver, const QVariant& v)
{
    bool null = v.isNull();
    switch (v.typeId()) {
    case QMetaType::QString: null = null || v.toString().isNull(); break;
    case QMetaType::QByteArray: null = null || v.toByteArray().isNull(); break;
    case QMetaType::QDateTime: null = null || !v.toDateTime().isValid(); break;
    case QMetaType::QDate: null = null || !v.toDate().isValid(); break;
    case QMetaType::QTime: null = null || !v.toTime().isValid(); break;
    default: break;
    }
    QSqlField f;
    f.setMetaType(v.metaType());
    if (null) f.clear();
    else f.setValue(v);
    return driver->formatValue(f);
}

// A value as the protocol's text for a value of type `type`, read by the
// server as it reads the value's literal in an EXECUTE: a quoted literal is
// read by the type's own input, as the text is; a number or a truth value
// only where its text means the same to the type. False where the literal
// says more than its text (a typed literal, a number for a text).
bool protocolText(const QString& literal, Oid type, QByteArray& text, bool& null)
{
    null = false;
    if (literal == QLatin1String("NULL")) {
        null = true;
        return true;
    }
    const int n = int(literal.size());
    if (n >= 2 && literal.front() == QLatin1Char('\'') && literal.back() == QLatin1Char('\'')) {
        // One literal: every quote inside it doubled.
        QString inner = literal.mid(1, n - 2);
        for (int i = 0; i < inner.size(); ++i)
            if (inner[i] == QLatin1Char('\'') && (++i >= inner.size() || inner[i] != QLatin1Char('\''))) return false;
        text = inner.replace(QLatin1String("''"), QLatin1String("'")).toUtf8();
        return true;
    }
    enum : Oid { Bool = 16, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Float4 = 700, Float8 = 701, Varchar = 1043, Numeric = 1700 };
    if (literal == QLatin1String("TRUE") || literal == QLatin1String("FALSE")) {
        if (type != Bool) return false;
        text = literal == QLatin1String("TRUE") ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        return true;
    }
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?$"));
    if (whole.match(literal).hasMatch()) {
        if (type != Int2 && type != Int4 && type != Int8 && type != Numeric && type != Float4 && type != Float8 && type != Text &&
            type != Varchar)
            return false;
    } else if (!decimal.match(literal).hasMatch() || (type != Numeric && type != Float4 && type != Float8)) {
        return false;
    }
    text = literal.toLatin1();
    return true;
}

// Settings a statement runs with alone: name and value.
using OwnSettings = QList<QPair<QString, QString>>;

// Runs a prepared statement by the protocol's own execution, its values as
// texts (null for a null). Settings of its own (name, value) are set for its
// transaction alone, in one pipeline with it: the transaction ends at the
// sync after the statement. The first failure is the result: a statement
// after a failed setting is not run. Null when nothing came back.
PGresult* executePrepared(PGconn* c, const QByteArray& name, const std::vector<const char*>& values,
                          const OwnSettings& settings)
{
    const int n = int(values.size());
    if (settings.isEmpty()) return PQexecPrepared(c, name.constData(), n, values.data(), nullptr, nullptr, 0);
    if (!PQenterPipelineMode(c)) return nullptr;
    QStringList set;
    for (const auto& [setting, value] : settings) set << QStringLiteral("set_config('%1', '%2', true)").arg(setting, value);
    PQsendQueryParams(c, (QStringLiteral("SELECT ") + set.join(QStringLiteral(", "))).toUtf8().constData(), 0, nullptr,
                      nullptr, nullptr, nullptr, 0);
    PQsendQueryPrepared(c, name.constData(), n, values.data(), nullptr, nullptr, 0);
    PQpipelineSync(c);
    // The settings' result, a null, the statement's, a null, the sync.
    PGresult* result = nullptr;
    PGresult* failed = nullptr;
    for (int nulls = 0;;) {
        PGresult* r = PQgetResult(c);
        if (!r) {
            if (++nulls > 2 || PQstatus(c) != CONNECTION_OK) break;
            continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (!failed && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_ABORTED) failed = r;
        else if (!failed && nulls == 1 && !result) result = r;
        else PQclear(r);
    }
    PQexitPipelineMode(c);
    if (!failed) return result;
    PQclear(result);
    return failed;
}

} // namespace

bool isConnectionLost(const Error& e)
{
    const QString& s = e.sqlState();
    return s.startsWith(QLatin1String("08")) || s == QLatin1String("57P01") || s == QLatin1String("57P02") ||
           s == QLatin1String("57P03") || s == QLatin1String("57P05");
}

bool isLockTimeout(const Error& e)
{
    // 55P03: lock_timeout (or NOWAIT); 57014: statement_timeout.
    return e.sqlState() == QLatin1String("55P03") || e.sqlState() == QLatin1String("57014");
}

ConnectionOptions ConnectionOptions::parse(const QString& conninfo)
{
    ConnectionOptions o;
    const QString text = conninfo.trimmed();
    QList<QPair<QString, QString>> pairs;
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text);
        if (!url.isValid()) throw Error(QStringLiteral("Endereço de conexão inválido"));
        if (!url.host().isEmpty()) pairs.append({QStringLiteral("host"), url.host()});
        if (url.port() > 0) pairs.append({QStringLiteral("port"), QString::number(url.port())});
        const QString path = url.path().mid(1);
        if (!path.isEmpty()) pairs.append({QStringLiteral("dbname"), path});
        if (!url.userName().isEmpty()) pairs.append({QStringLiteral("user"), url.userName()});
        if (!url.password().isEmpty()) pairs.append({QStringLiteral("password"), url.password()});
        const QUrlQuery query(url);
        for (const auto& item : query.queryItems(QUrl::FullyDecoded)) pairs.append(item);
    } else {
        pairs = parseKeyValues(text);
    }
    QStringList extra;
    for (const auto& [key, value] : pairs) {
        if (key == QLatin1String("host")) o.host = value;
        else if (key == QLatin1String("port")) o.port = value.toInt();
        else if (key == QLatin1String("dbname")) o.dbname = value;
        else if (key == QLatin1String("user")) o.user = value;
        else if (key == QLatin1String("password")) o.password = value;
        else if (key == QLatin1String("timezone")) o.timeZone = value;
        else extra << key + QLatin1Char('=') + value;
    }
    o.options = extra.join(QLatin1Char(';'));
    return o;
}

QString ConnectionOptions::serverName() const
{
    QStringList parts;
    if (!host.isEmpty()) parts << QStringLiteral("host=") + quoteValue(host);
    if (port > 0) parts << QStringLiteral("port=") + QString::number(port);
    if (!dbname.isEmpty()) parts << QStringLiteral("dbname=") + quoteValue(dbname);
    return parts.join(QLatin1Char(' '));
}

QString ConnectionOptions::describe() const
{
    QString s = serverName();
    if (!user.isEmpty()) s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("user=") + user;
    return s.isEmpty() ? QStringLiteral("(padrão do ambiente)") : s;
}

class Connection::Private {
public:
    // Prepared statements kept for the life of the session: the screens run the
    // same few look-ups over and over. Prepared and run here, not by Qt's
    // driver, so that what a run sets for its statement alone goes in the same
    // message as the statement (one round trip).
    struct Cached {
        QString sql;
        QString name; // of the prepared statement in the session
        QSqlQuery query;
        // The server has parsed the text as one statement: a property of the
        // text, not asked again (a search's reopenings send the same text).
        bool oneStatement = false;
        // Whether its rows may go by the protocol's own execution (asked
        // once), and the types of its values.
        std::optional<bool> whole;
        std::vector<Oid> valueTypes;
    };
    int prepared = 0;
    std::list<Cached> lru;
    QHash<QString, std::list<Cached>::iterator> index;
    static constexpr int capacity = 128;
    std::unique_ptr<QSqlQuery> plain;
};

Connection::Connection(const ConnectionOptions& options)
    : options_(options),
      name_(QStringLiteral("korva_%1").arg(connectionCounter.fetchAndAddRelaxed(1) + 1)),
      d_(std::make_unique<Private>())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name_);
        throw DatabaseError(QStringLiteral("O driver PostgreSQL do Qt (QPSQL) não está disponível."));
    }
    db = QSqlDatabase();
    try {
        open();
    } catch (...) {
        d_->plain.reset();
        database().close();
        QSqlDatabase::removeDatabase(name_);
        throw;
    }
}

void Connection::open()
{
    const ConnectionOptions& options = options_;
    QSqlDatabase db = database();
    db.setHostName(options.host);
    if (options.port > 0) db.setPort(options.port);
    db.setDatabaseName(options.dbname);
    db.setUserName(options.user);
    db.setPassword(options.password);
    QString connectOptions = options.options;
    if (!connectOptions.contains(QLatin1String("connect_timeout")))
        connectOptions += (connectOptions.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=10");
    db.setConnectOptions(connectOptions);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db.close();
        // libpq explains over several lines; the buyer reads one.
        QString why = e.databaseText().simplified();
        if (why.isEmpty()) why = e.driverText().simplified();
        // The server's text can quote the connection string; keep the password out.
        if (!options.password.isEmpty()) why.replace(options.password, QStringLiteral("***"));
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados (%1): %2")
                                .arg(options.describe(), why),
                            why, e.nativeErrorCode());
    }
    // The server's report names the table, column and constraint of a
    // refusal in fields of their own (the verbose report writes them out):
    // the buyer's text names them, not the server's English sentence.
    if (PGconn* c = pgConnection(db)) PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    d_->plain = std::make_unique<QSqlQuery>(db);
    d_->plain->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    d_->plain->setForwardOnly(false);
    // "Server date" must mean the buyer's wall clock: Qt's driver leaves the
    // session zone to the server in some versions and forces UTC in others.
    QString zone = options.timeZone;
    if (zone.isEmpty()) zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (zone.isEmpty()) zone = QStringLiteral("UTC");
    const QString quotedZone = QLatin1Char('\'') + QString(zone).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    // Statements stay prepared for the session, but each execution is planned
    // for its values: the module's lists take "0 means any" parameters, whose
    // generic plan (chosen by the server after five executions) guesses one
    // row and joins by nested loops, ten times slower on a large list. A
    // statement planned alike for any values may keep one plan instead
    // (RunOptions::keepPlan).
    // No JIT compilation: the module's statements are short interactive
    // reads, which the server compiles once their estimate passes 100 000,
    // and the compiling costs more than it saves. Measured on the purchasing
    // list of method B (5 000 materials over 2 000 000 movements, one run):
    // 49-70 ms to execute without it, 200-700 ms with it (the compile alone
    // 135 ms: generation 13, optimisation 9, emission 113).
    // A page read at random costs about what one read in order costs: the
    // module's tables are read from the server's memory (or solid-state
    // disks), not the spinning disks the server's default of 4 assumes. At 4
    // the planner sorted the purchasing list's kept rows instead of reading
    // them in order by their index, for lists of a few hundred rows; measured
    // on the list of method B (492 materials, one run): 1.66 times a plain
    // read of its result sorted, 1.21-1.41 read by the index.
    // Numbers the database formats (to_char's "D") read with a point, whatever the server's locale.
    execScript(QStringLiteral("SET TIME ZONE %1; SET orafce.timezone = %1; SET datestyle = 'ISO, DMY'; SET lc_numeric = 'C'; "
                              "SET search_path = oracle, pg_catalog, public; SET plan_cache_mode = %2; "
                              "SET jit = off; SET random_page_cost = 1.1")
                   .arg(quotedZone, QLatin1String(sessionPlanMode)));
    if (options.lockTimeoutMs > 0 || options.statementTimeoutMs > 0)
        execScript(setTimeout("lock_timeout", options.lockTimeoutMs) + QStringLiteral("; ") +
                   setTimeout("statement_timeout", options.statementTimeoutMs));
}

Connection::~Connection()
{
    d_.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            if (inTransaction_) db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(name_, false);
}

void Connection::fail(const QSqlError& e, const QString& sql) const
{
    fail(toError(e, sql));
}

void Connection::fail(const DatabaseError& e) const
{
    // Qt reports a vanished server with no SQLSTATE, or with the one of the
    // statement it was running; libpq knows the session is gone.
    if (isConnectionLost(e) || !Alive())
        throw ConnectionLostError(QStringLiteral("A conexão com o banco de dados foi perdida."),
                                  e.technical() + (isConnectionLost(e) ? QString() : QStringLiteral("\nSQLSTATE: 08006")),
                                  isConnectionLost(e) ? e.sqlState() : QStringLiteral("08006"));
    // A right the login lacks: the server's own text is English and names its
    // objects; a refusal a routine of ours raises says itself why.
    if (e.sqlState() == QLatin1String("42501") && !e.technical().contains(QLatin1String(" at RAISE")))
        throw DatabaseError(QStringLiteral("Você não tem permissão para esta operação."), e.technical(), e.sqlState());
    // The server's other refusals of a value or a row, in Portuguese.
    if (!e.technical().contains(QLatin1String(" at RAISE")))
        if (const QString texto = ServerRefusalText(e); !texto.isEmpty()) throw DatabaseError(texto, e.technical(), e.sqlState());
    throw e;
}

bool Connection::Alive() const
{
    const QSqlDatabase db = database();
    if (!db.isOpen()) return false;
    PGconn* c = pgConnection(db);
    return c && PQstatus(c) == CONNECTION_OK;
}

void Connection::SetTimeouts(int lockTimeoutMs, int statementTimeoutMs)
{
    options_.lockTimeoutMs = qMax(0, lockTimeoutMs);
    options_.statementTimeoutMs = qMax(0, statementTimeoutMs);
    execScript(setTimeout("lock_timeout", options_.lockTimeoutMs) + QStringLiteral("; ") +
               setTimeout("statement_timeout", options_.statementTimeoutMs));
}

void Connection::Reconnect()
{
    d_->index.clear();
    d_->lru.clear();
    d_->plain.reset();
    inTransaction_ = false;
    database().close();
    open();
}

void Connection::StartTransaction()
{
    if (inTransaction_) throw DatabaseError(QStringLiteral("Já existe uma transação ativa."));
    QSqlDatabase db = database();
    if (!db.transaction()) fail(db.lastError(), QStringLiteral("BEGIN"));
    inTransaction_ = true;
}

void Connection::Commit()
{
    if (!inTransaction_) return;
    QSqlDatabase db = database();
    const bool ok = db.commit();
    inTransaction_ = false;
    if (!ok) {
        const QSqlError e = db.lastError();
        db.rollback();
        fail(e, QStringLiteral("COMMIT"));
    }
}

void Connection::Rollback()
{
    if (!inTransaction_) return;
    QSqlDatabase db = database();
    inTransaction_ = false;
    // On a lost connection the server has dropped the transaction already; a
    // failure here must not hide the one that led to the rollback.
    if (!db.rollback() && Alive()) fail(db.lastError(), QStringLiteral("ROLLBACK"));
}

// What a run by the protocol's own execution asks and gives back.
struct Connection::Direct {
    const std::function<bool(const pg_result*)>& readable;
    PGresult* result = nullptr; // set when the statement went that way
};

QSqlQuery& Connection::run(const QString& sql, const QVariantList& values, const RunOptions& how)
{
    return *execute(sql, values, how, nullptr);
}

pg_result* Connection::runWhole(const QString& sql, const QVariantList& values, const RunOptions& how,
                                const std::function<bool(const pg_result*)>& readable, QSqlQuery*& viaDriver)
{
    Direct direct{readable};
    viaDriver = execute(sql, values, how, &direct);
    return direct.result;
}

QSqlQuery* Connection::execute(const QString& sql, const QVariantList& values, const RunOptions& how, Direct* direct)
{
    if (!d_->plain) throw ConnectionLostError();
    // Results are buffered whole (not forward-only): the savepoint statements
    // below run on the same session and must not cut a streaming result short.
    const bool guard = inTransaction_;
    const bool ownTimeout = how.statementTimeoutMs > 0;
    // Without values a statement kept prepared has one plan anyway: only one
    // with values needs the setting that keeps it.
    const bool prepared = !values.isEmpty() || how.keepPlan;
    const bool keepPlan = how.keepPlan && !values.isEmpty();
    // What this statement alone runs with. Outside a transaction it is set
    // LOCAL in the statement's own message, which the server runs as one
    // transaction: it ends with it. In a transaction it is set after the
    // savepoint and set back with its release (a rollback to it undoes it).
    OwnSettings own;
    if (ownTimeout) own.append({QStringLiteral("statement_timeout"), QString::number(how.statementTimeoutMs)});
    if (keepPlan) own.append({QStringLiteral("plan_cache_mode"), QStringLiteral("force_generic_plan")});
    const auto settings = [&](bool local) {
        QStringList s;
        for (const auto& [name, value] : own) s << (local ? QStringLiteral("SET LOCAL ") : QStringLiteral("SET ")) + name + QStringLiteral(" = ") + value;
        return s;
    };
    QString restore;
    if (ownTimeout) restore += QStringLiteral("; ") + setTimeout("statement_timeout", options_.statementTimeoutMs);
    if (keepPlan) restore += QStringLiteral("; SET plan_cache_mode = ") + QLatin1String(sessionPlanMode);
    // In a transaction: the savepoint and the settings, ahead of the statement
    // (a message of their own, or the start of the statement's).
    QStringList before;
    if (guard) before << QStringLiteral("SAVEPOINT korva_stmt") << settings(false);
    bool sentBefore = false;
    bool setTimeoutAlone = false;
    const auto sendBefore = [&] {
        if (before.isEmpty()) return;
        QSqlQuery(database()).exec(before.join(QStringLiteral("; ")));
        before.clear();
        sentBefore = true;
    };

    QSqlQuery* q = nullptr;
    bool ok = false;
    QSqlError failure;
    std::optional<DatabaseError> refused;
    std::optional<DatabaseError> directFailure;
    // The session's prepared statement of this text, looked up once.
    const auto known = prepared ? d_->index.find(sql) : d_->index.end();
    bool oneStatement = false;
    if (how.singleStatement) {
        oneStatement = known != d_->index.end() && known.value()->oneStatement;
        if (!oneStatement) {
            // The server's parse of a refused text fails the transaction:
            // undone with the savepoint.
            sendBefore();
            refused = refusedAsOneStatement(pgConnection(database()), sql);
            oneStatement = !refused;
        }
    }
    if (refused) {
    } else if (!prepared) {
        // A text of its own may hold several statements, or one that no
        // transaction block may hold: nothing goes in its message.
        if (!guard && ownTimeout) {
            QSqlQuery(database()).exec(setTimeout("statement_timeout", how.statementTimeoutMs));
            setTimeoutAlone = true;
        }
        sendBefore();
        q = d_->plain.get();
        ok = q->exec(sql);
        if (!ok) failure = q->lastError();
    } else {
        if (known != d_->index.end()) {
            d_->lru.splice(d_->lru.begin(), d_->lru, known.value());
            q = &d_->lru.front().query;
            q->finish();
            d_->lru.front().oneStatement |= oneStatement;
            ok = true;
        } else {
            if (int(d_->lru.size()) >= Private::capacity) {
                const Private::Cached& old = d_->lru.back();
                if (PGconn* c = pgConnection(database()))
                    PQclear(PQexec(c, QStringLiteral("DEALLOCATE %1").arg(old.name).toUtf8().constData()));
                d_->index.remove(old.sql);
                d_->lru.pop_back();
            }
            // In a transaction a failing PREPARE is undone with the savepoint.
            sendBefore();
            d_->lru.push_front({sql, QStringLiteral("korva_p%1").arg(++d_->prepared), QSqlQuery(database()), oneStatement, {}, {}});
            q = &d_->lru.front().query;
            q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            ok = q->exec(QStringLiteral("PREPARE %1 AS %2").arg(d_->lru.front().name, sql));
            if (ok) {
                d_->index.insert(sql, d_->lru.begin());
            } else {
                failure = q->lastError();
                d_->lru.pop_front();
                q = nullptr;
            }
        }
        if (ok) {
            const QSqlDriver* driver = database().driver();
            QStringList literals;
            for (const QVariant& v : values) literals << literal(driver, v);
            Private::Cached& cached = d_->lru.front();
            PGconn* c = direct ? pgConnection(database()) : nullptr;
            if (c && !cached.whole) {
                // The statement's value types and columns.
                PGresult* description = PQdescribePrepared(c, cached.name.toUtf8().constData());
                cached.whole = false;
                if (description && PQresultStatus(description) == PGRES_COMMAND_OK && PQnparams(description) == values.size()) {
                    for (int i = 0; i < PQnparams(description); ++i) cached.valueTypes.push_back(PQparamtype(description, i));
                    cached.whole = direct->readable(description);
                }
                PQclear(description);
            }
            std::vector<QByteArray> texts(size_t(values.size()));
            std::vector<const char*> pointers(size_t(values.size()), nullptr);
            bool byProtocol = c && cached.whole.value_or(false);
            for (int i = 0; byProtocol && i < values.size(); ++i) {
                bool null = false;
                byProtocol = protocolText(literals[i], cached.valueTypes[size_t(i)], texts[size_t(i)], null);
                if (!null) pointers[size_t(i)] = texts[size_t(i)].constData();
            }
            if (byProtocol) {
                // In a transaction the settings went with the savepoint;
                // outside one they hold for the statement's own transaction.
                sendBefore();
                PGresult* result = executePrepared(c, cached.name.toUtf8(), pointers, guard ? OwnSettings() : own);
                const ExecStatusType st = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
                ok = st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK;
                if (ok) direct->result = result;
                else directFailure = resultError(c, result, sql);
            } else {
                const QStringList ahead = guard ? before : settings(true);
                if (!before.isEmpty()) sentBefore = true;
                QString text;
                for (const QString& a : ahead) text += a + QStringLiteral("; ");
                text += QStringLiteral("EXECUTE ") + cached.name;
                for (int i = 0; i < values.size(); ++i) text += (i == 0 ? QStringLiteral(" (") : QStringLiteral(", ")) + literals[i];
                if (!values.isEmpty()) text += QLatin1Char(')');
                // Qt's driver gives the message's results one at a time: the
                // statement's is the last.
                ok = q->exec(text);
                for (int i = 0; ok && i < ahead.size(); ++i) ok = q->nextResult();
                if (!ok) failure = q->lastError();
            }
        }
    }
    if (sentBefore) {
        QSqlQuery step(database());
        if (!ok) step.exec(QStringLiteral("ROLLBACK TO SAVEPOINT korva_stmt"));
        step.exec(QStringLiteral("RELEASE SAVEPOINT korva_stmt") + restore);
    }
    if (setTimeoutAlone) QSqlQuery(database()).exec(setTimeout("statement_timeout", options_.statementTimeoutMs));
    if (refused) fail(*refused);
    if (directFailure) fail(*directFailure);
    if (!ok) fail(failure, sql);
    return q;
}

void Connection::execScript(const QString& sql)
{
    // Qt's driver reports only the first statement's result of a script; libpq
    // stops at the first failing statement and returns its error.
    PGconn* c = pgConnection(database());
    if (!c) {
        QSqlQuery q(database());
        if (!q.exec(sql)) fail(q.lastError(), sql);
        return;
    }
    if (auto e = resultError(c, PQexec(c, sql.toUtf8().constData()), sql)) fail(*e);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery& q = run(sql, values);
    QVariant v;
    if (q.next()) v = q.value(0);
    q.finish();
    return v;
}

} // namespace korva::platform::db
