/*
 * Base of the modal forms that insert, change, show or delete one record of a caller's query, with
 * two generations that differ in texts, shortcuts and the moment a field's exit check runs.
 * NovoRegistro and AlteraRegistro read the rights, undo an earlier read-only lock, put MainTable
 * in editing and block in ShowModal. Grava posts and applies the record inside a transaction or a
 * savepoint, then clears the cached updates. FormClose decides whether there is a change worth
 * asking about, and saves, discards or keeps the form open by the answer.
 */
#include "framework/DetailGrid.h"
#include "framework/LinhasPendentes.h"
#include "framework/Tela.h"

#include "framework/EntryGrid.h"
#include "framework/Rotinas.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>

#include <exception>

namespace korva::framework {

using platform::db::DataSetState;

namespace {

// Does nothing; it is the default that lets Grava and excluiComPergunta call OnCommit without
// testing for a handler.
void OnCommitPadrao(bool Exclusao) { (void)Exclusao; }

bool editing(const Query* q)
{
    return q && (q->State() == DataSetState::Edit || q->State() == DataSetState::Insert);
}

// A column the database found empty, named as the form shows it: the caption
// of the label of the control bound to it (else the field's own label), so the
// buyer reads "Descrição" where the table says NOME. Empty when no control of
// the form shows the column.
QString rotuloDaColuna(const QWidget& form, const Query& tabela, const QString& coluna)
{
    // The column is compared without regard to case, and the control must be bound to this very
    // dataset, since another query on the form may have a column of the same name.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const auto* d = dynamic_cast<const ui::DataAware*>(w);
        if (!d || d->DataField().compare(coluna, Qt::CaseInsensitive) != 0 || !d->DataSource()
            || d->DataSource()->dataSet() != &tabela)
            continue;
        for (const QLabel* l : form.findChildren<QLabel*>()) {
            if (l->buddy() != w) continue;
            QString t = l->text();
            // The accelerator mark and the final colon belong to the screen, not to the message:
            // "&Descrição:" becomes "Descrição".
            t.remove(QLatin1Char('&'));
            t = t.trimmed();
            if (t.endsWith(QLatin1Char(':'))) t.chop(1);
            if (!t.isEmpty()) return t;
        }
        // A display label equal to the column name tells the user nothing new, so the search goes
        // on to the next control.
        if (const platform::db::Field* f = d->Field(); f && f->DisplayLabel().compare(coluna, Qt::CaseInsensitive) != 0)
            return f->DisplayLabel();
    }
    return {};
}

// The database's not-null refusal, told with the field's label.
[[noreturn]] void comRotulo(const platform::DatabaseError& e, const QWidget& form, const Query& tabela)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("null value in column \"([^\"]+)\""))
                                          .match(e.technical());
    const QString rotulo = m.hasMatch() ? rotuloDaColuna(form, tabela, m.captured(1)) : QString();
    // With no match or no label the database's own error goes on unchanged. Otherwise only the
    // message is replaced; the technical text and the SQLSTATE are carried over.
    if (rotulo.isEmpty()) throw e;
    throw platform::DatabaseError(QStringLiteral("Campo obrigatório não informado: %1.").arg(rotulo), e.technical(),
                                  e.sqlState());
}

} // namespace

