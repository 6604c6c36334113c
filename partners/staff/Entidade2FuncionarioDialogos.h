#pragma once

// The three small dialogs that hang rows on a staff row: a dependant, a
// further company the person may work in, a subordinate. The employee form
// and the third party form open them the same way:
//
//     auto* d = ui::Form::Create<TF_Entidade2_Funcionario_Empresa>(this, *this);  // this: a DonoFuncionario
//     ui::FreeAtExit libera(d);
//     d->PreparaDetalhe(codigoFuncionario, -1, true);
//     d->ShowModal();
//
// Each saves its own row (its Grava... routine: true when written, a refusal
// shown, the row kept in edit) in the transaction open on the shared
// connection, and then asks its opener to refresh the grid on the new key;
// the opener decides when that transaction ends.

#include "framework/DetalheProprio.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"

#include <initializer_list>
#include <memory>

namespace korva::framework {
class LinhasCampos;
}

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;

// What the dialogs need of the form that opened them: its grids refreshed on
// the row just saved (its key), else on the last row.
// One item of a staff grid's pop-up menu: it clicks its button, while that is enabled.
struct ItemMenuGrade {
    QString nome, rotulo, atalho;
    ui::SpeedButton* botao = nullptr; // none: the item is shown disabled
};
// The grid's pop-up menu (its shortcuts work while the grid has the focus).
ui::PopupMenu* MenuDaGrade(QWidget* dono, ui::DBGrid* grade, std::initializer_list<ItemMenuGrade> itens);

class DonoFuncionario {
public:
    virtual void AtualizaGridDependente(qint64 idDependente) = 0;
    virtual void AtualizaGridEmpresa(qint64 sequencial) = 0;
    // Only the employee form lists subordinates.
    virtual void AtualizaGridSubordinados(qint64) {}

protected:
    ~DonoFuncionario() = default;
};

// What the employee and the third party forms do alike with those rows
// (`funcionario`: the staff row's key; `tag`: the opener's program tag).
// The dependant dialog run modally: a new dependant (idDependente < 0) or
// the stored one, in edit.
void AbreDependente(QWidget* pai, DonoFuncionario& dono, qint64 funcionario, qint64 idDependente = -1);
// The further-company dialog run modally on a new row.
void AbreEmpresa(QWidget* pai, DonoFuncionario& dono, qint64 funcionario);
// The form's save, its pending field exit run first and a refusal shown:
// false when it failed or was stopped.
bool GravaForma(framework::TF_DetalheProprio& forma);
// The staff row saved before an action that needs it (an empty list starts
// a new row), then back in edit unless the person was dismissed: false when
// the save failed, and the action stops.
bool GravaLinhaAntes(framework::TF_DetalheProprio& forma, db::Query& linha);
// "Deseja excluir esta linha (<texto>)?": true when the user says yes.
bool ConfirmaExclusaoLinha(const QString& texto);
// The list's current dependant or further company deleted once the user
// agrees (asked by its name): true when deleted. Nothing is committed.
bool ExcluiDependente(db::DataSet& lista, const QString& tag);
bool ExcluiEmpresa(db::DataSet& lista, const QString& tag);

// "Detalhes do Dependente": one dependant of a staff member.
class TF_Entidade2_Funcionario_Dependente : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    TF_Entidade2_Funcionario_Dependente(QWidget* owner, DonoFuncionario& dono);
    ~TF_Entidade2_Funcionario_Dependente() override;

    // A new dependant of the staff member (cSeq is not used).
    void PreparaDetalhe(qint64 cFunc, qint64 cSeq, bool insere);
    // A stored dependant, put into edit when asked (cSeq is not used).
    void PreparaDetalheAltera(qint64 cFunc, qint64 cDependente, bool edita, qint64 cSeq);
    bool GravaDependente();
    bool Grava() override { return GravaDependente(); }

    db::Query qryFuncDependente;
    db::UpdateSQL updFuncDependente;
    db::DataSource DS_Dependente;
    std::unique_ptr<framework::LinhasCampos> Campos;

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

private:
    void novaLinha();
    void parentesco();
    DonoFuncionario& dono_;
    qint64 funcionario_ = 0;
};

// "Detalhes Empresa": a further company of a staff member.
class TF_Entidade2_Funcionario_Empresa : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    TF_Entidade2_Funcionario_Empresa(QWidget* owner, DonoFuncionario& dono);
    ~TF_Entidade2_Funcionario_Empresa() override;

    // The openers pass cSeq -1: a new row, nothing read.
    void PreparaDetalhe(qint64 cFunc, qint64 cSeq, bool insere);
    bool GravaEmpresa();
    bool Grava() override { return GravaEmpresa(); }

    db::Query qryEmpresa;
    db::UpdateSQL updEmpresa;
    db::DataSource DS_Empresa;
    std::unique_ptr<framework::LinhasCampos> Campos;

    void B_GravaClick(QObject* sender) override;

private:
    DonoFuncionario& dono_;
    qint64 funcionario_ = 0;
};

// "Subordinado": a subordinate of a staff member.
class TF_Entidade2_Funcionario_Subordinado : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    TF_Entidade2_Funcionario_Subordinado(QWidget* owner, DonoFuncionario& dono);
    ~TF_Entidade2_Funcionario_Subordinado() override;

    void PreparaDetalhe(qint64 cFunc, bool insere);
    bool GravaSubordinado();
    bool Grava() override { return GravaSubordinado(); }

    db::Query qrySubordinado;
    db::UpdateSQL updSubordinado;
    db::DataSource DS_Subordinado;
    std::unique_ptr<framework::LinhasCampos> Campos;

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

private:
    DonoFuncionario& dono_;
    qint64 funcionario_ = 0;
};

} // namespace korva::partners
