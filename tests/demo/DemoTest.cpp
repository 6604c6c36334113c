// An order's payment rows are keyed by method and due date, so a survey that
// pays twice with one method becomes an order; and the demo database loads on
// top of the schema with what a buyer needs to walk the purchasing screens.
#include "tests/ordem/OrdemFixture.h"

#include "framework/Rotinas.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace korva;
using namespace korva::purchasing;

namespace {

class PagamentoOrdemTest : public test::OrdemFixture {};

TEST_F(PagamentoOrdemTest, OneMethodMayHaveSeveralDueDatesButNoRowTwice)
{
    db.exec(QStringLiteral(
        "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao, codigo_fornecedor,"
        " codigo_empresa) values (2030, 1, current_date, 10, 1), (2030, 2, current_date, 10, 1)"));
    struct Caso {
        const char* linha; // order number, method, due date
        bool aceita;
    };
    // In order: each case sees the rows accepted before it.
    const Caso casos[] = {
        {"1, 1, date '2030-02-01'", true},
        {"1, 1, date '2030-03-01'", true},  // same method, another date
        {"1, 1, date '2030-02-01'", false}, // the same row again
        {"1, 1, null", true},               // no date is a date of its own
        {"1, 1, null", false},
        {"1, 2, date '2030-02-01'", true},  // another method, same date
        {"2, 1, date '2030-02-01'", true},  // another order
        {"3, 1, null", false},              // no such order: the foreign key stays
    };
    for (const Caso& c : casos) {
        bool aceitou = true;
        try {
            db.exec(QStringLiteral("insert into korva_mat.pagamento_ordem (ano_ordem_compra, numero_ordem_compra,"
                                   " codigo_forma_pagamento, data, percentual_pagamento) values (2030, %1, 10)")
                        .arg(QString::fromLatin1(c.linha)));
        } catch (const platform::Error&) {
            aceitou = false;
        }
        EXPECT_EQ(aceitou, c.aceita) << c.linha;
    }
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.pagamento_ordem")), 5);
}

TEST_F(PagamentoOrdemTest, ASurveyPayingTwiceWithOneMethodBecomesAnOrder)
{
    // Survey 900 pays 60% by method 1 at 30 days and 40% by method 2; the
    // method-1 share is split over two dates.
    db.exec(QStringLiteral(
        "update korva_mat.pagamento_pes_preco_fornecedor set percentual = 30 where id_pag_pes_preco_fornecedor = 1;"
        "insert into korva_mat.pagamento_pes_preco_fornecedor values (3, 900, 1, current_date + 60, 30);"));
    TF_Compra_Direta* tela = telaCom(10);
    ASSERT_NE(tela, nullptr);
    escolheEmpenho(500);
    quantidadeEGrava(QStringLiteral("3"));
    adiciona(tela, 100);
    ASSERT_GT(tela->numero_ordem, 0) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select string_agg(concat_ws('|', codigo_forma_pagamento, percentual_pagamento,"
                  " coalesce((data::pg_catalog.date - current_date)::text, '-')), ';' order by codigo_forma_pagamento, data)"
                  " from korva_mat.pagamento_ordem where numero_ordem_compra = $1"),
                  {tela->numero_ordem}).toString(),
              QStringLiteral("1|30.0000|30;1|30.0000|60;2|40.0000|-"));
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = $1"),
                    {tela->numero_ordem}),
              1);
}

// The demo files applied by the loader to a database that has the schema.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString saida;
        try {
            saida = db.loadDemo();
        } catch (const platform::Error& e) {
            FAIL() << e.what();
        }
        ASSERT_FALSE(saida.contains(QStringLiteral("changed after"))) << saida.toStdString();
        ASSERT_TRUE(saida.contains(QStringLiteral("demo/920_compras_completo.sql"))) << saida.toStdString();
    }
    QString texto(const QString& sql) { return db.scalar(sql).toString(); }

    test::TestDatabase db{test::Modelo::Demo};
};

