/*
 * Gives a detail grid its add, modify and delete commands, offered as buttons, popup menu entries,
 * shortcuts and a double click. Menu entries click the buttons, and the buttons lead to Novo,
 * Altera and Remove, which check the enabled state and the form's optional callbacks before
 * acting. An event filter on the grid settles shortcuts that the surrounding form claims as well.
 * Two free functions build the layouts that put the buttons beside the list.
 */
#include "framework/ListaDependente.h"

#include "framework/DetailGrid.h"
#include "framework/Tela.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace korva::framework {

namespace ui = platform::ui;

ListaDependente::ListaDependente(QWidget* pai, ui::DBGrid* grade, platform::db::Query& lista, const NomesLista& nomes)
    : QObject(grade), grade_(grade), lista_(lista), pergunta_(nomes.pergunta)
{
    const QString s = nomes.sufixo;
    Adiciona = Botao(pai, QStringLiteral("b_adiciona") + s, QStringLiteral("&Adiciona"), QStringLiteral("adiciona"), 100);
    Modifica = Botao(pai, QStringLiteral("b_modifica") + s, QStringLiteral("&Modifica"), QStringLiteral("altera"), 100);
    Exclui = Botao(pai, QStringLiteral("b_exclui") + s, QStringLiteral("&Exclui"), QStringLiteral("exclui"), 100);
    if (!nomes.dica.isEmpty()) {
        Adiciona->setToolTip(QStringLiteral("Inclui ") + nomes.dica);
        Modifica->setToolTip(QStringLiteral("Altera ") + nomes.dica);
        Exclui->setToolTip(QStringLiteral("Exclui ") + nomes.dica);
    }

    // The menu suffix wins, then the button suffix, then "1". With both empty the names are
    // b_adiciona, PopupMenu1 and Adiciona1.
    const QString n = !nomes.sufixoMenu.isEmpty() ? nomes.sufixoMenu : s.isEmpty() ? QStringLiteral("1") : s;
    Menu = new ui::PopupMenu(grade);
    Menu->setObjectName(QStringLiteral("PopupMenu") + n);
    Adiciona1 = Menu->AddItem(QStringLiteral("Adiciona") + n, QStringLiteral("&Adiciona"), nomes.atalhoAdiciona, grade);
    Modifica1 = Menu->AddItem(QStringLiteral("Modifica") + n, QStringLiteral("&Modifica"), nomes.atalhoModifica, grade);
    Exclui1 = Menu->AddItem(QStringLiteral("Exclui") + n, QStringLiteral("&Exclui"), nomes.atalhoExclui, grade);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the position in viewport coordinates, so the viewport does
    // the mapping; the grid itself would be off by its frame and headers.
    connect(grade, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { Menu->popup(grade_->viewport()->mapToGlobal(p)); });

    Adiciona->OnClick = [this](QObject*) { Novo(); };
    Modifica->OnClick = [this](QObject*) { Altera(); };
    Exclui->OnClick = [this](QObject*) { Remove(); };
    // Going through the button means that a form replacing the button's OnClick changes the menu
    // entry and shortcut with it.
    Adiciona1->OnClick = [this](QObject*) { Adiciona->Click(); };
    Modifica1->OnClick = [this](QObject*) { Modifica->Click(); };
    Exclui1->OnClick = [this](QObject*) { Exclui->Click(); };
    // A list without a modify command has its rows typed in the grid: a double click opens the cell there.
    grade->OnDblClick = [this](QObject*) {
        if (!Modifica->isHidden()) Modifica->Click();
        else if (grade_->currentIndex().isValid()) grade_->edit(grade_->currentIndex());
    };
    grade->installEventFilter(this);
}

// The column is built once and reused, because a layout can have only one parent; place it either
// directly or through aoLado, not both.
QVBoxLayout* ListaDependente::botoes()
{
    if (!botoes_) botoes_ = ColunaBotoes({Adiciona, Modifica, Exclui});
    return botoes_;
}

QHBoxLayout* ListaDependente::aoLado(QWidget* pai) { return ListaComBotoes(pai, grade_, botoes()); }

QVBoxLayout* ColunaBotoes(std::initializer_list<QWidget*> botoes)
{
    auto* v = new QVBoxLayout;
    for (QWidget* b : botoes)
        if (b) v->addWidget(b);
    v->addStretch(1);
    return v;
}

