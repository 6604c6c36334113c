#include "framework/ListaDependente.h"

#include "framework/Tela.h"
#include "platform/ui/Dialogs.h"

#include <QVBoxLayout>

namespace korva::framework {

namespace ui = platform::ui;

ListaDependente::ListaDependente(QWidget* pai, ui::DBGrid* grade, platform::db::Query& lista, const NomesLista& nomes)
    : QObject(grade), grade_(grade), lista_(lista), pergunta_(nomes.pergunta), botoes_(new QVBoxLayout)
{
    const QString s = nomes.sufixo;
    Adiciona = Botao(pai, QStringLiteral("b_adiciona") + s, QStringLiteral("&Adiciona"), QStringLiteral("adiciona"), 100);
    Modifica = Botao(pai, QStringLiteral("b_modifica") + s, QStringLiteral("&Modifica"), QStringLiteral("altera"), 100);
    Exclui = Botao(pai, QStringLiteral("b_exclui") + s, QStringLiteral("&Exclui"), QStringLiteral("exclui"), 100);
    for (ui::SpeedButton* b : {Adiciona, Modifica, Exclui}) botoes_->addWidget(b);
    botoes_->addStretch(1);

    Menu = new ui::PopupMenu(grade);
    Menu->setObjectName(QStringLiteral("PopupMenu") + (s.isEmpty() ? QStringLiteral("1") : s));
    const QString n = s.isEmpty() ? QStringLiteral("1") : s;
    Adiciona1 = Menu->AddItem(QStringLiteral("Adiciona") + n, QStringLiteral("&Adiciona"), nomes.atalhoAdiciona, grade);
    Modifica1 = Menu->AddItem(QStringLiteral("Modifica") + n, QStringLiteral("&Modifica"), nomes.atalhoModifica, grade);
    Exclui1 = Menu->AddItem(QStringLiteral("Exclui") + n, QStringLiteral("&Exclui"), nomes.atalhoExclui, grade);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { Menu->popup(grade_->viewport()->mapToGlobal(p)); });

    Adiciona->OnClick = [this](QObject*) { Novo(); };
    Modifica->OnClick = [this](QObject*) { Altera(); };
    Exclui->OnClick = [this](QObject*) { Remove(); };
    Adiciona1->OnClick = [this](QObject*) { Adiciona->Click(); };
    Modifica1->OnClick = [this](QObject*) { Modifica->Click(); };
    Exclui1->OnClick = [this](QObject*) { Exclui->Click(); };
    grade->OnDblClick = [this](QObject*) { Modifica->Click(); };
}

void ListaDependente::Novo()
{
    if (!Adiciona->isEnabled()) return;
    if (GravaPai && !GravaPai()) return;
    if (AbreRegistro) AbreRegistro(true);
}

void ListaDependente::Altera()
{
    // Nothing to change in an empty list.
    if (!Modifica->isEnabled() || !lista_.Active() || lista_.IsEmpty()) return;
    if (GravaPai && !GravaPai()) return;
    if (AbreRegistro) AbreRegistro(false);
}

void ListaDependente::Remove()
{
    if (!Exclui->isEnabled() || !lista_.Active() || lista_.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(pergunta_, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    if (ExcluiRegistro) {
        ExcluiRegistro(lista_);
    } else {
        lista_.Delete();
        if (lista_.CachedUpdates()) ExecutaEmTransacao(lista_.database(), [this] { AplicaPendentes(lista_); });
    }
    grade_->setFocus(Qt::OtherFocusReason);
}

void ListaDependente::Habilita(bool sim)
{
    for (ui::SpeedButton* b : {Adiciona, Modifica, Exclui}) b->setEnabled(sim);
    for (ui::MenuItem* m : {Adiciona1, Modifica1, Exclui1}) m->setEnabled(sim);
}

} // namespace korva::framework
