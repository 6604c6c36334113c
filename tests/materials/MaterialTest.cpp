// The material list "Suprimentos" through its controls on a real database:
// rows per product and maintained group, the search, block and unblock,
// delete with the material's products and stock rows, and printing.
#include "framework/Listagem.h"
#include "materials/Material.h"
#include "materials/MotivoBloqueio.h"
#include "tests/materials/MateriaisFixture.h"

#include <QPointer>
#include <QProcess>

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Materials 1 (two products), 2 (none), 3 (a group the user does not
// maintain), 4 blocked, 5 a product kind, 6 a service; "abacate" stored in
// lower case.
const char* const kMateriais =
    "insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Frigorífico', 'FRIG');"
    "select pkg_korva.set_empresa(1);"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade'), ('KG', 'Quilo');"
    "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
    "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'Central', 1), (2, 'Frio', 1);"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS'), (2, 'EPI');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'CAIXAS'), (2, 1, 'LUVAS');"
    "insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao) values"
    " (pg_temp.login(), 1, 1, 1), (pg_temp.login(), 2, 1, 0);"
    "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
    " codigo_grupo, codigo_identificacao, codigo_almoxarifado) values"
    " (1, 'ABACAXI EM CAIXA', 'M', 'UN', 1, 1, 1, 1), (2, 'abacate', 'M', 'KG', 1, 1, 1, 2),"
    " (3, 'ABAFADOR', 'M', 'UN', 2, 1, 1, 1), (4, 'ABRIDOR', 'M', 'UN', 1, 1, 1, 1),"
    " (5, 'CORTE TRASEIRO', 'P', 'KG', 1, 1, 1, 1), (6, 'FRETE', 'S', 'UN', 1, 1, 1, 1);"
    "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)"
    " values (11, '0101', 'ABACAXI CX 10', 1, 'UN'), (12, '0102', 'ABACAXI CX 20', 1, 'UN'), (15, 'FR-0500', 'CORTE', 5, 'KG');"
    "insert into korva_mat.motivo_bloqueio_material values (1, 'Falta de uso', 1, 'B'), (2, 'Retorno', 1, 'D');"
    "insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data, motivo) values (4, 'B', now(), 'x');";

class MaterialTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kMateriais));
    }
    // The grid's rows as "material:product" (product "-" when none), in order.
    static QStringList linhas(TF_Material& l)
    {
        QStringList r;
        auto& q = l.Q_Material;
        const auto marca = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(u"CODIGO_MATERIAL"_s).AsString() + u':' +
                     (q.FieldByName(u"CODIGO_PRODUTO"_s).IsNull() ? u"-"_s : q.FieldByName(u"CODIGO_PRODUTO"_s).AsString());
        if (marca) q.GotoBookmark(marca);
        return r;
    }
    static void pesquisa(TF_Material& l, int campo, int operador, ui::RadioButton* caixa, const QString& texto)
    {
        l.ComboBox1->SetItemIndex(campo);
        l.ComboBox2->SetItemIndex(operador);
        caixa->setChecked(true);
        type(l.Word_Search, texto);
        if (texto.isEmpty()) clear(l.Word_Search);
        click(l.B_Pesquisa);
    }
    // The reason dialog answers with the reason id, or cancels with 0.
    static void motivo(int id, QString* tipo = nullptr)
    {
        ui::ModalDriver::push([id, tipo](ui::Form& f) {
            auto& m = dynamic_cast<TF_Motivo_Bloqueio&>(f);
            if (tipo) *tipo = m.tipoMotivo;
            if (id == 0) {
                click(m.B_Cancela);
                return;
            }
            type(m.edtMotivo, QString::number(id));
            leave(m.edtMotivo);
            click(m.B_OK);
        });
    }
};

