// The material list's kept rows (korva_mat.lista_material_guardada) follow
// every write to what a row is made of: after each write they are exactly
// the rows their view makes, and the write did change what the list shows.
// Then the list itself after a register's change, a bulk load, and two
// sessions writing one material's products at once.
#include "materials/Material.h"
#include "tests/materials/MateriaisFixture.h"

#include <QProcess>

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Material 1 points at one row of every register and has two products (one
// with a fiscal classification of its own); material 2 has none of either.
const char* const kDados =
    "insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Frigorífico', 'FRIG');"
    "select pkg_korva.set_empresa(1);"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade'), ('KG', 'Quilo');"
    "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
    "insert into korva_mat.marca values (1, 'Marca');"
    "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'Central', 1);"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'CAIXAS'), (1, 2, 'FILMES');"
    "insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao) values"
    " (pg_temp.login(), 1, 1, 1), (pg_temp.login(), 1, 2, 1);"
    "insert into korva_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm)"
    " values (1, 'Caixas de papel', 10, '48191000'), (2, 'Carnes', 20, '02013000');"
    "insert into korva_mat.codigo_atividade values (1, '01.01', 'Atividade');"
    "insert into korva_ven.layout_exp (id_layout_exp, descricao) values (1, 'Layout');"
    "insert into korva_mat.tipo_devolucao (id_tipo_devolucao, codigo_tipo_devolucao, descricao) values (1, 'DV', 'Devolução');"
    "insert into korva_ven.grupo_icms (sequencial_grupo_icms, codigo_grupo_icms, descricao) values (1, 7, 'ICMS');"
    "insert into korva_fis.genero_item values (1, '01', 'Gênero');"
    "insert into korva_fis.classificacao_item_nfe values (1, '02', 'Classificação');"
    "insert into korva_ven.grupo_picking values (1, 'Picking');"
    "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
    " codigo_grupo, codigo_identificacao, codigo_almoxarifado, codigo_marca, id_classificacao_fiscal, id_codigo_atividade,"
    " id_layout_exp, tipo_devolucao_default, sequencial_grupo_icms, id_tipo_item_efd, id_genero_item,"
    " id_classificacao_item_nfe, id_grupo_picking) values"
    " (1, 'CAIXA', 'M', 'UN', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, (select min(id_tipo_item_efd) from korva_fis.tipo_item_efd), 1, 1, 1),"
    " (2, 'FILME', 'M', 'KG', 1, 2, 1, 1, null, null, null, null, null, null, null, null, null, null);"
    "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
    " id_classificacao_fiscal) values (11, '0101', 'CAIXA 10', 1, 'UN', 2), (12, '0102', 'CAIXA 20', 1, 'UN', null);";

// Two measures work together in these tests: diferenca() tells whether the kept rows equal the
// view's, and guardadas() takes a text of them to compare before and after a write. Neither is
// enough alone, since rows can agree with the view because nothing changed, or change and still be
// wrong.
class ListaMaterialGuardadaTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        // Nothing here fills the kept table directly. The tests expect it to be right straight
        // after these inserts, so the seed is already a first trial of the upkeep.
        db.exec(QString::fromUtf8(kDados));
    }
    // The kept rows and the view's, each less the other (empty: the same rows, as often),
    // in the view's columns (the kept rows also keep the folded name).
    QString diferenca()
    {
        // The column list comes from the catalog in the view's own order, so a column added to the
        // view is compared without a change here. attnum > 0 leaves out the system columns.
        const QString c = db.scalar(u"select string_agg(quote_ident(attname), ', ' order by attnum) from pg_attribute"
                                    " where attrelid = 'korva_mat.v_lista_material'::regclass and attnum > 0"_s)
                              .toString();
        // Both directions are needed: a stale or doubled kept row gives "1/0", a missing one
        // "0/1", and a row with one wrong value "1/1". except all counts repeated rows, which
        // plain except would merge, and it treats two nulls as equal. arg() puts the column list
        // in all four places.
        return db.scalar(u"select coalesce((select count(*) from (select %1 from korva_mat.lista_material_guardada"
                         " except all select %1 from korva_mat.v_lista_material) a), 0) || '/' ||"
                         " coalesce((select count(*) from (select %1 from korva_mat.v_lista_material"
                         " except all select %1 from korva_mat.lista_material_guardada) b), 0)"_s.arg(c))
            .toString();
    }
    // What the kept rows hold, as one text.
    QString guardadas(const QString& menos = {})
    {
        // menos is a comma-separated list of columns to leave out; it becomes a text array whose
        // keys are taken from each row's jsonb, and an empty one removes nothing. Sorting by the
        // row's text makes two snapshots comparable whatever order the table returns its rows in.
        return db.scalar(u"select string_agg(g.r::text, E'\\n' order by g.r::text)"
                         " from (select to_jsonb(g) - '{%1}'::text[] r from korva_mat.lista_material_guardada g) g"_s.arg(menos))
            .toString();
    }
};