TF_DetailGridBase::TF_DetailGridBase(QWidget* owner, bool generation5)
    : TF_BaseForm(owner), siLang(this), generation5_(generation5)
{
    KeyPreview = true;
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    ClientLayout()->setContentsMargins(10, 10, 10, 10);

    const bool g5 = generation5;
    B_Novo = ToolBar1->AddButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                 g5 ? QStringLiteral("Gravar e inserir um registro") : QStringLiteral("Grava e insere um novo registro"),
                                 QStringLiteral("novo"));
    B_Grava = ToolBar1->AddButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                  g5 ? QStringLiteral("Gravar e fechar a tela") : QStringLiteral("Grava e fecha a tela"),
                                  QStringLiteral("grava"));
    B_Sair = ToolBar1->AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 g5 ? QStringLiteral("Fechar a janela") : QStringLiteral("Fechar a tela"), QStringLiteral("sair"));
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->AddItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("Insert"), this);
    Grava1 = PopupMenu1->AddItem(QStringLiteral("Grava1"), QStringLiteral("&Grava"), QStringLiteral("Ctrl+S"), this);
    PopupMenu1->AddSeparator();
    Sair1 = PopupMenu1->AddItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("Esc"), this);
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Grava1->OnClick = [this](QObject* s) { Grava1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    // Qt emits customContextMenuRequested only under this policy. The point comes in the form's
    // coordinates, hence mapToGlobal.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    PopupMenu2 = new ui::PopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->AddItem(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QStringLiteral("Insert"), nullptr);
    Modifica1 = PopupMenu2->AddItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                    g5 ? QStringLiteral("Enter") : QStringLiteral("Alt+Enter"), nullptr);
    Exclui1 = PopupMenu2->AddItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("Ctrl+Del"), nullptr);

    siLang.Name = g5 ? QStringLiteral("siLang_F_DetailGrid5") : QStringLiteral("siLang_F_DetailGrid2");
    siLang.AddString(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
                     QStringLiteral("Do you delete record?"));
    siLang.AddString(QStringLiteral("IDS_1"), QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                     QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
    siLang.AddCaption(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    siLang.AddCaption(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    siLang.AddCaption(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    siLang.AddCaption(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    siLang.AddCaption(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds"));
    siLang.AddCaption(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"));
}

QString TF_DetailGridBase::texto(const QString& id) const
{
    // The first generation speaks Portuguese only.
    if (!generation5_) {
        // Only the delete question is told apart here; another id gets the save question.
        if (id == QLatin1String("IDS_0")) return QStringLiteral("Deseja excluir registro?");
        return QStringLiteral("Dados alterados. Deseja gravar o registro?");
    }
    return siLang.String(id);
}

void TF_DetailGridBase::FormCreate()
{
    OnCommit = OnCommitPadrao;
    SavedObjectsCount = 0;
    // Both generations show their captions in the session's language.
    siLang.Apply();
}

void TF_DetailGridBase::FormShow()
{
    siLang.Apply();
    FocaPrimeiroCampo(FirstTabField);
}

bool FocaPrimeiroCampo(QWidget* campo)
{
    // A widget of a window not yet shown is not visible, so the call has an effect only once the
    // form is on screen.
    if (!campo || !campo->isEnabled() || !campo->isVisible()) return false;
    if (campo->focusPolicy() != Qt::NoFocus) {
        campo->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // A box of options (a radio group) takes the focus on its chosen option,
    // or its first one.
    QWidget* primeiro = nullptr;
    for (QWidget* w : campo->findChildren<QWidget*>()) {
        if (!w->isEnabled() || !w->isVisible() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // A checked button ends the search at once. Otherwise the first child that takes Tab is
        // kept, and the loop goes on in case a checked one follows.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isChecked()) {
            primeiro = w;
            break;
        }
        if (!primeiro) primeiro = w;
    }
    if (!primeiro) return false;
    primeiro->setFocus(Qt::OtherFocusReason);
    return true;
}

void TF_DetailGridBase::leDireitos()
{
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGridBase::desfazSomenteLeitura()
{
    // Slot 0 holds no control, only the ShowHandlerAttached flag; the controls start at slot 1.
    // The class name stored by FormActivate tells which property to put back.
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& s = SavedObjects[size_t(i)];
        if (i == 0) {
            ShowHandlerAttached = s.OnShow;
            continue;
        }
        if (!s.SavedObject) continue;
        if (s.SavedClass == QLatin1String("TSpeedButton")) {
            if (auto* b = qobject_cast<ui::SpeedButton*>(s.SavedObject)) b->setEnabled(s.Enabled);
        } else if (s.SavedClass == QLatin1String("TMenuItem")) {
            if (auto* m = qobject_cast<ui::MenuItem*>(s.SavedObject)) m->setEnabled(s.Enabled);
        } else if (s.SavedClass == QLatin1String("TDBGrid")) {
            if (auto* g = qobject_cast<ui::DBGrid*>(s.SavedObject)) g->SetReadOnly(s.ReadOnly);
        }
    }
    // Zeroing the count makes a second call harmless, as the saved states must be applied only
    // once.
    SavedObjectsCount = 0;
}

void TF_DetailGridBase::FormActivate()
{
    // Armed by AlteraRegistro when the user may not update. The flag is cleared at the end,
    // because a second pass would record the already disabled states as the originals and
    // desfazSomenteLeitura would then restore those.
    if (!SaveObjectsNow) return;
    // Read-only: nothing can be saved, but the fields stay readable.
    SavedObjects[0] = TSavedObject{};
    SavedObjects[0].OnShow = ShowHandlerAttached;
    ShowHandlerAttached = false;
    SavedObjectsCount = 1;
    const QList<QObject*> owned = findChildren<QObject*>();
    for (QObject* c : owned) {
        // The table has a fixed size: once it is full, the remaining controls are neither saved
        // nor locked.
        if (SavedObjectsCount >= int(SavedObjects.size())) break;
        TSavedObject s;
        s.SavedObject = c;
        // Only the exact class is locked, and the exit button and the exit menu item are left out
        // so that the window can still be closed.
        if (c->metaObject() == &ui::SpeedButton::staticMetaObject && c != B_Sair) {
            auto* b = static_cast<ui::SpeedButton*>(c);
            s.SavedClass = QStringLiteral("TSpeedButton");
            s.Enabled = b->isEnabled();
            b->setEnabled(false);
        } else if (c->metaObject() == &ui::MenuItem::staticMetaObject && c != Sair1) {
            auto* m = static_cast<ui::MenuItem*>(c);
            s.SavedClass = QStringLiteral("TMenuItem");
            s.Enabled = m->isEnabled();
            m->setEnabled(false);
        } else if (c->metaObject() == &ui::DBGrid::staticMetaObject) {
            auto* g = static_cast<ui::DBGrid*>(c);
            s.SavedClass = QStringLiteral("TDBGrid");
            s.ReadOnly = g->ReadOnly();
            g->SetReadOnly(true);
        } else {
            continue;
        }
        SavedObjects[size_t(SavedObjectsCount++)] = s;
    }
    SaveObjectsNow = false;
}

void TF_DetailGridBase::NovoRegistro(Query& MTable)
{
    if (generation5_) MainTable = &MTable;
    leDireitos();
    desfazSomenteLeitura();
    MainTable = &MTable;
    // A new record is not opened under the read-only lock, so a request left over from a change is
    // dropped before the form shows.
    SaveObjectsNow = false;
    Novo();
    ShowModal();
    // Runs after the window has closed. A record still in editing, for instance one whose only
    // changes were in display columns, is cancelled so the caller's query does not stay in edit
    // state.
    if (editing(MainTable)) MainTable->Cancel();
}

void TF_DetailGridBase::AlteraRegistro(Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    // Must run before the lock is armed again: FormActivate fills the slots from 0 and would
    // overwrite states not yet restored.
    desfazSomenteLeitura();
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    if (editing(MainTable)) MainTable->Cancel();
}

void TF_DetailGridBase::ConsultaRegistro(Query& MTable)
{
    MainTable = &MTable;
    // The enabled states are taken before the buttons go off. The fifth generation puts them back
    // as they were, while the other turns all four on whatever they had been. No edit is started
    // here, so the record is only shown.
    const bool grava = B_Grava->isEnabled(), novo = B_Novo->isEnabled();
    const bool grava1 = Grava1->isEnabled(), novo1 = Novo1->isEnabled();
    for (QObject* c : std::initializer_list<QObject*>{B_Grava, B_Novo}) static_cast<QWidget*>(c)->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    ShowModal();
    if (generation5_) {
        B_Grava->setEnabled(grava);
        B_Novo->setEnabled(novo);
        Grava1->setEnabled(grava1);
        Novo1->setEnabled(novo1);
    } else {
        B_Grava->setEnabled(true);
        B_Novo->setEnabled(true);
        Grava1->setEnabled(true);
        Novo1->setEnabled(true);
    }
}

void TF_DetailGridBase::Novo()
{
    MainTable->Append();
}

void TF_DetailGridBase::Altera()
{
    MainTable->Edit();
}

void TF_DetailGridBase::Cancela()
{
    if (MainTable) MainTable->CancelUpdates();
}

void TF_DetailGridBase::Grava()
{
    // The other generation runs the exit check in its callers, before Grava, so here it would run
    // twice.
    if (!generation5_) ExecutaOnExit();
    // Rows typed into the form's lists are saved with the record.
    PostaLinhasPendentes(*this, MainTable);
    platform::db::Database& db = MainTable->database();
    // In a transaction an enclosing form holds (the partner's), a refusal
    // undoes this save alone, behind a savepoint: what the form wrote before
    // stays written.
    const bool envolvida = db.InTransaction();
    if (!envolvida) db.StartTransaction();
    // Common path after a refusal. Only a transaction started here is rolled back. Altera then
    // returns the record to editing, which Post had ended, and its own failure is swallowed so
    // that the first error is the one reported.
    auto volta = [&] {
        if (!envolvida && db.InTransaction()) db.Rollback();
        // The buyer's typing is still there, in editing.
        try {
            Altera();
        } catch (...) {
        }
    };
    try {
        // OnCommit runs inside the same unit as the record: if it throws, the record's changes are
        // undone with it.
        const auto grava = [&] {
            MainTable->Post();
            MainTable->ApplyUpdates();
            OnCommit(false);
        };
        if (envolvida) db.Savepoint(grava);
        else grava();
        if (db.InTransaction()) db.Commit();
    } catch (const platform::DatabaseError& e) {
        volta();
        // 23502 is the SQLSTATE of a not-null violation. comRotulo does not return: it throws
        // either the friendlier error or the same one.
        if (e.sqlState() == QLatin1String("23502")) comRotulo(e, *this, *MainTable);
        throw;
    } catch (...) {
        volta();
        throw;
    }
    // Reached only when nothing above threw, so a refused save keeps its pending changes for
    // another try.
    MainTable->CommitUpdates();
}

void TF_DetailGridBase::excluiComPergunta(Query& MTable, int resposta)
{
    // An answer other than Yes leaves the query untouched, and MainTable keeps its former value.
    if (resposta != ui::mrYes) return;
    MainTable = &MTable;
    platform::db::Database& db = MainTable->database();
    const bool envolvida = db.InTransaction();
    if (!envolvida) db.StartTransaction();
    try {
        const auto exclui = [&] {
            MainTable->Delete();
            MainTable->ApplyUpdates();
            OnCommit(true);
        };
        if (envolvida) db.Savepoint(exclui);
        else exclui();
        if (db.InTransaction()) db.Commit();
    } catch (...) {
        if (!envolvida && db.InTransaction()) db.Rollback();
        // The deletion is still in the cache after a refusal; cancelling the updates takes it out,
        // so it is not applied with a later save.
        Cancela();
        throw;
    }
    MainTable->CommitUpdates();
}

void TF_DetailGridBase::ExecutaOnExit()
{
    auto* edit = qobject_cast<ui::DBEdit*>(ActiveControl());
    if (!edit) return;
    // The handler is taken off the edit because moving the focus away would fire it as well.
    // Called directly below, it runs once and its exception reaches the caller, which can then
    // stop the save.
    ui::Notify handler = std::move(edit->OnExit);
    edit->OnExit = nullptr;
    // Puts the handler and the focus back on every way out, an exception included. It refers to
    // the local handler, which is declared earlier and so destroyed later.
    struct Restore {
        ui::DBEdit* e;
        ui::Notify& h;
        ~Restore()
        {
            e->OnExit = std::move(h);
            if (e->isVisible() && e->isEnabled()) e->setFocus(Qt::OtherFocusReason);
        }
    } restore{edit, handler};
    SetActiveControl(nullptr);
    if (handler) handler(edit);
}

namespace {

// The columns the dataset's update object writes; empty when its statements
// name none (every column then counts).
QSet<QString> colunasGravadas(const Query& q)
{
    QSet<QString> gravadas;
    if (platform::db::UpdateSQL* u = q.UpdateObject()) {
        // The look-behind keeps casts out: from "set QTD = :QTD::numeric where ID = :OLD_ID" only
        // QTD is taken, because "::numeric" is no parameter and the OLD_ names, which carry former
        // values, are dropped below.
        static const QRegularExpression parametro(QStringLiteral("(?<![:\\w]):(\\w+)"));
        for (platform::db::UpdateKind k : {platform::db::UpdateKind::Insert, platform::db::UpdateKind::Modify}) {
            const QString sql = u->SQL(k).Text();
            for (auto it = parametro.globalMatch(sql); it.hasNext();) {
                const QString nome = it.next().captured(1).toUpper();
                if (!nome.startsWith(QStringLiteral("OLD_"))) gravadas.insert(nome);
            }
        }
    }
    return gravadas;
}

// The columns of the dataset the buyer changed through the form's controls:
// a code typed into a display column, whose exit sets the stored id, is one.
QSet<QString> colunasDigitadas(const QWidget& form, const Query& q)
{
    QSet<QString> digitadas;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const auto* d = dynamic_cast<const ui::DataAware*>(w);
        // Names go in upper case, as in colunasGravadas, so that alteraGravado can look a field up
        // in both sets.
        if (d && d->Typed() && d->DataSource() && d->DataSource()->dataSet() == &q) digitadas.insert(d->DataField().toUpper());
    }
    return digitadas;
}

// Whether the record being edited holds a change to save: a display column
// filled in (a description, a code copied from another form) is none, a
// column the buyer typed into is. A record posted into the cache before, or
// another pending row, still asks.
bool alteraGravado(const Query& q, const QSet<QString>& digitadas)
{
    // The comparison of values is made only for a row in editing that has no cached change yet; an
    // insert, or a row already posted to the cache, counts as changed at once.
    if (q.State() != platform::db::DataSetState::Edit || q.GetUpdateStatus() != platform::db::UpdateStatus::Unmodified) return true;
    const QSet<QString> gravadas = colunasGravadas(q);
    for (int i = 0; i < q.FieldCount(); ++i) {
        const auto& f = q.Fields(i);
        const QString nome = f.FieldName().toUpper();
        // Example: if the statements write CODIGO_EMPRESA and the form filled in RAZAO_SOCIAL by
        // itself, a new RAZAO_SOCIAL is passed over, while a new CODIGO_EMPRESA counts. Had the
        // user typed in RAZAO_SOCIAL, it would count too.
        if (f.Calculated() || (!gravadas.isEmpty() && !gravadas.contains(nome) && !digitadas.contains(nome))) continue;
        const QVariant agora = f.Value(), antes = f.OldValue();
        // A blob is compared by its bytes, with null kept apart from empty; the other types are
        // compared by their text.
        if (f.DataType() == platform::db::FieldType::Blob) {
            if (platform::VarIsNull(agora) != platform::VarIsNull(antes) || agora.toByteArray() != antes.toByteArray()) return true;
        } else if (platform::VarToStr(agora) != platform::VarToStr(antes)) {
            return true;
        }
    }
    return false;
}

} // namespace

void TF_DetailGridBase::FormClose(ui::CloseAction& action)
{
    // Without the right to update there is nothing to offer to save, so the form closes without a
    // question.
    if (!MainTable || NO_Update) return;
    // A value a field refuses (letters in a number, no such date) is a change
    // still to keep or discard: closing asks about it instead of repeating the
    // refusal, and what was typed stays until it is discarded.
    std::exception_ptr recusa;
    try {
        // The exit check comes first, since it may set other fields of the record; UpdateRecord
        // then brings in what is still only in a control.
        if (generation5_ && editing(MainTable)) ExecutaOnExit();
        // What is typed in a field but not yet written counts as a change too.
        if (MainTable->CachedUpdates()) MainTable->UpdateRecord();
    } catch (const platform::DatabaseError&) {
        throw;
    } catch (const platform::Error&) {
        recusa = std::current_exception();
    }
    // With no cached updates there is no question to ask: a refused value is thrown again, and
    // otherwise the form closes.
    if (!MainTable->CachedUpdates()) {
        if (recusa) std::rethrow_exception(recusa);
        return;
    }
    // Only a stored value asks, or a row typed into a list and not posted.
    const bool linhas = recusa || LinhasPendentes(*this, MainTable);
    // A refused value or an unposted list row skips both tests and goes straight to the question.
    // For the rest, first comes whether anything changed at all, then whether the change touches a
    // column that is stored or was typed.
    if (!linhas && !MainTable->UpdatesPending() && !RegistroAlterado(MainTable)) return;
    if (!linhas && !alteraGravado(*MainTable, colunasDigitadas(*this, *MainTable))) return;
    const int answer = ui::Dialogs::MessageDlg(texto(QStringLiteral("IDS_1")), ui::MsgDlgType::Confirmation, ui::mbYesNoCancel);
    if (answer == ui::mrYes) {
        try {
            Grava();
        } catch (...) {
            // Set before the error goes on, so a failed save leaves the window open with the
            // typing in it.
            action = ui::CloseAction::None;
            throw;
        }
    } else if (answer == ui::mrNo) {
        Cancela();
    } else {
        action = ui::CloseAction::None;
    }
}

void TF_DetailGridBase::FormKeyPress(int& key)
{
    NavegaEnter(*this, key, {true, true, false, false});
}

void TF_DetailGridBase::B_NovoClick(QObject* sender)
{
    if (generation5_) ExecutaOnExit();
    // If the save throws, Novo is not reached and the record stays on screen to be corrected.
    Grava();
    Novo();
    (void)sender;
    RunShowStep();
}

void TF_DetailGridBase::B_GravaClick(QObject* sender)
{
    (void)sender;
    if (generation5_) ExecutaOnExit();
    // A refusal leaves by exception before Close, so the window closes only after a save that
    // worked.
    Grava();
    Close();
}

void TF_DetailGridBase::B_SairClick(QObject* sender)
{
    (void)sender;
    Close();
}

TF_DetailGrid2::TF_DetailGrid2(QWidget* owner) : TF_DetailGridBase(owner, false)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
}

void TF_DetailGrid2::ExcluiRegistro(Query& MTable)
{
    const int answer = ui::Dialogs::MessageDlg(texto(QStringLiteral("IDS_0")), ui::MsgDlgType::Confirmation, ui::mbYesNo);
    excluiComPergunta(MTable, answer);
}

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner) : TF_DetailGridBase(owner, true)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
}

void TF_DetailGrid5::ExcluiRegistro(Query& MTable, bool Pergunta, int Retorno)
{
    // Without the question, Retorno stands for the answer: mrYes deletes straight away, another
    // value does nothing.
    const int answer = Pergunta ? ui::Dialogs::MessageDlg(texto(QStringLiteral("IDS_0")), ui::MsgDlgType::Confirmation, ui::mbYesNo)
                                : Retorno;
    excluiComPergunta(MTable, answer);
}

void TF_DetailGrid5::CliqueTitulo(ui::DBGrid& grid, int column)
{
    ui::HourGlass wait;
    platform::db::Field* f = grid.ColumnField(column);
    Query* q = QueryDaGrade(grid);
    if (!f || !q) return;
    // Sorts by the clicked column, always in the same direction: a click on NOME gives ORDER BY
    // "NOME". The quotes make the database take the name exactly as the field has it.
    ReordenaLinhas(*q, QStringLiteral("ORDER BY \"%1\"").arg(f->FieldName()), MarcadorWhere::SemMarcadorOrderBy);
}

} // namespace korva::framework
