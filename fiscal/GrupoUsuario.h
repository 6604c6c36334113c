#pragma once

#include "fiscal/Grupo.h"
#include "framework/Bases.h"

// The users of a group with their purchase permissions: the record dialog of
// the group form's "Usuários" tab, and the dialog that grants one user chosen
// permissions on many groups at once.
namespace korva::fiscal {

class TF_Grupo_Detalhe_Usuario : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Detalhe_Usuario(TF_Grupo_Detalhe& grupo);
    std::unique_ptr<framework::LinhasCampos> Campos;
    std::unique_ptr<framework::LinhasCampos> Opcoes; // the six flags
    framework::CampoCodificado* Usuario;

    void FormShow() override;

private:
    TF_Grupo_Detalhe& grupo_;
};

// The login role an employee signs in with, by its name typed in any case; empty when none.
QString UsuarioFuncionario(const QString& digitado);
// The login role of that name typed in any case; empty when none.
QString UsuarioBancoExistente(const QString& digitado);

class TF_GrupoAdicionaPermissao : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_GrupoAdicionaPermissao(QWidget* owner = nullptr);

    db::Query Q_FamiliaGrupo;
    db::DataSource DS_FamiliaGrupo;
    ui::Edit* Edit_Usuario;
    ui::SpeedButton* b_usuario;
    ui::CheckBox* CBoxAutReq;
    ui::CheckBox* CBoxRequisitar;
    ui::CheckBox* CBoxManut;
    ui::CheckBox* CBoxConfCom;
    ui::CheckBox* CBoxPermiteCompraDireta;
    ui::CheckBox* CBoxSolicitaCompra;
    ui::CheckBox* CBoxTodos;
    ui::RadioButton* RDAtivos;
    ui::RadioButton* RDInativos;
    ui::RadioButton* RDTodosAtivos;
    ui::RadioButton* RDMateriais;
    ui::RadioButton* RDProdutos;
    ui::RadioButton* RDTodosMatProd;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_SelecionaTodos;
    ui::SpeedButton* B_DesmarcarTodos;
    ui::SpeedButton* B_InverterSelecao;
    bool l_marca = true;

    void FormShow() override;
    void B_OKClick(QObject* sender) override;
    void SelecionaRadioGrupo();
    void PermissaoDefault();
    void Inverte();

private:
    void carrega(const QString& usuario, int selecionado);
    std::vector<ui::CheckBox*> permissoes() const;
};

} // namespace korva::fiscal
