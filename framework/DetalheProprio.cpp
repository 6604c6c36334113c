#include "framework/DetalheProprio.h"

#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::framework {

TF_DetalheProprio::TF_DetalheProprio(QWidget* owner, platform::db::DataSet& linha)
    : TF_BaseForm(owner), linha_(linha)
{
    KeyPreview = true;
    B_Novo = AddButton(u"B_Novo"_s, u"&Novo"_s, u"Novo registro"_s, u"novo"_s);
    B_Grava = AddButton(u"B_Grava"_s, u"&Grava"_s, u"Grava os dados"_s, u"grava"_s);
    B_Sair = AddButton(u"B_Sair"_s, u"&Sair"_s, u"Fecha a janela"_s, u"sair"_s);
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    B_Grava->setEnabled(false);
    estado_.OnEvent = [this](platform::db::DataEvent e, platform::db::Field*) {
        if (e == platform::db::DataEvent::StateChange || e == platform::db::DataEvent::ActiveChange ||
            e == platform::db::DataEvent::FieldChange)
            AtualizaGrava();
    };
}

void TF_DetalheProprio::FormCreate()
{
    TF_BaseForm::FormCreate();
    // The row is often a member of the descendant: watched once it exists.
    fonteEstado_.SetDataSet(&linha_);
    estado_.SetDataSource(&fonteEstado_);
    AtualizaGrava();
}

bool TF_DetalheProprio::Pendente() const { return linha_.Active() && Editando(linha_); }

void TF_DetalheProprio::AtualizaGrava() { B_Grava->setEnabled(Pendente()); }

bool TF_DetalheProprio::GravaComMensagem()
{
    try {
        return Grava();
    } catch (const platform::Error& e) {
        const QString m = platform::db::ConstraintMessage(e, MensagensRestricao);
        if (m.isEmpty()) throw;
        if (linha_.Active() && !Editando(linha_) && !linha_.IsEmpty()) linha_.Edit();
        ui::Dialogs::MessageBox(m, u"Mensagem"_s, ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
}

bool TF_DetalheProprio::SalvaPrimeiro()
{
    if (!linha_.Active() || linha_.State() != platform::db::DataSetState::Insert) return true;
    if (!GravaComMensagem()) return false;
    if (linha_.Active() && !linha_.IsEmpty() && !Editando(linha_)) linha_.Edit();
    return true;
}

void TF_DetalheProprio::B_GravaClick(QObject*)
{
    SetActiveControl(nullptr);
    GravaComMensagem();
}

void TF_DetalheProprio::B_SairClick(QObject*) { Close(); }

void TF_DetalheProprio::FormCloseQuery(bool& canClose)
{
    TF_BaseForm::FormCloseQuery(canClose);
    if (!canClose || !Pendente()) return;
    switch (ui::Dialogs::MessageBox(u"Deseja gravar os dados?"_s, u"Mensagem"_s, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION)) {
    case ui::IDYES:
        SetActiveControl(nullptr);
        canClose = GravaComMensagem();
        break;
    case ui::IDNO:
        linha_.Cancel();
        break;
    default:
        canClose = false;
    }
}

void TF_DetalheProprio::FormKeyPress(int& key)
{
    TF_BaseForm::FormKeyPress(key);
    NavegaEnter(*this, key, {});
}

} // namespace korva::framework
