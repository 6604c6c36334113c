// The rows hanging off one material and their dialogs, through the controls
// on a real database: history from both logs, stock figures per warehouse,
// suppliers, stock rows, equivalent units, components, observations and the
// inclusion of a product into price tables.
#include "framework/Tela.h"
#include "materials/MaterialDetalheDialogos.h"
#include "materials/MaterialDetalheLinhas.h"
#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Each test gets one open material, number 7, and a LinhasMaterial built on it, the way the record
// form would hand them over. The tests open the row sets they need through linhas, drive a dialog
// with a queued script, and then read the tables back with plain SQL, so that what the screen
// shows and what is stored are checked apart.
class MaterialDetalheLinhasTest : public MateriaisFixture {
protected:
    // The seed is made so that the refusals have something to refuse: the login is linked to
    // company 1 here, warehouse 30 belongs to company 2, and address RUA B is inactive. Material 8
    // sits beside material 7 to show that figures and history of another material stay out, and to
    // serve as a component.
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico'), (2, 'Outra');"
                "insert into korva.usuario_empresa values (pg_temp.login(), 1) on conflict do nothing;"
                "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values"
                " ('KG', 'Quilograma'), ('G', 'Grama'), ('CX', 'Caixa');"
                "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
                "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Sal');"
                "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Sal');"
                "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values"
                " (10, 'CENTRAL', 1), (20, 'FILIAL', 1), (30, 'OUTRA EMPRESA', 2);"
                "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
                " codigo_identificacao, codigo_almoxarifado) values (7, 'SAL GROSSO', 'KG', 1, 1, 1, 10),"
                " (8, 'SAL REFINADO', 'KG', 1, 1, 1, 10);"
                "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social) values (1, 'Salinas Norte'), (2, 'Sal do Sul');"
                "insert into korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, ativo)"
                " values (1, 10, 1, 'RUA A', 1), (2, 10, 2, 'RUA B', 0)"_s);
        // The company is set for the database session before anything is opened, because the
        // warehouse lookups and price tables in the tests below are those of company 1. Without it
        // the refusal of warehouse 30 would prove nothing.
        db.scalar(u"select pkg_korva.set_empresa(1)"_s);
        // XYZ and the identification's description are constants, not columns read from the table.
        // The cast to varchar gives the literals a definite text type. The stock row test relies
        // on the Y: it starts as the material's class and ends up in the new stock row.
        material.SQL().SetText(u"select codigo_material, codigo_unidade_medida, codigo_identificacao, 'Y'::varchar xyz,"
                                " 'Consumo'::varchar descricao_identificacao from korva_mat.material where codigo_material = 7"_s);
        material.SetCachedUpdates(true); // the material's own columns are edited in memory here
        material.Open();
        linhas = std::make_unique<LinhasMaterial>(material);
    }
    void TearDown() override
    {
        // The rows object works on the material query and on the database, so it is destroyed
        // before the base fixture takes its own setup down. Member destructors would run only
        // after that, which is too late.
        linhas.reset();
        MateriaisFixture::TearDown();
    }
    // Searches the last 30 days up to today and flattens each row found to TABLE|FIELD|OLD|NEW. A
    // null value reads as an empty part, so a lead time set for the first time to 5 becomes
    // MATERIAL|LEAD_TIME||5.
    QStringList historico(const QString& tabela)
    {
        const QDate hoje = QDate::currentDate();
        EXPECT_TRUE(linhas->PesquisaHistorico(tabela, hoje.addDays(-30), hoje));
        QStringList r;
        db::Query& q = linhas->Q_Historico;
        for (q.First(); !q.Eof(); q.Next())
            r << QStringList{Campo(q, "NOME_TABELA").AsString(), Campo(q, "NOME_CAMPO").AsString(),
                             Campo(q, "VALOR_ANTERIOR").AsString(), Campo(q, "VALOR_ATUAL").AsString()}
                     .join(u'|');
        // Sorted because several changes fall in the same second, which leaves their order by time
        // open. Expected lists must be sorted the same way before they are compared.
        r.sort();
        return r;
    }

    // The declaration order matters: the data source points at the query and the rows object is
    // built on it, so both come after it and are destroyed before it.
    db::Query material;
    db::DataSource fonteMaterial{&material};
    std::unique_ptr<LinhasMaterial> linhas;
};

} // namespace