TEST_F(DemoTest, TheSizeMaterialHasFiveSizesWithStockAndSales)
{
    // The sizes as the size grid lists them: by product code.
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(t.sigla, ',' order by pr.codigo_produto) from korva_ven.produto pr"
                  " join korva_ven.tamanho t on t.id_tamanho = pr.id_tamanho"
                  " join korva_mat.material m on m.codigo_material = pr.codigo_material"
                  " where m.tipo_material <> 'M'")),
              QStringLiteral("PP,P,M,G,GG"));
    EXPECT_EQ(texto(QStringLiteral("select compra_grade from korva.config_korva")), QStringLiteral("1"));
    // Every size has stock today and sales in the grid's last 30 days, and
    // no product's balance ever goes below zero in any warehouse.
    EXPECT_EQ(texto(QStringLiteral(
                  "select count(*) from korva_ven.produto pr where pr.codigo_material = 5001"
                  " and (select sum(korva_ven.estoque_atual(pr.sequencial_produto, a.codigo_almoxarifado,"
                  "      current_date::timestamp)) from korva_mat.almoxarifado a where a.codigo_empresa = 1) > 0"
                  " and exists (select 1 from korva_ven.conta_corrente_produto c"
                  "      join korva_mat.tipo_movimentacao t using (codigo_tipo_movimentacao)"
                  "      where c.sequencial_produto = pr.sequencial_produto and t.classificacao = 'V'"
                  "        and c.data >= current_date - 30)")),
              QStringLiteral("5"));
    EXPECT_EQ(texto(QStringLiteral(
                  "select count(*) from (select sum(case t.entrada_saida when 'E' then c.quantidade else -c.quantidade end)"
                  " over (partition by c.sequencial_produto, c.codigo_almoxarifado order by c.data"
                  "       range between unbounded preceding and current row) saldo"
                  " from korva_ven.conta_corrente_produto c join korva_mat.tipo_movimentacao t"
                  " using (codigo_tipo_movimentacao)) s where saldo < 0")),
              QStringLiteral("0"));
    // The material's own stock is that of its sizes.
    EXPECT_EQ(texto(QStringLiteral(
                  "select korva_mat.estoque_atual(5001, current_date::timestamp, 1) = sum(korva_ven.estoque_atual("
                  " pr.sequencial_produto, a.codigo_almoxarifado, current_date::timestamp))"
                  " from korva_ven.produto pr, korva_mat.almoxarifado a where pr.codigo_material = 5001")),
              QStringLiteral("true"));
}

