// The material record form through its controls on a real database: a new
// material of each kind saved with its rows, the save rules that refuse, the
// webhook that fails, the tabs and the type layou
//
// The material list's query stands in here as a plain query over the
// material's columns with an update statement of the same columns.
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "materials/Material.h"
#include "materials/MaterialDetalhe.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSQL.h"
#include "tests/materials/MateriaisFixture.h"
#include "tests/support/StandInServer.h"

#include <QSemaphore>
#include <QTabBar>
#include <QThread>

#include <cstdlib>
#include <thread>

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// The stored columns the record form edits, beside those the schema has.
const QStringList kColunas{
    u"xyz varchar(1)"_s, u"id_classificacao_fiscal bigint"_s, u"classificacao_fiscal varchar(10)"_s, u"id_layout_exp bigint"_s,
    u"utiliza_lote_validade varchar(1)"_s, u"destaca_ipi_base_calculo_icms integer"_s, u"codigo_barra varchar(14)"_s,
    u"padrao_codigo_barra varchar(2)"_s, u"observacao varchar(4000)"_s, u"sequencial_grupo_icms bigint"_s,
    u"durabilidade_epi numeric"_s, u"tipo_validacao_durabilidade varchar(1)"_s, u"tipo_devolucao_default bigint"_s,
    u"custo_mercado numeric"_s, u"id_grupo_picking bigint"_s, u"lote_economico numeric"_s, u"habilita_faturamento integer"_s,
    u"tipo_servico varchar(1)"_s, u"quantidade_servico varchar(1)"_s, u"id_codigo_atividade bigint"_s, u"id_tipo_item_efd bigint"_s,
    u"id_genero_item bigint"_s, u"id_classificacao_item_nfe bigint"_s, u"codigo_ex_ipi varchar(3)"_s, u"codigo_lst varchar(10)"_s,
    u"aliquota_icms_interno numeric"_s, u"codigo_produto_anp varchar(20)"_s, u"anp_percentual_mixgn numeric"_s,
    u"descricao_produto_anp varchar(95)"_s, u"papel_imune integer"_s, u"numero_recopi varchar(20)"_s,
    u"razao_social_fabricante varchar(100)"_s, u"cgc_fabricante varchar(20)"_s, u"pais_origem varchar(60)"_s, u"largura numeric"_s,
    u"composicao1 varchar(100)"_s, u"composicao2 varchar(100)"_s, u"composicao3 varchar(100)"_s, u"id_classif_pis_cofins bigint"_s,
    u"id_classificacao_cofins bigint"_s};
const QStringList kBase{u"codigo_material"_s, u"nome"_s, u"tipo_material"_s, u"codigo_unidade_medida"_s, u"codigo_familia"_s,
                        u"codigo_grupo"_s, u"codigo_marca"_s, u"codigo_identificacao"_s, u"codigo_almoxarifado"_s,
                        u"forma_compra"_s, u"aplicacao_direta"_s, u"peso_bruto"_s, u"peso_liquido"_s, u"lead_time"_s};

QStringList colunasGravadas()
{
    QStringList c = kBase;
    for (const QString& d : kColunas) c << d.section(u' ', 0, 0);
    return c;
}

class MaterialDetalheTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        QString alter = u"alter table korva_mat.material"_s;
        for (int i = 0; i < kColunas.size(); ++i) alter += (i ? u","_s : u""_s) + u" add column if not exists "_s + kColunas[i];
        db.exec(alter);
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
                "insert into korva.usuario_empresa values (session_user, 1);"
                "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilograma'), ('CX', 'Caixa'),"
                " ('UN', 'Unidade');"
                "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
                "insert into korva_mat.marca (codigo_marca, descricao) values (1, 'Salinas');"
                "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (10, 'CENTRAL', 1), (20, 'FILIAL', 1);"
                "insert into korva_mat.familia (codigo_familia, nome, codigo_unidade_medida, codigo_almoxarifado, codigo_identificacao,"
                " codigo_marca, forma_compra, lead_time, classificacao_xyz) values (1, 'Sal', 'KG', 10, 1, 1, 'A', 6, 'Y');"
                "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Sal grosso');"
                "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) values (1, 2, 'Sal antigo', 0);"
                "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social) values (1, 'Salinas Norte'), (2, 'Sal do Sul'),"
                " (3, 'Mar Azul'), (4, 'Novo Sal');"
                "insert into korva_mat.grupo_fornecedor values (1, 1, 1), (1, 1, 2), (1, 1, 3);"
                "insert into korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao,"
                " fim_vigencia) values (1, 101, '25010020', 'Sal marinho', null), (2, 102, '25010090', 'Sal antigo', current_date - 1),"
                " (3, 103, '25010011', 'Sal de hoje', current_date)"_s);
        db.scalar(u"select pkg_korva.set_empresa(1)"_s);

        Q_Material.Name = u"Q_Material"_s;
        Q_Material.SQL().SetText(
            u"SELECT M.*, F.NOME FAMILIA, G.NOME GRUPO, I.DESCRICAO DESCRICAO_IDENTIFICACAO, U.DESCRICAO UNIDADE_MEDIDA,\n"
             "       MA.DESCRICAO DESCRICAO_MARCA, A.NOME NOME_ALMOXARIFADO, CF.CODIGO_CLASSIFICACAO CODIGO_CLASSIFICACAO_FISCAL,\n"
             "       CF.DESCRICAO DESCRICAO_CLASSIFICACAO_FISCAL, CF.CODIGO_NCM, NULL::varchar DESCRICAO_LAYOUT_EXP,\n"
             "       GI.CODIGO_GRUPO_ICMS, GI.DESCRICAO, NULL::bigint CODIGO_TIPO_DEVOLUCAO, NULL::varchar DESCRICAO_TIPO_DEVOLUCAO,\n"
             "       NULL::varchar DESCRICAO_GRUPO_PICKING, NULL::varchar CODIGO_ATIVIDADE, NULL::varchar DESCRICAO_ATIVIDADE,\n"
             "       TE.CODIGO_TIPO_EFD, TE.DESCRICAO DESC_TIPO_EFD, NULL::varchar CODIGO_GENERO, NULL::varchar DESC_GENERO,\n"
             "       NULL::varchar CODIGO_CLASSIFICACAO, NULL::varchar DESC_CLASSIFICACAO, NULL::varchar DESCRICAO_TIPO_SERVICO,\n"
             "       NULL::varchar DESCRICAO_QUANTIDADE_SERVICO\n"
             "  FROM KORVA_MAT.MATERIAL M\n"
             "  LEFT JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
             "  LEFT JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
             "  LEFT JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO\n"
             "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA\n"
             "  LEFT JOIN KORVA_MAT.MARCA MA ON MA.CODIGO_MARCA = M.CODIGO_MARCA\n"
             "  LEFT JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
             "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL\n"
             "  LEFT JOIN KORVA_VEN.GRUPO_ICMS GI ON GI.SEQUENCIAL_GRUPO_ICMS = M.SEQUENCIAL_GRUPO_ICMS\n"
             "  LEFT JOIN KORVA_FIS.TIPO_ITEM_EFD TE ON TE.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD\n"
             " ORDER BY M.CODIGO_MATERIAL"_s);
        const QStringList c = colunasGravadas();
        QStringList valores, sets;
        for (const QString& n : c) {
            valores << u":"_s + n;
            sets << n + u" = :"_s + n;
        }
        Upd_Material.InsertSQL().SetText(u"insert into korva_mat.material (%1) values (%2)"_s.arg(c.join(u", "_s), valores.join(u", "_s)));
        Upd_Material.ModifySQL().SetText(
            u"update korva_mat.material set %1 where codigo_material = :OLD_codigo_material"_s.arg(sets.join(u", "_s)));
        Upd_Material.DeleteSQL().SetText(u"delete from korva_mat.material where codigo_material = :OLD_codigo_material"_s);
        Q_Material.SetCachedUpdates(true);
        Q_Material.SetUpdateObject(&Upd_Material);
        // What the list does when a row is inserted: the type by default, nothing to announce.
        Q_Material.OnNewRecord = [this](platform::db::DataSet& q) {
            Campo(q, "TIPO_MATERIAL").SetAsString(u"M"_s);
            if (form) form->EnviaWebHooks = u"N"_s;
        };
        Q_Material.Open();
        form = ui::Form::Create<TF_Material_Detalhe>(Q_Material, DS_Material, [this] { return fornecedor; });
    }
    void TearDown() override
    {
        form->Free();
        form = nullptr;
        MateriaisFixture::TearDown();
    }
    // Types into a coded field and leaves i
    void codigo(const char* campo, const QString& valor)
    {
        auto* c = form->codigo(campo);
        form->PageControl1->FocusControl(c->Edit);
        type(c->Edit, valor);
        leave(c->Edit);
    }
    void digita(QWidget* w, const QString& valor)
    {
        form->PageControl1->FocusControl(w);
        type(w, valor);
        leave(w);
    }
    // Fills a new material of the kind as a buyer does, up to (not including) the save.
    void preenche(int tipo)
    {
        type(form->DBEdit1, u"500"_s);
        leave(form->DBEdit1);
        type(form->DBEditDesc, u"sal grosso 25 kg"_s);
        clickOption(form->RG_Tipo, tipo);
        codigo("CODIGO_FAMILIA", u"1"_s);
        codigo("CODIGO_GRUPO", u"1"_s);
        if (tipo != 2) {
            digita(form->DBEditPesoBruto, u"25,1"_s);
            digita(form->DBEditPesoLiquido, u"25"_s);
        }
        codigo("CODIGO_TIPO_EFD", u"00"_s);
        if (tipo != 1) codigo("CODIGO_CLASSIFICACAO_FISCAL", u"101"_s);
    }
    QString material()
    {
        return linha(u"select codigo_material || ':' || nome || ':' || tipo_material || ':' || codigo_unidade_medida || ':'"
                     " || codigo_almoxarifado || ':' || codigo_identificacao || ':' || codigo_marca || ':' || coalesce(xyz, '-') || ':'"
                     " || forma_compra || ':' || lead_time || ':' || coalesce(id_tipo_item_efd::text, '-') || ':'"
                     " || coalesce(classificacao_fiscal, '-') from korva_mat.material where codigo_material = 500"_s);
    }
    QString fornecedores()
    {
        return linha(u"select string_agg(codigo_fornecedor || ':' || codigo_material_fornecedor || ':' || descricao || ':'"
                     " || codigo_unidade_medida, ',' order by codigo_fornecedor) from korva_mat.material_fornecedor"
                     " where codigo_material = 500"_s);
    }
    // Adds the default conversion through its dialog (the material saved first, without the check).
    void conversaoPadrao()
    {
        form->PageControl1->SetActivePage(form->TS_Compra);
        ui::ModalDriver::push([this](ui::Form& f) {
            auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
            type(d.UnidadeCompra->Edit, u"CX"_s);
            leave(d.UnidadeCompra->Edit);
            type(d.DBEdit2, u"10"_s);
            marca(d.DBCheckBox1);
            click(d.B_Grava);
        });
        click(form->Conversoes->Adiciona);
    }

    // Each register button stands in its field's row, right after the search button.
    void registrosNaLinha()
    {
        QApplication::processEvents();
        for (const auto& [botao, campo] :
             {std::pair{"b_cad_familia", "CODIGO_FAMILIA"}, std::pair{"b_cad_grupo", "CODIGO_GRUPO"},
              std::pair{"b_cad_identificacao", "CODIGO_IDENTIFICACAO"}, std::pair{"b_cad_unidade", "CODIGO_UNIDADE_MEDIDA"},
              std::pair{"b_cad_marca", "CODIGO_MARCA"}, std::pair{"b_cad_almoxarifado", "CODIGO_ALMOXARIFADO"},
              std::pair{"SpeedButton4", "ID_GRUPO_PICKING"}, std::pair{"b_cad_icms", "CODIGO_GRUPO_ICMS"}}) {
            auto* b = form->findChild<QWidget*>(QString::fromLatin1(botao));
            auto* pesquisa = form->codigo(campo)->Botao;
            ASSERT_NE(b, nullptr) << botao;
            if (!pesquisa->isVisible()) continue;
            const QRect r(b->mapTo(form, QPoint()), b->size()), p(pesquisa->mapTo(form, QPoint()), pesquisa->size());
            EXPECT_LE(std::abs(r.center().y() - p.center().y()), 2) << botao; // the buttons' heights differ
            EXPECT_GE(r.left(), p.right()) << botao;
        }
    }

    platform::db::Query Q_Material;
    platform::db::UpdateSQL Upd_Material;
    platform::db::DataSource DS_Material{&Q_Material};
    TF_Material_Detalhe* form = nullptr;
    double fornecedor = 0;
};

} // namespace

