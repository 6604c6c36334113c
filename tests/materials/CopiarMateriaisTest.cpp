// The material copy through its dialog on a real database: every copied row
// equal to its origin but for the new keys and the audit columns, one sales
// product with its own rows, codes that are taken refused or skipped, and a
// failed announcement leaving nothing behind.
#include "materials/CopiarMateriais.h"
#include "tests/materials/MateriaisFixture.h"
#include "tests/support/StandInServer.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Material 10 carries rows in each table the copy is checked on, and 20 is a service without any.
// Product 31 is inserted before 30, so taking the lowest sequence differs from taking the first
// row inserted; their compositions, 3 and 2, tell which one was copied. The sequences are set to
// 100, so the first code drawn is 101, clear of the fixed keys above.
const char* const kOrigem =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade'), ('KG', 'Quilo'), ('CX', 'Caixa');"
    "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
    "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'Central', 1), (2, 'Frio', 1);"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'CAIXAS');"
    "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
    " codigo_grupo, codigo_identificacao, codigo_almoxarifado, xyz, preco_vista, observacao, ncm) values"
    " (10, 'CAIXA PAPELAO', 'M', 'UN', 1, 1, 1, 1, 'Y', 2.5, 'frágil', '48191000'),"
    " (20, 'FRETE', 'S', 'UN', 1, 1, 1, 1, 'X', 0, null, null);"
    "insert into korva_mat.unidade_equivalente values (1, 10, 'KG', 0.4, 'E'), (2, 10, 'CX', 20, 'M'), (3, 10, 'UN', 1, 'E');"
    "insert into korva_mat.estoque (codigo_material, codigo_almoxarifado, estoque_minimo, ativo, xyz) values (10, 1, 5, 1, 'Y'), (10, 2, 7, 0, 'Z');"
    "insert into korva_mat.observacao_material (id_observacao_material, codigo_material, usuario, observacao) values (1, 10, 'ana', 'comprar em lote');"
    "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social) values (1, 'Papelaria');"
    "insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material) values (1, 1, 10);"
    "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
    " quantidade_caixa, peso_bruto, sif) values (31, 'CX-10', 'CAIXA 10', 10, 'UN', 10, 1.2, '123'), (30, 'CX-01', 'CAIXA 1', 10, 'UN', 1, 0.2, '123');"
    "insert into korva_ven.composicao (sequencial_composicao, sequencial_produto, quantidade) values (1, 30, 2), (2, 31, 3);"
    "insert into korva_ven.tabela_nutricional (id_tabela_nutricional, sequencial_produto, descricao, codigo) values (1, 30, 'Sódio', 5);"
    "select setval('korva_mat.sq_codigo_material', 100);"
    "select setval('korva_ven.sq_produto', 100), setval('korva_mat.sq_unidade_equivalente', 100),"
    " setval('korva_mat.sq_observacao_material', 100), setval('korva_ven.sq_composicao', 100),"
    " setval('korva_ven.sq_tabela_nutricional', 100);";