TEST_F(DemoTest, PricesApprovalAndSavedOrdersAreThere)
{
    // The configured price table prices the sold materials, per unit.
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(m || '=' || pkg_ordem_compra.preco_venda(m, c.sequencial_tab_preco_default)::numeric(10,2),"
                  " ',' order by m) from korva.config_korva c, unnest(array[2001, 2003, 5001]) m")),
              QStringLiteral("2001=58.90,2003=27.90,5001=79.90"));
    // The buyer approves orders himself.
    EXPECT_EQ(texto(QStringLiteral(
                  "select concat_ws('|', a.codigo_empresa, a.valor_limite, ua.prioridade) from korva_mat.alcada a"
                  " join korva_mat.usuario_alcada ua on ua.sequencial_alcada = a.sequencial_alcada"
                  " where ua.codigo_usuario = 'comprador' order by ua.prioridade limit 1")),
              QStringLiteral("1|50000.00|1"));
    // Every item's total follows its price, discount and IPI, and every
    // order's value is the sum of its items.
    EXPECT_EQ(texto(QStringLiteral(
                  "select count(*) from korva_mat.item_compra where abs(valor_total - quantidade * valor_unitario"
                  " * (1 - coalesce(desconto_percentual, 0) / 100) * (1 + coalesce(percentual_ipi, 0) / 100)) >= 0.01")),
              QStringLiteral("0"));
    EXPECT_EQ(texto(QStringLiteral(
                  "select count(*) from korva_mat.ordem_compra o where abs(o.valor_total - (select sum(i.valor_total)"
                  " from korva_mat.item_compra i where i.ano_ordem_compra = o.ano_ordem_compra"
                  " and i.numero_ordem_compra = o.numero_ordem_compra)) >= 0.01")),
              QStringLiteral("0"));
    // The size-grid order: its quantity is that of its grid rows times their destinations.
    EXPECT_EQ(texto(QStringLiteral(
                  "select i.quantidade = sum((coalesce(g.t1, 0) + coalesce(g.t2, 0) + coalesce(g.t3, 0) + coalesce(g.t4, 0)"
                  " + coalesce(g.t5, 0)) * (length(g.destino) - length(replace(g.destino, ',', '')) + 1))"
                  " from korva_mat.item_compra i join korva_mat.item_compra_grade g on g.id_item_compra = i.id_item_compra"
                  " where i.codigo_material = 5001 and g.tipo = 2 group by i.quantidade")),
              QStringLiteral("true"));
    // One of each situation for the reprint list, and a payment method on two dates.
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(s, ',' order by s) from (select distinct case"
                  " when o.data_baixa is not null then 'baixada' when sum(i.quantidade_recebida) = 0 then 'aberta'"
                  " when sum(i.quantidade_recebida) < sum(i.quantidade) then 'pendente' else 'atendida' end s"
                  " from korva_mat.ordem_compra o join korva_mat.item_compra i using (ano_ordem_compra, numero_ordem_compra)"
                  " group by o.ano_ordem_compra, o.numero_ordem_compra, o.data_baixa) x")),
              QStringLiteral("aberta,atendida,baixada,pendente"));
    EXPECT_EQ(texto(QStringLiteral(
                  "select count(*) from (select 1 from korva_mat.pagamento_ordem group by ano_ordem_compra,"
                  " numero_ordem_compra, codigo_forma_pagamento having count(*) > 1) x")),
              QStringLiteral("1"));
}

// What a newcomer meets on the purchasing road: the company's own state
// registration passes its state's check, and an FOB order can name a carrier
// (the header dialog refuses one whose partner is inactive or missing).
TEST_F(DemoTest, TheCompanyRegistrationIsValidAndACarrierIsActive)
{
    const QString empresa = texto(QStringLiteral(
        "select inscricao_estadual || '|' || uf from korva_fis.empresa where codigo_empresa = 1"));
    const QStringList partes = empresa.split(QLatin1Char('|'));
    ASSERT_EQ(partes.size(), 2) << empresa.toStdString();
    EXPECT_EQ(framework::ValidaInscricaoEstadual(partes[0], partes[1]), 0) << empresa.toStdString();
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(t.razao_social, ',' order by t.sequencial_transportadora)"
                  " from korva_ven.transportadora t join korva_ven.v_entidade e on e.id_entidade = t.id_entidade"
                  " where e.ativa = 1")),
              QStringLiteral("Rodoviário Mato Grosso Ltda,ANTÔNIO CARLOS RIBEIRO"));
}

