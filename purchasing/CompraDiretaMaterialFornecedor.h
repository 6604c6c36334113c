#pragma once

// "Materiais por Fornecedor": the materials the purchasing screen's supplier
// supplies (KORVA_MAT.MATERIAL_FORNECEDOR), with the supplier's own
// description, unit, manufacturer code and classification. These rows decide
// which materials the suggestion lists, so the screen reloads its list after.

#include "framework/Bases.h"
#include "framework/DetailGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Compra_Direta;
class TF_Compra_Direta_Material_Fornecedor;

// "Detalhes ": one supplier material.
class TF_Compra_Direta_Material_Fornecedor_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Compra_Direta_Material_Fornecedor_Detalhe(TF_Compra_Direta_Material_Fornecedor* lista, TF_Compra_Direta* tela);

    ui::DBEdit* DBEdit1; // Material
    ui::SpeedButton* b_material;
    ui::DBText* DBText1; // its name
    ui::DBEdit* DBEdit2; // Descrição
    ui::DBLookupComboBox* DBLookupComboBox1; // Unidade Medida
    ui::DBEdit* DBEdit3; // Código do Fabricante
    ui::DBEdit* DBEdit4; // Categoria
    ui::DBEdit* DBEdit5; // Subcategoria
    ui::DBEdit* DBEdit6; // Grupo
    ui::DBEdit* DBEdit7; // Subgrupo

    void FormShow() override;
    void FormKeyPress(int& key) override;
    void b_materialClick(QObject* sender);
    // Leaving the material or the manufacturer code: the material's name.
    void CodigoMaterialExit(QObject* sender);
};

class TF_Compra_Direta_Material_Fornecedor : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Material_Fornecedor(TF_Compra_Direta* tela, QWidget* owner = nullptr);
    ~TF_Compra_Direta_Material_Fornecedor() override;

    db::Query Q_Fornecedor_Material;
    db::UpdateSQL Upd_Fornecedor_Material;
    db::DataSource DS_Fornecedor_Material;

    ui::SpeedButton* B_Adiciona;
    ui::SpeedButton* B_Modifica;
    ui::SpeedButton* B_Exclui;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    ui::DBGrid* DBGrid2;

    TF_Compra_Direta_Material_Fornecedor_Detalhe* F_Compra_Direta_Material_Fornecedor_Detalhe = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    void B_AdicionaClick(QObject* sender);
    void B_ModificaClick(QObject* sender);
    void B_ExcluiClick(QObject* sender);

    TF_Compra_Direta& Tela() const { return *tela_; }

private:
    TF_Compra_Direta* tela_;
};

} // namespace korva::purchasing