// Copies go through the dialog as a user would make them: dialogo shows it, origem enters the code
// to copy, which also draws the new code, and SpeedButton2 does the copy. What was written is then
// read from the database, messages from dialogs and errors, and announcements from the server
// member. There is no TearDown here, so each test frees the dialogs it opened.
class CopiarMateriaisTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        // Both limits stay well under the 3000 ms that the slow reply takes further down, which
        // makes that reply a time-out without a long wait.
        StandInServer::useTestSettings(u"idle_timeout_ms=1500\nconnect_timeout_ms=1500"_s);
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kOrigem));
    }
    // The text picks what is copied, "Material", "Produto" or "Serviço", and shows up in the
    // caption and messages. The form is shown without a modal loop, so the test acts on it
    // directly and must call Free itself.
    TF_Copiar_Materiais* dialogo(const QString& tela)
    {
        auto* d = ui::Form::Create<TF_Copiar_Materiais>(nullptr, tela);
        d->Show();
        return d;
    }
    // Leaving the field loads the description and draws a new code, so each successful call uses
    // up one number of the sequence: 101 the first time, 102 the next.
    void origem(TF_Copiar_Materiais& d, const QString& codigo)
    {
        type(d.edt_CodigoOrigem, codigo);
        leave(d.edt_CodigoOrigem);
    }
    // The rows of a table equal to their origin but for the given columns.
    QString iguais(const QString& tabela, const QString& filtroNovo, const QString& filtroOrigem, const QString& exclui)
    {
        // Each "- 'column'" takes one key out of a row's jsonb, so exclui must begin with a minus
        // sign too. Whatever is not taken out is compared, including columns added to the table
        // later, and two empty columns count as equal.
        const QString menos = u" - 'data_criacao' - 'usuario_criacao' - 'data_alteracao' - 'usuario_alteracao' "_s + exclui;
        // Gives the number of pairs and whether all are equal, such as "2:t". The filters must
        // pair each copy with its own origin: two stock rows matched without the warehouse would
        // make four pairs. Only the first condition of a filter gets its alias here; further ones
        // must write n. or o. themselves. With no pair at all bool_and is null, concat_ws drops it
        // and the result is "0", which cannot pass for equal.
        return linha(u"select concat_ws(':', count(*), bool_and((to_jsonb(n) %1) = (to_jsonb(o) %1)))"
                     "  from %2 n, %2 o where n.%3 and o.%4"_s.arg(menos, tabela, filtroNovo, filtroOrigem));
    }
    int conta(const QString& sql) { return db.scalar(sql).toInt(); }
    int linhasCopiadas()
    {
        // Adds up the seven tables a copy writes to, so a part of a copy left behind also moves
        // the total. A full copy of material 10 adds 1 material, 1 product, 2 stock rows, 3
        // equivalent units, 1 note, 1 composition and 1 nutritional row, 10 in all.
        return conta(u"select (select count(*) from korva_mat.material) + (select count(*) from korva_ven.produto)"
                     " + (select count(*) from korva_mat.estoque) + (select count(*) from korva_mat.unidade_equivalente)"
                     " + (select count(*) from korva_mat.observacao_material) + (select count(*) from korva_ven.composicao)"
                     " + (select count(*) from korva_ven.tabela_nutricional)"_s);
    }
    StandInServer server;
};

TEST_F(CopiarMateriaisTest, CopiesTheMaterialItsRowsAndItsFirstProductWhole)
{
    // An empty brand puts a null column into the whole-row comparison below.
    db.exec(u"update korva_mat.material set codigo_marca = null where codigo_material = 10"_s);
    auto* d = dialogo(u"Material"_s);
    EXPECT_EQ(d->Caption(), u"Copiar Material"_s);
    const QSize botao = d->b_CodigoOrigem->size();
    origem(*d, u"10"_s);
    EXPECT_EQ(d->txt_DescricaoOrigem->text(), u"CAIXA PAPELAO"_s);
    // The search button keeps its size as the description fills in beside it.
    d->txt_DescricaoOrigem->SetCaption(QString(120, u'M'));
    QApplication::processEvents();
    EXPECT_EQ(d->b_CodigoOrigem->size(), botao);
    d->txt_DescricaoOrigem->SetCaption(u"CAIXA PAPELAO"_s);
    EXPECT_EQ(d->edt_NovoCodigo->Value(), 101);
    click(d->SpeedButton2);
    // The copy takes no unit conversion: the buyer is told the new material needs its default one.
    EXPECT_EQ(dialogs.texts(), (QStringList{u"Operação concluída com sucesso! \rNovo Material cadastrado."_s,
                                            ConversaoPadraoACadastrar(u"101"_s)}));
    // The expected text above comes from the program's own function, so this checks separately
    // that it names the new material.
    EXPECT_TRUE(ConversaoPadraoACadastrar(u"101"_s).contains(u"material 101"_s));
    EXPECT_EQ(conta(u"select count(*) from korva_mat.conversao_unidade where codigo_material = 101"_s), 0);
    EXPECT_EQ(iguais(u"korva_mat.material"_s, u"codigo_material = 101"_s, u"codigo_material = 10"_s, u"- 'codigo_material'"_s),
              u"1:t"_s);
    EXPECT_EQ(iguais(u"korva_mat.estoque"_s, u"codigo_material = 101"_s, u"codigo_material = 10 and o.codigo_almoxarifado = n.codigo_almoxarifado"_s,
                     u"- 'codigo_material'"_s),
              u"2:t"_s);
    EXPECT_EQ(iguais(u"korva_mat.unidade_equivalente"_s, u"codigo_material = 101"_s,
                     u"codigo_material = 10 and o.codigo_unidade_medida = n.codigo_unidade_medida"_s,
                     u"- 'codigo_material' - 'id_unidade_equivalente'"_s),
              u"3:t"_s);
    EXPECT_EQ(iguais(u"korva_mat.observacao_material"_s, u"codigo_material = 101"_s, u"codigo_material = 10"_s,
                     u"- 'codigo_material' - 'id_observacao_material'"_s),
              u"1:t"_s);
    // The product with the lowest sequence, its code and barcode the new code.
    EXPECT_EQ(iguais(u"korva_ven.produto"_s, u"codigo_material = 101"_s, u"sequencial_produto = 30"_s,
                     u"- 'codigo_material' - 'sequencial_produto' - 'codigo_produto' - 'codigo_barra'"_s),
              u"1:t"_s);
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_produto, codigo_barra) from korva_ven.produto where codigo_material = 101"_s),
              u"101:101"_s);
    // Quantity 2 is the composition of product 30; that of product 31 is 3.
    EXPECT_EQ(conta(u"select count(*) from korva_ven.composicao c join korva_ven.produto p using (sequencial_produto)"
                    " where p.codigo_material = 101 and c.quantidade = 2"_s), 1);
    EXPECT_EQ(conta(u"select count(*) from korva_ven.tabela_nutricional t join korva_ven.produto p using (sequencial_produto)"
                    " where p.codigo_material = 101 and t.descricao = 'Sódio'"_s), 1);
    // Material 10 has a supplier, and the link to it is not copied.
    EXPECT_EQ(conta(u"select count(*) from korva_mat.material_fornecedor where codigo_material = 101"_s), 0);

    // The next origin draws a new code; a typed code already in use (as a
    // material or as a product code) stops before anything is written.
    dialogs.clear();
    origem(*d, u"10"_s);
    EXPECT_EQ(d->edt_NovoCodigo->Value(), 102);
    // No material has the code 555, so the second round below can only be refused because of the
    // product code.
    db.exec(u"update korva_ven.produto set codigo_produto = '555' where sequencial_produto = 31"_s);
    const int antes = linhasCopiadas();
    // The errors are emptied in each round, so leaving the field and clicking the button may give
    // one message between them, not one each.
    for (const char* tomado : {"10", "555"}) {
        errors.clear();
        type(d->edt_NovoCodigo, QString::fromLatin1(tomado));
        leave(d->edt_NovoCodigo);
        click(d->SpeedButton2);
        EXPECT_EQ(errors, QStringList{u"Código digitado já existe."_s}) << tomado;
    }
    EXPECT_EQ(linhasCopiadas(), antes);
    d->Free();
}