TEST_F(ListaMaterialGuardadaTest, TheKeptRowsFollowEveryWriteToWhatTheyShow)
{
    ASSERT_EQ(diferenca(), u"0/0"_s);
    // Material 1 gives a row for each of its two products, and material 2, which has none, still
    // gives one: 2 + 1 = 3.
    ASSERT_EQ(db.scalar(u"select count(*) from korva_mat.lista_material_guardada"_s).toInt(), 3);
    // The cases run in this order on one database and build on each other: material 3 and product
    // 21 are inserted and later deleted. Moving product 12 touches two materials, as material 1
    // must lose the row and material 2 gain it. The EFD type is found through material 1 because
    // the seed took the lowest id already in that register. The last case clears the reference
    // before deleting the picking group it pointed at. A new case must change a value the list
    // shows.
    const struct {
        const char* escrita;
        const char* sql;
    } casos[] = {
        {"material inserted", "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida,"
                              " codigo_familia, codigo_grupo, codigo_identificacao) values (3, 'FITA', 'M', 'UN', 1, 1, 1)"},
        {"material updated", "update korva_mat.material set nome = 'CAIXA GRANDE', peso_bruto = 1.5 where codigo_material = 1"},
        {"material blocked", "insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data) values (2, 'B', now())"},
        {"material deleted", "delete from korva_mat.material where codigo_material = 3"},
        {"product inserted", "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
                             " codigo_unidade_medida) values (21, '0201', 'FILME 5', 2, 'KG')"},
        {"product updated", "update korva_ven.produto set descricao = 'CAIXA DEZ', codigo_barra = '789' where sequencial_produto = 11"},
        {"product moved", "update korva_ven.produto set codigo_material = 2 where sequencial_produto = 12"},
        {"product deleted", "delete from korva_ven.produto where sequencial_produto = 21"},
        {"family", "update korva_mat.familia set nome = 'EMBALAGEM' where codigo_familia = 1"},
        {"group", "update korva_mat.grupo set nome = 'FILME PLÁSTICO' where codigo_grupo = 2"},
        {"identification", "update korva_mat.identificacao set descricao = 'Uso e consumo'"},
        {"warehouse", "update korva_mat.almoxarifado set nome = 'Geral'"},
        {"brand", "update korva_mat.marca set descricao = 'Outra marca'"},
        {"unit", "update korva_mat.unidade_medida set descricao = 'Quilograma' where codigo_unidade_medida = 'KG'"},
        {"material's classification", "update korva_fis.classificacao_fiscal set codigo_ncm = '48192000' where id_classificacao_fiscal = 1"},
        {"product's classification", "update korva_fis.classificacao_fiscal set codigo_classificacao = 21 where id_classificacao_fiscal = 2"},
        {"activity", "update korva_mat.codigo_atividade set descricao = 'Outra atividade'"},
        {"export layout", "update korva_ven.layout_exp set descricao = 'Outro layout'"},
        {"return type", "update korva_mat.tipo_devolucao set codigo_tipo_devolucao = 'DX'"},
        {"ICMS group", "update korva_ven.grupo_icms set codigo_grupo_icms = 8"},
        {"EFD item type", "update korva_fis.tipo_item_efd set descricao = 'Outro tipo'"
                          " where id_tipo_item_efd = (select id_tipo_item_efd from korva_mat.material where codigo_material = 1)"},
        {"item genre", "update korva_fis.genero_item set descricao = 'Outro gênero'"},
        {"NF-e item classification", "update korva_fis.classificacao_item_nfe set codigo = '03'"},
        {"picking group", "update korva_ven.grupo_picking set descricao = 'Outro picking'"},
        {"register row gone", "update korva_mat.material set id_grupo_picking = null where codigo_material = 1;"
                              " delete from korva_ven.grupo_picking"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escrita);
        // Taken anew for each case, so the comparison below covers this write alone.
        const QString antes = guardadas();
        db.exec(QString::fromUtf8(c.sql));
        EXPECT_EQ(diferenca(), u"0/0"_s);
        // Keeps the case honest: a write that matched no row, or set a value already there, would
        // pass the check above without testing anything.
        EXPECT_NE(guardadas(), antes) << "the write changed nothing the list shows";
    }
    // A register's column the list does not show leaves the rows as they are;
    // a product's shows only as the product's change stamp.
    const QString carimbo = u"data_alteracao_produto,usuario_alteracao_produto"_s;
    // Two snapshots, because the two writes below are held to different standards: the warehouse's
    // must leave the whole text alone, the product's everything but the two stamp columns.
    const QString antes = guardadas(), antesSemCarimbo = guardadas(carimbo);
    db.exec(u"update korva_mat.almoxarifado set local = 'Fundos'"_s);
    EXPECT_EQ(guardadas(), antes);
    // It has no where clause, so the products of both materials are written.
    db.exec(u"update korva_ven.produto set quantidade_caixa = 3"_s);
    EXPECT_EQ(guardadas(carimbo), antesSemCarimbo);
    // The stamps were left out of the comparison just above; this one includes them, so they must
    // still agree with the view.
    EXPECT_EQ(diferenca(), u"0/0"_s);
}