TEST_F(MaterialDetalheTest, ANewMaterialThroughTheControlsIsSavedWithItsGroupSuppliersConversionAndStockRow)
{
    ui::ModalDriver::push([this](ui::Form&) {
        EXPECT_EQ(form->ActiveControl(), form->DBEditDesc);
        EXPECT_FALSE(form->PageControl1->TabVisible(form->TS_Etiqueta));
        EXPECT_FALSE(form->PageControl1->TabVisible(form->TS_Produtos));
        preenche(0);
        // The family's defaults, "A" read as both purchase forms.
        EXPECT_EQ(Campo(Q_Material, "CODIGO_UNIDADE_MEDIDA").AsString(), u"KG"_s);
        EXPECT_EQ(Campo(Q_Material, "FORMA_COMPRA").AsString(), u"AM"_s);
        EXPECT_EQ(form->codigo("CODIGO_ALMOXARIFADO")->Descricao->text(), u"CENTRAL"_s);
        EXPECT_EQ(form->codigo("CODIGO_GRUPO")->Descricao->text(), u"Sal grosso"_s);
        conversaoPadrao();
        EXPECT_EQ(form->Tag, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        click(form->B_Grava);
    });
    form->Tipo_Operacao = u"I"_s;
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(material(), u"500:SAL GROSSO 25 KG:M:KG:10:1:1:Y:AM:6:1:25010020"_s);
    EXPECT_EQ(fornecedores(), u"1:500:SAL GROSSO 25 KG:KG,2:500:SAL GROSSO 25 KG:KG,3:500:SAL GROSSO 25 KG:KG"_s);
    EXPECT_EQ(linha(u"select string_agg(unidade_medida_conversao || ':' || fator_conversao::float8 || ':' || unidade_default, ',')"
                    " from korva_mat.conversao_unidade where codigo_material = 500"_s),
              u"CX:10:1"_s);
    EXPECT_EQ(linha(u"select codigo_almoxarifado || ':' || codigo_unidade_medida || ':' || codigo_identificacao || ':' || xyz"
                    " from korva_mat.estoque where codigo_material = 500"_s),
              u"10:KG:1:Y"_s);
}

TEST_F(MaterialDetalheTest, FromThePurchasingScreenTheMaterialTakesOnlyItsSupplierAndTheGroupGainsIt)
{
    fornecedor = 4;
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        conversaoPadrao();
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(fornecedores(), u"4:500:SAL GROSSO 25 KG:KG"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_mat.grupo_fornecedor where codigo_fornecedor = 4"_s), u"1"_s);
}

TEST_F(MaterialDetalheTest, TwoBuyersGivingOneGroupTheSameNewSupplierAtOnceLeaveOneLinkAndBothSave)
{
    // The other buyer's save has linked supplier 4 to the group and not committed yet.
    QSemaphore ligado;
    std::thread outro([&] {
        auto c = db.connect();
        c->StartTransaction();
        c->run(u"insert into korva_mat.grupo_fornecedor (codigo_familia, codigo_grupo, codigo_fornecedor) values (1, 1, 4)"
                " on conflict do nothing"_s, {})
            .finish();
        ligado.release();
        QThread::msleep(400);
        c->Commit();
    });
    ligado.acquire();
    fornecedor = 4;
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        conversaoPadrao();
        click(form->B_Grava); // waits for the other save, then finds the link made
    });
    form->NovoRegistro(Q_Material);
    outro.join();
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_mat.grupo_fornecedor where codigo_fornecedor = 4"_s), u"1"_s);
    EXPECT_EQ(fornecedores(), u"4:500:SAL GROSSO 25 KG:KG"_s);
}

