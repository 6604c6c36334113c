/*
 * Seeds the company, stock, fiscal and sales tables around material 123 and puts its record form
 * over a dataset the fixture owns. SetUp works in a fixed order: rows, session company, query
 * text, update statement, open, and last the form, which takes the open dataset; TearDown frees
 * the form before the base fixture goes. A test nests its steps: `comMaterial` shows the material
 * form and runs the test's code inside it, and there `noProduto` queues what the product form will
 * run before a product button is clicked. Steps and dialog answers are therefore queued ahead of
 * the action that uses them.
 */
#pragma once

// A material of each kind on a fresh database, its record form over a stand-in
// of the material list's query, and the sales product form opened from its
// product buttons, as a buyer opens it.
#include "framework/Tela.h"
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoDetalhe.h"
#include "materials/ProdutoRegras.h"
#include "platform/db/UpdateSQL.h"
#include "tests/materials/MateriaisFixture.h"

namespace korva::test {

using framework::Campo;
using framework::Valor;

class ProdutoFixture : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(QStringLiteral(
            "update korva_fis.empresa set ramo_atividade = 'FRIG' where codigo_empresa = 1;"
            "insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade)"
            " select 1, 'Frigorífico Vale', 'FRIG' where not exists (select 1 from korva_fis.empresa where codigo_empresa = 1);"
            "insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (2, 'Agro Vale', 'AGRI');"
            "insert into korva.usuario_empresa values (pg_temp.login(), 1) on conflict do nothing;"
            "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilograma'), ('CX', 'Caixa'),"
            " ('UN', 'Unidade');"
            "insert into korva_mat.identificacao values (1, 'Venda', 1);"
            "insert into korva_mat.marca (codigo_marca, descricao) values (1, 'Vale');"
            "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (10, 'CAMARA FRIA', 1);"
            "insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values (1, 'L1', 'BOV', 'Bovinos', 'P'),"
            " (2, 'L2', 'SUI', 'Suínos', 'P');"
            "insert into korva_mat.familia (codigo_familia, nome, codigo_unidade_medida, codigo_almoxarifado, codigo_identificacao,"
            " codigo_marca, sequencial_linha, tipo_produto) values (1, 'Cortes', 'KG', 10, 1, 1, 1, 'T');"
            "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome, exportar_modulo_pdv) values (1, 1, 'Nobres', 0);"
            "insert into korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao,"
            " codigo_tipo_tributacao) values (1, '101', '02013000', 'Carne bovina', 1), (2, '102', '02032900', 'Carne suína', 2);"
            "insert into korva_ven.grupo_icms values (1, 5, 'Interno'), (2, 6, 'Exportação');"
            "insert into korva_ven.tipo_conservacao values (1, 'Congelado'), (2, 'Resfriado');"
            "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,"
            " codigo_marca, codigo_identificacao, codigo_almoxarifado, peso_bruto, peso_liquido, id_tipo_item_efd, id_classificacao_fiscal)"
            " values (123, 'PICANHA', 'P', 'KG', 1, 1, 1, 1, 10, 1.2, 1, 1, 1);"
            "insert into korva_mat.conversao_unidade values (123, 'KG', 1, 1);"
            "insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (123, 10);"));
        db.scalar(QStringLiteral("select pkg_korva.set_empresa(1)"));
        // Left joins keep a material whose references are empty: 123 has no ICMS group, so its
        // group columns come back null instead of the row vanishing. The typed NULLs give the
        // result those column names and types without a table behind them.
        Q_Material.SQL().SetText(QStringLiteral(
            "SELECT M.*, F.NOME FAMILIA, G.NOME GRUPO, I.DESCRICAO DESCRICAO_IDENTIFICACAO, U.DESCRICAO UNIDADE_MEDIDA,\n"
            "       MA.DESCRICAO DESCRICAO_MARCA, A.NOME NOME_ALMOXARIFADO, CF.CODIGO_CLASSIFICACAO CODIGO_CLASSIFICACAO_FISCAL,\n"
            "       CF.DESCRICAO DESCRICAO_CLASSIFICACAO_FISCAL, CF.CODIGO_NCM, NULL::varchar DESCRICAO_LAYOUT_EXP,\n"
            "       GI.CODIGO_GRUPO_ICMS, GI.DESCRICAO, NULL::bigint CODIGO_TIPO_DEVOLUCAO, NULL::varchar DESCRICAO_TIPO_DEVOLUCAO,\n"
            "       NULL::varchar DESCRICAO_GRUPO_PICKING, NULL::varchar CODIGO_ATIVIDADE, NULL::varchar DESCRICAO_ATIVIDADE,\n"
            "       TE.CODIGO_TIPO_EFD, TE.DESCRICAO DESC_TIPO_EFD, NULL::varchar CODIGO_GENERO, NULL::varchar DESC_GENERO,\n"
            "       NULL::varchar CODIGO_CLASSIFICACAO, NULL::varchar DESC_CLASSIFICACAO, NULL::varchar DESCRICAO_TIPO_SERVICO,\n"
            "       NULL::varchar DESCRICAO_QUANTIDADE_SERVICO, NULL::varchar CODIGO_PRODUTO\n"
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
            " ORDER BY M.CODIGO_MATERIAL"));
        // Five columns are written, so a change to another column of the material stays in the
        // dataset and does not reach the table through this statement.
        Upd_Material.ModifySQL().SetText(QStringLiteral(
            "update korva_mat.material set nome = :nome, id_classificacao_fiscal = :id_classificacao_fiscal,"
            " habilita_faturamento = :habilita_faturamento, peso_bruto = :peso_bruto, peso_liquido = :peso_liquido"
            " where codigo_material = :OLD_codigo_material"));
        // Set before the query opens, so that an edit is held in the dataset until it is applied
        // through `Upd_Material`. The tests rely on it to see a new classification in the row
        // while the table still has the old one.
        Q_Material.SetCachedUpdates(true);
        Q_Material.SetUpdateObject(&Upd_Material);
        Q_Material.Open();
        form = ui::Form::Create<materials::TF_Material_Detalhe>(Q_Material, DS_Material, [] { return 0.0; });
    }
    void TearDown() override
    {
        // The check covers a SetUp that stopped before the form was made. The form goes first
        // because it works on the query and data source below.
        if (form) form->Free();
        form = nullptr;
        MateriaisFixture::TearDown();
    }

    // Shows the material's record form and runs `passos` in it; the form is
    // closed without saving the material afterwards.
    void comMaterial(double codigo, const std::function<void()>& passos)
    {
        // A missing code ends this helper before anything is queued, but not the test that called
        // it.
        ASSERT_TRUE(Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), codigo));
        // Queued before `AlteraRegistro`, which shows the form. The "no" is pushed after `passos`,
        // so a `dialogs.clear()` among the test's steps cannot drop it.
        ui::ModalDriver::push([this, passos](ui::Form&) {
            passos();
            dialogs.push(ui::mrNo);
            form->Close();
        });
        form->AlteraRegistro(Q_Material);
    }
    // The product form that the next product button opens runs `passos`.
    void noProduto(const std::function<void(materials::TF_Material_Detalhe_Produto&)>& passos)
    {
        // The cast is unchecked: the next form shown must be the product form, so queue this
        // directly before the click that opens it.
        ui::ModalDriver::push([passos](ui::Form& f) { passos(static_cast<materials::TF_Material_Detalhe_Produto&>(f)); });
    }
    // Fills what a new product of the "P" material still needs to pass the post rules.
    static void completa(materials::TF_Material_Detalhe_Produto& p)
    {
        platform::db::DataSet& q = p.Q_Produto;
        // These are codes, not ids: classification 101 and ICMS group 5 are both the rows with id
        // 1.
        Campo(q, "CODIGO_CLASSIFICACAO_FISCAL").SetAsString(QStringLiteral("101"));
        Campo(q, "CODIGO_GRUPO_ICMS").SetAsInteger(5);
        Campo(q, "ESPECIE_VOLUME").SetAsString(QStringLiteral("CX"));
        Campo(q, "CODIGO_BARRA").SetAsString(QStringLiteral("7890000001236"));
        Campo(q, "ID_TIPO_CONSERVACAO").SetAsInteger(1);
        Campo(q, "DIAS_VALIDADE").SetAsInteger(30);
    }
    QString produto(const QString& colunas, const QString& codigo = QStringLiteral("123"))
    {
        // `concat_ws` skips nulls together with their separator: three columns holding 1, null and
        // 3 give "1:3", not "1::3". The column list becomes part of the statement; the product
        // code is bound.
        return linha(QStringLiteral("select concat_ws(':', %1) from korva_ven.produto where codigo_produto = $1").arg(colunas), {codigo});
    }
    int produtos() { return db.scalar(QStringLiteral("select count(*) from korva_ven.produto where codigo_material = 123")).toInt(); }

    // Declared before the data source, which takes its address, and so destroyed after it.
    platform::db::Query Q_Material;
    platform::db::UpdateSQL Upd_Material;
    platform::db::DataSource DS_Material{&Q_Material};
    materials::TF_Material_Detalhe* form = nullptr;
};

} // namespace korva::test
