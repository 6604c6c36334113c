/*
 * Loads and edits the detail rows of one material: equivalent units, suppliers, stock per
 * warehouse, observations, components, and the change and blocking history. The constructor gives
 * each query its SQL and, for the editable ones, the statements that store changes plus handlers
 * that fill and check rows. The open methods then bind the code of the current material record and
 * run the query, so that record has to be positioned first. Filling in a new row reads the same
 * record, which ties the row to its material. A check that fails shows a message and throws Abort,
 * which stops the insert or post under way.
 */
#include "materials/MaterialDetalheLinhas.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;

// The data sources point at this object's own queries and several handlers capture this, so the
// object must stay at one address for as long as the forms use it.
LinhasMaterial::LinhasMaterial(DataSet& material)
    : Conversoes(material), DS_Unidade_Equivalente(&Q_Unidade_Equivalente), DSQ_Fornecimento(&Q_Fornecimento),
      DS_Estoque(&Q_Estoque), DS_Informativo(&Q_Informativo), DS_Enderecamento(&Q_Enderecamento),
      DS_Observacao_Material(&Q_Observacao_Material), DS_Composicao(&Q_Composicao), DS_Historico(&Q_Historico),
      DS_Bloqueio(&Q_Bloqueio), material_(material)
{
    // Equivalent units.
    Q_Unidade_Equivalente.Name = u"Q_Unidade_Equivalente"_s;
    // The unit description comes from a left join and is there for display only; a row whose unit
    // has no match is still listed. The update and insert statements leave the description out
    // because it belongs to another table.
    Q_Unidade_Equivalente.SQL().SetText(
        u"SELECT /*PRG# 1733*/ E.ID_UNIDADE_EQUIVALENTE, E.CODIGO_MATERIAL, E.CODIGO_UNIDADE_MEDIDA, E.FATOR_CONVERSAO,\n"
         "       E.METODO_CONVERSAO_UNIDADE, U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA\n"
         "  FROM KORVA_MAT.UNIDADE_EQUIVALENTE E\n"
         "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = E.CODIGO_UNIDADE_MEDIDA\n"
         " WHERE E.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
         " ORDER BY E.ID_UNIDADE_EQUIVALENTE"_s);
    // With cached updates a posted row waits in memory, and the update object's statements do the
    // writing when the updates are applied. A joined select cannot be written back by itself,
    // hence one hand-written statement for each kind of change.
    Q_Unidade_Equivalente.SetCachedUpdates(true);
    Q_Unidade_Equivalente.SetUpdateObject(&Upd_Unidade_Equivalente);
    // Parameters are matched to fields by name, and the OLD_ prefix asks for the value the row had
    // before the edit. A column added here must therefore also be in the select under the same
    // name.
    Upd_Unidade_Equivalente.ModifySQL().SetText(
        u"update /*PRG# 1733*/ KORVA_MAT.UNIDADE_EQUIVALENTE\n"
         "   set CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA, FATOR_CONVERSAO = :FATOR_CONVERSAO,\n"
         "       METODO_CONVERSAO_UNIDADE = :METODO_CONVERSAO_UNIDADE\n"
         " where ID_UNIDADE_EQUIVALENTE = :OLD_ID_UNIDADE_EQUIVALENTE"_s);
    Upd_Unidade_Equivalente.InsertSQL().SetText(
        u"insert /*PRG# 1733*/ into KORVA_MAT.UNIDADE_EQUIVALENTE\n"
         "  (ID_UNIDADE_EQUIVALENTE, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, FATOR_CONVERSAO, METODO_CONVERSAO_UNIDADE)\n"
         "values (:ID_UNIDADE_EQUIVALENTE, :CODIGO_MATERIAL, :CODIGO_UNIDADE_MEDIDA, :FATOR_CONVERSAO, :METODO_CONVERSAO_UNIDADE)"_s);
    Upd_Unidade_Equivalente.DeleteSQL().SetText(
        u"delete /*PRG# 1733*/ from KORVA_MAT.UNIDADE_EQUIVALENTE where ID_UNIDADE_EQUIVALENTE = :OLD_ID_UNIDADE_EQUIVALENTE"_s);
    // The key and the material code are filled as soon as the row is created, because the dialog
    // shows neither for typing and the insert statement needs both. The factor starts at 0, so the
    // user has to supply a real one.
    Q_Unidade_Equivalente.OnNewRecord = [this](DataSet& q) {
        Campo(q, "ID_UNIDADE_EQUIVALENTE").SetValue(ProximoSequencial(u"KORVA_MAT.SQ_UNIDADE_EQUIVALENTE"_s));
        Campo(q, "CODIGO_MATERIAL").SetValue(CodigoMaterial());
        Campo(q, "FATOR_CONVERSAO").SetAsFloat(0);
        Campo(q, "METODO_CONVERSAO_UNIDADE").SetAsString(u"E"_s);
    };
    // The format is set after opening because the field objects are looked up in the open dataset.
    // It shows six decimals, so a factor of 0.0254 appears with all its digits.
    Q_Unidade_Equivalente.AfterOpen = [](DataSet& q) { Campo(q, "FATOR_CONVERSAO").DisplayFormat = u",0.000000"_s; };

    // Suppliers.
    Q_Fornecimento.Name = u"Q_Fornecimento"_s;
    // Rows are read from a view but written to the MATERIAL_FORNECEDOR table. Columns that only
    // the view supplies can be shown, yet a change to them is not stored. Every column named in
    // the update and insert statements has to be present in the view.
    Q_Fornecimento.SQL().SetText(u"SELECT /*PRG# 1733*/ V.*\n"
                                  "  FROM KORVA_MAT.V_MATERIAL_FORNECEDOR V\n"
                                  " WHERE V.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                                  " ORDER BY V.CODIGO_FORNECEDOR, V.SEQUENCIAL_MATERIAL_FORNECEDOR"_s);
    Q_Fornecimento.SetCachedUpdates(true);
    Q_Fornecimento.SetUpdateObject(&Upd_Fornecimento);
    // Typing in a bound control does not start an edit by itself; the dataset has to be put into
    // edit or insert state explicitly.
    DSQ_Fornecimento.AutoEdit = false;
    Upd_Fornecimento.ModifySQL().SetText(
        u"update /*PRG# 1733*/ KORVA_MAT.MATERIAL_FORNECEDOR\n"
         "   set CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, CODIGO_MATERIAL = :CODIGO_MATERIAL, DESCRICAO = :DESCRICAO,\n"
         "       CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR,\n"
         "       CATEGORIA = :CATEGORIA, SUBCATEGORIA = :SUBCATEGORIA, GRUPO = :GRUPO, SUBGRUPO = :SUBGRUPO\n"
         " where SEQUENCIAL_MATERIAL_FORNECEDOR = :OLD_SEQUENCIAL_MATERIAL_FORNECEDOR"_s);
    Upd_Fornecimento.InsertSQL().SetText(
        u"insert /*PRG# 1733*/ into KORVA_MAT.MATERIAL_FORNECEDOR\n"
         "  (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL, DESCRICAO, CODIGO_UNIDADE_MEDIDA,\n"
         "   CODIGO_MATERIAL_FORNECEDOR, CATEGORIA, SUBCATEGORIA, GRUPO, SUBGRUPO)\n"
         "values (:SEQUENCIAL_MATERIAL_FORNECEDOR, :CODIGO_FORNECEDOR, :CODIGO_MATERIAL, :DESCRICAO, :CODIGO_UNIDADE_MEDIDA,\n"
         "        :CODIGO_MATERIAL_FORNECEDOR, :CATEGORIA, :SUBCATEGORIA, :GRUPO, :SUBGRUPO)"_s);
    // Deletes the single row by its sequence number, unlike ExcluiFornecedores, which removes
    // whatever rows a supplier has for the material.
    Upd_Fornecimento.DeleteSQL().SetText(
        u"delete /*PRG# 1733*/ from KORVA_MAT.MATERIAL_FORNECEDOR\n"
         " where SEQUENCIAL_MATERIAL_FORNECEDOR = :OLD_SEQUENCIAL_MATERIAL_FORNECEDOR"_s);
    // The sequence number is drawn when the row is created, not when it is saved, so a cancelled
    // row leaves a gap in the numbering. Gaps do no harm, since the number serves only to identify
    // the row.
    Q_Fornecimento.OnNewRecord = [this](DataSet& q) {
        Query seq;
        seq.SQL().SetText(u"SELECT /*PRG# 1733*/ nextval('KORVA_MAT.SQ_MATERIAL_FORNECEDOR') FROM DUAL"_s);
        seq.Open();
        Campo(q, "SEQUENCIAL_MATERIAL_FORNECEDOR").SetValue(seq.Fields(0).Value());
        Campo(q, "CODIGO_MATERIAL").SetValue(CodigoMaterial());
        // The supplier's own code for the material starts out as our material code, as text, and
        // can be overwritten before the post.
        Campo(q, "CODIGO_MATERIAL_FORNECEDOR").SetAsString(Campo(material_, "CODIGO_MATERIAL").AsString());
    };
    // Refuses a second row with the same material, supplier and supplier's code. If row 10 holds
    // supplier 7 with code A1, posting row 11 with supplier 7 and A1 finds row 10 and stops, while
    // supplier 7 with A2 goes through.
    Q_Fornecimento.BeforePost = [](DataSet& q) {
        // The stored rows count (another session's too); the unique index holds the rest.
        Query outra;
        // COALESCE makes a null code and an empty one count as equal, where a plain comparison
        // with null would match nothing. Excluding the row's own sequence number lets a stored row
        // be edited without colliding with itself.
        outra.SQL().SetText(u"SELECT /*PRG# 1733*/ 1 FROM KORVA_MAT.MATERIAL_FORNECEDOR\n"
                             " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
                             "   AND COALESCE(CODIGO_MATERIAL_FORNECEDOR, '') = COALESCE(CAST(:CODIGO_MATERIAL_FORNECEDOR AS varchar), '')\n"
                             "   AND SEQUENCIAL_MATERIAL_FORNECEDOR <> :SEQUENCIAL"_s);
        outra.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Valor(q, "CODIGO_MATERIAL"));
        outra.ParamByName(u"CODIGO_FORNECEDOR"_s).SetValue(Valor(q, "CODIGO_FORNECEDOR"));
        outra.ParamByName(u"CODIGO_MATERIAL_FORNECEDOR"_s).SetAsString(Campo(q, "CODIGO_MATERIAL_FORNECEDOR").AsString());
        outra.ParamByName(u"SEQUENCIAL"_s).SetValue(Valor(q, "SEQUENCIAL_MATERIAL_FORNECEDOR"));
        outra.Open();
        if (outra.IsEmpty()) return;
        ui::Dialogs::MessageDlg(u"Atenção! Este material já está cadastrado para este fornecedor! Por favor, verifique!"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        // Throwing here leaves the handler before the row is posted, so the user can correct it; a
        // plain return would let the duplicate through to the cache.
        throw platform::Abort();
    };

    // Stock balances and dates.
    Q_Estoque.Name = u"Q_Estoque"_s;
    // The inner DISTINCT reduces the balance rows to one per warehouse, so the cost and quantity
    // functions run once for each and no quantity is added twice. The outer level is needed
    // because the sum uses a computed column. It repeats the grand total on each row: warehouses
    // holding 10 and 5 both show ESTOQUE_TOTAL 15.
    Q_Estoque.SQL().SetText(
        u"SELECT /*PRG# 1733*/ X.*, SUM(X.QUANTIDADE_ATUAL) OVER () ESTOQUE_TOTAL\n"
         "  FROM (SELECT S.CODIGO_MATERIAL, S.CODIGO_ALMOXARIFADO, A.NOME NOME_ALMOXARIFADO, A.CODIGO_EMPRESA,\n"
         "               KORVA_MAT.CUSTO_MEDIO(S.CODIGO_MATERIAL, SYSDATE(), A.CODIGO_EMPRESA) CUSTO_MEDIO,\n"
         "               KORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(S.CODIGO_MATERIAL, S.CODIGO_ALMOXARIFADO, SYSDATE()) QUANTIDADE_ATUAL\n"
         "          FROM (SELECT DISTINCT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO\n"
         "                  FROM KORVA_MAT.SALDO_ESTOQUE WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL) S\n"
         "          JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO) X\n"
         " ORDER BY X.CODIGO_ALMOXARIFADO"_s);
    Q_Estoque.AfterOpen = [](DataSet& q) {
        Campo(q, "CUSTO_MEDIO").DisplayFormat = u"#,0.000000"_s;
        Campo(q, "QUANTIDADE_ATUAL").DisplayFormat = u"##,###,##0.000"_s;
        Campo(q, "ESTOQUE_TOTAL").DisplayFormat = u"##,###,##0.000"_s;
    };
    Q_Informativo.Name = u"Q_Informativo"_s;
    // Selecting from DUAL yields one row even for a material without movements, so the form has a
    // record to show. The material parameter occurs twice but is bound once, by name.
    Q_Informativo.SQL().SetText(u"SELECT /*PRG# 1733*/ KORVA_MAT.DATA_ULTIMA_ENTRADA(:CODIGO_MATERIAL, SYSDATE()) ULTIMA_ENTRADA,\n"
                                 "       KORVA_MAT.DATA_ULTIMA_SAIDA(:CODIGO_MATERIAL) ULTIMA_SAIDA\n"
                                 "  FROM DUAL"_s);

    // Stock rows per warehouse.
    Q_Enderecamento.Name = u"Q_Enderecamento"_s;
    // ENDERECAMENTO is the address as text, which the user edits and BeforePost turns into
    // ID_ENDERECO_ALMOXARIFADO. PERMISSAO travels with each row so that scrolling can report the
    // right to edit it without another query. ATIVADO reads 'Sim' only for 1; 0 and null both read
    // 'Não'.
    Q_Enderecamento.SQL().SetText(
        u"SELECT /*PRG# 1733*/ E.CODIGO_ALMOXARIFADO, E.CODIGO_MATERIAL, E.ID_ENDERECO_ALMOXARIFADO, E.ESTOQUE_MINIMO,\n"
         "       E.ESTOQUE_MAXIMO, E.ATIVO, E.CODIGO_IDENTIFICACAO, E.CODIGO_UNIDADE_MEDIDA, E.XYZ,\n"
         "       DECODE(E.ATIVO, 1, 'Sim', 'Não') ATIVADO, A.NOME, A.CODIGO_EMPRESA, D.DESCRICAO ENDERECAMENTO,\n"
         "       U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, I.DESCRICAO DESCRICAO_IDENTIFICACAO,\n"
         "       KORVA.PERMISSAO_EMPRESA(A.CODIGO_EMPRESA) PERMISSAO\n"
         "  FROM KORVA_MAT.ESTOQUE E\n"
         "  JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
         "  LEFT JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO D ON D.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO\n"
         "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = E.CODIGO_UNIDADE_MEDIDA\n"
         "  LEFT JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = E.CODIGO_IDENTIFICACAO\n"
         " WHERE E.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
         " ORDER BY E.CODIGO_ALMOXARIFADO"_s);
    Q_Enderecamento.SetCachedUpdates(true);
    Q_Enderecamento.SetUpdateObject(&Upd_Enderecamento);
    // The key is warehouse plus material, and the warehouse can itself be changed in an edit. The
    // where clause therefore uses the OLD_ values: moving a row from warehouse 1 to 2 must look
    // for 1 and store 2.
    Upd_Enderecamento.ModifySQL().SetText(
        u"update /*PRG# 1733*/ KORVA_MAT.ESTOQUE\n"
         "   set CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO, CODIGO_MATERIAL = :CODIGO_MATERIAL,\n"
         "       ID_ENDERECO_ALMOXARIFADO = :ID_ENDERECO_ALMOXARIFADO, ATIVO = :ATIVO,\n"
         "       CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA, ESTOQUE_MINIMO = :ESTOQUE_MINIMO,\n"
         "       ESTOQUE_MAXIMO = :ESTOQUE_MAXIMO, CODIGO_IDENTIFICACAO = :CODIGO_IDENTIFICACAO, XYZ = :XYZ\n"
         " where CODIGO_ALMOXARIFADO = :OLD_CODIGO_ALMOXARIFADO and CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL"_s);
    Upd_Enderecamento.InsertSQL().SetText(
        u"insert /*PRG# 1733*/ into KORVA_MAT.ESTOQUE\n"
         "  (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ID_ENDERECO_ALMOXARIFADO, ATIVO, CODIGO_UNIDADE_MEDIDA,\n"
         "   ESTOQUE_MINIMO, ESTOQUE_MAXIMO, CODIGO_IDENTIFICACAO, XYZ)\n"
         "values (:CODIGO_ALMOXARIFADO, :CODIGO_MATERIAL, :ID_ENDERECO_ALMOXARIFADO, :ATIVO, :CODIGO_UNIDADE_MEDIDA,\n"
         "        :ESTOQUE_MINIMO, :ESTOQUE_MAXIMO, :CODIGO_IDENTIFICACAO, :XYZ)"_s);
    Upd_Enderecamento.DeleteSQL().SetText(
        u"delete /*PRG# 1733*/ from KORVA_MAT.ESTOQUE\n"
         " where CODIGO_ALMOXARIFADO = :OLD_CODIGO_ALMOXARIFADO and CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL"_s);
    regrasEnderecamento();

    // Observations: the database dates and signs them.
    Q_Observacao_Material.Name = u"Q_Observacao_Material"_s;
    // ORDER BY 3 refers to the third column, the date cut to the day, so inserting a column before
    // it would change the sort. Within one day the higher id, that is the later observation, comes
    // first.
    Q_Observacao_Material.SQL().SetText(
        u"SELECT /*PRG# 1733*/ ID_OBSERVACAO_MATERIAL, CODIGO_MATERIAL, TRUNC(DATA) DATA, USUARIO, OBSERVACAO\n"
         "  FROM KORVA_MAT.OBSERVACAO_MATERIAL\n"
         " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
         " ORDER BY 3 DESC, ID_OBSERVACAO_MATERIAL DESC"_s);
    Q_Observacao_Material.SetCachedUpdates(true);
    Q_Observacao_Material.SetUpdateObject(&Upd_Observacao_Material);
    // DATA and USUARIO are left out on purpose, and the statement does not read them back, so a
    // new row shows them once the query is opened again.
    Upd_Observacao_Material.InsertSQL().SetText(
        u"insert /*PRG# 1733*/ into KORVA_MAT.OBSERVACAO_MATERIAL (ID_OBSERVACAO_MATERIAL, CODIGO_MATERIAL, OBSERVACAO)\n"
         "values (:ID_OBSERVACAO_MATERIAL, :CODIGO_MATERIAL, :OBSERVACAO)"_s);
    Upd_Observacao_Material.ModifySQL().SetText(
        u"update /*PRG# 1733*/ KORVA_MAT.OBSERVACAO_MATERIAL set CODIGO_MATERIAL = :CODIGO_MATERIAL, OBSERVACAO = :OBSERVACAO\n"
         " where ID_OBSERVACAO_MATERIAL = :OLD_ID_OBSERVACAO_MATERIAL"_s);
    Upd_Observacao_Material.DeleteSQL().SetText(
        u"delete /*PRG# 1733*/ from KORVA_MAT.OBSERVACAO_MATERIAL where ID_OBSERVACAO_MATERIAL = :OLD_ID_OBSERVACAO_MATERIAL"_s);
    // Checks two things, since a material may have left the insert state and still be waiting in
    // the cache. A record in insert state is refused at once; otherwise its code is looked up in
    // the table, and a null answer means it is not stored yet.
    Q_Observacao_Material.BeforeInsert = [this](DataSet&) {
        // The row needs its material stored: say so instead of a foreign-key error at the save.
        const bool gravado = material_.State() != db::DataSetState::Insert &&
                             !RetornaCampo(u"KORVA_MAT.MATERIAL"_s, u"CODIGO_MATERIAL"_s, u"CODIGO_MATERIAL"_s, {}, CodigoMaterial())
                                  .isNull();
        if (gravado) return;
        ui::Dialogs::MessageDlg(u"Grave o material antes de incluir observações."_s, ui::MsgDlgType::Information, ui::mbOK);
        throw platform::Abort();
    };
    Q_Observacao_Material.OnNewRecord = [this](DataSet& q) {
        Campo(q, "ID_OBSERVACAO_MATERIAL").SetValue(ProximoSequencial(u"KORVA_MAT.SQ_OBSERVACAO_MATERIAL"_s));
        Campo(q, "CODIGO_MATERIAL").SetValue(CodigoMaterial());
    };

    // Components.
    Q_Composicao.Name = u"Q_Composicao"_s;
    // The join to MATERIAL goes through the child code, so the name shown is the component's and
    // not that of the material being edited. The warehouse is optional, hence the left join.
    Q_Composicao.SQL().SetText(
        u"SELECT /*PRG# 1733*/ C.ID_COMPOSICAO, C.CODIGO_MATERIAL, C.CODIGO_MATERIAL_FILHO, C.CODIGO_ALMOXARIFADO,\n"
         "       C.QUANTIDADE, C.BAIXA_ESTOQUE, M.NOME MATERIAL, A.NOME ALMOXARIFADO\n"
         "  FROM KORVA_MAT.COMPOSICAO C\n"
         "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = C.CODIGO_MATERIAL_FILHO\n"
         "  LEFT JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = C.CODIGO_ALMOXARIFADO\n"
         " WHERE C.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
         " ORDER BY C.ID_COMPOSICAO"_s);
    Q_Composicao.SetCachedUpdates(true);
    // Shows at least two decimals and at most four: 2.5 gets two, 2.1234 keeps all four.
    Q_Composicao.AfterOpen = [](DataSet& q) { Campo(q, "QUANTIDADE").DisplayFormat = u"##,###,##0.00##"_s; };
    Q_Composicao.SetUpdateObject(&Upd_Composicao);
    // A quantity left blank is stored as 0, which matters because a new row sets no quantity. The
    // casts give the parameters a type even when they carry null.
    Upd_Composicao.InsertSQL().SetText(
        u"insert /*PRG# 1733*/ into KORVA_MAT.COMPOSICAO\n"
         "  (ID_COMPOSICAO, CODIGO_MATERIAL, CODIGO_MATERIAL_FILHO, CODIGO_ALMOXARIFADO, QUANTIDADE, BAIXA_ESTOQUE)\n"
         "values (:ID_COMPOSICAO, :CODIGO_MATERIAL, :CODIGO_MATERIAL_FILHO, :CODIGO_ALMOXARIFADO,\n"
         "        COALESCE(CAST(:QUANTIDADE AS numeric), 0), COALESCE(CAST(:BAIXA_ESTOQUE AS integer), 0))"_s);
    Upd_Composicao.ModifySQL().SetText(
        u"update /*PRG# 1733*/ KORVA_MAT.COMPOSICAO\n"
         "   set CODIGO_MATERIAL_FILHO = :CODIGO_MATERIAL_FILHO, CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO,\n"
         "       QUANTIDADE = COALESCE(CAST(:QUANTIDADE AS numeric), 0), BAIXA_ESTOQUE = COALESCE(CAST(:BAIXA_ESTOQUE AS integer), 0)\n"
         " where ID_COMPOSICAO = :OLD_ID_COMPOSICAO"_s);
    Upd_Composicao.DeleteSQL().SetText(u"delete /*PRG# 1733*/ from KORVA_MAT.COMPOSICAO where ID_COMPOSICAO = :OLD_ID_COMPOSICAO"_s);
    Q_Composicao.OnNewRecord = [this](DataSet& q) {
        Campo(q, "ID_COMPOSICAO").SetValue(ProximoSequencial(u"KORVA_MAT.SQ_COMPOSICAO"_s));
        Campo(q, "CODIGO_MATERIAL").SetValue(CodigoMaterial());
        Campo(q, "BAIXA_ESTOQUE").SetAsInteger(0);
    };

    // Change history: the parameter log and the audit log's entries, by day
    // (a half-open range, so an index serves it), keys compared as text.
    Q_Historico.Name = u"Q_Historico"_s;
    // The product branch finds the product by the material code, then its log by
    // SEQUENCIAL_PRODUTO, the key that log uses. The audit branch splits VALORES1 at '#' and each
    // item at ':' and '»'. For 'NOME: Parafuso»Porca', P1 is 5 and P2 is 15, giving field NOME,
    // old value Parafuso and new value Porca. Without '»', P2 is null, the rest becomes the old
    // value and the new one stays null. COALESCE on NOME_CAMPO keeps entries without a field name,
    // which NOT IN would otherwise drop.
    Q_Historico.SQL().SetText(
        u"SELECT /*PRG# 1733*/ H.DATA_ALTERACAO, H.USUARIO, H.NOME_TABELA, H.CHAVE_TABELA, H.NOME_CAMPO,\n"
         "       H.VALOR_ANTERIOR, H.VALOR_ATUAL\n"
         "  FROM (SELECT L.DATA_ALTERACAO, L.USUARIO, 'MATERIAL' NOME_TABELA, L.CHAVE_TABELA, L.NOME_CAMPO,\n"
         "               L.VALOR_ANTERIOR, L.VALOR_ATUAL\n"
         "          FROM KORVA.PARAMETRO_LOG L\n"
         "         WHERE L.NOME_TABELA = 'KORVA_MAT.MATERIAL' AND L.CHAVE_TABELA = CAST(:CODIGO_MATERIAL AS varchar)\n"
         "           AND L.DATA_ALTERACAO >= CAST(:DATA_ALTERACAO_INICIAL AS date)\n"
         "           AND L.DATA_ALTERACAO < CAST(:DATA_ALTERACAO_FINAL AS date) + 1\n"
         "        UNION ALL\n"
         "        SELECT L.DATA_ALTERACAO, L.USUARIO, 'PRODUTO', P.CODIGO_PRODUTO, L.NOME_CAMPO, L.VALOR_ANTERIOR, L.VALOR_ATUAL\n"
         "          FROM KORVA_VEN.PRODUTO P\n"
         "          JOIN KORVA.PARAMETRO_LOG L ON L.CHAVE_TABELA = CAST(P.SEQUENCIAL_PRODUTO AS varchar)\n"
         "         WHERE P.CODIGO_PRODUTO = CAST(:CODIGO_MATERIAL AS varchar) AND L.NOME_TABELA = 'KORVA_VEN.PRODUTO'\n"
         "           AND L.DATA_ALTERACAO >= CAST(:DATA_ALTERACAO_INICIAL AS date)\n"
         "           AND L.DATA_ALTERACAO < CAST(:DATA_ALTERACAO_FINAL AS date) + 1\n"
         "        UNION ALL\n"
         "        SELECT A.DATA, A.USUARIO, CASE A.TABELA WHEN 'MATERIAL' THEN 'MATERIAL' ELSE 'PRODUTO' END, A.CHAVE,\n"
         "               TRIM(SUBSTR(E.ITEM, 1, E.P1 - 1)),\n"
         "               TRIM(CASE WHEN E.P2 > 0 THEN SUBSTR(E.ITEM, E.P1 + 1, E.P2 - E.P1 - 1) ELSE SUBSTR(E.ITEM, E.P1 + 1) END),\n"
         "               TRIM(CASE WHEN E.P2 > 0 THEN SUBSTR(E.ITEM, E.P2 + 1) END)\n"
         "          FROM \"velmorra$aud\".LOG_AUDITORIA A\n"
         "          CROSS JOIN LATERAL (SELECT T.ITEM, STRPOS(T.ITEM, ':') P1,\n"
         "                                     CASE WHEN STRPOS(T.ITEM, ':') = 0 THEN 0\n"
         "                                          ELSE NULLIF(STRPOS(SUBSTR(T.ITEM, STRPOS(T.ITEM, ':') + 1), '»'), 0)\n"
         "                                               + STRPOS(T.ITEM, ':') END P2\n"
         "                                FROM UNNEST(STRING_TO_ARRAY(TRANSLATE(A.VALORES1, CHR(10) || CHR(13), '  '), '#')) T(ITEM)\n"
         "                               WHERE TRIM(T.ITEM) <> '') E\n"
         "         WHERE A.CHAVE = CAST(:CODIGO_MATERIAL AS varchar)\n"
         "           AND ((A.DONO = 'KORVA_MAT' AND A.TABELA = 'MATERIAL') OR (A.DONO = 'KORVA_VEN' AND A.TABELA = 'PRODUTO'))\n"
         "           AND A.DATA >= CAST(:DATA_ALTERACAO_INICIAL AS date)\n"
         "           AND A.DATA < CAST(:DATA_ALTERACAO_FINAL AS date) + 1) H\n"
         " WHERE (CAST(:NOME_TABELA AS varchar) = '<<TODAS>>' OR H.NOME_TABELA = CAST(:NOME_TABELA AS varchar))\n"
         "   AND COALESCE(H.NOME_CAMPO, ' ') NOT IN ('USUARIO_ALTERACAO', 'DATA_ALTERACAO')\n"
         " ORDER BY H.DATA_ALTERACAO DESC"_s);

    Q_Bloqueio.Name = u"Q_Bloqueio"_s;
    // Only type 'B' reads 'Bloqueado'; any other value, null included, reads 'Desbloqueado'.
    Q_Bloqueio.SQL().SetText(u"SELECT /*PRG# 1733*/ H.DATA, H.MOTIVO, DECODE(H.TIPO, 'B', 'Bloqueado', 'Desbloqueado') TIPO, H.USUARIO\n"
                              "  FROM KORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H\n"
                              " WHERE H.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                              " ORDER BY H.DATA"_s);
}

// Read from the material record at each call, never stored, so the result follows the record as it
// scrolls or changes.
QVariant LinhasMaterial::CodigoMaterial() const
{
    return Valor(material_, "CODIGO_MATERIAL");
}

// Closes before binding, because the new code takes effect only when the query runs again.
// Reopening replaces the loaded rows, so edits still in the cache have to be applied first. A null
// code matches no row, and the query then opens empty.
void LinhasMaterial::abre(db::Query& q)
{
    q.Close();
    q.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(CodigoMaterial());
    q.Open();
}

// These openers load one query each, when it is wanted. The rows remain those of the material that
// was current at the call, so call again after moving to another one. The history has no opener
// here because it also needs a table and dates.
void LinhasMaterial::AbreUnidadesEquivalentes() { abre(Q_Unidade_Equivalente); }
void LinhasMaterial::AbreFornecedores() { abre(Q_Fornecimento); }
void LinhasMaterial::AbreInformativo() { abre(Q_Informativo); }
void LinhasMaterial::AbreObservacoes() { abre(Q_Observacao_Material); }
void LinhasMaterial::AbreComposicao() { abre(Q_Composicao); }
void LinhasMaterial::AbreBloqueios() { abre(Q_Bloqueio); }

// Balances and warehouse rows are opened together but come from different tables, SALDO_ESTOQUE
// and ESTOQUE, so the two lists need not show the same warehouses.
void LinhasMaterial::AbreEstoque()
{
    abre(Q_Estoque);
    abre(Q_Enderecamento);
}

// Called once from the constructor, so the handlers are in place before the first open.
void LinhasMaterial::regrasEnderecamento()
{
    Q_Enderecamento.OnNewRecord = [this](DataSet& q) {
        Campo(q, "CODIGO_MATERIAL").SetValue(CodigoMaterial());
        Campo(q, "ESTOQUE_MINIMO").SetAsFloat(0);
        Campo(q, "ESTOQUE_MAXIMO").SetAsFloat(0);
        Campo(q, "ATIVO").SetAsInteger(1);
        // Identification and XYZ are copied from the material as starting values; later changes to
        // the material do not reach rows already created.
        Campo(q, "CODIGO_IDENTIFICACAO").SetValue(Valor(material_, "CODIGO_IDENTIFICACAO"));
        Campo(q, "XYZ").SetValue(Valor(material_, "XYZ"));
        // The description is taken only if the material dataset has such a field. It is for
        // display: the insert statement stores the code alone.
        if (db::Field* d = material_.FindField(u"DESCRICAO_IDENTIFICACAO"_s)) Campo(q, "DESCRICAO_IDENTIFICACAO").SetValue(d->Value());
    };
    Q_Enderecamento.AfterScroll = [this](DataSet& q) {
        // An empty list counts as permitted, or the first row could never be added where the form
        // ties its buttons to this answer. The callback is optional, hence the test before the
        // call.
        if (AoRolarEstoque) AoRolarEstoque(q.IsEmpty() || Campo(q, "PERMISSAO").AsInteger() == 1);
    };
    Q_Enderecamento.AfterOpen = [this](DataSet& q) {
        Campo(q, "ESTOQUE_MINIMO").DisplayFormat = u"##,###,##0.00"_s;
        Campo(q, "ESTOQUE_MAXIMO").DisplayFormat = u"##,###,##0.00"_s;
    };
    // Checks the warehouse first and the address second, because the address is searched within
    // that warehouse. The focus callbacks run before the throw, since nothing after it is
    // executed.
    Q_Enderecamento.BeforePost = [this](DataSet& q) {
        Query almox;
        // An unknown warehouse and one whose company the user may not access both give no row,
        // which is why one message covers both cases.
        almox.SQL().SetText(u"SELECT /*PRG# 1733*/ 1 FROM KORVA_MAT.V_ALMOXARIFADO\n"
                             " WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"_s);
        almox.ParamByName(u"CODIGO_ALMOXARIFADO"_s).SetValue(Valor(q, "CODIGO_ALMOXARIFADO"));
        almox.Open();
        if (almox.IsEmpty()) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: Almoxarifado inexistente ou a empresa não tem permissão !"_s, ui::MsgDlgType::Error,
                                    ui::mbOK);
            if (FocaAlmoxarifado) FocaAlmoxarifado();
            throw platform::Abort();
        }
        const QString texto = Campo(q, "ENDERECAMENTO").AsString();
        Query endereco;
        // The same description may exist in several warehouses, so the search uses both. An
        // address whose ATIVO is null counts as active; only 0 is refused.
        endereco.SQL().SetText(u"SELECT /*PRG# 1733*/ DESCRICAO, ID_ENDERECO_ALMOXARIFADO, NVL(ATIVO, 1) STATUS\n"
                                "  FROM KORVA_MAT.ENDERECO_ALMOXARIFADO\n"
                                " WHERE DESCRICAO = :DESCRICAO AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"_s);
        endereco.ParamByName(u"DESCRICAO"_s).SetAsString(texto);
        endereco.ParamByName(u"CODIGO_ALMOXARIFADO"_s).SetValue(Valor(q, "CODIGO_ALMOXARIFADO"));
        endereco.Open();
        if (endereco.IsEmpty()) {
            // With no matching address the row is posted without one. Clearing the id matters
            // after a change of warehouse, when the old id would still point into the former one.
            Campo(q, "ID_ENDERECO_ALMOXARIFADO").Clear();
            return;
        }
        if (Campo(endereco, "STATUS").AsInteger() == 0) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: Endereçamento "_s + texto + u", não está ativo no Sistema. Por favor verifique!"_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            if (FocaEndereco) FocaEndereco();
            throw platform::Abort();
        }
        Campo(q, "ID_ENDERECO_ALMOXARIFADO").SetValue(Valor(endereco, "ID_ENDERECO_ALMOXARIFADO"));
    };
}

