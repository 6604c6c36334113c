#include "platform/db/UpdateSQL.h"

#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace korva::platform::db {

QString NenhumaLinhaAfetada()
{
    return QStringLiteral("O registro não foi gravado: outro usuário o alterou ou excluiu depois que ele foi lido. "
                          "Feche e abra a tela de novo para ver o registro como está agora.");
}

UpdateSQL::UpdateSQL()
{
    for (auto& q : queries_) q = std::make_unique<Query>();
    // The statements follow the texts; the queries are built from them on use.
}

UpdateSQL::~UpdateSQL()
{
    if (dataSet_) dataSet_->SetUpdateObject(nullptr);
}

Strings& UpdateSQL::SQL(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Modify: return modify_;
    case UpdateKind::Insert: return insert_;
    case UpdateKind::Delete: return delete_;
    }
    return modify_;
}

Query& UpdateSQL::QueryOf(UpdateKind kind)
{
    Query& q = *queries_[int(kind)];
    const QString text = SQL(kind).Text();
    if (q.SQL().Text() != text) q.SQL().SetText(text);
    if (auto* owner = dynamic_cast<Query*>(dataSet_)) q.DatabaseName = owner->DatabaseName;
    return q;
}

void UpdateSQL::SetParams(UpdateKind kind)
{
    if (!dataSet_) throw Error(QStringLiteral("%1: sem conjunto de dados").arg(Name.isEmpty() ? QStringLiteral("UpdateSQL") : Name));
    Query& q = QueryOf(kind);
    for (int i = 0; i < q.ParamCount(); ++i) {
        Param& p = q.ParamAt(i);
        const QString name = p.Name();
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        Field* f = dataSet_->FindField(old ? name.mid(4) : name);
        if (!f) continue; // left for the handler to fill
        p.SetDataType(f->DataType());
        p.SetValue(old ? dataSet_->oldValueFor(f->Index()) : dataSet_->newValueFor(f->Index()));
    }
}

namespace {

// A modify statement of the usual shape, "UPDATE table SET column = value, ...
// WHERE key", in its parts; empty when it has another shape.
struct Alteracao {
    QString tabela, where;
    QList<QPair<QString, QString>> colunas; // column, value expression
};

// Comments and quoted texts blanked, keeping every offset.
QString semTextos(const QString& sql)
{
    QString s = sql;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'\'') {
            int j = i + 1;
            while (j < s.size() && !(s[j] == u'\'' && (j + 1 >= s.size() || s[j + 1] != u'\''))) j += s[j] == u'\'' ? 2 : 1;
            for (int k = i + 1; k < j && k < s.size(); ++k) s[k] = u' ';
            i = j;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const int j = s.indexOf(QLatin1String("*/"), i + 2);
            const int fim = j < 0 ? s.size() : j + 2;
            for (int k = i; k < fim; ++k) s[k] = u' ';
            i = fim - 1;
        } else if (s.mid(i, 2) == QLatin1String("--")) {
            int j = s.indexOf(u'\n', i);
            if (j < 0) j = s.size();
            for (int k = i; k < j; ++k) s[k] = u' ';
            i = j;
        }
    }
    return s;
}