TEST_F(MaterialTest, ListsOneRowPerProductOfTheMaintainedGroupsByKindAndSituation)
{
    auto* l = abre<TF_Material>();
    EXPECT_EQ(l->Caption(), u"Suprimentos"_s);
    EXPECT_EQ(linhas(*l), (QStringList{u"1:0101"_s, u"1:0102"_s, u"2:-"_s}));
    ASSERT_TRUE(l->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 2));
    EXPECT_EQ(l->Q_Material.FieldByName(u"NOME_ALMOXARIFADO"_s).AsString(), u"Frio"_s);
    EXPECT_EQ(l->Q_Material.FieldByName(u"FAMILIA"_s).AsString(), u"EMBALAGENS"_s);
    EXPECT_TRUE(l->Q_Material.FieldByName(u"DESCRICAO_PRODUTO"_s).IsNull());
    EXPECT_EQ(l->b_bloquear->Caption(), u"&Bloquear"_s);
    // The module registers the record form: new and alter open it.
    EXPECT_TRUE(l->B_Novo->isEnabled());
    EXPECT_TRUE(l->B_Altera->isEnabled());
    EXPECT_TRUE(l->B_Exclui->isEnabled());
    EXPECT_TRUE(l->B_Print->isEnabled());

    clickOption(l->rgAtivosBloqueados, 1);
    EXPECT_EQ(linhas(*l), QStringList{u"4:-"_s});
    EXPECT_EQ(l->DBGrid1->RowColorsAt(0).Text, QColor(Qt::red));
    EXPECT_EQ(l->b_bloquear->Caption(), u"Des&bloquear"_s);
    clickOption(l->rgAtivosBloqueados, 0);

    // Products of a meat packer: the numeric product code first; services hide both audit groups.
    click(l->RadioButton2);
    EXPECT_EQ(linhas(*l), QStringList{u"5:FR-0500"_s});
    EXPECT_EQ(l->DBGrid1->Columns()[0].FieldName, u"CODIGO_PRODUTO_NUMERO"_s);
    EXPECT_EQ(l->DBGrid1->ColumnField(0)->AsString(), u"500"_s);
    EXPECT_TRUE(l->DBGrid1->Columns()[13].Visible);
    EXPECT_FALSE(l->DBGrid1->Columns()[9].Visible);
    EXPECT_EQ(l->ComboBox1->Text(), u"Produto"_s);
    click(l->RadioButton3);
    EXPECT_EQ(linhas(*l), QStringList{u"6:-"_s});
    EXPECT_EQ(l->DBGrid1->Columns()[0].Title, u"Serviço"_s);
    int visiveis = 0;
    for (const auto& c : l->DBGrid1->Columns()) visiveis += c.Visible;
    EXPECT_EQ(visiveis, 9);

    // A title click orders ascending by the column, also when clicked again.
    click(l->RadioButton1);
    for (int vez = 0; vez < 2; ++vez) {
        l->DBGrid1->OnTitleClick(*l->DBGrid1, 1);
        EXPECT_EQ(linhas(*l), (QStringList{u"1:0101"_s, u"1:0102"_s, u"2:-"_s}));
        l->Q_Material.First();
        EXPECT_EQ(l->Q_Material.FieldByName(u"NOME"_s).AsString(), u"ABACAXI EM CAIXA"_s);
    }
    // Clicked again, the statement is the same text (the server knows it already).
    const QString ordenada = l->Q_Material.SQL().Text();
    l->DBGrid1->OnTitleClick(*l->DBGrid1, 1);
    EXPECT_EQ(l->Q_Material.SQL().Text(), ordenada);
    EXPECT_EQ(errors, QStringList{});
}