// Many materials in one statement take the plan for many; the list reads
// them, a register's change included, in its order.
TEST_F(ListaMaterialGuardadaTest, ABulkLoadAndARegistersChangeShowInTheList)
{
    // Materials 1000 to 1799 make 800 rows, spread by m % 2 over groups 1 and 2, both of which the
    // seed grants to the login. Products go to the first 600 only, one each, so they add no
    // further rows.
    db.exec(u"insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
            " codigo_grupo, codigo_identificacao, codigo_almoxarifado)"
            " select m, 'LOTE ' || m, 'M', 'UN', 1, 1 + m % 2, 1, 1 from generate_series(1000, 1799) m;"
            "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)"
            " select m, 'P' || m, 'PRODUTO ' || m, m, 'UN' from generate_series(1000, 1599) m"_s);
    EXPECT_EQ(diferenca(), u"0/0"_s);
    auto* l = abre<TF_Material>();
    // The 800 loaded rows and the seed's 3.
    EXPECT_EQ(l->Q_Material.RecordCount(), 803);
    l->Q_Material.First();
    EXPECT_EQ(l->Q_Material.FieldByName(u"CODIGO_PRODUTO"_s).AsString(), u"0101"_s);
    l->Q_Material.Last();
    // Products stop at 1599, so this last row comes from a material without one.
    EXPECT_EQ(l->Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsInteger(), 1799);

    // Only the warehouse register is written, not the materials, yet their rows must carry the new
    // name.
    db.exec(u"update korva_mat.almoxarifado set nome = 'Geral'"_s);
    l->ReabreLista();
    // The list was left on its last row, and ReabreLista must come back to the same material. The
    // name is then read from that row, whose material was loaded with warehouse 1.
    EXPECT_EQ(l->Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsInteger(), 1799);
    EXPECT_EQ(l->Q_Material.FieldByName(u"NOME_ALMOXARIFADO"_s).AsString(), u"Geral"_s);
    EXPECT_EQ(errors, QStringList{});
}

// Two sessions giving one material a product each: the later waits for the
// earlier and then makes the material's rows again with both products.
TEST_F(ListaMaterialGuardadaTest, TwoSessionsWritingOneMaterialLeaveItsRowsWhole)
{
    // The first session has its own connection and leaves its transaction open, so product 31
    // exists but no other session can see it yet.
    auto outra = db.connect();
    outra->execScript(u"begin; insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
                      " codigo_unidade_medida) values (31, '0201', 'FILME 5', 2, 'KG')"_s);
    // The second insert runs in a separate process because it is expected to block. On this thread
    // it would wait for a commit that the same thread could then never send.
    QProcess psql;
    // -X keeps a personal psqlrc from changing the run, and ON_ERROR_STOP makes a failed statement
    // an error exit, which the check on exitCode() relies on.
    psql.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, db.conninfo(), u"-c"_s,
                           u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
                           " codigo_unidade_medida) values (32, '0202', 'FILME 10', 2, 'KG')"_s});
    ASSERT_TRUE(psql.waitForStarted());
    // Still running after 700 ms is the sign that the insert waits for the first session.
    EXPECT_FALSE(psql.waitForFinished(700));
    // Ends the wait. The limit on the next line turns a lock that is never released into a failure
    // instead of a hang.
    outra->execScript(u"commit"_s);
    ASSERT_TRUE(psql.waitForFinished(10000));
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    // Had the second session made the rows without waiting, it would have seen its own 0202 but
    // not the uncommitted 0201, and one product could be missing from the list.
    EXPECT_EQ(diferenca(), u"0/0"_s);
    // A '-' in this text would be the row material 2 had while it was without products, which must
    // be gone now.
    EXPECT_EQ(db.scalar(u"select string_agg(coalesce(codigo_produto, '-'), ',' order by codigo_produto)"
                        "  from korva_mat.lista_material_guardada where codigo_material = 2"_s)
                  .toString(),
              u"0201,0202"_s);
}

} // namespace