TEST_F(MaterialDetalheTest, EachSaveRuleRefusesWithItsMessageAndWritesNothing)
{
    struct Caso {
        const char* nome;
        std::function<void()> estraga;
        QString mensagem;
    };
    const std::vector<Caso> casos{
        {"inactive group", [this] { codigo("CODIGO_GRUPO", u"2"_s); dialogs.clear(); },
         u"ATENÇÃO: O grupo informado não está ativo !"_s},
        {"no warehouse", [this] { Campo(Q_Material, "CODIGO_ALMOXARIFADO").Clear(); },
         u"É obrigatório informar o Almoxarifado Padrão!"_s},
        {"ANP of 8", [this] { digita(form->DBEditAnp, u"12345678"_s); },
         u"O código de produto ANP deve ter 9 posições! Por favor, verifique!"_s},
        {"no weight", [this] { Campo(Q_Material, "PESO_LIQUIDO").SetAsFloat(0); },
         u"O \"Peso Líquido/Peso Bruto\" do produto deve ser preenchido e maior que zero!"_s},
        {"NCM out of validity", [this] { codigo("CODIGO_CLASSIFICACAO_FISCAL", u"102"_s); },
         u"O NCM 25010090 informado para o Material <500-SAL GROSSO 25 KG> com o término <"_s},
        {"no EFD type", [this] {
             auto* e = form->codigo("CODIGO_TIPO_EFD")->Edit;
             clear(e);
             leave(e);
         },
         u"É necessário informar o campo Tipo na Aba EFD. Por favor, verifique!"_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        ui::ModalDriver::push([&](ui::Form&) {
            preenche(0);
            c.estraga();
            dialogs.clear();
            click(form->B_Grava);
            ASSERT_FALSE(dialogs.texts().isEmpty());
            EXPECT_TRUE(dialogs.texts().first().startsWith(c.mensagem)) << dialogs.texts().first().toStdString();
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(framework::Editando(Q_Material));
            dialogs.push(ui::mrNo);
            click(form->B_Sair);
        });
        form->NovoRegistro(Q_Material);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material where codigo_material = 500"_s), u"0"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material_fornecedor"_s), u"0"_s);
    }
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(MaterialDetalheTest, WithoutADefaultConversionThePlainSaveIsRefusedAndRolledBack)
{
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        click(form->B_Grava);
        EXPECT_EQ(dialogs.texts().last(), u"É necessário ter uma unidade conversão marcada como default !"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material"_s), u"0"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material_fornecedor"_s), u"0"_s);
        // The row stays pending: once the conversion exists the next save writes it all.
        conversaoPadrao();
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_mat.material where codigo_material = 500"_s), u"1"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_mat.material_fornecedor"_s), u"3"_s);
}