// The pairs the user maintains are read again by every opening: a grant or a
// withdrawal made meanwhile (here by another session) shows at the next
// ordering, search or reload; with no pair left nothing is listed.
TEST_F(MaterialTest, EachOpeningListsThePairsTheUserMaintainsThen)
{
    auto* l = abre<TF_Material>();
    EXPECT_EQ(linhas(*l), (QStringList{u"1:0101"_s, u"1:0102"_s, u"2:-"_s}));
    db.exec(u"update korva_mat.grupo_usuario set manutencao = 1 where codigo_familia = 2"_s);
    l->DBGrid1->OnTitleClick(*l->DBGrid1, 0);
    EXPECT_EQ(linhas(*l), (QStringList{u"1:0101"_s, u"1:0102"_s, u"2:-"_s, u"3:-"_s}));
    db.exec(u"update korva_mat.grupo_usuario set manutencao = 0 where codigo_familia = 1"_s);
    pesquisa(*l, 1, 0, l->RadioMaiuscula, u"ab"_s);
    EXPECT_EQ(linhas(*l), QStringList{u"3:-"_s});
    db.exec(u"delete from korva_mat.grupo_usuario"_s);
    l->ReabreLista();
    EXPECT_EQ(linhas(*l), QStringList{});
    EXPECT_EQ(errors, QStringList{});
}

