#pragma once

// The buttons of a dependent list: "Adiciona", "Modifica" and "Exclui" beside
// a grid, the same entries in its pop-up menu, double click (and Enter) for
// "Modifica", Insert and Delete keys for the other two. The screen gives the
// record dialog; the kit asks before deleting and writes the delete.
// While the grid has the focus its keys are the list's, even where the form
// has the same shortcut (a record form's "Novo" on Insert).
//
//     auto* pagamentos = new ListaDependente(GroupBoxPagamento, DBGrid2, Q_Pagamento, {.sufixo = u"2"_s});
//     pagamentos->AbreRegistro = [this](bool novo) { F_Pagamento->novo = novo; F_Pagamento->ShowModal(); };
//     pagamentos->GravaPai = [this] { return GravaOrdem(); };   // optional
//     pagamentos->Registro = F_Pagamento;  // optional: the dialog's delete question and commit
//     pagamentos->Permite = [this] { return Editando(Q_Ordem); }; // optional
//     layout->addLayout(pagamentos->botoes());

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class QKeyEvent;
class QLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace korva::framework {

class TF_DetailGridBase;

struct NomesLista {
    QString sufixo{};                                 // b_adiciona<sufixo>, Adiciona1 ... when empty
    QString sufixoMenu{};                             // PopupMenu<n>, Adiciona<n>...: the sufixo (or "1") when empty
    QString atalhoAdiciona = QStringLiteral("Ins");
    QString atalhoModifica = QStringLiteral("Enter");
    QString atalhoExclui = QStringLiteral("Del");
    QString pergunta = QStringLiteral("Deseja excluir registro?"); // empty: deleted without a question
    QString dica{};                                   // the buttons' hints "Inclui <dica>", "Altera <dica>", "Exclui <dica>"
};

class ListaDependente : public QObject {
    Q_OBJECT
public:
    ListaDependente(QWidget* pai, platform::ui::DBGrid* grade, platform::db::Query& lista, const NomesLista& nomes = {});

    platform::ui::SpeedButton* Adiciona;
    platform::ui::SpeedButton* Modifica;
    platform::ui::SpeedButton* Exclui;
    platform::ui::PopupMenu* Menu;
    platform::ui::MenuItem* Adiciona1;
    platform::ui::MenuItem* Modifica1;
    platform::ui::MenuItem* Exclui1;

    // The three buttons in a column, ending in a stretch (a screen that
    // places them apart does not ask for it).
    QVBoxLayout* botoes();
    // The grid with the column of buttons beside it, laid on `pai` (a page
    // or a box without a layout yet).
    QHBoxLayout* aoLado(QWidget* pai);

    // Opens the record dialog on a new (true) or the current row.
    std::function<void(bool novo)> AbreRegistro;
    // Saves the parent record first; false stops the command.
    std::function<bool()> GravaPai;
    // Deletes the current row; by default the row goes and, with cached
    // updates, is written at once (a refused delete brings the row back).
    std::function<void(platform::db::Query&)> ExcluiRegistro;
    // The record dialog, when the delete is its own: its question (in its
    // language) and its delete (OnCommit in the delete's transaction, the
    // pending rows cancelled when it fails).
    TF_DetailGridBase* Registro = nullptr;
    // After a delete was written (the screen refreshes what follows the list).
    std::function<void()> AposExcluir;
    // Checked before the delete's question: false keeps the row (it says why).
    std::function<bool()> PodeExcluir;
    // The delete asked of an empty list (it says so); without it nothing happens.
    std::function<void()> ExcluiListaVazia;
    // When given, the commands run only while it says so (the parent being
    // edited); otherwise they do nothing.
    std::function<bool()> Permite;

    // The commands, as the buttons run them.
    void Novo();
    void Altera();
    void Remove();
    // All three on or off (the rights or the parent's state).
    void Habilita(bool sim);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    platform::ui::MenuItem* disputado(const QKeyEvent& tecla) const;
    platform::ui::MenuItem* pendente_ = nullptr;
    platform::ui::DBGrid* grade_;
    platform::db::Query& lista_;
    QString pergunta_;
    QVBoxLayout* botoes_ = nullptr;
};

// Buttons in a column ending in a stretch; the null ones (a list without that command) left out.
QVBoxLayout* ColunaBotoes(std::initializer_list<QWidget*> botoes);
// A list (a grid) taking the width of `pai` with the column of its buttons beside it.
QHBoxLayout* ListaComBotoes(QWidget* pai, QWidget* lista, QLayout* botoes);

} // namespace korva::framework