TEST_F(CopiarMateriaisTest, DrawnCodesSkipUsedCodesAndAProductCopiesWithItsMaterial)
{
    // Two used codes in a row, one in each table: the draw gives 101, then 102, and must go on to
    // 103. Skipping just once, or looking only at materials, would stop too early.
    db.exec(u"update korva_ven.produto set codigo_produto = '102' where sequencial_produto = 31;"
            "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
            " codigo_identificacao) values (101, 'OUTRO', 'UN', 1, 1, 1)"_s);
    auto* d = dialogo(u"Produto"_s);
    // For a product the origin is its product code, not the number of its material.
    origem(*d, u"CX-01"_s);
    EXPECT_EQ(d->txt_DescricaoOrigem->text(), u"CAIXA 1"_s);
    EXPECT_EQ(d->edt_NovoCodigo->Value(), 103); // 101 a material, 102 a product code
    click(d->SpeedButton2);
    EXPECT_EQ(dialogs.texts(), (QStringList{u"Operação concluída com sucesso! \rNovo Produto cadastrado."_s,
                                            ConversaoPadraoACadastrar(u"103"_s)}));
    // The name comes from material 10 and the description from product 30, while both new rows
    // share the code 103.
    EXPECT_EQ(linha(u"select concat_ws(':', m.nome, p.codigo_produto, p.descricao) from korva_mat.material m"
                    " join korva_ven.produto p using (codigo_material) where m.codigo_material = 103"_s),
              u"CAIXA PAPELAO:103:CAIXA 1"_s);

    // An unknown origin: the message, the origin back to 0.
    dialogs.clear();
    origem(*d, u"NADA"_s);
    EXPECT_EQ(dialogs.texts(), QStringList{u"Produto não cadastrado."_s});
    EXPECT_EQ(d->edt_CodigoOrigem->text(), u"0"_s);
    d->Free();
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(CopiarMateriaisTest, TwoSessionsCopyingAtOnceTakeDistinctCodes)
{
    const QString outroMaterial =
        u"insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
        " codigo_identificacao) values (%1, 'DA OUTRA SESSAO', 'UN', 1, 1, 1)"_s;
    // The other session has drawn its code and not yet committed its copy.
    auto outra = db.connect();
    // A sequence does not wait for a commit: 101 is used up at once although its row can't be seen
    // yet, so the dialog draws 102. The commit comes only after the copy, which shows that
    // distinct codes don't hold each other up.
    outra->execScript(u"begin;"_s + outroMaterial.arg(u"nextval('korva_mat.sq_codigo_material')"_s));
    auto* d = dialogo(u"Material"_s);
    origem(*d, u"10"_s);
    EXPECT_EQ(d->edt_NovoCodigo->Value(), 102);
    click(d->SpeedButton2);
    outra->execScript(u"commit"_s);
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', codigo_material, nome), ',' order by codigo_material)"
                    " from korva_mat.material where codigo_material > 100"_s),
              u"101:DA OUTRA SESSAO,102:CAIXA PAPELAO"_s);

    // A typed code the other session is inserting: ours waits for it, then
    // refuses as for a code in use and writes nothing.
    QProcess psql;
    // A separate process is needed because the click below blocks this one until the other insert
    // is settled; a second connection used from here could not commit meanwhile.
    outraSessao(psql, outroMaterial.arg(150));
    origem(*d, u"10"_s);
    type(d->edt_NovoCodigo, u"150"_s);
    leave(d->edt_NovoCodigo);
    // Counted while the other session's row is still uncommitted and not visible, hence the one
    // row more expected at the end.
    const int antes = linhasCopiadas();
    errors.clear();
    dialogs.clear();
    click(d->SpeedButton2);
    ASSERT_TRUE(psql.waitForFinished(10000));
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    // The clash is found only on writing, yet the user gets the same message as for a code known
    // to be taken, and no success message.
    EXPECT_EQ(errors, QStringList{u"Código digitado já existe."_s});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(linhasCopiadas(), antes + 1) << "the other session's material alone";
    EXPECT_EQ(linha(u"select nome from korva_mat.material where codigo_material = 150"_s), u"DA OUTRA SESSAO"_s);
    d->Free();
}