// A pair is looked up by one number where its codes allow it, and compared
// whole beyond that range: no pair is taken for another that would share its
// number (family 1 and group 0 against family 0 and group 2^32), and codes
// past the range (a family of 2^31, a negative one) neither fail nor match others.
TEST_F(MaterialTest, PairsAtAndBeyondTheKeysRangeListOnlyTheirOwnMaterials)
{
    db.exec(u"insert into korva_mat.familia (codigo_familia, nome) values (0, 'F0'), (2147483647, 'FMAX'), (2147483648, 'FALEM'),"
            " (-1, 'FNEG');"
            "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 0, 'G10'), (0, 4294967296, 'G0A'),"
            " (2147483647, 4294967295, 'GMAX'), (2147483648, 0, 'GALEM'), (-1, 5, 'GNEG');"
            "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
            " codigo_grupo, codigo_identificacao, codigo_almoxarifado) values"
            " (11, 'M11', 'M', 'UN', 1, 0, 1, 1), (12, 'M12', 'M', 'UN', 0, 4294967296, 1, 1),"
            " (13, 'M13', 'M', 'UN', 2147483647, 4294967295, 1, 1), (14, 'M14', 'M', 'UN', 2147483648, 0, 1, 1),"
            " (15, 'M15', 'M', 'UN', -1, 5, 1, 1)"_s);
    auto* l = abre<TF_Material>();
    const struct {
        const char* pares;
        QStringList esperado;
    } casos[] = {
        {"(1, 0)", {u"11:-"_s}},
        {"(0, 4294967296)", {u"12:-"_s}},
        {"(2147483648, 0), (-1, 5)", {u"14:-"_s, u"15:-"_s}},
        {"(2147483647, 4294967295), (1, 0), (0, 4294967296), (1, 1)",
         {u"1:0101"_s, u"1:0102"_s, u"2:-"_s, u"11:-"_s, u"12:-"_s, u"13:-"_s}},
    };
    for (const auto& c : casos) {
        db.exec(u"delete from korva_mat.grupo_usuario;"
                "insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)"
                " select pg_temp.login(), f, g, 1 from (values "_s + QString::fromLatin1(c.pares) + u") p (f, g)"_s);
        l->ReabreLista();
        EXPECT_EQ(linhas(*l), c.esperado) << c.pares;
    }
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(MaterialTest, SearchesByFieldOperatorAndCaseWithTheValueBound)
{
    // Past the audit trigger, which keeps the creation date.
    db.exec(u"set session_replication_role = replica;"
            "update korva_mat.material set data_criacao = '2026-03-05 10:00' where codigo_material = 2;"
            "set session_replication_role = origin"_s);
    auto* l = abre<TF_Material>();
    struct Caso {
        int campo, operador;
        const char* caixa;
        QString texto;
        QStringList esperado;
        QString aviso;
    } casos[] = {
        {1, 1, "M", u"ab"_s, {u"1:0101"_s, u"1:0102"_s, u"2:-"_s}, {}},       // any case and accents
        {1, 0, "M", u"ábaca"_s, {u"1:0101"_s, u"1:0102"_s, u"2:-"_s}, {}},
        {5, 0, "N", u"caixas"_s, {u"1:0101"_s, u"1:0102"_s, u"2:-"_s}, {}},    // the group "CAIXAS"
        {1, 1, "I", u"ab"_s, {u"2:-"_s}, {}},                                  // "Idêntico": as typed
        {1, 0, "I", u"ABACA"_s, {u"1:0101"_s, u"1:0102"_s}, {}},
        {1, 0, "N", u" CATE "_s, {u"2:-"_s}, {}},                              // trimmed, lower-cased
        {1, 2, "M", u"x' or '1'='1"_s, {}, {}},                                 // bound, never SQL
        {0, 0, "M", u"2"_s, {u"2:-"_s}, {}},                                    // a number's text
        {0, 3, "M", u"1"_s, {u"1:0101"_s, u"1:0102"_s}, {}},
        {0, 6, "M", u"1"_s, {u"2:-"_s}, {}},
        {12, 0, "M", u"05/03/2026"_s, {u"2:-"_s}, {}},                          // a date's text, dd/mm/yyyy
        {12, 3, "M", u"05/03/2026"_s, {u"2:-"_s}, {}},
        {0, 3, "M", u"abc"_s, {u"2:-"_s}, u"Informe um número para pesquisar o campo Código Material."_s},
        {12, 5, "M", u"31/02/2026"_s, {u"2:-"_s}, u"Informe uma data (dd/mm/aaaa) para pesquisar o campo Data Criação."_s},
    };
    for (const Caso& c : casos) {
        dialogs.clear();
        ui::RadioButton* caixa = *c.caixa == 'M' ? l->RadioMaiuscula : *c.caixa == 'N' ? l->RadioMinuscula : l->RadioIdentico;
        pesquisa(*l, c.campo, c.operador, caixa, c.texto);
        EXPECT_EQ(linhas(*l), c.esperado) << c.texto.toStdString();
        EXPECT_EQ(dialogs.texts(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso}) << c.texto.toStdString();
    }
    EXPECT_FALSE(l->Q_Material.SQL().Text().contains(u"abc"_s));

    // An empty search keeps the kind and the situation.
    clickOption(l->rgAtivosBloqueados, 1);
    click(l->RadioButton1);
    pesquisa(*l, 1, 0, l->RadioMaiuscula, QString());
    EXPECT_EQ(linhas(*l), QStringList{u"4:-"_s});
    EXPECT_EQ(errors, QStringList{});
}

// A typed % or _ matches itself only, as in the search dialogs, whatever the
// case choice and on the name's kept folded copy as on any other column.
TEST_F(MaterialTest, ATypedPercentOrUnderscoreIsNoWildcard)
{
    db.exec(u"insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 2, 'TUBOS 50%'), (1, 3, 'TUBOS 500');"
            "insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao) values"
            " (pg_temp.login(), 1, 2, 1), (pg_temp.login(), 1, 3, 1);"
            "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
            " codigo_grupo, codigo_identificacao, codigo_almoxarifado) values"
            " (7, 'CAIXA 50% PAPEL', 'M', 'UN', 1, 2, 1, 1), (8, 'CAIXA 500 PAPEL', 'M', 'UN', 1, 3, 1, 1),"
            " (9, 'TUBO_A', 'M', 'UN', 1, 2, 1, 1), (10, 'TUBOXA', 'M', 'UN', 1, 3, 1, 1)"_s);
    auto* l = abre<TF_Material>();
    const struct {
        int campo, operador;
        const char* caixa;
        QString texto;
        QStringList esperado;
    } casos[] = {
        {1, 0, "M", u"50%"_s, {u"7:-"_s}},  // "Material", "Contendo"
        {1, 0, "I", u"50%"_s, {u"7:-"_s}},
        {1, 1, "N", u"tubo_"_s, {u"9:-"_s}},  // "Iniciado"
        {1, 2, "I", u"O_A"_s, {u"9:-"_s}},    // "Finalizado"
        {5, 2, "M", u"50%"_s, {u"7:-"_s, u"9:-"_s}},  // "Grupo"
    };
    for (const auto& c : casos) {
        ui::RadioButton* caixa = *c.caixa == 'M' ? l->RadioMaiuscula : *c.caixa == 'N' ? l->RadioMinuscula : l->RadioIdentico;
        pesquisa(*l, c.campo, c.operador, caixa, c.texto);
        EXPECT_EQ(linhas(*l), c.esperado) << c.campo << " " << c.texto.toStdString();
    }
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(MaterialTest, BlockWritesOneHistoryRowAndTheListFollowsTheDatabase)
{
    db.exec(u"insert into korva_mat.parametro_materiais (codigo_empresa, utiliza_workflow_produtos) values (1, 1)"_s);
    auto* l = abre<TF_Material>();
    ASSERT_TRUE(l->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 2));
    QString tipo;
    motivo(1, &tipo);
    click(l->b_bloquear);
    EXPECT_EQ(tipo, u"B"_s);
    EXPECT_EQ(linha(u"select concat_ws(':', motivo, tipo, usuario = pg_temp.login(), data >= localtimestamp(0) - interval '1 minute',"
                    " id_motivo_bloqueio_material) from korva_mat.historico_bloqueio_material where codigo_material = 2"_s),
              u"Falta de uso:B:t:t:1"_s);
    EXPECT_EQ(linhas(*l), (QStringList{u"1:0101"_s, u"1:0102"_s}));
    clickOption(l->rgAtivosBloqueados, 1);
    ASSERT_TRUE(l->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 2));
    EXPECT_EQ(l->DBGrid1->RowColorsAt(l->Q_Material.RecNo() - 1).Text, QColor(Qt::red));

    // Unblocking a product asks an unblock reason; the workflow note only after one was recorded.
    db.exec(u"insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data) values (5, 'B', now())"_s);
    click(l->RadioButton2);
    ASSERT_EQ(linhas(*l), QStringList{u"5:FR-0500"_s});
    dialogs.clear();
    motivo(0, &tipo);
    click(l->b_bloquear);
    EXPECT_EQ(tipo, u"D"_s);
    EXPECT_EQ(dialogs.texts(), QStringList{});
    motivo(2);
    click(l->b_bloquear);
    EXPECT_EQ(db.scalar(u"select count(*) from korva_mat.historico_bloqueio_material where codigo_material = 5"_s).toInt(), 2);
    EXPECT_EQ(dialogs.texts(),
              QStringList{u"Está ativo o Workflow para aprovação de desbloqueio. Esse processo deverá ser efetivado no Workflow."_s});
    EXPECT_EQ(db.scalar(u"select situacao from korva_mat.material where codigo_material = 5"_s).toString(), u"D"_s);
    EXPECT_EQ(errors, QStringList{});
}

