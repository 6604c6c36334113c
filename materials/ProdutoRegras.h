#pragma once

// The sales products of one material: the dataset the material record form
// owns (`Q_Produto`), its write statements built from one declared column
// list, the defaults of a new product, the rules of a post, and what a posted
// product carries over to its siblings and to the material. The product form
// and the billing tab edit rows of it; both go through these rules.
#include "platform/db/ColunasGravadas.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace korva::materials {

namespace db = korva::platform::db;

// The columns of KORVA_VEN.PRODUTO the product dataset writes, in their order.
const std::vector<db::ColunaGravada>& ColunasProduto();
// The sixteen columns a main product in the main unit hands to the products
// of the other units.
const QStringList& ColunasHerdadas();
// The display formats of the product's number columns, set when the products open.
const std::vector<std::pair<QStringList, QString>>& FormatosProduto();

class ProdutosMaterial {
public:
    // `produtos`: the material form's product dataset (its select, write
    // statements and handlers are set here); `material`: the material's row;
    // `validar`, `almoxarifado`: the form's ValidarTabelasFilhasProduto and
    // cod_almoxarifado.
    ProdutosMaterial(db::Query& produtos, db::DataSet& material, bool& validar, double& almoxarifado);
    ProdutosMaterial(const ProdutosMaterial&) = delete;
    ProdutosMaterial& operator=(const ProdutosMaterial&) = delete;
    ~ProdutosMaterial();

    db::Query& Q_Produto;
    db::UpdateSQL Upd_Produto;
    db::Query Q_AlteraProdutos;

    // What the product form lends while it shows (empty otherwise).
    struct Formulario {
        // Brings the page of the field forward and focuses the field.
        std::function<void(const QString& campo)> Foca;
        // Brings a page forward by its caption ("Idiomas", "GTIN", "Geral/Fiscal").
        std::function<void(const QString& pagina)> MostraPagina;
        // Whether a page is visible ("Idiomas", "GTIN", "Informações Complementares").
        std::function<bool(const QString& pagina)> PaginaVisivel;
        // Reopens the form's description and GTIN lists.
        std::function<void()> ReabreFilhas;
        // The material's description edit takes this text.
        std::function<void(const QString& descricao)> DescricaoMudou;
    } Form;

    // After the products opened or a product was posted: whether the material has none
    // (the form's add-product button is enabled only then).
    std::function<void(bool semProdutos)> AoContar;

    // The language and GTIN check of the current product (only while the
    // flag is set): aborts after its message when a visible list is empty;
    // a new product is refused once and the flag cleared.
    void validaTabelasFilhasProduto();
    // Whether the current product has active labels in stock; the first
    // label's warehouse goes into the form's cod_almoxarifado.
    bool validarEstoqueProduto();

    // The material's type ("M", "P", "S"), code and main unit.
    QString TipoMaterial() const;
    QVariant CodigoMaterial() const;

private:
    void aposInserir();
    void antesDeGravar();
    void aposGravar();
    void aposAbrir();
    void foca(const QString& campo);
    void caixa(const QString& texto, const QString& campo = {});
    void erro(const QString& texto, const QString& campo = {});
    void aviso(const QString& texto, const QString& campo = {});
    bool paginaVisivel(const QString& pagina) const;

    db::DataSet& material_;
    bool& validar_;
    double& almoxarifado_;
    bool descricaoMudou_ = false;
};

} // namespace korva::materials