// A package file can replace what an earlier one defines, so the loader
// applies again, with a changed package file, every package file after it; a
// schema file is applied once, and a change to it is refused with a word. The
// rules are shown on a few files of their own beside the loader.
TEST(LoaderTest, AChangedPackageIsAppliedAgainWithEveryLaterPackage)
{
    test::TestDatabase db;
    QTemporaryDir copia;
    ASSERT_TRUE(copia.isValid());
    const QString pasta = copia.path() + QStringLiteral("/database");
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/schema")) && QDir().mkpath(pasta + QStringLiteral("/packages")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_SOURCE_DIR "/database/load"), pasta + QStringLiteral("/load")));
    auto escreve = [&](const QString& arquivo, const QByteArray& texto, QIODevice::OpenMode modo = QIODevice::WriteOnly) {
        QFile f(pasta + QLatin1Char('/') + arquivo);
        ASSERT_TRUE(f.open(modo));
        f.write(texto);
    };
    escreve(QStringLiteral("schema/001_carga.sql"), "CREATE SCHEMA carga; CREATE TABLE carga.t (x int);\n");
    // Each package builds on the one before it.
    escreve(QStringLiteral("packages/110_primeiro.sql"), "CREATE OR REPLACE FUNCTION carga.um() RETURNS int LANGUAGE sql AS 'SELECT 1';\n");
    escreve(QStringLiteral("packages/200_alterado.sql"), "CREATE OR REPLACE FUNCTION carga.dois() RETURNS int LANGUAGE sql AS 'SELECT carga.um() + 1';\n");
    escreve(QStringLiteral("packages/210_depois.sql"), "CREATE OR REPLACE FUNCTION carga.tres() RETURNS int LANGUAGE sql AS 'SELECT carga.dois() + 1';\n");
    escreve(QStringLiteral("packages/270_ultimo.sql"), "CREATE OR REPLACE FUNCTION carga.quatro() RETURNS int LANGUAGE sql AS 'SELECT carga.tres() + 1';\n");
    auto carrega = [&]() -> QString {
        QProcess load;
        load.setProcessChannelMode(QProcess::MergedChannels);
        load.start(pasta + QStringLiteral("/load"), {QStringLiteral("-d"), db.conninfo()});
        if (!load.waitForFinished(120000)) return QStringLiteral("did not finish");
        const QString saida = QString::fromUtf8(load.readAll());
        return load.exitCode() == 0 ? saida : QStringLiteral("failed: ") + saida;
    };
    const QString primeira = carrega();
    EXPECT_TRUE(primeira.contains(QStringLiteral("5 file(s) applied"))) << primeira.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select carga.quatro()")).toInt(), 4);
    EXPECT_TRUE(carrega().contains(QStringLiteral("0 file(s) applied"))) << "nothing changed, nothing applied";

    escreve(QStringLiteral("packages/200_alterado.sql"), "\n-- changed\n", QIODevice::Append);
    escreve(QStringLiteral("schema/001_carga.sql"), "\n-- changed\n", QIODevice::Append);
    const QString saida = carrega();
    EXPECT_FALSE(saida.startsWith(QStringLiteral("failed"))) << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("packages/110_primeiro.sql"))) << saida.toStdString();
    for (const char* arquivo : {"packages/200_alterado.sql", "packages/210_depois.sql", "packages/270_ultimo.sql"})
        EXPECT_TRUE(saida.contains(QStringLiteral("applying %1").arg(QString::fromLatin1(arquivo)))) << arquivo << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("applying schema/"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("schema/001_carga.sql changed after it was applied"))) << saida.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select carga.quatro()")).toInt(), 4);
}

// The buyers reach the data through the application role: every schema of
// the module must be usable by it. Of the Oracle-compatibility extension's,
// only "oracle" is open, to it and to anyone.
TEST(LoaderTest, TheApplicationRoleMayUseEverySchema)
{
    test::TestDatabase db;
    const QString extensao = QStringLiteral(
        "exists (select 1 from pg_depend d where d.classid = 'pg_namespace'::regclass and d.objid = n.oid and d.deptype = 'e')");
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select coalesce(string_agg(nspname, ', ' order by nspname), '') from pg_namespace n"
                  " where nspname not like 'pg\\_%' and nspname not in ('information_schema', 'public')"
                  " and not has_schema_privilege('korva_user', oid, 'USAGE') and not ") + extensao).toString(),
              QString());
    EXPECT_EQ(db.scalar(QStringLiteral("select coalesce(string_agg(nspname, ', ' order by nspname), '') from pg_namespace n"
                                       " where has_schema_privilege('public', oid, 'USAGE') and ") + extensao).toString(),
              QStringLiteral("oracle"));
}

} // namespace