// The reload after a block finds the row again by material and product, the
// grid's current cell with it; a row no longer listed leaves the first current.
TEST_F(MaterialTest, AReloadReturnsToTheSameRowByKeyWhenStillListed)
{
    auto* l = abre<TF_Material>();
    auto& q = l->Q_Material;
    const struct {
        int material;
        QString produto; // empty: a material without products
        QString antes;   // run before the reload
        QString fica;    // the row current after it
    } casos[] = {
        {1, u"0102"_s, QString(), u"1:0102"_s},
        {2, QString(), QString(), u"2:-"_s},
        {1, u"0102"_s, u"delete from korva_ven.produto where codigo_produto = '0102'"_s, u"1:0101"_s},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(c.produto.isEmpty() ? q.Locate(u"CODIGO_MATERIAL"_s, c.material)
                                        : q.Locate(u"CODIGO_MATERIAL;CODIGO_PRODUTO"_s, QVariantList{c.material, c.produto}));
        if (!c.antes.isEmpty()) db.exec(c.antes);
        l->ReabreLista();
        const QString atual = q.FieldByName(u"CODIGO_MATERIAL"_s).AsString() + u':' +
                              (q.FieldByName(u"CODIGO_PRODUTO"_s).IsNull() ? u"-"_s : q.FieldByName(u"CODIGO_PRODUTO"_s).AsString());
        EXPECT_EQ(atual, c.fica) << c.material << ' ' << c.produto.toStdString();
        EXPECT_EQ(l->DBGrid1->currentIndex().row(), q.RecNo() - 1) << c.material;
    }
}

