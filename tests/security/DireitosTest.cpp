// The application role's rights held against the code and the catalog: the
// relations korva_user may write are the ones the module's statements write
// (read from the sources and from the database's own routines, so a statement
// added anywhere is seen), and the catalog has no way around them.
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace korva;
using namespace Qt::StringLiterals;

namespace {

// The string literals of a C++ source, in order (raw strings included;
// comments and character literals skipped).
QStringList literais(const QString& src)
{
    QStringList r;
    const qsizetype n = src.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype e = src.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == u'\'') {
            ++i;
            while (i < n && src[i] != u'\'' && src[i] != u'\n') i += src[i] == u'\\' ? 2 : 1;
            ++i;
        } else if (c == u'R' && i + 1 < n && src[i + 1] == u'"' && (i == 0 || !src[i - 1].isLetterOrNumber())) {
            const qsizetype abre = src.indexOf(u'(', i + 2);
            if (abre < 0) break;
            const QString fim = u')' + src.mid(i + 2, abre - i - 2) + u'"';
            const qsizetype e = src.indexOf(fim, abre + 1);
            if (e < 0) break;
            r << src.mid(abre + 1, e - abre - 1);
            i = e + fim.size();
        } else if (c == u'"') {
            QString s;
            ++i;
            while (i < n && src[i] != u'"' && src[i] != u'\n') {
                if (src[i] == u'\\' && i + 1 < n) {
                    s += src[i + 1] == u'n' || src[i + 1] == u't' ? QChar(u' ') : src[i + 1];
                    i += 2;
                } else {
                    s += src[i++];
                }
            }
            ++i;
            r << s;
        } else {
            ++i;
        }
    }
    return r;
}