// The two logs store changes differently. The parameter log has one row per field; the audit log
// has one text per change, with # between fields, a colon after the field's name and » between the
// old and the new value. The search has to bring both to the same four columns.
TEST_F(MaterialDetalheLinhasTest, TheHistoryJoinsBothLogsOfTheMaterialAndItsProductsInThePeriod)
{
    // Each seeded row tests an edge. The name SAL: GROSSO holds a colon, so a field must be split
    // at the first one. The entry 31 days old falls just before the period, the one at 23:59 today
    // is still inside it, and key 77 must not match material 7. Four audit entries end under key
    // 7: two updates of the material, one of product 71 and the inserted one.
    db.exec(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)"
            " values (70, '7', 'SAL GROSSO', 7, 'KG'), (71, '7CX', 'SAL GROSSO CX', 7, 'CX');"
            // Two audited changes of three fields each.
            "update korva_mat.material set nome = 'SAL: GROSSO', lead_time = 5, peso_bruto = 2 where codigo_material = 7;"
            "update korva_mat.material set nome = 'SAL GROSSO', lead_time = 6, peso_liquido = 1 where codigo_material = 7;"
            "update korva_mat.material set nome = 'OUTRO' where codigo_material = 8;"
            "update korva_ven.produto set descricao = 'SAL G' where sequencial_produto = 71;"
            "insert into korva.parametro_log (nome_tabela, chave_tabela, nome_campo, valor_anterior, valor_atual, data_alteracao) values"
            " ('KORVA_MAT.MATERIAL', '7', 'XYZ', 'X', 'Y', localtimestamp(0)),"
            " ('KORVA_MAT.MATERIAL', '7', 'USUARIO_ALTERACAO', 'ANA', 'BIA', localtimestamp(0)),"
            " ('KORVA_MAT.MATERIAL', '7', 'ABC', 'A', 'B', current_date - 31),"
            " ('KORVA_MAT.MATERIAL', '7', 'ABC', 'B', 'C', current_date + interval '23 hours 59 minutes'),"
            " ('KORVA_MAT.MATERIAL', '77', 'ABC', 'C', 'D', localtimestamp(0)),"
            " ('KORVA_VEN.PRODUTO', '70', 'CODIGO_BARRA', '1', '2', localtimestamp(0)),"
            " ('KORVA_VEN.PRODUTO', '71', 'CODIGO_BARRA', '3', '4', localtimestamp(0));"
            // A line break inside the change text reads as a blank.
            "insert into \"velmorra$aud\".log_auditoria (dono, tabela, chave, operacao, valores1) values"
            " ('KORVA_MAT', 'MATERIAL', '7', 'U', E'DATA_ALTERACAO:1»2#FORMA_COMPRA:DI»\\nPC')"_s);
    // Here the name material means the expected list and hides the fixture's query. Nine rows are
    // due: two updates of three fields make six, and ABC, XYZ and FORMA_COMPRA make three more.
    // The user and date stamps of a change are left out, although both logs hold them.
    QStringList material{
        u"MATERIAL|ABC|B|C"_s,         u"MATERIAL|FORMA_COMPRA|DI|PC"_s, u"MATERIAL|LEAD_TIME||5"_s,
        u"MATERIAL|LEAD_TIME|5|6"_s,   u"MATERIAL|NOME|SAL GROSSO|SAL: GROSSO"_s,
        u"MATERIAL|NOME|SAL: GROSSO|SAL GROSSO"_s, u"MATERIAL|PESO_BRUTO|0.0000|2.0000"_s,
        u"MATERIAL|PESO_LIQUIDO|0.0000|1.0000"_s, u"MATERIAL|XYZ|X|Y"_s};
    material.sort();
    EXPECT_EQ(historico(u"MATERIAL"_s), material);
    // The product whose code is the material's (parameter log) and every
    // product of the material (audit log, keyed by the material).
    QStringList todas = material;
    // Product 71 shows both sides of the match: its description change arrives through the audit
    // log, while its bar code change from 3 to 4 stays out, because its code 7CX is not the
    // material's code 7.
    todas << u"PRODUTO|CODIGO_BARRA|1|2"_s << u"PRODUTO|DESCRICAO|SAL GROSSO CX|SAL G"_s;
    todas.sort();
    EXPECT_EQ(historico(u"<<TODAS>>"_s), todas);
    EXPECT_EQ(historico(u"PRODUTO"_s), (QStringList{u"PRODUTO|CODIGO_BARRA|1|2"_s, u"PRODUTO|DESCRICAO|SAL GROSSO CX|SAL G"_s}));
    // The changes above were the owner's session's.
    EXPECT_EQ(linha(u"select count(*) from \"velmorra$aud\".log_auditoria where chave = '7' and usuario = session_user"
                    " and operacao = 'U'"_s),
              u"4"_s);
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