TEST_F(MaterialTest, TwoSessionsBlockingOneMaterialLeaveTheLaterEntrysSituation)
{
    auto outra = db.connect();
    outra->execScript(u"begin; insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data)"
                      " values (2, 'B', now())"_s);
    // A second session unblocks meanwhile; it waits for the first.
    QProcess psql;
    psql.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, db.conninfo(), u"-c"_s,
                           u"insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data)"
                           " values (2, 'D', now() + interval '1 second')"_s});
    ASSERT_TRUE(psql.waitForStarted());
    EXPECT_FALSE(psql.waitForFinished(700));
    outra->execScript(u"commit"_s);
    ASSERT_TRUE(psql.waitForFinished(10000));
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    EXPECT_EQ(db.scalar(u"select situacao from korva_mat.material where codigo_material = 2"_s).toString(), u"D"_s);
}

TEST_F(MaterialTest, DeleteTakesProductsAndStockRowsOrNothing)
{
    db.exec(u"insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (1, 1), (1, 2);"
            "insert into korva_mat.unidade_equivalente values (1, 1, 'KG', 2, 'E');"
            "insert into korva_mat.observacao_material (id_observacao_material, codigo_material, observacao) values (1, 1, 'x');"
            "insert into korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao) values (1, 'KG');"
            "insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data) values (1, 'D', now());"
            "insert into korva_ven.composicao (sequencial_composicao, sequencial_produto) values (1, 11);"
            "insert into korva_mat.tipo_movimentacao values (1, 'Entrada', 'E', 'E');"
            "insert into korva_ven.pedido values (1, 1, now(), 'A');"_s);
    const QString contagem =
        u"select concat_ws(':', (select count(*) from korva_mat.material where codigo_material = 1),"
        " (select count(*) from korva_ven.produto where codigo_material = 1), (select count(*) from korva_mat.estoque where codigo_material = 1),"
        " (select count(*) from korva_mat.unidade_equivalente) + (select count(*) from korva_mat.observacao_material)"
        " + (select count(*) from korva_mat.conversao_unidade) + (select count(*) from korva_mat.historico_bloqueio_material where codigo_material = 1)"
        " + (select count(*) from korva_ven.composicao))"_s;
    struct Caso {
        const char* nome;
        QString impede;
        QString resta;
    } casos[] = {
        {"stock movement", u"insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
                           " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 1, 1, 1, now(), 1)"_s, u"1:2:2:5"_s},
        {"sales order item", u"delete from korva_mat.conta_corrente_estoque; delete from korva_mat.saldo_diario;"
                             "insert into korva_ven.item_pedido values (1, 1, 12, 1, 0)"_s, u"1:2:2:5"_s},
        {"nothing", u"delete from korva_ven.item_pedido"_s, u"0:0:0:0"_s},
    };
    auto* l = abre<TF_Material>();
    for (const Caso& c : casos) {
        db.exec(c.impede);
        errors.clear();
        l->ReabreLista();
        ASSERT_TRUE(l->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 1)) << c.nome;
        dialogs.push(ui::mrYes);
        click(l->B_Exclui);
        EXPECT_EQ(linha(contagem), c.resta) << c.nome;
        EXPECT_EQ(errors.size(), c.resta.startsWith(u'1') ? 1 : 0) << c.nome;
    }
    // Both rows of the material left the list.
    EXPECT_EQ(linhas(*l), QStringList{u"2:-"_s});
}

