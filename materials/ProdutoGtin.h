#pragma once

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <memory>

// The GTIN dialog ("Detalhes GTIN"): one GTIN code of a product, per company,
// with its standard, checked for length and digits before it is posted.
namespace korva::materials {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Material_Detalhe_Produto;

class TF_ProdutoDetalheGuiaEan13 : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_ProdutoDetalheGuiaEan13(TF_Material_Detalhe_Produto& produto, QWidget* owner = nullptr);
    ~TF_ProdutoDetalheGuiaEan13() override;

    TF_Material_Detalhe_Produto& Produto;
    db::Query Q_padrao;
    db::DataSource DS_padrao;
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Empresa; // "Código Empresa" (DBEdit1)

    void FormShow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void saiEmpresa();
    // "code - description" of another product that has this code as a GTIN or as its bar code (empty: none).
    QString produtoComGtin(const QString& codigo) const;
};

} // namespace korva::materials
