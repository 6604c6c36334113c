/*
 * Gives tests a material record form working on a real database, and reads back what it stored.
 * SetUp widens the material table, inserts the registers, builds the query and its update
 * statements from one list of columns, and opens the query before creating the form on it. Form,
 * query and update object therefore share the same current row. The helpers type and click on that
 * form, while the reading ones go to the tables by SQL and look only at material 500, the code
 * that preenche types.
 */
#pragma once

#include <QStyle>
#include <QToolButton>

// The material record form over a stand-in of the list's query: a plain query
// over the material's columns with an update statement of the same columns,
// the registers a material needs, and the steps a buyer takes to fill one.
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "materials/Material.h"
#include "materials/MaterialDetalhe.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSQL.h"
#include "tests/materials/MateriaisFixture.h"

#include <QTabBar>

#include <cstdlib>

namespace korva::test {

using namespace Qt::StringLiterals;
using namespace korva::materials;
using framework::Campo;

namespace detalhe {

// The stored columns the record form edits, beside those the schema has.
inline const QStringList kColunas{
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
// These columns are taken as present in the table, so a bare name is enough; the list above
// carries types because its entries also go into the alter statement. A column named in neither
// list is not written by a save.
inline const QStringList kBase{u"codigo_material"_s, u"nome"_s, u"tipo_material"_s, u"codigo_unidade_medida"_s, u"codigo_familia"_s,
                        u"codigo_grupo"_s, u"codigo_marca"_s, u"codigo_identificacao"_s, u"codigo_almoxarifado"_s,
                        u"forma_compra"_s, u"aplicacao_direta"_s, u"peso_bruto"_s, u"peso_liquido"_s, u"lead_time"_s};

// Cuts each definition at its first space, so "xyz varchar(1)" gives "xyz". The insert and update
// statements are both built from this result.
inline QStringList colunasGravadas()
{
    QStringList c = kBase;
    for (const QString& d : kColunas) c << d.section(u' ', 0, 0);
    return c;
}

} // namespace detalhe

using detalhe::colunasGravadas;
using detalhe::kColunas;

class MaterialDetalheFixture : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        QString alter = u"alter table korva_mat.material"_s;
        // Builds a single statement, with a comma before each clause but the first: "alter table
        // korva_mat.material add column if not exists xyz varchar(1), add column ...". A column
        // that already exists keeps its own type.
        for (int i = 0; i < kColunas.size(); ++i) alter += (i ? u","_s : u""_s) + u" add column if not exists "_s + kColunas[i];
        db.exec(alter);
        // Family 1 carries a unit, warehouse, identification, brand, purchase form and lead time
        // of its own. The other rows hold edge cases: group 2 is inactive, supplier 4 is not
        // linked to group 1, classification 102 ended yesterday and 103 ends today.
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
                "insert into korva.usuario_empresa values (pg_temp.login(), 1) on conflict do nothing;"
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
        // Left joins keep a material in the list when a register is not filled in. The typed nulls
        // give the form fields it can find by name without a join. M.* brings in the columns added
        // above, so the alter statement must run before this query opens.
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
        // For xyz this adds ":xyz" to the values and "xyz = :xyz" to the assignments. The values
        // follow the order of c, so they line up with the insert's columns.
        for (const QString& n : c) {
            valores << u":"_s + n;
            sets << n + u" = :"_s + n;
        }
        Upd_Material.InsertSQL().SetText(u"insert into korva_mat.material (%1) values (%2)"_s.arg(c.join(u", "_s), valores.join(u", "_s)));
        // The OLD_ parameter stands for the code as it was read, so the right row is found even
        // when the code itself was changed in the form.
        Upd_Material.ModifySQL().SetText(
            u"update korva_mat.material set %1 where codigo_material = :OLD_codigo_material"_s.arg(sets.join(u", "_s)));
        Upd_Material.DeleteSQL().SetText(u"delete from korva_mat.material where codigo_material = :OLD_codigo_material"_s);
        Q_Material.SetCachedUpdates(true);
        Q_Material.SetUpdateObject(&Upd_Material);
        // What the list does when a row is inserted: the type by default, nothing to announce.
        Q_Material.OnNewRecord = [this](platform::db::DataSet& q) {
            Campo(q, "TIPO_MATERIAL").SetAsString(u"M"_s);
            // The handler is set before the form exists, and the pointer is null again after
            // TearDown, so it has to be tested.
            if (form) form->EnviaWebHooks = u"N"_s;
        };
        Q_Material.Open();
        // The function reads the member when it is called, so a test can change fornecedor after
        // SetUp.
        form = ui::Form::Create<TF_Material_Detalhe>(Q_Material, DS_Material, [this] { return fornecedor; });
    }
    void TearDown() override
    {
        // The form goes first, while the query and data source it was created on still exist and
        // the database is still up.
        form->Free();
        form = nullptr;
        MateriaisFixture::TearDown();
    }
    // Types into a coded field and leaves i
    void codigo(const char* campo, const QString& valor)
    {
        // The control is focused through the page control before typing, since it may sit on a tab
        // that is not in front. Leaving the field is what makes the form look the code up.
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
        // The family comes before the group, because a group is identified by family and group
        // code together.
        codigo("CODIGO_FAMILIA", u"1"_s);
        codigo("CODIGO_GRUPO", u"1"_s);
        // tipo is the position of the option in RG_Tipo: 0 gets weights and classification, 1
        // weights only, 2 classification only.
        if (tipo != 2) {
            digita(form->DBEditPesoBruto, u"25,1"_s);
            digita(form->DBEditPesoLiquido, u"25"_s);
        }
        codigo("CODIGO_TIPO_EFD", u"00"_s);
        if (tipo != 1) codigo("CODIGO_CLASSIFICACAO_FISCAL", u"101"_s);
    }
    // In SQL one null operand makes a whole || chain null. Only xyz, the EFD type and the
    // classification have a fallback, shown as '-'; a null in another column empties the whole
    // result.
    QString material()
    {
        return linha(u"select codigo_material || ':' || nome || ':' || tipo_material || ':' || codigo_unidade_medida || ':'"
                     " || codigo_almoxarifado || ':' || codigo_identificacao || ':' || codigo_marca || ':' || coalesce(xyz, '-') || ':'"
                     " || forma_compra || ':' || lead_time || ':' || coalesce(id_tipo_item_efd::text, '-') || ':'"
                     " || coalesce(classificacao_fiscal, '-') from korva_mat.material where codigo_material = 500"_s);
    }
    // string_agg skips nulls, so a supplier row with a null in one of the four columns is missing
    // from the list rather than shown in part.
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
        // Queued before the click below, which opens the dialog and waits for it. The cast relies
        // on the conversion dialog being the next modal form to open.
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
            auto* b = form->findChild<QToolButton*>(QString::fromLatin1(botao));
            auto* pesquisa = form->codigo(campo)->Botao;
            ASSERT_NE(b, nullptr) << botao;
            // A picture of its own, not the blank page.
            const QImage blank = b->style()->standardIcon(QStyle::SP_FileIcon).pixmap(22, 22).toImage();
            EXPECT_FALSE(b->icon().isNull()) << botao;
            EXPECT_NE(b->icon().pixmap(22, 22).toImage(), blank) << botao;
            // A button on a tab that is not in front counts as not visible and has no useful
            // position, so for that row only the picture is checked.
            if (!pesquisa->isVisible()) continue;
            const QRect r(b->mapTo(form, QPoint()), b->size()), p(pesquisa->mapTo(form, QPoint()), pesquisa->size());
            EXPECT_LE(std::abs(r.center().y() - p.center().y()), 2) << botao; // the buttons' heights differ
            // QRect::right() is left plus width minus one: a search button at 100 with width 20
            // ends at 119, and a register button starting at 120 passes.
            EXPECT_GE(r.left(), p.right()) << botao;
        }
    }

    // Declared before the data source, which takes its address, and so destroyed after it.
    platform::db::Query Q_Material;
    platform::db::UpdateSQL Upd_Material;
    platform::db::DataSource DS_Material{&Q_Material};
    TF_Material_Detalhe* form = nullptr;
    double fornecedor = 0;
};


} // namespace korva::test
