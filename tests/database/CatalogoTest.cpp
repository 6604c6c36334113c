// The schema and package files, applied one by one in the loader's order on an
// empty database, with the catalog read after each: a trigger, routine or
// view keeps the name the file that made it gave it. A later file may extend
// another's routine or view only where the list below says so; a trigger
// keeps its function and timing, a routine its result, whatever file touches it.
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace korva;
using namespace Qt::StringLiterals;

namespace {

// The loader's order of a folder's names (sort -V): digits compared as numbers.
bool antes(const QString& a, const QString& b)
{
    static const QRegularExpression parte(u"\\d+|\\D+"_s);
    auto ia = parte.globalMatch(a), ib = parte.globalMatch(b);
    while (ia.hasNext() && ib.hasNext()) {
        const QString x = ia.next().captured(), y = ib.next().captured();
        if (x == y) continue;
        if (x[0].isDigit() && y[0].isDigit() && x.toULongLong() != y.toULongLong()) return x.toULongLong() < y.toULongLong();
        return x < y;
    }
    return !ia.hasNext() && ib.hasNext();
}

QStringList arquivos(const QString& pasta)
{
    const QDir d(QStringLiteral(KORVA_SOURCE_DIR "/database/") + pasta);
    QStringList nomes = d.entryList({u"*.sql"_s}, QDir::Files);
    std::sort(nomes.begin(), nomes.end(), antes);
    for (QString& n : nomes) n = pasta + u'/' + n;
    return nomes;
}

QString le(const QString& arquivo)
{
    QFile f(QStringLiteral(KORVA_SOURCE_DIR "/database/") + arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw platform::Error(u"cannot read "_s + arquivo);
    return QString::fromUtf8(f.readAll());
}

// What an object is for and what it holds now.
struct Objeto {
    QString proposito; // a trigger's function and timing, a routine's result, a view's kind
    QString corpo;     // a digest of its definition
};

// The module's triggers, routines and views (not the extensions', not a
// session's temporary ones), by kind and name.
QMap<QString, Objeto> catalogo(platform::db::Connection& c)
{
    static const QString sql = uR"SQL(
SELECT 'trigger ' || t.tgname || ' on ' || t.tgrelid::regclass::text,
       t.tgfoid::regprocedure::text || ' type ' || t.tgtype, md5(pg_get_triggerdef(t.oid))
  FROM pg_trigger t WHERE NOT t.tgisinternal
UNION ALL
SELECT 'routine ' || p.oid::regprocedure::text, coalesce(pg_get_function_result(p.oid), 'procedure'), md5(p.prosrc)
  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_temp%' AND n.nspname NOT LIKE 'pg\_toast%'
   AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
UNION ALL
SELECT 'view ' || c.oid::regclass::text, c.relkind::text, md5(pg_get_viewdef(c.oid))
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_temp%'
   AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
)SQL"_s;
    QMap<QString, Objeto> r;
    QSqlQuery& q = c.run(sql, {});
    while (q.next()) r.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    q.finish();
    return r;
}

// The routines and views a later file extends on purpose (the same object,
// grown or mended), with the files that do.
const QMap<QString, QSet<QString>>& extensoes()
{
    static const QMap<QString, QSet<QString>> e = {
        {u"routine korva.valida_pis(text)"_s, {u"schema/970_numeros_contribuinte.sql"_s}},
        {u"routine korva_rh.guarda_permissoes_funcionario()"_s, {u"packages/900_direitos.sql"_s}},
        {u"routine korva.verifica_bloqueio(numeric,character varying)"_s, {u"packages/201_figuras_lista_compra.sql"_s}},
        {u"routine korva_mat.consumo_antes_de(numeric,timestamp without time zone)"_s, {u"packages/201_figuras_lista_compra.sql"_s}},
        {u"routine korva_mat.consumo_periodo(numeric,timestamp without time zone,timestamp without time zone)"_s,
         {u"packages/201_figuras_lista_compra.sql"_s}},
        {u"routine korva_mat.consumo_medio_periodo_mes(numeric,timestamp without time zone,timestamp without time zone,numeric)"_s,
         {u"packages/201_figuras_lista_compra.sql"_s}},
        {u"routine korva_mat.estoque_atual(numeric,timestamp without time zone,numeric)"_s, {u"packages/201_figuras_lista_compra.sql"_s}},
        {u"routine pkg_pedido.estoque_vendido(numeric,numeric)"_s, {u"packages/201_figuras_lista_compra.sql"_s}},
        {u"routine korva_mat.estoque_almoxarifado(numeric,timestamp without time zone,numeric)"_s, {u"packages/400_materiais.sql"_s}},
        {u"routine pkg_conta_contabil.possui_filhos(numeric)"_s, {u"packages/400_materiais.sql"_s}},
        {u"routine korva.texto_pesquisa(text)"_s, {u"schema/977_pesquisa_texto_ascii.sql"_s}},
        {u"routine korva_fin.limite_solicitacao_guarda()"_s, {u"packages/905_solicitacao_credito_analisada.sql"_s}},
        {u"view korva.clausula_in"_s, {u"schema/900_direitos.sql"_s}},
        // The session hand-over left its table for the session itself: its view, dropped, is made again on it.
        {u"view korva.korva_session"_s, {u"schema/190_seguranca.sql"_s, u"packages/300_seguranca.sql"_s}},
        {u"view korva_fin.v_cliente"_s, {u"schema/800_cliente.sql"_s, u"schema/821_cliente_horario_recebimento.sql"_s}},
        {u"view korva_mat.v_almoxarifado"_s, {u"schema/400_materiais.sql"_s}},
        {u"view korva_mat.v_item_compra"_s, {u"schema/130_ordem_compra.sql"_s, u"schema/160_edicao_ordem.sql"_s}},
        {u"view korva_mat.v_material"_s,
         {u"schema/431_material_detalhe_exibicao.sql"_s, u"schema/433_material_ncm_exibicao.sql"_s, u"schema/500_grupos.sql"_s}},
        {u"view korva_mat.v_material_fornecedor"_s, {u"schema/430_material_detalhe.sql"_s, u"schema/620_fornecedor.sql"_s}},
        {u"view korva_ven.v_entidade"_s, {u"schema/600_entidade.sql"_s}},
    };
    return e;
}

// Files that mend every routine of the files before them the same way, each
// keeping its result (the statement's time for the transaction's).
const QSet<QString> kEmendaRotinas = {u"schema/950_hora_da_instrucao.sql"_s};

bool extensao(const QString& objeto, const QString& arquivo)
{
    return extensoes().value(objeto).contains(arquivo) || (objeto.startsWith(u"routine "_s) && kEmendaRotinas.contains(arquivo));
}

class CatalogoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nome_ = u"korva_c_%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        db_.exec(u"CREATE DATABASE "_s + nome_ + u" TEMPLATE template0"_s);
        platform::db::ConnectionOptions o;
        o.dbname = nome_;
        c_ = std::make_unique<platform::db::Connection>(o);
    }
    void TearDown() override
    {
        c_.reset();
        try {
            db_.exec(u"DROP DATABASE IF EXISTS "_s + nome_ + u" WITH (FORCE)"_s);
        } catch (...) {
        }
    }
    // A file as the loader applies it: in one transaction, in a session of its own.
    void aplica(const QString& arquivo)
    {
        c_->execScript(u"BEGIN;\n"_s + le(arquivo) + u"\n;\nCOMMIT;"_s);
        c_->execScript(u"DISCARD ALL"_s);
    }

    test::TestDatabase db_;
    QString nome_;
    std::unique_ptr<platform::db::Connection> c_;
};