TEST_F(MaterialDetalheLinhasTest, TheHistoryNeedsBothDatesInOrderAndUsersCannotWriteTheAuditLog)
{
    const QDate hoje = QDate::currentDate();
    // A null date and a reversed period are refused before the query is opened, each with its own
    // message, and the caller learns it from the false result. A period of a single day, with both
    // dates equal, is accepted further down.
    EXPECT_FALSE(linhas->PesquisaHistorico(u"MATERIAL"_s, QDate(), hoje));
    EXPECT_FALSE(linhas->PesquisaHistorico(u"MATERIAL"_s, hoje, hoje.addDays(-1)));
    EXPECT_EQ(dialogs.texts(), (QStringList{u"Informe uma data inicial e final."_s,
                                            u"A data inicial não pode ser maior que a data final."_s}));
    EXPECT_FALSE(linhas->Q_Historico.Active());
    EXPECT_TRUE(linhas->PesquisaHistorico(u"MATERIAL"_s, hoje, hoje));

    // SET ROLE changes the current user and its rights, but not session_user. That is why the
    // direct insert is refused below while the audit entry written by the trigger still carries
    // the login's name.
    db.exec(u"set role korva_user"_s);
    EXPECT_THROW(db.exec(u"insert into \"velmorra$aud\".log_auditoria (dono, tabela, chave, operacao) values ('A', 'B', '7', 'U')"_s),
                 platform::Error);
    // A user's change is still audited, by the trigger.
    db.exec(u"update korva_mat.material set lead_time = 9 where codigo_material = 7"_s);
    // The audit log is read back as the owner, so the role is dropped first. The date in the entry
    // changes from run to run and is replaced by a fixed word in the query before the comparison.
    db.exec(u"reset role"_s);
    // The entry beside the change columns the record's own trigger stamped (the history leaves those out).
    EXPECT_EQ(linha(u"select replace(regexp_replace(valores1, '^DATA_ALTERACAO:»[0-9T:-]+#', 'DATA_ALTERACAO:»(agora)#'),"
                    " session_user, '(login)') from \"velmorra$aud\".log_auditoria where operacao = 'U'"_s),
              u"DATA_ALTERACAO:»(agora)#LEAD_TIME:»9#USUARIO_ALTERACAO:»(login)"_s);
}

TEST_F(MaterialDetalheLinhasTest, StockFiguresPerWarehouseComeFromTheMovements)
{
    // Entries of material 7 are 100 for 500 and 10 for 70, so the average cost is 570 / 110 =
    // 5.181818 for both warehouses. Warehouse 10 keeps 100 - 30 = 70, warehouse 20 keeps 10, and
    // both rows show the total of 80. The movement of material 8 has the latest date, so it would
    // show up as the last exit if the material were not filtered.
    db.exec(u"insert into korva_mat.tipo_movimentacao values (1, 'Compra', 'E', 'E'), (2, 'Consumo', 'B', 'S');"
            "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
            " codigo_tipo_movimentacao, data_saldo, quantidade, valor) values"
            " (1, 10, 7, 1, '2026-11-02', 100, 500), (1, 10, 7, 2, '2026-11-20 15:00', 30, 150),"
            " (1, 20, 7, 1, '2026-11-05', 10, 70), (1, 20, 8, 2, '2026-12-01', 1, 1)"_s);
    linhas->AbreEstoque();
    linhas->AbreInformativo();
    QStringList r;
    db::Query& q = linhas->Q_Estoque;
    for (q.First(); !q.Eof(); q.Next())
        r << u"%1:%2:%3:%4:%5"_s.arg(Campo(q, "CODIGO_ALMOXARIFADO").AsString(), Campo(q, "NOME_ALMOXARIFADO").AsString(),
                                    Campo(q, "CUSTO_MEDIO").AsString(), Campo(q, "QUANTIDADE_ATUAL").AsString(),
                                    Campo(q, "ESTOQUE_TOTAL").AsString());
    EXPECT_EQ(r, (QStringList{u"10:CENTRAL:5,181818:70:80"_s, u"20:FILIAL:5,181818:10:80"_s}));
    // The last entry comes from warehouse 20 and the last exit from warehouse 10: the summary goes
    // over the warehouses together, unlike the quantity in the rows above.
    EXPECT_EQ(Campo(linhas->Q_Informativo, "ULTIMA_ENTRADA").AsDateTime().date(), QDate(2026, 11, 5));
    EXPECT_EQ(Campo(linhas->Q_Informativo, "ULTIMA_SAIDA").AsDateTime(), QDateTime(QDate(2026, 11, 20), QTime(15, 0)));
    // The average cost is the company's, over both warehouses' entries.
    EXPECT_EQ(Campo(q, "QUANTIDADE_ATUAL").DisplayText(), u"10,000"_s);
}

