/*
 * Writes product rows to the database as soon as they are made, generates a family's products from
 * its size or unit rows, and keeps the quota links of one product. Rows are posted into a dataset
 * with cached updates, applied inside a transaction, then marked written. LeGeracao reads what to
 * generate; GeraProdutos turns each of its lines into a product and saves it through
 * GravaProdutoAgora. CotasProduto writes by the same path, with produto_ carrying the product
 * number into the insert handler.
 */
#include "materials/ProdutoGeracao.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

using framework::Campo;
using framework::Editando;
using framework::Valor;

namespace {

// Returns the first column of the first row, or an invalid QVariant when there are no rows. An
// invalid valor leaves :v unbound, so it can be omitted only when the SQL has no such parameter.
QVariant primeiro(const QString& sql, const QVariant& valor = {})
{
    db::Query q;
    q.SQL().SetText(sql);
    if (valor.isValid()) q.ParamByName(u"v"_s).SetValue(valor);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// Runs the step in a transaction of its own (or the one open) and marks the
// dataset's pending rows written once it committed.
void escreveAgora(db::Query& q, const std::function<void()>& passo)
{
    db::Database& base = q.database();
    // When the caller already has a transaction open, the step joins it, and committing or rolling
    // back stays with the caller.
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        passo();
        if (propria) base.Commit();
    } catch (...) {
        // The state is asked again because the exception may come from Commit itself, when the
        // transaction could already be over.
        if (propria && base.InTransaction()) base.Rollback();
        throw;
    }
    // Reached only if the step did not throw. Inside a caller's transaction this runs before the
    // caller commits.
    q.CommitUpdates();
}

} // namespace

// The optional depois runs after the product row is applied and in the same transaction, so if it
// throws, the product is not committed by this call either.
void GravaProdutoAgora(db::Query& produtos, const std::function<void()>& depois)
{
    // A dataset that is not being edited has nothing left to post, so it counts as posted and goes
    // straight to ApplyUpdates.
    bool postado = !Editando(produtos);
    try {
        escreveAgora(produtos, [&] {
            if (!postado) produtos.Post();
            // Set only after Post returns: if Post throws, it stays false and the handler below
            // leaves the edit alone.
            postado = true;
            produtos.ApplyUpdates();
            if (depois) depois();
        });
    } catch (...) {
        // A refused post keeps what the user typed for the next try.
        if (postado) produtos.CancelUpdates();
        throw;
    }
}

void ExcluiProdutoAgora(db::Query& produtos)
{
    if (produtos.IsEmpty()) return;
    try {
        escreveAgora(produtos, [&] {
            produtos.Delete();
            produtos.ApplyUpdates();
        });
    } catch (...) {
        // Drops the cached delete, so the dataset does not keep a pending removal that the
        // database refused.
        produtos.CancelUpdates();
        throw;
    }
}

// MIN over an empty table still yields one row holding NULL, so callers test the result with
// isNull.
QVariant MenorSituacaoTributaria()
{
    return primeiro(u"SELECT /*PRG# 1733*/ MIN(codigo_situacao_tributaria) FROM KORVA_FIS.SITUACAO_TRIBUTARIA"_s);
}

QVariant MenorGrupoIcms()
{
    return primeiro(u"SELECT /*PRG# 1733*/ MIN(sequencial_grupo_icms) FROM KORVA_VEN.GRUPO_ICMS"_s);
}

