#pragma once

// What the material record form does with its sales products at once: a
// product posted and written with what it carries over, products generated
// from the family's sizes or units, and the sales quotas of a product.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace korva::materials {

namespace db = korva::platform::db;

// Posts the product being edited (its rules), writes it and runs `depois` in
// one transaction, then marks it written. A rule that refuses the post leaves
// the product as it was being edited; any later failure rolls all of it back,
// cancels the dataset's pending changes and is raised again.
void GravaProdutoAgora(db::Query& produtos, const std::function<void()>& depois = {});
// Deletes the current product and writes the delete at once.
void ExcluiProdutoAgora(db::Query& produtos);

// The smallest tax situation and ICMS group (a null value when there is none):
// what a product made here starts with.
QVariant MenorSituacaoTributaria();
QVariant MenorGrupoIcms();

// A size ("T") or unit ("U") of the family a product is generated from.
struct LinhaGeracao {
    QString prefixo, sufixo;
    QVariant tamanho; // the size's code ("T")
    QString unidade;  // the unit ("U")
};
struct GeracaoFamilia {
    QString tipo; // "T", "U"; anything else generates nothing
    std::vector<LinhaGeracao> linhas;
    QVariant codigoLinha, descricaoLinha; // the family's line
};
// The family's sizes or units, in the order they are generated.
GeracaoFamilia LeGeracao(const QVariant& familia);
// The product code of a generated row: the suffix form when a suffix is set,
// else the prefix form, else the material code.
QString CodigoGerado(const QString& material, const QString& prefixo, const QString& sufixo);
// Inserts, fills, posts and writes one product per row, each at once; stops
// at the first refusal (that row dropped, the ones before kept) and raises it.
void GeraProdutos(db::Query& produtos, const GeracaoFamilia& g, const QVariant& material, const QVariant& nome);

// The sales quotas of the current product (`Q_Cota_Produto`).
class CotasProduto {
public:
    CotasProduto();
    CotasProduto(const CotasProduto&) = delete;
    CotasProduto& operator=(const CotasProduto&) = delete;

    db::Query Q_Cota_Produto;
    db::DataSource DS_Cota_Produto;
    db::UpdateSQL Upd_Cota_Produto;

    // The quotas of the product (none for a null one).
    void Abre(const QVariant& sequencialProduto);
    // The quota search over the line of the family, less those the product
    // has; the chosen quota is linked and written at once. False when the user gave up.
    bool Adiciona(const QVariant& familia, const QVariant& sequencialProduto);
private:
    QVariant produto_;
};

} // namespace korva::materials