TEST_F(MaterialDetalheLinhasTest, ASupplierRowTwiceIsRefusedAndABulkDeleteIsAllOrNothing)
{
    auto* dialogo = ui::Form::Create<TF_Material_Detalhe_Fornecimento>(*linhas);
    linhas->AbreFornecedores();
    // Queues a script and then opens the dialog. The order cannot be turned round, because
    // NovoRegistro returns only when the dialog has closed, so whatever is to be typed must be
    // waiting beforehand.
    auto novo = [&](const QString& fornecedor, const QString& codigo, bool grava) {
        ui::ModalDriver::push([=, this](ui::Form& f) {
            auto& d = static_cast<TF_Material_Detalhe_Fornecimento&>(f);
            EXPECT_EQ(d.ActiveControl(), d.Fornecedor->Edit);
            type(d.Fornecedor->Edit, fornecedor);
            leave(d.Fornecedor->Edit);
            // A null code means the field is not touched, and the row then keeps the code proposed
            // by the dialog, which is the material's own number 7. An empty but non-null string
            // would be typed.
            if (!codigo.isNull()) type(d.findChild<QWidget*>(u"DBEdit3"_s), codigo);
            escolheItem(d.DBLookupComboBox1, 1); // Grama, in the order of the descriptions
            click(d.B_Grava);
            // A refused save leaves the dialog open with the row still unsaved. The No is queued
            // before the click on Sair because the question comes up inside that click.
            if (!grava) {
                dialogs.push(ui::mrNo);
                click(d.B_Sair);
            }
        });
        dialogo->NovoRegistro(linhas->Q_Fornecimento);
    };
    const QString repetido = u"Atenção! Este material já está cadastrado para este fornecedor! Por favor, verifique!"_s;
    novo(u"1"_s, QString(), true);  // the supplier's code is the material's
    novo(u"1"_s, QString(), false); // the same again
    novo(u"1"_s, u"SG-25"_s, true);
    novo(u"2"_s, QString(), true);
    // The list is filtered because the second call also records the question asked on leaving. One
    // refusal is due in four attempts: supplier 1 may appear twice as long as its code for the
    // material differs, here 7 and SG-25.
    EXPECT_EQ(dialogs.texts().filter(repetido).size(), 1);
    auto tabela = [this] {
        return linha(u"select string_agg(codigo_fornecedor || ':' || codigo_material_fornecedor || ':' || codigo_unidade_medida, ','"
                     " order by codigo_fornecedor, codigo_material_fornecedor) from korva_mat.material_fornecedor"_s);
    };
    EXPECT_EQ(tabela(), u"1:7:G,1:SG-25:G,2:7:G"_s);
    EXPECT_EQ(Campo(linhas->Q_Fornecimento, "RAZAO_SOCIAL_FORNECEDOR").AsString(), u"Sal do Sul"_s);
    // Behind the screen's check, the index: another session's row cannot be doubled.
    EXPECT_THROW(db.exec(u"insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor,"
                         " codigo_material, codigo_material_fornecedor) values (999, 2, 7, '7')"_s),
                 platform::Error);

    // The trigger makes the delete fail for supplier 2 alone. Supplier 1's rows can be deleted
    // without trouble, so the failure comes in the middle of the work and not at its start.
    db.exec(u"create function pg_temp.recusa() returns trigger language plpgsql as $$ begin"
            " if old.codigo_fornecedor = 2 then raise exception 'recusado'; end if; return old; end $$;"
            "create trigger recusa before delete on korva_mat.material_fornecedor for each row execute function pg_temp.recusa()"_s);
    // Both suppliers go in one call and the error reaches the caller. The table must then be
    // exactly as before, supplier 1's two rows included, which holds only if the whole delete is
    // undone together.
    EXPECT_THROW(linhas->ExcluiFornecedores({1, 2}), platform::Error);
    EXPECT_EQ(tabela(), u"1:7:G,1:SG-25:G,2:7:G"_s);
    // One supplier code removes all its rows for the material, not just the current one: 1:7 and
    // 1:SG-25 both go. The row set has to follow as well, and counts one row afterwards.
    linhas->ExcluiFornecedores({1});
    EXPECT_EQ(tabela(), u"2:7:G"_s);
    EXPECT_EQ(linhas->Q_Fornecimento.RecordCount(), 1);
    dialogo->Free();
}