// The README's set-up of a buyer, run as an installer runs it on the demo:
// the copy of the demo's buyer signs in as a plain buyer and finds his
// suppliers, materials, partner roles and credit right.
TEST_F(DemoTest, TheReadmesBuyerSetUpGivesTheCopiedLoginWhatABuyerWorksWith)
{
    QFile readme(QStringLiteral(KORVA_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString leiame = QString::fromUtf8(readme.readAll());
    const qsizetype inicio = leiame.indexOf(QStringLiteral("<!-- buyer set-up -->"));
    const qsizetype fim = leiame.indexOf(QStringLiteral("<!-- end of buyer set-up -->"));
    ASSERT_TRUE(inicio > 0 && fim > inicio);
    const QString nome = QStringLiteral("ana_") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("_") +
                         QString::number(QDateTime::currentMSecsSinceEpoch() % 1000000);
    QStringList linhas;
    for (QString l : leiame.mid(inicio, fim - inicio).split(QLatin1Char('\n'))) {
        if (!l.startsWith(QStringLiteral("    "))) continue;
        l = l.mid(4);
        if (l == QStringLiteral("\\set novo ana")) l = QStringLiteral("\\set novo ") + nome;
        linhas << l;
    }
    ASSERT_TRUE(linhas.contains(QStringLiteral("\\set novo ") + nome));
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        db.conninfo(), QStringLiteral("-f"), QStringLiteral("-")});
    ASSERT_TRUE(psql.waitForStarted());
    psql.write(linhas.join(QLatin1Char('\n')).toUtf8() + "\n");
    psql.closeWriteChannel();
    ASSERT_TRUE(psql.waitForFinished(60000));
    struct Apaga {
        test::TestDatabase& db;
        QString nome;
        ~Apaga()
        {
            try {
                db.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1';"
                                       "DROP OWNED BY %1; DROP ROLE IF EXISTS %1").arg(nome));
            } catch (...) {
            }
        }
    } apaga{db, nome};
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAll().toStdString();

    db.exec(QStringLiteral("ALTER ROLE %1 PASSWORD 'Senha-da-Ana-1'").arg(nome));
    platform::db::Connection ana(platform::db::ConnectionOptions::parse(db.conninfoAs(nome, QStringLiteral("Senha-da-Ana-1"))));
    ana.execScript(QStringLiteral("SET ROLE korva_user; SELECT pkg_korva.set_empresa(1)"));
    auto conta = [&ana](const char* sql) { return ana.scalar(QString::fromUtf8(sql)).toInt(); };
    // A plain buyer: no administrator, and the company his.
    EXPECT_EQ(ana.scalar(QStringLiteral("select korva.e_administrador()")).toBool(), false);
    // Suppliers he may buy from directly (the purchasing screen's rule), materials he keeps, roles he registers.
    EXPECT_GT(conta("select count(distinct gf.codigo_fornecedor) from korva_mat.grupo_usuario gu"
                    " join korva_mat.grupo_fornecedor gf on gf.codigo_familia = gu.codigo_familia and gf.codigo_grupo = gu.codigo_grupo"
                    " where gu.usuario = trim(session_user) and gu.permite_compra_direta = 1"),
              0);
    EXPECT_GT(conta("select count(*) from korva_mat.material m join korva_mat.grupo_usuario gu"
                    " on gu.codigo_familia = m.codigo_familia and gu.codigo_grupo = m.codigo_grupo"
                    " where gu.usuario = trim(session_user) and gu.manutencao = 1"),
              0);
    // The roles the model registers.
    const char* papeis = "select string_agg(distinct i.id_tipo_entidade::text, ',') from korva_ven.item_setup_entidade i"
                         " join korva_ven.setup_entidade s on s.id_setup_entidade = i.id_setup_entidade"
                         " where upper(s.username) = upper(%1) and i.permissao_cadastro = 1";
    const QString doModelo = texto(QString::fromLatin1(papeis).arg(QStringLiteral("'comprador'")));
    EXPECT_FALSE(doModelo.isEmpty());
    EXPECT_EQ(ana.scalar(QString::fromLatin1(papeis).arg(QStringLiteral("session_user"))).toString(), doModelo);
    EXPECT_EQ(ana.scalar(QStringLiteral("select korva_fin.pode_solicitar_credito()")).toBool(), true);
    EXPECT_EQ(conta("select count(*) from korva_mat.usuario_alcada where codigo_usuario = session_user"), 1);
    // He enters the companies the model enters.
    EXPECT_EQ(texto(QStringLiteral("select count(*) from korva.usuario_empresa where usuario = 'comprador'")),
              texto(QStringLiteral("select count(*) from korva.usuario_empresa where usuario = '%1'").arg(nome)));
}