TEST_F(MaterialDetalheTest, TheTypeLayoutShowsTheTabsAndFieldsOfEachKind)
{
    ui::ModalDriver::push([this](ui::Form&) {
        for (int tipo : {0, 1, 2}) {
            clickOption(form->RG_Tipo, tipo);
            const bool p = tipo == 1, s = tipo == 2, m = tipo == 0;
            EXPECT_EQ(form->PageControl1->TabVisible(form->TS_Produtos), p);
            EXPECT_EQ(form->PageControl1->TabVisible(form->TS_Faturamento), !p);
            EXPECT_EQ(!form->CB_LoteValidade->isHidden(), p);
            EXPECT_EQ(!form->DBEditCodigoBarra->isHidden(), !p);
            EXPECT_EQ(!form->DBEditPesoBruto->isHidden(), !s);
            EXPECT_EQ(!form->GB_Transferencia->isHidden(), m);
            EXPECT_EQ(!form->CB_DestacaIpi->isHidden(), m);
            // "Compra" saves the material: its picture is taken with a saved one.
            for (ui::TabSheet* t : {form->TS_Geral, form->TS_Estoque, form->TS_Produtos, form->TS_Faturamento,
                                    form->TS_EFD, form->TS_Observacao}) {
                if (!form->PageControl1->TabVisible(t)) continue;
                form->PageControl1->SetActivePage(t);
                shot(form, u"material_detalhe_%1_%2"_s.arg(QStringList{u"M"_s, u"P"_s, u"S"_s}[tipo], t->objectName()));
                registrosNaLinha();
            }
            form->PageControl1->SetActivePage(form->TS_Geral);
        }
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
    });
    form->NovoRegistro(Q_Material);
}