TEST_F(MaterialDetalheLinhasTest, AStockRowTakesAPermittedWarehouseAndAKnownActiveAddress)
{
    // Besides the rows object, the dialog receives the data source of the material. Its
    // classification buttons edit the material's field, while the rest of the dialog edits the
    // stock row.
    auto* dialogo = ui::Form::Create<TF_Detalhe_Material_Enderecamento>(*linhas, &fonteMaterial);
    linhas->AbreEstoque();
    const QString semAlmox = u"Almoxarifado não cadastrado ou não esta ativo no Sistema!"_s;
    const QString semEndereco = u"Endereçamento não cadastrado no Sistema!"_s;
    const QString inativo = u"ATENÇÃO: Endereçamento RUA B, não está ativo no Sistema. Por favor verifique!"_s;
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Detalhe_Material_Enderecamento&>(f);
        EXPECT_EQ(d.ActiveControl(), d.Almoxarifado->Edit);
        // A refused warehouse gives the message, empties the field and keeps the focus, so the
        // user cannot move on with a code that was not accepted. The same value passes without a
        // message in the component dialog, where the rule is looser.
        type(d.Almoxarifado->Edit, u"30"_s); // another company's
        leave(d.Almoxarifado->Edit);
        EXPECT_EQ(dialogs.texts(), QStringList{semAlmox});
        EXPECT_TRUE(Campo(linhas->Q_Enderecamento, "CODIGO_ALMOXARIFADO").IsNull());
        EXPECT_EQ(d.ActiveControl(), d.Almoxarifado->Edit);
        type(d.Almoxarifado->Edit, u"10"_s);
        leave(d.Almoxarifado->Edit);
        EXPECT_EQ(d.Almoxarifado->Descricao->text(), u"CENTRAL"_s);
        // Two refusals are told apart: RUA Z is unknown and RUA B is known but inactive, each with
        // its own text. The messages add up in the list, which is why the check after both expects
        // three, counting the warehouse's.
        type(d.Enderecamento->Edit, u"RUA Z"_s);
        leave(d.Enderecamento->Edit);
        EXPECT_TRUE(Campo(linhas->Q_Enderecamento, "ENDERECAMENTO").IsNull());
        type(d.Enderecamento->Edit, u"RUA B"_s);
        leave(d.Enderecamento->Edit);
        EXPECT_EQ(d.ActiveControl(), d.Enderecamento->Edit);
        EXPECT_EQ(dialogs.texts(), (QStringList{semAlmox, semEndereco, inativo}));
        type(d.Enderecamento->Edit, u"RUA A"_s);
        leave(d.Enderecamento->Edit);
        type(d.Campos->get<QWidget>("DBEdit5"), u"40"_s);
        // The third button sets the material's class to Z in memory. The stock row is still stored
        // with Y, the class the material had before the click, and the two checks after the dialog
        // depend on that difference.
        clickOption(d.Classificacao, 2);
        click(d.B_Grava);
    });
    dialogo->NovoRegistro(linhas->Q_Enderecamento);
    // Read from left to right: warehouse, address, active, minimum, maximum, identification and
    // class. Active 1 and minimum 0 were never typed, and identification 1 and class Y are the
    // values the material held when the row was begun.
    EXPECT_EQ(linha(u"select e.codigo_almoxarifado || ':' || d.descricao || ':' || e.ativo || ':' || e.estoque_minimo::float8 || ':'"
                    " || e.estoque_maximo::float8 || ':' || e.codigo_identificacao || ':' || e.xyz from korva_mat.estoque e"
                    " join korva_mat.endereco_almoxarifado d using (id_endereco_almoxarifado)"_s),
              u"10:RUA A:1:0:40:1:Y"_s);
    EXPECT_EQ(Campo(material, "XYZ").AsString(), u"Z"_s); // the material's own class
    EXPECT_EQ(Campo(linhas->Q_Enderecamento, "ENDERECAMENTO").AsString(), u"RUA A"_s);

    // An existing row keeps its warehouse; an address stored by the post rule
    // alone is no address, without a message.
    dialogs.clear();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Detalhe_Material_Enderecamento&>(f);
        EXPECT_FALSE(d.Almoxarifado->Edit->isEnabled());
        EXPECT_FALSE(d.Almoxarifado->Botao->isEnabled());
        EXPECT_EQ(d.ActiveControl(), d.Enderecamento->Edit);
        // The focus is moved away from the address first, so that its exit rule has nothing to
        // react to. Writing the field directly then leaves the unknown RUA Q to the rule that runs
        // on saving, which stores a null id.
        d.Campos->get<QWidget>("DBEdit4")->setFocus(Qt::OtherFocusReason);
        Campo(linhas->Q_Enderecamento, "ENDERECAMENTO").SetAsString(u"RUA Q"_s);
        click(d.B_Grava);
    });
    dialogo->AlteraRegistro(linhas->Q_Enderecamento);
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(linha(u"select coalesce(id_endereco_almoxarifado::text, '-') from korva_mat.estoque"_s), u"-"_s);

    // Movement in the stock account guards the delete.
    EXPECT_FALSE(linhas->EstoqueMovimentado());
    db.exec(u"insert into korva_mat.tipo_movimentacao values (1, 'Compra', 'E', 'E');"
            "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
            " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 10, 7, 1, '2026-11-02', 1)"_s);
    // The guard looks at the stock account and not at the quantity in the stock row: a single
    // movement of 1 for this company, warehouse and material is enough to turn the answer.
    EXPECT_TRUE(linhas->EstoqueMovimentado());
    dialogo->Free();
}