TEST_F(CatalogoTest, NoFileTakesANameAnotherFileGaveAnotherObject)
{
    QStringList todos = arquivos(u"schema"_s) + arquivos(u"packages"_s);
    ASSERT_GT(todos.size(), 50) << "the files were not found under " KORVA_SOURCE_DIR;
    QMap<QString, Objeto> antes;
    QMap<QString, QString> dono; // the file that made each object
    QStringList erros;
    for (const QString& arquivo : todos) {
        try {
            aplica(arquivo);
        } catch (const platform::Error& e) {
            FAIL() << arquivo.toStdString() << ": " << e.what();
        }
        const QMap<QString, Objeto> agora = catalogo(*c_);
        for (auto it = agora.cbegin(); it != agora.cend(); ++it) {
            if (!dono.contains(it.key())) {
                dono.insert(it.key(), arquivo);
                continue;
            }
            const auto velho = antes.constFind(it.key());
            if (velho != antes.cend() && velho->corpo == it->corpo) continue;
            if (arquivo == dono.value(it.key())) continue;
            const QString d = dono.value(it.key());
            if (velho != antes.cend() && velho->proposito != it->proposito)
                erros << u"%1 (%2) made by %3 is %4 after %5"_s.arg(it.key(), velho->proposito, d, it->proposito, arquivo);
            else if (!extensao(it.key(), arquivo))
                erros << u"%1 made by %2 is redefined by %3"_s.arg(it.key(), d, arquivo);
        }
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            if (!agora.contains(it.key()) && !extensao(it.key(), arquivo)) erros << u"%1 made by %2 is dropped by %3"_s.arg(it.key(), dono.value(it.key()), arquivo);
        antes = agora;
    }
    EXPECT_EQ(erros, QStringList{});

    // The demo's files are data: they make no trigger, routine or view.
    static const QRegularExpression objeto(u"\\b(CREATE|DROP|ALTER)\\s+(OR\\s+REPLACE\\s+)?(TRIGGER|FUNCTION|PROCEDURE|VIEW)\\b"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString& arquivo : arquivos(u"demo"_s)) EXPECT_FALSE(objeto.match(le(arquivo)).hasMatch()) << arquivo.toStdString();
}