Alteracao alteracaoDe(const QString& sql)
{
    const QString limpo = semTextos(sql);
    static const QRegularExpression forma(QStringLiteral("^\\s*UPDATE\\s+([\\w$.\"]+)\\s+(?:(\\w+)\\s+)?SET\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(limpo);
    if (!m.hasMatch() || m.captured(2).compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0 || limpo.contains(u';')) return {};
    if (!m.captured(2).isEmpty()) return {}; // an alias: the values may name other tables' columns
    Alteracao a;
    a.tabela = m.captured(1);
    // The SET list ends at the WHERE outside parentheses.
    int nivel = 0, inicio = int(m.capturedEnd(0)), where = -1;
    QList<int> virgulas;
    static const QRegularExpression palavraWhere(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    for (int i = inicio; i < limpo.size() && where < 0; ++i) {
        const QChar c = limpo[i];
        if (c == u'(') ++nivel;
        else if (c == u')') --nivel;
        else if (nivel == 0 && c == u',') virgulas << i;
        else if (nivel == 0 && (c == u'w' || c == u'W') && palavraWhere.match(limpo, i, QRegularExpression::NormalMatch,
                                                                              QRegularExpression::AnchorAtOffsetMatchOption).hasMatch()
                 && (i == 0 || !limpo[i - 1].isLetterOrNumber()))
            where = i;
    }
    if (where < 0) return {};
    static const QRegularExpression retorno(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption);
    if (retorno.match(limpo, where).hasMatch()) return {};
    a.where = sql.mid(where + 5);
    virgulas << where;
    for (int fim : virgulas) {
        const QString item = sql.mid(inicio, fim - inicio), itemLimpo = limpo.mid(inicio, fim - inicio);
        const int igual = itemLimpo.indexOf(u'=');
        if (igual < 0) return {};
        a.colunas.append({item.left(igual).trimmed(), item.mid(igual + 1).trimmed()});
        inicio = fim + 1;
    }
    return a;
}

// The value expression as it stood when the record was read: each ":NAME"
// becomes ":OLD_NAME". Empty when it names a column, an old value already, or
// a parameter the dataset has no field for (what it held is not known).
QString valorLido(const QString& expressao, const DataSet& ds)
{
    static const QRegularExpression parametro(QStringLiteral("(?<![:\\w]):(\\w+)"));
    static const QRegularExpression palavra(QStringLiteral("(?<![:\\w.])([A-Za-z_][\\w$]*)(\\s*\\()?"));
    static const QSet<QString> chaves{
        QStringLiteral("CAST"),    QStringLiteral("AS"),        QStringLiteral("NULL"),    QStringLiteral("TRUE"),
        QStringLiteral("FALSE"),   QStringLiteral("CASE"),      QStringLiteral("WHEN"),    QStringLiteral("THEN"),
        QStringLiteral("ELSE"),    QStringLiteral("END"),       QStringLiteral("IS"),      QStringLiteral("NOT"),
        QStringLiteral("AND"),     QStringLiteral("OR"),        QStringLiteral("BIGINT"),  QStringLiteral("INTEGER"),
        QStringLiteral("INT"),     QStringLiteral("NUMERIC"),   QStringLiteral("VARCHAR"), QStringLiteral("TEXT"),
        QStringLiteral("DATE"),    QStringLiteral("TIMESTAMP"), QStringLiteral("DOUBLE"),  QStringLiteral("PRECISION"),
        QStringLiteral("SMALLINT"), QStringLiteral("BOOLEAN"),  QStringLiteral("CHAR"),    QStringLiteral("BYTEA")};
    const QString limpo = semTextos(expressao);
    bool temParametro = false;
    QString resultado;
    int ultimo = 0;
    for (auto it = parametro.globalMatch(limpo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString nome = m.captured(1);
        if (nome.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) return {};
        const Field* f = ds.FindField(nome);
        if (!f || f->DataType() == FieldType::Blob) return {};
        temParametro = true;
        resultado += expressao.mid(ultimo, m.capturedStart(0) - ultimo) + QStringLiteral(":OLD_") + nome;
        ultimo = int(m.capturedEnd(0));
    }
    if (!temParametro) return {};
    // Blank the parameters, then every word left must be a function or a keyword.
    QString semParametros = limpo;
    for (auto it = parametro.globalMatch(limpo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int k = int(m.capturedStart(0)); k < m.capturedEnd(0); ++k) semParametros[k] = u' ';
    }
    for (auto it = palavra.globalMatch(semParametros); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(2).isEmpty()) continue; // a function
        if (!chaves.contains(m.captured(1).toUpper())) return {};
    }
    return resultado + expressao.mid(ultimo);
}

} // namespace

const QHash<QString, QString>& UpdateSQL::tiposDe(const QString& database, const QString& tabela)
{
    if (tabela == tabelaTipos_) return tipos_;
    Query colunas(database);
    colunas.SQL().SetText(QStringLiteral(
        "SELECT upper(a.attname) nome, format_type(a.atttypid, a.atttypmod) tipo FROM pg_attribute a\n"
        " WHERE a.attrelid = to_regclass(:tabela) AND a.attnum > 0 AND NOT a.attisdropped\n"
        "   AND has_column_privilege(a.attrelid, a.attnum, 'SELECT')"));
    colunas.ParamByName(QStringLiteral("tabela")).SetValue(tabela.toLower());
    colunas.Open();
    QHash<QString, QString> tipos;
    for (; !colunas.Eof(); colunas.Next())
        tipos.insert(colunas.FieldByName(QStringLiteral("nome")).AsString(), colunas.FieldByName(QStringLiteral("tipo")).AsString());
    tipos_ = std::move(tipos);
    tabelaTipos_ = tabela;
    return tipos_;
}

void UpdateSQL::conferePorOutroUsuario(Query& alteracao)
{
    const Alteracao a = alteracaoDe(alteracao.SQL().Text());
    if (a.tabela.isEmpty() || !dataSet_) return;
    // The table's columns the buyer may read, with their types: the stored
    // value is compared with the value read and the value written, each
    // taken as the column takes it.
    const QHash<QString, QString>& tipos = tiposDe(alteracao.DatabaseName, a.tabela);
    QStringList iguais, nomes;
    for (const auto& [coluna, valor] : a.colunas) {
        const QString nome = coluna.toUpper().remove(u'"');
        const QString tipo = tipos.value(nome);
        if (tipo.isEmpty() || tipo == QLatin1String("bytea")) continue;
        const QString lido = valorLido(valor, *dataSet_);
        if (lido.isEmpty()) continue;
        // Stored as read (the value itself or the statement's value made of
        // it), or already what this save writes: nothing of another's is
        // lost. A number read as 0 where the column is empty is as read.
        static const QRegularExpression numero(QStringLiteral("^(numeric|integer|bigint|smallint|double precision|real)"));
        const bool numerico = numero.match(tipo).hasMatch();
        auto igual = [&](const QString& expressao) {
            const QString v = QStringLiteral("CAST((%1) AS %2)").arg(expressao, tipo);
            return numerico ? QStringLiteral("COALESCE(%1, 0) = COALESCE(%2, 0)").arg(coluna, v)
                            : QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(coluna, v);
        };
        // A column read empty and written empty is left out: a column the
        // query does not show this user (its rows read it empty) is kept by
        // the database, not by this check.
        QStringList alternativas{igual(lido), igual(valor),
                                 QStringLiteral("((%1) IS NULL AND (%2) IS NULL)").arg(lido, valor)};
        static const QRegularExpression soParametro(QStringLiteral("(?<![:\\w]):(\\w+)"));
        QStringList parametros;
        for (auto it = soParametro.globalMatch(semTextos(valor)); it.hasNext();) parametros << it.next().captured(1);
        if (parametros.size() == 1) alternativas << igual(QStringLiteral(":OLD_") + parametros.first());
        iguais << QLatin1Char('(') + alternativas.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        nomes << nome;
    }
    if (iguais.isEmpty()) return;
    Query confere(alteracao.DatabaseName);
    QStringList colunasIguais;
    for (int i = 0; i < iguais.size(); ++i) colunasIguais << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END c%2").arg(iguais[i]).arg(i);
    confere.SQL().SetText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE")
                              .arg(colunasIguais.join(QStringLiteral(",\n       ")), a.tabela, a.where));
    for (int i = 0; i < confere.ParamCount(); ++i) {
        Param& p = confere.ParamAt(i);
        const QString name = p.Name();
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        if (Field* f = dataSet_->FindField(old ? name.mid(4) : name)) {
            p.SetDataType(f->DataType());
            p.SetValue(old ? dataSet_->oldValueFor(f->Index()) : dataSet_->newValueFor(f->Index()));
        } else {
            // The key's value a handler set on the statement.
            const Param* dado = alteracao.ParamsList().FindParam(name);
            if (!dado) return;
            p.SetDataType(dado->DataType());
            p.SetValue(dado->Value());
        }
    }
    confere.Open();
    for (; !confere.Eof(); confere.Next()) {
        QStringList mudaram;
        for (int i = 0; i < nomes.size(); ++i)
            if (confere.Fields(i).AsInteger() != 1) mudaram << nomes[i];
        if (!mudaram.isEmpty())
            throw Error(NenhumaLinhaAfetada(), QStringLiteral("%1: %2 mudou desde que o registro foi lido\n%3")
                                                   .arg(Name.isEmpty() ? QStringLiteral("UpdateSQL") : Name,
                                                        mudaram.join(QStringLiteral(", ")), confere.SQL().Text()));
    }
}

std::function<void()> UpdateSQL::DepoisDaConferencia;

void UpdateSQL::ExecSQL(UpdateKind kind)
{
    Query& q = QueryOf(kind);
    if (q.SQL().Count() == 0) return;
    Database* db = kind == UpdateKind::Modify ? Database::Find(q.DatabaseName) : nullptr;
    if (!db || !db->Connected()) {
        execConfere(q, kind, nullptr);
        return;
    }
    if (db->InTransaction()) {
        execConfere(q, kind, db);
        return;
    }
    // Outside a transaction the check's row lock would end with the check,
    // and another workstation could write between it and the statement:
    // both run in one transaction of their own. Only this statement ran in
    // it, so a failure rolls back nothing the datasets count as written.
    Connection& c = db->connection();
    c.StartTransaction();
    try {
        execConfere(q, kind, db);
        c.Commit();
    } catch (...) {
        if (c.InTransaction()) {
            try {
                c.Rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

void UpdateSQL::execConfere(Query& q, UpdateKind kind, Database* db)
{
    if (db) {
        // A row another workstation changed since it was read is not written
        // over: the statement's values as read must still be the stored ones.
        bool mudou = false;
        QString tecnica;
        auto confere = [&] {
            try {
                conferePorOutroUsuario(q);
            } catch (const Error& e) {
                if (e.message() != NenhumaLinhaAfetada()) throw;
                mudou = true;
                tecnica = e.technical();
            }
        };
        // A check the server cannot run (a shape it was not made for)
        // leaves the statement as it was, and the transaction usable.
        try {
            db->Savepoint(confere);
        } catch (...) {
        }
        if (mudou) throw Error(NenhumaLinhaAfetada(), tecnica);
        if (DepoisDaConferencia) DepoisDaConferencia();
    }
    q.ExecSQL();
    if (kind != UpdateKind::Insert && !allowNoRow_[int(kind)] && q.RowsAffected() == 0)
        throw Error(NenhumaLinhaAfetada(), QStringLiteral("%1: %2 sem linha afetada\n%3")
                                               .arg(Name.isEmpty() ? QStringLiteral("UpdateSQL") : Name,
                                                    kind == UpdateKind::Modify ? QStringLiteral("ModifySQL") : QStringLiteral("DeleteSQL"),
                                                    q.SQL().Text()));
}

void UpdateSQL::Apply(UpdateKind kind)
{
    if (SQL(kind).Count() == 0)
        throw Error(QStringLiteral("%1: não há comando para esta atualização").arg(Name.isEmpty() ? QStringLiteral("UpdateSQL") : Name));
    SetParams(kind);
    ExecSQL(kind);
}

} // namespace korva::platform::db