TEST_F(MaterialDetalheLinhasTest, AStockRowOfAWarehouseTheCompanyMayNotSeeLocksItsButtons)
{
    db.exec(u"insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (7, 10), (7, 30)"_s);
    QList<bool> vistos;
    // The callback is set before the rows are opened because opening already reports the first
    // row. Warehouse 10 gives true on opening, and moving on to warehouse 30 gives false, so
    // exactly two calls are expected.
    linhas->AoRolarEstoque = [&](bool permitido) { vistos << permitido; };
    linhas->AbreEstoque();
    linhas->Q_Enderecamento.Next();
    EXPECT_EQ(vistos, (QList<bool>{true, false}));
}

TEST_F(MaterialDetalheLinhasTest, AnEquivalentUnitShowsItsProportionBothWays)
{
    auto* dialogo = ui::Form::Create<TF_Material_Detalhe_Unidade_Equivalente>(*linhas);
    linhas->AbreUnidadesEquivalentes();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Unidade_Equivalente&>(f);
        // The unit is typed in lower case and is still found as G. The proportion text depends on
        // the factor too, so it is read only after that field has been left.
        type(d.Unidade->Edit, u"g"_s);
        leave(d.Unidade->Edit);
        type(d.Fator, u"1000"_s);
        leave(d.Fator);
        EXPECT_EQ(d.Proporcao->text(), u"1 KG = 1000 G"_s); // "Unidade Menor" by default
        // The factor stays 1000 and only the direction changes, so the text turns from 1 KG = 1000
        // G to 1 G = 1000 KG. Going back to the first option before saving is what makes E the
        // stored method.
        clickOption(d.Metodo, 1);
        EXPECT_EQ(d.Proporcao->text(), u"1 G = 1000 KG"_s);
        clickOption(d.Metodo, 0);
        click(d.B_Grava);
    });
    dialogo->NovoRegistro(linhas->Q_Unidade_Equivalente);
    EXPECT_EQ(linha(u"select codigo_material || ':' || codigo_unidade_medida || ':' || fator_conversao::float8 || ':'"
                    " || metodo_conversao_unidade from korva_mat.unidade_equivalente"_s),
              u"7:G:1000:E"_s);
    EXPECT_EQ(Campo(linhas->Q_Unidade_Equivalente, "DESCRICAO_UNIDADE_MEDIDA").AsString(), u"Grama"_s);
    EXPECT_EQ(errors, QStringList{});
    dialogo->Free();
}