// A database loaded while the change log held the audit columns' trigger names
// gets both back: the columns' triggers on their function, the log's under
// names of their own, each once.
TEST_F(CatalogoTest, ADatabaseWhoseAuditTriggersTheChangeLogTookGetsBothBack)
{
    for (const QString& arquivo : arquivos(u"schema"_s) + arquivos(u"packages"_s)) aplica(arquivo);
    const QString triggers = u"select string_agg(t.tgrelid::regclass || '.' || t.tgname || ':' || p.proname, ','"
                             " order by t.tgrelid::regclass::text, t.tgname)"
                             " from pg_trigger t join pg_proc p on p.oid = t.tgfoid"
                             " where t.tgrelid in ('korva_mat.material'::regclass, 'korva_ven.produto'::regclass)"
                             " and p.proname in ('mantem_auditoria', 'registra_alteracao')"_s;
    const QString esperado =
        u"korva_mat.material.material_auditoria:mantem_auditoria,korva_mat.material.material_registra_alteracao:registra_alteracao,"
        "korva_ven.produto.produto_auditoria:mantem_auditoria,korva_ven.produto.produto_registra_alteracao:registra_alteracao"_s;
    EXPECT_EQ(c_->scalar(triggers).toString(), esperado);
    // As such a database stands.
    c_->execScript(u"DROP TRIGGER material_registra_alteracao ON korva_mat.material;"
                   "DROP TRIGGER produto_registra_alteracao ON korva_ven.produto;"
                   "DROP TRIGGER material_auditoria ON korva_mat.material;"
                   "CREATE TRIGGER material_auditoria AFTER INSERT OR UPDATE OR DELETE ON korva_mat.material"
                   " FOR EACH ROW EXECUTE FUNCTION \"velmorra$aud\".registra_alteracao();"
                   "DROP TRIGGER produto_auditoria ON korva_ven.produto;"
                   "CREATE TRIGGER produto_auditoria AFTER INSERT OR UPDATE OR DELETE ON korva_ven.produto"
                   " FOR EACH ROW EXECUTE FUNCTION \"velmorra$aud\".registra_alteracao();"_s);
    // The loader applies the schema file it has not seen, then the changed package file.
    aplica(u"schema/976_auditoria_material.sql"_s);
    aplica(u"packages/430_material_detalhe.sql"_s);
    EXPECT_EQ(c_->scalar(triggers).toString(), esperado);
}

} // namespace
