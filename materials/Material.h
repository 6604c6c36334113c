#pragma once

#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"

#include <functional>

// The material list "Suprimentos": the materials, products or services of one
// situation that the user maintains, with search, block and unblock, copy,
// delete and print; new and alter go through the material record form.
namespace korva::materials {

namespace ui = platform::ui;
namespace db = platform::db;

// What the list knows of its record form. The record form derives from it and
// registers its factory in TF_Material::CriaDetalhe when the module loads.
class TF_Material_DetalheBase : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Material_DetalheBase(QWidget* owner = nullptr);

    QString Tipo_Operacao = QStringLiteral("N"); // "I" new, "U" alter
    QString EnviaWebHooks = QStringLiteral("N"); // "S": announce the saved material
};

class TF_Material : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Material(QWidget* owner = nullptr);
    ~TF_Material() override;

    // The record form's factory (owner: the application object).
    static std::function<TF_Material_DetalheBase*(QWidget* dono)> CriaDetalhe;

    double v_codigo_fornecedor = 0;
    bool vAtivaCadProdutoSuprimento = true;
    QString v_RamoAtividade;
    bool existeAlmoxarifadoEstoque = false;

    db::Query Q_Material;
    db::UpdateSQL Upd_Material;
    db::DataSource DS_Material;
    db::Query TB_Unidade_Medida;
    db::DataSource DS_Unidade_Medida;
    db::Query Q_Bloquear;
    db::Query Q_GruposUsuario;

    ui::SpeedButton* b_bloquear;
    ui::SpeedButton* SpeedButton1;
    ui::RadioButton* RadioButton1;
    ui::RadioButton* RadioButton2;
    ui::RadioButton* RadioButton3;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::SpeedButton* B_Pesquisa;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::RadioGroup* rgAtivosBloqueados;
    ui::DBGrid* DBGrid1;
    ui::MenuItem* MudarFoco1;
    ui::MenuItem* Bloquear1;
    ui::MenuItem* Copiar1;
    TF_Material_DetalheBase* F_Material_Detalhe = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;
    void B_PrintClick(QObject* sender) override;
    void B_PesquisaClick(QObject* sender);
    void b_bloquearClick(QObject* sender);
    void SpeedButton1Click(QObject* sender);
    void rgAtivosBloqueadosClick(QObject* sender);
    // The kind of the radio buttons: "M", "P" or "S".
    void MudaTipo(const QString& tipo);
    // Reopens the query on the chosen kind and situation (the search stays).
    void MudaQueries();
    // Reopens the list and returns to the same material (and product) when still listed.
    void ReabreLista();
    // The column searched for a field of the list and a kind.
    static QString NomeCampo(const QString& campo, const QString& tipo);
    // "LIKE :VALOR_PESQUISA" or the operator and the parameter.
    static QString Predicado(const QString& operador);
    int UtilizaWorkflowProdutos();

    QString TipoAtual() const;

private:
    void ajustaBotaoBloqueio();
    void regrasNovaLinha();
    void excluiDependentes();
    void acompanhaProdutos();
    void colunasPorTipo(const QString& tipo);
};

extern TF_Material* F_Material;

// The purchasing screen's "A&diciona" opens the list (at the module's load).
void LigaCadastroMaterialCompras();

} // namespace korva::materials