TEST_F(MaterialDetalheLinhasTest, AComponentMustBeAKnownMaterial)
{
    auto* dialogo = ui::Form::Create<TF_Material_Detalhe_Composicao>(*linhas);
    linhas->AbreComposicao();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Composicao&>(f);
        EXPECT_EQ(d.ActiveControl(), d.Componente->Edit);
        // An unknown component is refused with a message and leaves the field null, so no row can
        // be saved with a child that does not exist. A code that is found brings its name into the
        // description beside it.
        type(d.Componente->Edit, u"99"_s);
        leave(d.Componente->Edit);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Material não encontrado! "_s});
        EXPECT_TRUE(Campo(linhas->Q_Composicao, "MATERIAL").IsNull());
        type(d.Componente->Edit, u"8"_s);
        leave(d.Componente->Edit);
        EXPECT_EQ(d.Componente->Descricao->text(), u"SAL REFINADO"_s);
        type(d.Almoxarifado->Edit, u"30"_s); // another company's: no name, no message
        leave(d.Almoxarifado->Edit);
        EXPECT_EQ(d.Almoxarifado->Descricao->text(), QString());
        type(d.Almoxarifado->Edit, u"20"_s);
        leave(d.Almoxarifado->Edit);
        EXPECT_EQ(Campo(linhas->Q_Composicao, "ALMOXARIFADO").AsString(), u"FILIAL"_s);
        // The quantity is typed with a decimal comma and read back from the database as 2.5. The
        // ticked box is stored as 1, the last part of the expected text.
        type(d.Campos->get<QWidget>("DBEdit3"), u"2,5"_s);
        marca(d.Campos->get<QWidget>("DBCheckBox1"));
        click(d.B_Grava);
    });
    dialogo->NovoRegistro(linhas->Q_Composicao);
    EXPECT_EQ(linha(u"select codigo_material || ':' || codigo_material_filho || ':' || codigo_almoxarifado || ':'"
                    " || quantidade::float8 || ':' || baixa_estoque from korva_mat.composicao"_s),
              u"7:8:20:2.5:1"_s);
    dialogo->Free();
}

TEST_F(MaterialDetalheLinhasTest, AnObservationNeedsTheMaterialStoredAndTheDatabaseSignsIt)
{
    auto* dialogo = ui::Form::Create<TF_Material_Detalhe_Observacao>(*linhas);
    linhas->AbreObservacoes();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Observacao&>(f);
        EXPECT_EQ(d.ActiveControl(), d.Observacao);
        // 210 characters are typed and 200 remain, so the limit cuts the text while it is being
        // entered instead of letting the save fail. The field is emptied before the real text, or
        // nothing more would fit.
        type(d.Observacao, QString(210, u'x'));
        EXPECT_EQ(d.Observacao->toPlainText().size(), 200);
        d.Observacao->clear();
        type(d.Observacao, u"Conferir umidade"_s);
        click(d.B_Grava);
    });
    dialogo->NovoRegistro(linhas->Q_Observacao_Material);
    // Neither the user nor the date is entered in the dialog, yet the stored row has the login and
    // the current day. The date is compared by day, since the time of the insert cannot be known.
    EXPECT_EQ(linha(u"select codigo_material || ':' || observacao || ':' || (usuario = pg_temp.login()) || ':'"
                    " || (trunc(data) = trunc(localtimestamp)) from korva_mat.observacao_material"_s),
              u"7:Conferir umidade:true:true"_s);
    // Reopened: the stored user shows.
    EXPECT_EQ(Campo(linhas->Q_Observacao_Material, "USUARIO").AsString(), linha(u"select pg_temp.login()"_s));

    // A material not stored yet takes none, and says why.
    material.Append();
    Campo(material, "CODIGO_MATERIAL").SetAsInteger(55);
    // The append itself is stopped with Abort after the message has been shown, so no observation
    // without a stored parent ever gets into editing. The unsaved material 55 is cancelled
    // afterwards.
    EXPECT_THROW(linhas->Q_Observacao_Material.Append(), platform::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{u"Grave o material antes de incluir observações."_s});
    material.Cancel();
    dialogo->Free();
}

