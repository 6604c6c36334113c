#pragma once

#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"

#include <QPointer>
#include <memory>

// Supplier price surveys: the list of surveys with its search panel and the
// survey record form with its quoted materials and payment terms.
namespace korva::framework {
class FiltroCodificado;
class ListaDependente;
}

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Pesquisa_Preco_Novo_Detalhe;
class TF_Pesquisa_Preco_Novo_Detalhe_Item;
class TF_Pesquisa_Preco_Novo_Detalhe_Pagamento;

class TF_Pesquisa_Preco_Novo : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_Pesquisa_Preco_Novo(QWidget* owner = nullptr);

    // Its fields carry their captions as names ("Data", "Código do Fornecedor"...).
    platform::db::Query Q_Pesquisa_Preco;
    platform::db::UpdateSQL UpdateSQL1;
    platform::db::DataSource DS_Pesquisa_Preco;
    // The design-time text the search rebuilds the query from.
    QString sql;

    ui::Panel* Panel1; // search panel
    framework::FiltroCodificado* Fornecedores; // 0 = all
    framework::FiltroCodificado* Materiais;
    ui::Edit* Edit1;   // supplier code
    ui::SpeedButton* b_fornecedor;
    ui::Label* Label3; // supplier name
    ui::CheckBox* CheckBox1; // "Período"
    ui::DateEdit* DateEdit1;
    ui::DateEdit* DateEdit2;
    ui::CheckBox* CheckBox2; // "Material"
    ui::Edit* Edit2;         // material code
    ui::SpeedButton* b_material;
    ui::Label* Label4; // material name
    ui::SpeedButton* b_executa;
    ui::SpeedButton* B_Copiar;
    ui::DBGrid* DBGrid1;
    TF_Pesquisa_Preco_Novo_Detalhe* F_Pesquisa_Preco_Novo_Detalhe = nullptr;
    // A window of its own (not modal) is released when it closes.
    bool LiberaAoFechar = false;

    void FormCreate() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void FormDestroy() override;
    virtual void B_CopiarClick(QObject* sender);
    virtual void b_executaClick(QObject* sender);
    void CheckBox1Click(QObject* sender);
    void CheckBox2Click(QObject* sender);

    // The supplier code typed in the search panel (0 for an empty or bad text).
    qint64 Fornecedor() const;
    qint64 Material() const;

private:
    // The list that was current before this one (the read-only display makes
    // a second one for a moment).
    QPointer<TF_Pesquisa_Preco_Novo> anterior_;
};

class TF_Pesquisa_Preco_Novo_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Pesquisa_Preco_Novo_Detalhe(TF_Pesquisa_Preco_Novo& lista);

    TF_Pesquisa_Preco_Novo& Lista;
    platform::db::Query Q_Item;
    platform::db::UpdateSQL UpdateSQL1;
    platform::db::DataSource DS_Item;
    platform::db::Query Q_Forma_Pagamento;
    platform::db::UpdateSQL UpdateSQL2;
    platform::db::DataSource DS_Forma_Pagamento;
    platform::db::Query Q_Material;
    platform::db::DataSource DS_Material;
    platform::db::Query Q_Conversao;
    platform::db::Query Q_Dados;
    platform::db::Query Q_Soma;

    ui::Panel* Panel1; // header
    std::unique_ptr<framework::LinhasCampos> Cabecalho;
    ui::DBEdit* DBEdit1; // supplier
    ui::SpeedButton* b_fornecedor;
    ui::Label* DBText1;
    ui::DBDateEdit* DBDateEdit1;
    ui::DBRadioGroup* DBRadioGroup1;
    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1; // "Itens"
    ui::TabSheet* TabSheet2; // "Fechamento"
    ui::TabSheet* TabSheet3; // "Observações"
    ui::DBGrid* DBGrid1;     // materials
    ui::Edit* Edit1;         // material search text
    ui::ComboBox* ComboBox1; // operator
    ui::SpeedButton* b_executa;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_remove;
    ui::DBGrid* DBGrid2; // items
    ui::SpeedButton* b_modifica;
    ui::DBDateEdit* DBDateEdit2;
    ui::DBRadioGroup* AdrockDBRadioGroup1; // freight
    ui::Label* L_Valor_Frete;
    ui::DBEdit* DBEdit2; // freight value
    ui::DBEdit* DBEdit3; // carrier
    ui::SpeedButton* b_transportadora;
    ui::Label* DBText2;
    ui::DBEdit* DBEdit4; // salesperson
    ui::DBGrid* DBGrid3; // payments
    ui::SpeedButton* b_adiciona_pagamento;
    ui::SpeedButton* b_modifica_pagamento;
    ui::SpeedButton* b_exclui_pagamento;
    ui::DBMemo* DBMemo1;
    ui::PopupMenu* PopupMaterial;
    ui::PopupMenu* PopupItem;
    ui::PopupMenu* PopupPagamento;
    std::unique_ptr<framework::LinhasCampos> Fechamento;
    framework::ListaDependente* Itens;      // b_adiciona, b_remove, b_modifica and PopupItem
    framework::ListaDependente* Pagamentos; // its buttons and menu are the three above

    TF_Pesquisa_Preco_Novo_Detalhe_Item* F_Pesquisa_Preco_Novo_Detalhe_Item = nullptr;
    TF_Pesquisa_Preco_Novo_Detalhe_Pagamento* F_Pesquisa_Preco_Novo_Detalhe_Pagamento = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

    // Quotes the material chosen in the materials grid (it needs a default conversion).
    void AdicionaItem();
    void PesquisaMaterial();
    void ReabreMaterial();
    // The stored payment percentages of the current survey (Null as 0).
    double SomaPercentual();
    // Freight by its type: `valores` also clears the carrier and the value (a click).
    void AplicaFrete(bool valores);

private:
    bool editando() const;
    void gravaCabecalhoNovo();
    QVariant fornecedorAnterior_;
};

// Opens the survey list for maintenance (new, alter, delete, copy), as a
// normal list window: modal runs it to its end and frees it, otherwise it is
// shown and freed when closed.
void AbrePesquisaPrecoFornecedor(bool modal);

// The survey list while it exists (the copy dialog reads its current survey).
extern TF_Pesquisa_Preco_Novo* F_Pesquisa_Preco_Novo;

// Shows one survey read-only through a list made for the purpose.
void MostraPesquisaPreco(const QVariant& idPesquisa);

} // namespace korva::purchasing