TEST_F(MaterialDetalheTest, AFailedAnnouncementUndoesTheWholeSaveAndTheNextSaveWritesIt)
{
    StandInServer::useTestSettings(u"idle_timeout_ms=1500\nconnect_timeout_ms=1500"_s);
    StandInServer server;
    db.exec(u"insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (1, 'VelmorraWebhooks', '%1', 'usr', 'x');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " values (1, 1, 'Produtos', 'webhooks/produto')"_s.arg(server.url()));
    StandInReply lenta;
    lenta.delayMs = 3000;
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    } casos[] = {
        {"error reply", [&] { server.push(StandInReply::json(200, R"({"status":"Erro","message":"Produto recusado"})")); }},
        {"500", [&] { server.push(StandInReply::json(500, R"({"message":"falha"})")); }},
        {"time-out", [&] { server.push(lenta); }},
        {"refused", [&] { db.exec(u"update korva_mat.integracao_api set url = '%1'"_s.arg(StandInServer::refusedUrl())); }},
    };
    auto nada = [this] {
        return linha(u"select (select count(*) from korva_mat.material) || ':' || (select count(*) from korva_mat.material_fornecedor)"
                     " || ':' || (select count(*) from korva_mat.estoque)"_s);
    };
    ui::ModalDriver::push([&](ui::Form&) {
        preenche(0);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            errors.clear();
            c.prepara();
            form->Tag = 1; // no conversion needed for this save
            click(form->B_Grava);
            ASSERT_FALSE(errors.isEmpty());
            EXPECT_TRUE(errors.first().startsWith(u"Erro ao comunicar com o WebHooks "_s)) << errors.first().toStdString();
            EXPECT_FALSE(errors.first().contains(u'\r'));
            EXPECT_EQ(nada(), u"0:0:0"_s);
            EXPECT_EQ(form->EnviaWebHooks, u"S"_s);
            EXPECT_TRUE(form->isVisible());
        }
        // The exchanges' log rows outlive the rolled-back saves.
        EXPECT_GE(db.scalar(u"select count(*) from korva_mat.integracao_log"_s).toInt(), 2);
        db.exec(u"update korva_mat.integracao_api set url = '%1'"_s.arg(server.url()));
        errors.clear();
        server.push(StandInReply::json(200, R"({"status":"OK","message":"ok"})"));
        form->Tag = 1;
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(nada(), u"1:3:1"_s);
    EXPECT_EQ(form->EnviaWebHooks, u"N"_s);
    // Still a new material for the peer: every attempt announced an insert.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(server.requests().last().body.contains("\"operacao\":\"insert\"")) << server.requests().last().body.toStdString();
}

namespace {

// The material list "Suprimentos" over the real schema, with the record form
// the module registered: its buttons open the form on the list's own row.
class MaterialDetalheListaTest : public MaterialDetalheTest {
protected:
    void SetUp() override
    {
        MaterialDetalheTest::SetUp();
        db.exec(u"insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)"
                " values (trim(session_user), 1, 1, 1)"_s);
        propria_ = form;
        lista = abre<TF_Material>();
        form = dynamic_cast<TF_Material_Detalhe*>(lista->F_Material_Detalhe);
    }
    void TearDown() override
    {
        form = propria_;
        MaterialDetalheTest::TearDown();
    }
    TF_Material* lista = nullptr;
    TF_Material_Detalhe* propria_ = nullptr;
};

} // namespace

TEST_F(MaterialDetalheListaTest, TheListsNewAndAlterOpenTheRecordFormOnTheListsRow)
{
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(lista->B_Novo->isEnabled());
    EXPECT_TRUE(lista->B_Altera->isEnabled());
    EXPECT_FALSE(lista->B_Novo->Hint().contains(u"ainda não disponível"_s));
    ui::ModalDriver::push([this](ui::Form& f) {
        EXPECT_EQ(&f, form);
        EXPECT_EQ(form->Tipo_Operacao, u"I"_s);
        preenche(0);
        conversaoPadrao();
        click(form->B_Grava);
    });
    click(lista->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(material(), u"500:SAL GROSSO 25 KG:M:KG:10:1:1:Y:AM:6:1:25010020"_s);
    EXPECT_EQ(fornecedores(), u"1:500:SAL GROSSO 25 KG:KG,2:500:SAL GROSSO 25 KG:KG,3:500:SAL GROSSO 25 KG:KG"_s);
    ASSERT_TRUE(lista->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 500));

    ui::ModalDriver::push([this](ui::Form&) {
        EXPECT_EQ(form->Tipo_Operacao, u"U"_s);
        EXPECT_EQ(form->DBEditDesc->text(), u"SAL GROSSO 25 KG"_s);
        EXPECT_EQ(form->codigo("CODIGO_GRUPO")->Descricao->text(), u"Sal grosso"_s);
        type(form->DBEditDesc, u"sal grosso 50 kg"_s);
        click(form->B_Grava);
    });
    click(lista->B_Altera);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select nome from korva_mat.material where codigo_material = 500"_s), u"SAL GROSSO 50 KG"_s);
    EXPECT_EQ(lista->Q_Material.FieldByName(u"NOME"_s).AsString(), u"SAL GROSSO 50 KG"_s);
}