TEST_F(MaterialDetalheLinhasTest, AProductGoesIntoPriceTablesAllOrThoseGivenAPrice)
{
    // For product 70 the tables on offer come down to two. T3 is cancelled, T4 belongs to company
    // 2 and T5 already has the product at price 9, which leaves T10 and T2.
    db.exec(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
            " quantidade_caixa) values (70, '7', 'SAL GROSSO', 7, 'KG', 1), (71, '7CX', 'SAL GROSSO CX', 7, 'CX', 10);"
            "insert into korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa, cancelado) values"
            " (1, 'T10', 'Varejo', 1, 0), (2, 'T2', 'Atacado', 1, 0), (3, 'T3', 'Antiga', 1, 1), (4, 'T4', 'Outra', 2, 0),"
            " (5, 'T5', 'Exportação', 1, 0);"
            "insert into korva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco) values (5, 70, 9)"_s);
    // One entry per price row, as table:product:price:flags. The four flags are discount, released
    // for sale, price may be changed and on request, so 0101 means released and on request.
    auto tabela = [this] {
        return linha(u"select string_agg(sequencial_tabela_preco || ':' || sequencial_produto || ':' || preco::float8 || ':'"
                     " || permite_desconto || venda_liberada || permite_alterar_preco || sob_consulta, ','"
                     " order by sequencial_produto, sequencial_tabela_preco) from korva_ven.item_preco"_s);
    };
    // The product and its code are set between creating and showing the dialog, since it needs
    // them when it opens. The dialog is new for each call, so no choice made in one case reaches
    // the next.
    auto abre = [](double produto, const QString& codigo, const ui::ModalDriver::Script& script) {
        auto* d = ui::Form::Create<TF_Material_Detalhe_Tabela_Preco>();
        d->Produto = produto;
        d->CodigoProduto = codigo;
        ui::ModalDriver::push(script);
        d->ShowModal();
        d->Free();
    };
    // "Específica": the open tables in number order; only a priced one is included.
    abre(70, u"7"_s, [&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Tabela_Preco&>(f);
        EXPECT_TRUE(d.NumEdit2->isVisible());
        EXPECT_FALSE(d.grdEspecifica->isVisible());
        click(d.rbtnEspecifica);
        EXPECT_FALSE(d.NumEdit2->isVisible());
        EXPECT_EQ(d.width(), 957);
        QStringList tabelas;
        for (d.qryTabelaPreco.First(); !d.qryTabelaPreco.Eof(); d.qryTabelaPreco.Next())
            tabelas << Campo(d.qryTabelaPreco, "NUMERO_TABELA").AsString();
        // The order follows the number in the table's name: T2 comes before T10, where a plain
        // text sort would put T10 first. It also fixes that Last goes to T10, the table that gets
        // the price.
        EXPECT_EQ(tabelas, (QStringList{u"T2"_s, u"T10"_s}));
        d.qryTabelaPreco.Last();
        d.qryTabelaPreco.Edit();
        Campo(d.qryTabelaPreco, "PRECO").SetAsFloat(12.5);
        Campo(d.qryTabelaPreco, "SOB_CONSULTA").SetAsInteger(1);
        click(d.B_Grava);
    });
    // T10, stored as table 1, was given 12.5 and is included. T2 was left without a price and gets
    // no row, and the earlier price in T5 is untouched.
    EXPECT_EQ(tabela(), u"1:70:12.5:0101,5:70:9:0100"_s);
    // "Todas": every open table of the company still without the product.
    abre(71, u"7CX"_s, [&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Tabela_Preco&>(f);
        type(d.NumEdit2, u"99,90"_s);
        marca(d.ck_PermiteDesconto);
        click(d.B_Grava);
    });
    // Product 71 goes into tables 1, 2 and 5. T5 counts this time, because it holds product 70 but
    // not 71. The flags are 1100: discount was ticked, and release for sale is set without being
    // asked for.
    EXPECT_EQ(tabela(), u"1:70:12.5:0101,5:70:9:0100,1:71:99.9:1100,2:71:99.9:1100,5:71:99.9:1100"_s);

    // Main products only, when the configuration asks it.
    config(u"produto_principal_tab_preco"_s, 1);
    // The rows from the step before are removed so that the product could go into the tables
    // again. The count of zero at the end then shows that the refused save wrote nothing.
    db.exec(u"delete from korva_ven.item_preco where sequencial_produto = 71"_s);
    abre(71, u"7CX"_s, [&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Tabela_Preco&>(f);
        click(d.B_Grava);
        EXPECT_TRUE(d.isVisible());
        dialogs.push(ui::mrNo);
        click(d.B_Sair);
    });
    EXPECT_EQ(dialogs.texts().last(), u"\"7CX\" - não é um produto principal.!"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.item_preco where sequencial_produto = 71"_s), u"0"_s);
}
