#include "framework/DetalheProprio.h"

#include "framework/Tela.h"
#include "framework/LinhasPendentes.h"
#include "platform/core/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::framework {

namespace {
// A row saved first for a list it is about to take.
bool salvandoPrimeiro = false;
} // namespace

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
    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    Grava1 = PopupMenu1->AddItem(u"Grava1"_s, u"&Grava"_s, u"Ctrl+S"_s, this);
    PopupMenu1->AddSeparator();
    Sair1 = PopupMenu1->AddItem(u"Sair1"_s, u"&Sair"_s, u"Esc"_s, this);
    Grava1->OnClick = [this](QObject*) {
        if (B_Grava->isEnabled()) B_Grava->Click();
    };
    Sair1->OnClick = [this](QObject*) {
        if (B_Sair->isEnabled()) B_Sair->Click();
    };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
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
        // Rows typed into the form's lists are saved with it (not while the
        // row is saved first for one of them: that list posts its own row).
        if (!salvandoPrimeiro) PostaLinhasPendentes(*this, &linha_);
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
    salvandoPrimeiro = true;
    struct Fim {
        ~Fim() { salvandoPrimeiro = false; }
    } fim;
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
    // A row typed into one of the form's lists is a change too.
    if (!canClose || (!Pendente() && !LinhasPendentes(*this, &linha_))) return;
    switch (ui::Dialogs::MessageBox(u"Deseja gravar os dados?"_s, u"Mensagem"_s, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION)) {
    case ui::IDYES:
        SetActiveControl(nullptr);
        try {
            if (Pendente()) {
                canClose = GravaComMensagem();
            } else {
                PostaLinhasPendentes(*this, &linha_);
                canClose = true;
            }
        } catch (const platform::Abort&) {
            canClose = false;
        }
        break;
    case ui::IDNO:
        if (Editando(linha_)) linha_.Cancel();
        for (auto* g : findChildren<ui::DBGrid*>())
            if (auto* d = g->DataSource() ? g->DataSource()->dataSet() : nullptr; d && d != &linha_ && d->Active() && Editando(*d))
                d->Cancel();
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