TEST_F(MaterialTest, PrintsTheListedRowsWithColumnsSizedToWhatTheyHold)
{
    // Longer than the screen column's width in the list's font.
    db.exec("update korva_mat.identificacao set descricao = 'Material de Consumo Interno' where codigo_identificacao = 1");
    auto* l = abre<TF_Material>();
    framework::TF_Listagem listagem;
    listagem.CriaRelatorio(*l->DBGrid1);
    ASSERT_EQ(listagem.Relatorio.DataSet, &l->Q_Material);
    const auto paginas = listagem.Prepara();
    ASSERT_EQ(paginas.pageCount(), 1);
    const QStringList textos = paginas.pages[0].texts();
    EXPECT_EQ(textos.count(u"ABACAXI EM CAIXA"_s), 2);
    EXPECT_EQ(textos.count(u"abacate"_s), 1);
    EXPECT_FALSE(textos.contains(u"ABAFADOR"_s));
    EXPECT_EQ(textos.count(u"Material de Consumo Interno"_s), 3) << textos.join(u'|').toStdString();
    // Sized to the values, every column up to the warehouse's name fits the page.
    for (const char* titulo : {"Material", "Nome", "Und", "Identificação", "Família", "Grupo", "NCM", "Depósito", "Almoxarifado"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(titulo))) << titulo;
    EXPECT_TRUE(textos.contains(u"Frio"_s));
    EXPECT_TRUE(l->B_Print->isEnabled());
}

} // namespace

namespace {
// A bare record form in place of the real one.
class DetalheDeTeste : public TF_Material_DetalheBase {
public:
    using TF_Material_DetalheBase::TF_Material_DetalheBase;
};
} // namespace

// A new material given up in its record form leaves no row, and its drawn
// code stays used: the next new material takes the one after it.
TEST_F(MaterialTest, ACancelledNewMaterialStillUsesUpItsCode)
{
    db.exec(u"select setval('korva_mat.sq_codigo_material', 40)"_s);
    TF_Material::CriaDetalhe = [](QWidget* dono) { return ui::Form::Create<DetalheDeTeste>(dono); };
    struct Restaura {
        ~Restaura() { TF_Material::CriaDetalhe = nullptr; }
    } restaura;
    auto* l = abre<TF_Material>();
    ASSERT_TRUE(l->B_Novo->isEnabled());
    QVariant codigos[2];
    for (QVariant& codigo : codigos) {
        ui::ModalDriver::push([&](ui::Form& f) {
            codigo = l->Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).Value();
            dialogs.push(ui::mrNo);
            click(static_cast<TF_Material_DetalheBase&>(f).B_Sair);
        });
        click(l->B_Novo);
    }
    EXPECT_EQ(codigos[0].toInt(), 41);
    EXPECT_EQ(codigos[1].toInt(), 42);
    EXPECT_EQ(linha(u"select count(*) from korva_mat.material where codigo_material > 6"_s), u"0"_s);
    EXPECT_EQ(errors, QStringList{});
}