QString semComentariosSql(QString sql)
{
    static const QRegularExpression bloco(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression linha(QStringLiteral("--[^\\n]*"));
    return sql.replace(bloco, QStringLiteral(" ")).replace(linha, QStringLiteral(" "));
}

// Targets of INSERT, UPDATE and DELETE statements named with their schema (the
// module's search path holds none of its schemas). "%1" stands for a tag
// inserted between the words.
QSet<QString> alvos(const QString& sql)
{
    static const QRegularExpression dml(
        QStringLiteral("\\b(?:insert\\s+(?:%\\d+\\s+)?into|update|delete\\s+(?:%\\d+\\s+)?from)\\s+(?:%\\d+\\s+)?"
                       "(\"?[a-z_$][a-z_0-9$]*\"?)\\s*\\.\\s*(\"?[a-z_][a-z_0-9$]*\"?)"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> r;
    for (auto it = dml.globalMatch(semComentariosSql(sql)); it.hasNext();) {
        const auto m = it.next();
        QString nome = m.captured(1) + u'.' + m.captured(2);
        r << nome.remove(u'"').toLower();
    }
    return r;
}

struct Fonte {
    QString caminho; // from the tree's root
    QString texto;
    QStringList literais;
};

struct Codigo {
    QSet<QString> escritas;   // named by a statement of the code
    QSet<QString> candidatas; // named where statements are put together from a table's name
    QList<Fonte> fontes;
};

// Reads every C++ source of the module (all folders of the tree but the
// tests, the database stand-in, the tools and the build).
Codigo leCodigo()
{
    static const QRegularExpression dinamico(
        QStringLiteral("\\b(?:insert\\s+into|update|delete\\s+from)\\s*(?:(?:\"?korva\\w*\"?\\.)?%\\d+\\s*(?:\\(|set\\b|where\\b|values\\b)|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nomeTabela(QStringLiteral("^\\s*\"?([a-z_$][a-z_0-9$]*)\"?\\.\"?([a-z_][a-z_0-9$]*)\"?\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nomeSimples(QStringLiteral("^[a-z_][a-z_0-9$]*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression funcaoComTabela(
        QStringLiteral("\\b(\\w+)\\s*\\([^;{}()]*\\bQString\\s*&\\s*tabela\\b[^;{}]*\\)\\s*(?:const\\s*)?\\{"));
    const QSet<QString> fora = {u"tests"_s, u"database"_s, u"tools"_s, u"bench"_s, u"cmake"_s};
    QList<Fonte> fontes;
    const QDir raiz(QStringLiteral(KORVA_SOURCE_DIR));
    for (const QString& pasta : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (fora.contains(pasta) || pasta.startsWith(u"build") || pasta.startsWith(u'.')) continue;
        QDirIterator it(raiz.filePath(pasta), {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            Fonte fonte;
            fonte.caminho = raiz.relativeFilePath(f.fileName());
            fonte.texto = QString::fromUtf8(f.readAll());
            fonte.literais = literais(fonte.texto);
            fontes << fonte;
        }
    }
    Codigo c;
    // Helpers that put a statement together from a table's name, and the
    // sources that call them.
    QSet<QString> auxiliares;
    QList<bool> monta(fontes.size(), false);
    for (qsizetype i = 0; i < fontes.size(); ++i) {
        c.escritas += alvos(fontes[i].literais.join(u' '));
        for (const QString& l : fontes[i].literais)
            if (dinamico.match(semComentariosSql(l)).hasMatch()) monta[i] = true;
        if (monta[i])
            for (auto it = funcaoComTabela.globalMatch(fontes[i].texto); it.hasNext();) auxiliares << it.next().captured(1);
    }
    for (qsizetype i = 0; i < fontes.size(); ++i) {
        if (!monta[i])
            for (const QString& a : auxiliares)
                if (fontes[i].texto.contains(QRegularExpression(u"\\b"_s + a + u"\\s*\\("_s))) monta[i] = true;
        if (!monta[i]) continue;
        const QStringList& ls = fontes[i].literais;
        for (qsizetype k = 0; k < ls.size(); ++k) {
            const auto m = nomeTabela.match(ls[k]);
            if (m.hasMatch()) c.candidatas << (m.captured(1) + u'.' + m.captured(2)).toLower();
            // a table's bare name, its schema in the statement ("KORVA_MAT.%1")
            if (nomeSimples.match(ls[k]).hasMatch())
                for (const QString& e : {u"korva_mat"_s, u"korva_ven"_s, u"korva_fin"_s, u"korva_fis"_s, u"korva"_s})
                    c.candidatas << (e + u'.' + ls[k]).toLower();
            // the schema and the table apart: ("korva_mat", "material")
            if (k + 1 < ls.size() && ls[k].startsWith(u"korva", Qt::CaseInsensitive) && nomeSimples.match(ls[k]).hasMatch()
                && nomeSimples.match(ls[k + 1]).hasMatch())
                c.candidatas << (ls[k] + u'.' + ls[k + 1]).toLower();
        }
    }
    c.fontes = std::move(fontes);
    return c;
}

// The module's routines that run with the caller's rights, by name ("schema.routine"), with
// the tables their statements write.
QMap<QString, QSet<QString>> rotinasDoChamador(test::TestDatabase& db)
{
    QMap<QString, QSet<QString>> r;
    const QString todas =
        db.scalar(u"select string_agg(n.nspname || '.' || p.proname || chr(31) || p.prosrc, chr(30))"
                  "  from pg_proc p join pg_namespace n on n.oid = p.pronamespace join pg_language l on l.oid = p.prolang"
                  " where n.nspname in (select korva.esquemas_modulo()) and not p.prosecdef and l.lanname in ('sql', 'plpgsql')"_s)
            .toString();
    for (const QString& rotina : todas.split(QChar(30), Qt::SkipEmptyParts)) {
        const qsizetype corte = rotina.indexOf(QChar(31));
        if (corte > 0) r[rotina.left(corte).toLower()] += alvos(rotina.mid(corte + 1));
    }
    return r;
}

// What a source writes: its statements' targets and those of the caller's-rights routines it calls.
QSet<QString> escritasDaFonte(const Fonte& f, const QMap<QString, QSet<QString>>& rotinas)
{
    const QString sql = f.literais.join(u' ');
    QSet<QString> r = alvos(sql);
    for (auto it = rotinas.begin(); it != rotinas.end(); ++it)
        if (!it.value().isEmpty()
            && sql.contains(QRegularExpression(u"\\b"_s + QRegularExpression::escape(it.key()) + u"\\s*\\("_s,
                                               QRegularExpression::CaseInsensitiveOption)))
            r += it.value();
    return r;
}

QSet<QString> conjunto(test::TestDatabase& db, const QString& sql)
{
    const QString s = db.scalar(u"select coalesce(string_agg(x, ' '), '') from ("_s + sql + u") t(x)"_s).toString();
    QSet<QString> r;
    for (const QString& x : s.split(u' ', Qt::SkipEmptyParts)) r << x;
    return r;
}

QString lista(QSet<QString> s)
{
    QStringList l(s.begin(), s.end());
    l.sort();
    return l.join(u", "_s);
}

const char* kRelacoes = "select n.nspname || '.' || c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                        " where n.nspname in (select korva.esquemas_modulo()) and c.relkind in ('r', 'v', 'p', 'f', 'm')";

QString escreve(const char* papel)
{
    return QStringLiteral("(has_table_privilege('%1', c.oid, 'INSERT') or has_table_privilege('%1', c.oid, 'UPDATE')"
                          " or has_table_privilege('%1', c.oid, 'DELETE') or has_table_privilege('%1', c.oid, 'TRUNCATE')"
                          " or has_any_column_privilege('%1', c.oid, 'INSERT') or has_any_column_privilege('%1', c.oid, 'UPDATE'))")
        .arg(QLatin1String(papel));
}

class DireitosTest : public ::testing::Test {
protected:
    test::TestDatabase db;
};

// A table granted but never written, or written but not granted, fails.
TEST_F(DireitosTest, TheTablesTheBuyerMayWriteAreTheOnesTheModulesStatementsWrite)
{
    const Codigo codigo = leCodigo();
    const QSet<QString> existem = conjunto(db, QString::fromLatin1(kRelacoes));
    // The database's routines that run with the caller's rights write as him.
    QSet<QString> rotinas;
    for (const QString& corpo :
         db.scalar(u"select string_agg(p.prosrc, ' ; ') from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                   " join pg_language l on l.oid = p.prolang"
                   " where n.nspname in (select korva.esquemas_modulo()) and not p.prosecdef and l.lanname in ('sql', 'plpgsql')"_s)
             .toString()
             .split(u" ; "_s))
        rotinas += alvos(corpo);
    QSet<QString> escritas = (codigo.escritas + rotinas) & existem;
    // A write through a view is a write of the tables under it.
    QSet<QString> sob;
    for (const QString& v : escritas)
        sob += conjunto(db, QStringLiteral("select distinct t.relnamespace::regnamespace::text || '.' || t.relname"
                                           "  from pg_rewrite r join pg_depend d on d.objid = r.oid and d.classid = 'pg_rewrite'::regclass"
                                           "  join pg_class t on t.oid = d.refobjid and d.refclassid = 'pg_class'::regclass"
                                           " where r.ev_class = '%1'::regclass and t.oid <> r.ev_class and t.relkind in ('r', 'p')")
                                .arg(v));
    const QSet<QString> doComprador = conjunto(db, QString::fromLatin1(kRelacoes) + u" and "_s + escreve("korva_user"));
    const QSet<QString> doAdministrador = conjunto(db, QString::fromLatin1(kRelacoes) + u" and "_s + escreve("korva_admin"));
    ASSERT_GT(escritas.size(), 100) << "the sources were not found under " KORVA_SOURCE_DIR;
    ASSERT_TRUE(escritas.contains(u"korva_mat.ordem_compra"_s) && escritas.contains(u"korva_fin.limite_solicitacao"_s));

    EXPECT_EQ(lista(escritas - doComprador - doAdministrador), QString()) << "written by the code, granted to no one";
    EXPECT_EQ(lista(doComprador - escritas - sob - (codigo.candidatas & existem)), QString())
        << "granted to korva_user, written by no statement";
    // The list the schema keeps is what is granted.
    EXPECT_EQ(lista(doComprador), lista(conjunto(db, u"select tabela from korva.tabela_gravada"_s)));

    // A table only the administrator may write is written only by a screen that knows
    // whether its user is one (a buyer's screen would offer him a save the database
    // refuses): every source writing one asks for the administrative role.
    const QSet<QString> doAdministradorSo = doAdministrador - doComprador;
    const QMap<QString, QSet<QString>> chamadas = rotinasDoChamador(db);
    static const QRegularExpression pergunta(u"UsuarioPossuiRole\\s*\\(\\s*u?\"korva_admin\"|\\bkorva\\.e_administrador\\s*\\("_s,
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList semPergunta;
    int deAdministrador = 0;
    for (const Fonte& f : codigo.fontes) {
        const QSet<QString> suas = escritasDaFonte(f, chamadas) & doAdministradorSo;
        if (suas.isEmpty()) continue;
        ++deAdministrador;
        if (!pergunta.match(f.texto).hasMatch()) semPergunta << f.caminho + u": "_s + lista(suas);
    }
    semPergunta.sort();
    EXPECT_EQ(semPergunta.join(u"; "_s), QString()) << "written by a buyer's screen, granted only to korva_admin";
    // The group users are the administrator's and the group screens write them.
    EXPECT_TRUE(doAdministradorSo.contains(u"korva_mat.grupo_usuario"_s));
    EXPECT_GE(deAdministrador, 2);
}

// What the catalog must never hold, whoever adds a table, a view or a routine.
TEST_F(DireitosTest, TheCatalogHasNoWayAroundTheAllowList)
{
    // A view writable by the role is checked as the caller, never as its owner.
    EXPECT_EQ(db.scalar(QString::fromLatin1(kRelacoes) + u" and c.relkind = 'v' and "_s + escreve("korva_user") +
                        u" and not coalesce(c.reloptions @> array['security_invoker=true'], false)"_s)
                  .toString(),
              QString());
    // No auto-updatable view the role may write leads to a table it cannot.
    EXPECT_EQ(db.scalar(u"select string_agg(distinct v.oid::regclass::text, ', ')"
                        "  from pg_class v join pg_namespace n on n.oid = v.relnamespace"
                        "  join pg_rewrite r on r.ev_class = v.oid"
                        "  join pg_depend d on d.objid = r.oid and d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
                        "  join pg_class t on t.oid = d.refobjid and t.oid <> v.oid and t.relkind = 'r'"
                        " where v.relkind = 'v' and pg_relation_is_updatable(v.oid, false) <> 0"
                        "   and (has_table_privilege('korva_user', v.oid, 'INSERT') or has_table_privilege('korva_user', v.oid, 'UPDATE')"
                        "        or has_table_privilege('korva_user', v.oid, 'DELETE'))"
                        "   and not coalesce(v.reloptions @> array['security_invoker=true'], false)"
                        "   and not (has_table_privilege('korva_user', t.oid, 'INSERT') and has_table_privilege('korva_user', t.oid, 'UPDATE')"
                        "            and has_table_privilege('korva_user', t.oid, 'DELETE'))"_s)
                  .toString(),
              QString());
    // Every owner routine the role (or anyone) may run pins its path, pg_temp last.
    EXPECT_EQ(db.scalar(u"select string_agg(p.oid::regprocedure::text, ', ') from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                        " where p.prosecdef and has_schema_privilege('korva_user', n.oid, 'USAGE')"
                        "   and has_function_privilege('korva_user', p.oid, 'EXECUTE')"
                        "   and not exists (select 1 from unnest(p.proconfig) c where c ~ '^search_path=.*pg_temp\\s*$')"_s)
                  .toString(),
              QString());
    EXPECT_EQ(db.scalar(u"select string_agg(p.oid::regprocedure::text, ', ') from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                        " where p.prosecdef and n.nspname in (select korva.esquemas_modulo())"
                        "   and has_function_privilege('public', p.oid, 'EXECUTE')"_s)
                  .toString(),
              QString());
    // The audit trigger's function is not the role's to run or attach.
    EXPECT_FALSE(db.scalar(u"select has_function_privilege('korva_user', '\"velmorra$aud\".registra_alteracao()', 'EXECUTE')"_s).toBool());
    // The logs and the administrative tables are read, not written.
    for (const char* t : {"korva.parametro_log", "\"velmorra$aud\".log_auditoria", "korva_ven.setup_entidade",
                          "korva_ven.item_setup_entidade", "korva_ven.parametros", "korva_fis.parametros", "korva_rh.parametro_folha",
                          "korva_ven.formula_beneficio_fiscal", "korva.usuario_empresa", "korva.empresas_permitidas"}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(db.scalar(QStringLiteral("select has_table_privilege('korva_user', '%1', 'SELECT')").arg(QLatin1String(t))).toBool());
        for (const char* op : {"INSERT", "UPDATE", "DELETE", "TRUNCATE"})
            EXPECT_FALSE(db.scalar(QStringLiteral("select has_table_privilege('korva_user', '%1', '%2')")
                                       .arg(QLatin1String(t), QLatin1String(op)))
                             .toBool());
    }
    // The staff row's insert-only columns are out of the UPDATE grant; every
    // other column is in it (a column added later needs its grant).
    EXPECT_EQ(db.scalar(u"select string_agg(attname, ', ' order by attname) from pg_attribute"
                        " where attrelid = 'korva_rh.funcionario'::regclass and attnum > 0 and not attisdropped"
                        "   and not has_column_privilege('korva_user', attrelid, attnum, 'UPDATE')"_s)
                  .toString(),
              u"alterar_financeiro_matricula, apontamento_bis, codigo_estabelecimento, codigo_secao, gerente_vendas, motivo_demissao,"
              " salario, tipo_funcionario"_s);
    // The e-mail sender's password is no screen's: not readable; every other
    // column of the partner is.
    EXPECT_EQ(db.scalar(u"select string_agg(attname, ', ') from pg_attribute"
                        " where attrelid = 'korva_ven.entidade'::regclass and attnum > 0 and not attisdropped"
                        "   and not has_column_privilege('korva_user', attrelid, attnum, 'SELECT')"_s)
                  .toString(),
              u"senha_email_remetente"_s);
    // Tables and views made from now on are read-only for the role.
    db.exec(u"create table korva_mat.nova_tabela_t (a int); create view korva_mat.nova_visao_t as select a from korva_mat.nova_tabela_t"_s);
    EXPECT_EQ(db.scalar(u"select string_agg(c.relname || ':' || has_table_privilege('korva_user', c.oid, 'SELECT')"
                        " || has_table_privilege('korva_user', c.oid, 'INSERT') || has_table_privilege('korva_user', c.oid, 'UPDATE')"
                        " || has_table_privilege('korva_user', c.oid, 'DELETE'), ',' order by c.relname)"
                        " from pg_class c where c.relname in ('nova_tabela_t', 'nova_visao_t')"_s)
                  .toString(),
              u"nova_tabela_t:truefalsefalsefalse,nova_visao_t:truefalsefalsefalse"_s);
}

} // namespace