// Any type other than T or U, including the empty text of an unknown family, returns with no
// lines, and GeraProdutos then creates nothing.
GeracaoFamilia LeGeracao(const QVariant& familia)
{
    GeracaoFamilia g;
    g.tipo = primeiro(u"SELECT /*PRG# 1733*/ TIPO_PRODUTO FROM KORVA_MAT.FAMILIA WHERE CODIGO_FAMILIA = :v"_s, familia).toString();
    if (g.tipo != "T"_L1 && g.tipo != "U"_L1) return g;
    db::Query q;
    // Both statements give the same column names, with NULL for the size or unit that does not
    // apply, so one loop reads either result. The left join keeps families that have no line.
    q.SQL().SetText(g.tipo == "T"_L1
                        ? u"SELECT /*PRG# 1733*/ FT.PREFIXO, FT.SUFIXO, T.CODIGO_TAMANHO, NULL UNIDADE, T.SIGLA, T.DESCRICAO,\n"
                           "       L.CODIGO_LINHA, L.DESCRICAO DESCRICAO_LINHA\n"
                           "  FROM KORVA_MAT.FAMILIA_TAMANHO FT\n"
                           "  JOIN KORVA_VEN.TAMANHO T ON T.ID_TAMANHO = FT.ID_TAMANHO\n"
                           "  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = FT.CODIGO_FAMILIA\n"
                           "  LEFT JOIN KORVA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = F.SEQUENCIAL_LINHA\n"
                           " WHERE FT.CODIGO_FAMILIA = :v\n"
                           " ORDER BY FT.ID_FAMILIA_TAMANHO"_s
                        : u"SELECT /*PRG# 1733*/ FU.PREFIXO, FU.SUFIXO, NULL CODIGO_TAMANHO, U.CODIGO_UNIDADE_MEDIDA UNIDADE,\n"
                           "       U.DESCRICAO, L.CODIGO_LINHA, L.DESCRICAO DESCRICAO_LINHA\n"
                           "  FROM KORVA_MAT.FAMILIA_UNIDADE_MEDIDA FU\n"
                           "  JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = FU.CODIGO_UNIDADE_MEDIDA\n"
                           "  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = FU.CODIGO_FAMILIA\n"
                           "  LEFT JOIN KORVA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = F.SEQUENCIAL_LINHA\n"
                           " WHERE FU.CODIGO_FAMILIA = :v\n"
                           " ORDER BY FU.ID_FAMILIA_UNIDADE_MEDIDA"_s);
    q.ParamByName(u"v"_s).SetValue(familia);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        g.linhas.push_back({Campo(q, "PREFIXO").AsString(), Campo(q, "SUFIXO").AsString(), Valor(q, "CODIGO_TAMANHO"),
                            Campo(q, "UNIDADE").AsString()});
        // These belong to the family rather than to the size or unit, so each row just assigns
        // them again.
        g.codigoLinha = Valor(q, "CODIGO_LINHA");
        g.descricaoLinha = Valor(q, "DESCRICAO_LINHA");
    }
    return g;
}

// The suffix wins over the prefix. With material 100, prefix A and suffix B the code is 100B; with
// only the prefix it is A100; with both blank it is 100.
QString CodigoGerado(const QString& material, const QString& prefixo, const QString& sufixo)
{
    if (!sufixo.trimmed().isEmpty()) return material + sufixo.trimmed();
    if (!prefixo.trimmed().isEmpty()) return prefixo.trimmed() + material;
    return material;
}

// Each line is saved by its own call. Unless the caller has opened a transaction, a failure on the
// third line leaves the first two products committed.
void GeraProdutos(db::Query& produtos, const GeracaoFamilia& g, const QVariant& material, const QVariant& nome)
{
    const QVariant situacao = MenorSituacaoTributaria(), grupoIcms = MenorGrupoIcms();
    for (const LinhaGeracao& l : g.linhas) {
        produtos.Insert();
        const auto poe = [&produtos](const char* campo, const QVariant& v) { Campo(produtos, campo).SetValue(v); };
        const QString codigo = CodigoGerado(material.toString(), l.prefixo, l.sufixo);
        poe("codigo_produto", codigo);
        poe("descricao_faturamento", nome);
        poe("tipo", g.tipo);
        if (g.tipo == "T"_L1) poe("codigo_tamanho", l.tamanho);
        else poe("codigo_unidade_medida", l.unidade);
        poe("codigo_barra", codigo);
        poe("especie_volume", u" "_s);
        poe("classificacao_fiscal", u" "_s);
        poe("peso_bruto", 1);
        poe("peso_liquido", 1);
        poe("codigo_linha", g.codigoLinha);
        poe("descricao_linha", g.descricaoLinha);
        poe("substituicao_pis_cofins", 0);
        // With no default found, the field keeps whatever the insert gave it instead of being
        // overwritten with null.
        if (!situacao.isNull()) poe("codigo_situacao_tributaria", situacao);
        if (!grupoIcms.isNull()) poe("sequencial_grupo_icms", grupoIcms);
        try {
            GravaProdutoAgora(produtos);
        } catch (...) {
            // GravaProdutoAgora leaves a refused row in edit for a user to correct; a generated
            // row has no user typing in it, so it is discarded here.
            if (Editando(produtos)) produtos.Cancel();
            throw;
        }
    }
}

// ---- quotas ------------------------------------------------------------------------