TEST_F(CopiarMateriaisTest, AFailedAnnouncementLeavesNoRowAndAServiceIsNotAnnounced)
{
    db.exec(u"insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (1, 'VelmorraWebhooks', '%1', 'usr', 'x');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " values (1, 1, 'Produtos', 'webhooks/produtos')"_s.arg(server.url()));
    StandInReply lenta;
    lenta.delayMs = 3000;
    // Each case sets up its failure just before the copy. The error reply comes with HTTP 200, so
    // the status in the body has to be read as well. The refused address stays last because it
    // changes the stored url, which would hold for any case after it.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    } casos[] = {
        {"error reply", [&] { server.push(StandInReply::json(200, R"({"status":"Erro","message":"Produto já existe"})")); }},
        {"time-out", [&] { server.push(lenta); }},
        {"refused", [&] { db.exec(u"update korva_mat.integracao_api set url = '%1'"_s.arg(StandInServer::refusedUrl())); }},
    };
    auto* d = dialogo(u"Material"_s);
    // Taken once, before the first case, so rows left by one failure would show in the later ones
    // too.
    const int antes = linhasCopiadas();
    for (const Caso& c : casos) {
        dialogs.clear();
        c.prepara();
        origem(*d, u"10"_s);
        click(d->SpeedButton2);
        // One message only: the failure, with neither the success text nor the reminder about the
        // default conversion.
        ASSERT_EQ(dialogs.texts().size(), 1) << c.nome;
        EXPECT_TRUE(dialogs.texts()[0].startsWith(u"Problemas ao Copiar Material\rErro ao comunicar com o WebHooks \r"_s))
            << dialogs.texts()[0].toStdString();
        EXPECT_EQ(linhasCopiadas(), antes) << c.nome;
    }
    d->Free();

    // A service copies without a request.
    db.exec(u"update korva_mat.integracao_api set url = '%1'"_s.arg(server.url()));
    // Drops what the failed copies sent, so the empty list below speaks for the service alone. The
    // url was put back first, since a request to the refused address would not reach this server
    // and its absence would prove nothing.
    server.clear();
    auto* s = dialogo(u"Serviço"_s);
    origem(*s, u"20"_s);
    // Read from the dialog, as the number depends on how many codes the cases above have drawn.
    const QString novo = QString::number(qlonglong(s->edt_NovoCodigo->Value()));
    click(s->SpeedButton2);
    // The message of the last failed case is still in the list, so only the two newest texts
    // belong to the service.
    EXPECT_EQ(dialogs.texts().mid(dialogs.texts().size() - 2),
              (QStringList{u"Operação concluída com sucesso! \rNovo Serviço cadastrado."_s, ConversaoPadraoACadastrar(novo)}));
    EXPECT_TRUE(server.requests().isEmpty());
    s->Free();
    EXPECT_EQ(errors, QStringList{});
}

} // namespace