// Passing pai to the constructor installs the layout on it, so pai must not have one already. The
// list takes all the spare width.
QHBoxLayout* ListaComBotoes(QWidget* pai, QWidget* lista, QLayout* botoes)
{
    auto* h = new QHBoxLayout(pai);
    h->addWidget(lista, 1);
    h->addLayout(botoes);
    return h;
}

// The entry of the list whose shortcut is the key and is also claimed by an
// action of a control around the grid (the form's): Qt would run neither.
ui::MenuItem* ListaDependente::disputado(const QKeyEvent& tecla) const
{
    const QKeySequence seq(tecla.keyCombination());
    for (ui::MenuItem* m : {Adiciona1, Modifica1, Exclui1}) {
        if (!m->shortcuts().contains(seq)) continue;
        for (QWidget* w = grade_->parentWidget(); w; w = w->parentWidget()) {
            for (QAction* a : w->actions())
                if (a != m && a->isEnabled() && a->shortcuts().contains(seq)) return m;
            // The search ends at the grid's own window, since actions of a window behind it do not
            // compete for the key.
            if (w->isWindow()) break;
        }
    }
    return nullptr;
}

// Works in two steps: ShortcutOverride notes the disputed entry in pendente_ and accepts the key,
// then the KeyPress that follows runs it.
bool ListaDependente::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grade_ && e->type() == QEvent::ShortcutOverride) {
        // Taking the override sends the key to the grid, which runs the list's entry.
        pendente_ = disputado(*static_cast<QKeyEvent*>(e));
        if (pendente_) e->accept();
        return pendente_ != nullptr;
    }
    if (watched == grade_ && e->type() == QEvent::KeyPress && pendente_) {
        ui::MenuItem* m = std::exchange(pendente_, nullptr);
        // The dispute is checked again because the key or the form's actions may differ by now; if
        // so, the grid handles the key normally.
        if (m != disputado(*static_cast<QKeyEvent*>(e))) return false;
        // A disabled entry still uses up the key, so the form's action does not run in its place.
        if (m->isEnabled()) m->trigger();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

// An unset callback counts as consent. GravaPai comes after the checks, so a refused command does
// not save the parent, and its false keeps the record from opening.
void ListaDependente::Novo()
{
    if (!Adiciona->isEnabled() || (Permite && !Permite())) return;
    if (GravaPai && !GravaPai()) return;
    if (AbreRegistro) AbreRegistro(true);
}

void ListaDependente::Altera()
{
    // Nothing to change in an empty list.
    if (!Modifica->isEnabled() || (Permite && !Permite()) || !lista_.Active() || lista_.IsEmpty()) return;
    if (GravaPai && !GravaPai()) return;
    if (AbreRegistro) AbreRegistro(false);
}

// An empty list goes to ExcluiListaVazia and stops there. Otherwise PodeExcluir may refuse before
// the user is asked; an empty question deletes without asking. The deletion itself is done by the
// first one available: ExcluiRegistro, Registro, or the dataset.
void ListaDependente::Remove()
{
    if (!Exclui->isEnabled() || (Permite && !Permite()) || !lista_.Active()) return;
    if (lista_.IsEmpty()) {
        if (ExcluiListaVazia) ExcluiListaVazia();
        return;
    }
    if (PodeExcluir && !PodeExcluir()) return;
    const QString pergunta = Registro ? Registro->PerguntaExclusao() : pergunta_;
    if (!pergunta.isEmpty() && ui::Dialogs::MessageDlg(pergunta, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    if (ExcluiRegistro) {
        ExcluiRegistro(lista_);
    } else if (Registro) {
        Registro->ExcluiConfirmado(lista_);
    } else {
        lista_.Delete();
        // With cached updates Delete only marks the row in memory; applying it in a transaction is
        // what sends it to the database.
        if (lista_.CachedUpdates()) ExecutaEmTransacao(lista_.database(), [this] { AplicaPendentes(lista_); });
    }
    if (AposExcluir) AposExcluir();
    grade_->setFocus(Qt::OtherFocusReason);
}

// Novo, Altera and Remove test only the buttons' state, so buttons and menu entries are switched
// together to keep what the menu shows in line with what runs.
void ListaDependente::Habilita(bool sim)
{
    for (ui::SpeedButton* b : {Adiciona, Modifica, Exclui}) b->setEnabled(sim);
    for (ui::MenuItem* m : {Adiciona1, Modifica1, Exclui1}) m->setEnabled(sim);
}

} // namespace korva::framework