// Tells whether the material has any movement in the warehouse of the current stock row, so that
// row must be selected first. LIMIT 1 is enough because only existence counts.
bool LinhasMaterial::EstoqueMovimentado() const
{
    Query mov;
    mov.SQL().SetText(u"SELECT /*PRG# 1733*/ 1 FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE\n"
                       " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO LIMIT 1"_s);
    mov.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(CodigoMaterial());
    mov.ParamByName(u"CODIGO_ALMOXARIFADO"_s).SetValue(Valor(Q_Enderecamento, "CODIGO_ALMOXARIFADO"));
    mov.Open();
    return !mov.IsEmpty();
}

// Deletes directly in the table, past the cached updates, and by supplier rather than by row: a
// supplier listed twice under different codes loses both rows. An empty list deletes nothing but
// still reloads.
void LinhasMaterial::ExcluiFornecedores(const QList<QVariant>& fornecedores)
{
    // All or nothing: a refused delete leaves every row.
    ExecutaEmTransacao(Q_Fornecimento.database(), [&] {
        Query exclui;
        exclui.SQL().SetText(u"DELETE /*PRG# 1733*/ FROM KORVA_MAT.MATERIAL_FORNECEDOR\n"
                              " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"_s);
        for (const QVariant& f : fornecedores) {
            exclui.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(CodigoMaterial());
            exclui.ParamByName(u"CODIGO_FORNECEDOR"_s).SetValue(f);
            exclui.ExecSQL();
        }
    });
    // The deletes did not go through the dataset, which would go on showing the removed rows until
    // reopened.
    AbreFornecedores();
}