CotasProduto::CotasProduto() : DS_Cota_Produto(&Q_Cota_Produto)
{
    Q_Cota_Produto.Name = u"Q_Cota_Produto"_s;
    Upd_Cota_Produto.Name = u"Upd_Cota_Produto"_s;
    Q_Cota_Produto.SQL().SetText(u"SELECT /*PRG# 1733*/ CP.ID_COTA_VENDA_PRODUTO, CP.ID_COTA_VENDA, CP.SEQUENCIAL_PRODUTO,\n"
                                  "       C.CODIGO_COTA, C.DESCRICAO DESCRICAO_COTA\n"
                                  "  FROM KORVA_VEN.COTA_VENDA_PRODUTO CP\n"
                                  "  LEFT JOIN KORVA_VEN.COTA_VENDA C ON C.ID_COTA_VENDA = CP.ID_COTA_VENDA\n"
                                  " WHERE CP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                                  " ORDER BY C.CODIGO_COTA"_s);
    // Only insert and delete statements are set, as links are added or removed. The quota's code
    // and description come from the join and are not stored in the link.
    Upd_Cota_Produto.InsertSQL().SetText(
        u"INSERT /*PRG# 1733*/ INTO KORVA_VEN.COTA_VENDA_PRODUTO (ID_COTA_VENDA_PRODUTO, ID_COTA_VENDA, SEQUENCIAL_PRODUTO)\n"
         "VALUES (:ID_COTA_VENDA_PRODUTO, :ID_COTA_VENDA, :SEQUENCIAL_PRODUTO)"_s);
    Upd_Cota_Produto.DeleteSQL().SetText(
        u"DELETE /*PRG# 1733*/ FROM KORVA_VEN.COTA_VENDA_PRODUTO WHERE ID_COTA_VENDA_PRODUTO = :OLD_ID_COTA_VENDA_PRODUTO"_s);
    Q_Cota_Produto.SetCachedUpdates(true);
    Q_Cota_Produto.SetUpdateObject(&Upd_Cota_Produto);
    // Runs on each Insert, so produto_ must be set beforehand. The handler captures this, which
    // ties it to the object's address.
    Q_Cota_Produto.AfterInsert = [this](db::DataSet& q) {
        Campo(q, "id_cota_venda_produto").SetValue(qint64(framework::ProximoSequencial(u"KORVA_VEN.SQ_COTA_VENDA_PRODUTO"_s)));
        Campo(q, "sequencial_produto").SetValue(produto_);
    };
    // Fills the joined columns from the chosen quota, so a new row shows its code and description
    // without reopening the query. An unknown quota leaves both null.
    Q_Cota_Produto.BeforePost = [](db::DataSet& q) {
        db::Query c;
        c.SQL().SetText(u"SELECT /*PRG# 1733*/ codigo_cota, descricao FROM KORVA_VEN.COTA_VENDA WHERE id_cota_venda = :v"_s);
        c.ParamByName(u"v"_s).SetValue(Valor(q, "id_cota_venda"));
        c.Open();
        Campo(q, "codigo_cota").SetValue(c.IsEmpty() ? QVariant() : c.Fields(0).Value());
        Campo(q, "descricao_cota").SetValue(c.IsEmpty() ? QVariant() : c.Fields(1).Value());
    };
}

// Remembers the product for later inserts as well as loading its links. A null product still opens
// the dataset, with 0 bound as its number.
void CotasProduto::Abre(const QVariant& sequencialProduto)
{
    produto_ = sequencialProduto;
    Q_Cota_Produto.Close();
    Q_Cota_Produto.ParamByName(u"SEQUENCIAL_PRODUTO"_s).SetValue(sequencialProduto.isNull() ? QVariant(qint64(0)) : sequencialProduto);
    Q_Cota_Produto.Open();
}

// Returns false when the family is not a number, the product is null or nothing is chosen; a
// failed write throws instead.
bool CotasProduto::Adiciona(const QVariant& familia, const QVariant& sequencialProduto)
{
    bool ok = false;
    const qint64 f = familia.toLongLong(&ok), p = sequencialProduto.toLongLong();
    if (!ok || sequencialProduto.isNull()) return false;
    // Numbers of the record, written as numbers: nothing typed reaches the text.
    const QVariant escolhida = framework::PesquisaCodigo2(
        u"SELECT /*PRG# 1733*/ C.Codigo_Cota \"Código\", C.Descricao \"Descrição\", C.ID_Cota_Venda \"Sequencial\"\n"
         "  FROM KORVA_VEN.COTA_VENDA C\n"
         " WHERE C.SEQUENCIAL_LINHA = (SELECT F.SEQUENCIAL_LINHA FROM KORVA_MAT.FAMILIA F WHERE F.CODIGO_FAMILIA = %1)\n"
         "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.COTA_VENDA_PRODUTO P\n"
         "                    WHERE P.ID_COTA_VENDA = C.ID_COTA_VENDA AND P.SEQUENCIAL_PRODUTO = %2)"_s.arg(f).arg(p),
        3, 2, framework::Operador::Contendo);
    if (escolhida.isNull() || !escolhida.isValid()) return false;
    // Must come before Insert, whose handler copies it into the new row.
    produto_ = sequencialProduto;
    Q_Cota_Produto.Insert();
    Campo(Q_Cota_Produto, "id_cota_venda").SetValue(escolhida);
    try {
        escreveAgora(Q_Cota_Produto, [this] {
            Q_Cota_Produto.Post();
            Q_Cota_Produto.ApplyUpdates();
        });
    } catch (...) {
        Q_Cota_Produto.CancelUpdates();
        // If Post was what failed, the row can still be in edit, so it is closed separately from
        // the cached updates.
        if (Editando(Q_Cota_Produto)) Q_Cota_Produto.Cancel();
        throw;
    }
    return true;
}

} // namespace korva::materials