// Products the record form gave a material (or took) show as the list's rows
// of it once the form closes; the list stays on that material.
TEST_F(MaterialTest, ProductsTheRecordFormChangedShowInTheListAfterIt)
{
    TF_Material::CriaDetalhe = [](QWidget* dono) { return ui::Form::Create<DetalheDeTeste>(dono); };
    struct Restaura {
        ~Restaura() { TF_Material::CriaDetalhe = nullptr; }
    } restaura;
    db.exec(u"insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
            " codigo_grupo, codigo_identificacao, codigo_almoxarifado) values (7, 'PICANHA', 'P', 'KG', 1, 1, 1, 1)"_s);
    auto* l = abre<TF_Material>();
    click(l->RadioButton2);
    EXPECT_EQ(linhas(*l), (QStringList{u"5:FR-0500"_s, u"7:-"_s}));
    const struct {
        const char* nome;
        const char* sql;
        QStringList depois;
    } casos[] = {
        {"generated", "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
                      " codigo_unidade_medida) values (17, '0701', 'PICANHA P', 7, 'KG'), (18, '0702', 'PICANHA G', 7, 'KG')",
         {u"5:FR-0500"_s, u"7:0701"_s, u"7:0702"_s}},
        {"one removed", "delete from korva_ven.produto where sequencial_produto = 18", {u"5:FR-0500"_s, u"7:0701"_s}},
        {"none changed", "select 1", {u"5:FR-0500"_s, u"7:0701"_s}},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(l->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 7)) << c.nome;
        ui::ModalDriver::push([&](ui::Form& f) {
            db.exec(QString::fromLatin1(c.sql));
            click(static_cast<TF_Material_DetalheBase&>(f).B_Sair);
        });
        click(l->B_Altera);
        EXPECT_EQ(linhas(*l), c.depois) << c.nome;
        EXPECT_EQ(l->Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsInteger(), 7) << c.nome;
    }
    EXPECT_EQ(l->DBGrid1->ColumnField(0)->AsString(), u"701"_s);
    EXPECT_EQ(errors, QStringList{});
}

// With products registered from materials the list is not for use: it says so and closes.
TEST_F(MaterialTest, WithProductRegistrationFromMaterialsTheListSaysSoAndCloses)
{
    config(u"ativa_cad_produto_suprimento"_s, 1);
    auto* l = ui::Form::Create<TF_Material>();
    QPointer<ui::Form> lista(l);
    l->Show();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialogs.texts(), QStringList{u"É necessário configurar o sistema para ativar a utilização deste cadastro! Desative o "
                                           "parâmetro \"Ativa Cadastro Produto/Suprimento\" nas Configurações do Sistema!"_s});
    EXPECT_TRUE(lista.isNull() || !lista->isVisible());
    if (lista) lista->Free();
}

// The search panel opens on the name with "Contendo", and each kind puts it
// back there, whatever field and operator were chosen before.
TEST_F(MaterialTest, TheSearchOpensOnTheNameWithContendoAndEachKindPutsItBack)
{
    auto* l = abre<TF_Material>();
    EXPECT_EQ(l->ComboBox1->Text(), u"Material"_s);
    EXPECT_EQ(l->ComboBox2->Text(), u"Contendo"_s);
    EXPECT_TRUE(l->RadioMaiuscula->isChecked());
    // A word from the middle of a name, as the panel opens.
    type(l->Word_Search, u"caixa"_s);
    click(l->B_Pesquisa);
    EXPECT_EQ(linhas(*l), (QStringList{u"1:0101"_s, u"1:0102"_s}));
    clear(l->Word_Search);
    click(l->B_Pesquisa);
    struct Caso {
        ui::RadioButton* TF_Material::*tipo;
        QString campo;
    };
    const Caso casos[] = {
        {&TF_Material::RadioButton2, u"Produto"_s},
        {&TF_Material::RadioButton3, u"Serviço"_s},
        {&TF_Material::RadioButton1, u"Material"_s},
    };
    for (const Caso& k : casos) {
        l->ComboBox1->SetItemIndex(0);
        l->ComboBox2->SetItemIndex(3);
        click(l->*k.tipo);
        EXPECT_EQ(l->ComboBox1->Text(), k.campo);
        EXPECT_EQ(l->ComboBox2->Text(), u"Contendo"_s) << k.campo.toStdString();
    }
    EXPECT_EQ(errors, QStringList{});
}