// Returns false, leaving the previous result open, when a date is missing or the range is
// reversed. True means the search ran, even if it found nothing.
bool LinhasMaterial::PesquisaHistorico(const QString& tabela, const QDate& inicial, const QDate& final)
{
    if (!inicial.isValid() || !final.isValid()) {
        ui::Dialogs::MessageDlg(u"Informe uma data inicial e final."_s, ui::MsgDlgType::Information, ui::mbOK);
        return false;
    }
    // Equal dates are accepted: from 1 March to 1 March covers that whole day, because the SQL
    // takes everything before 2 March.
    if (final < inicial) {
        ui::Dialogs::MessageDlg(u"A data inicial não pode ser maior que a data final."_s, ui::MsgDlgType::Information, ui::mbOK);
        return false;
    }
    Q_Historico.Close();
    Q_Historico.ParamByName(u"CODIGO_MATERIAL"_s).SetAsString(Campo(material_, "CODIGO_MATERIAL").AsString());
    // Must be MATERIAL, PRODUTO or <<TODAS>>, the last of which switches the table filter off;
    // another text finds no rows.
    Q_Historico.ParamByName(u"NOME_TABELA"_s).SetAsString(tabela);
    Q_Historico.ParamByName(u"DATA_ALTERACAO_INICIAL"_s).SetValue(inicial);
    Q_Historico.ParamByName(u"DATA_ALTERACAO_FINAL"_s).SetValue(final);
    Q_Historico.Open();
    return true;
}

} // namespace korva::materials
