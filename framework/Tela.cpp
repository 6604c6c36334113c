/*
 * Builds the controls screens repeat, runs the shared search dialogs and moves a list's edits to
 * the database. A list first gets its SQL from DeclaraEscrita, is shown in a GradeLista grid, has
 * its typed row posted by PostaLinhasPendentes and its changes sent by AplicaPendentes. The search
 * functions work on global dialog objects that must already exist. The pending-row functions find
 * their datasets by walking the grids inside a form, so a list without a grid there is not seen.
 */
#include "framework/Tela.h"
#include "framework/LinhasPendentes.h"
#include "framework/OperadorPesquisa.h"
#include "platform/ui/Edits.h"
#include "platform/core/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace korva::framework {

namespace ui = platform::ui;

void Habilita(QWidget* controle, bool sim)
{
    controle->setEnabled(sim);
    ui::SetColor(controle, sim ? ui::clWindow() : ui::clMenu());
}

void OrdemTab(const std::vector<QWidget*>& controles)
{
    // Links neighbours pairwise: A, B, C gives (A, B) then (B, C). The calls must run in that
    // sequence, because each one places its second widget right after its first. A list of none or
    // one does nothing.
    for (size_t i = 1; i < controles.size(); ++i) QWidget::setTabOrder(controles[i - 1], controles[i]);
}

ui::SpeedButton* BotaoPesquisa(QWidget* parent, const QString& nome, const QString& hint, const QString& glyph)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(nome);
    b->SetHint(hint);
    b->SetGlyph(glyph);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(24, 24);
    return b;
}

void PesquisaPorF3(ui::Edit* edit, ui::SpeedButton* botao)
{
    // This replaces a handler set on the edit earlier, and it holds the button by plain pointer,
    // so the button must live as long as the edit can receive keys. With the button disabled, the
    // key passes on untouched.
    edit->OnKeyDown = [botao](QObject*, int& key) {
        if (key != Qt::Key_F3 || !botao->isEnabled()) return;
        // The key is a reference: zeroing it marks it as used, and this comes before the click
        // because the click may open a dialog.
        key = 0;
        botao->Click();
    };
}

ui::SpeedButton* Botao(QWidget* parent, const QString& nome, const QString& caption, const QString& glyph, int larguraMinima,
                       const QString& hint)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(nome);
    b->SetCaption(caption);
    if (!glyph.isEmpty()) b->SetGlyph(glyph);
    b->setToolButtonStyle(glyph.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    if (!hint.isEmpty()) b->SetHint(hint);
    b->setMinimumWidth(larguraMinima);
    return b;
}

ui::Label* Rotulo(QWidget* parent, const QString& caption, QWidget* buddy)
{
    auto* l = new ui::Label(caption, parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

ui::Label* RotuloDescricao(QWidget* parent, const QString& nome)
{
    auto* l = new ui::Label(QString(), parent);
    l->setObjectName(nome);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(150);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

namespace {

QVariant escolhido(const QVariant& v) { return v.isValid() ? v : QVariant(); }

} // namespace

void Maiusculas(QLineEdit* edit) { ui::SetCharCase(edit, ui::CharCase::Upper); }
void Minusculas(QLineEdit* edit) { ui::SetCharCase(edit, ui::CharCase::Lower); }

QVariant PesquisaCodigo(const QString& sql, bool porPalavra, int coluna)
{
    // The dialog object is shared by every caller, so the SQL, result column and word mode are all
    // set again on each call. The query is closed before its text is changed.
    auto* p = F_PesquisaGlobal;
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    p->ResultField = coluna;
    p->WordSearch = porPalavra;
    return p->Open();
}

QVariant PesquisaCodigo2(const QString& sql, int coluna, int campoPadrao, int operadorPadrao, const QVariantMap& valores)
{
    return escolhido(F_PesquisaGlobal2->Open(sql, coluna, campoPadrao, operadorPadrao, TF_PesquisaGlobal2::pgWordSearch, valores));
}

QVariant PesquisaCodigo5(const QString& sql, int coluna, int campoPadrao, int operadorPadrao, const QString& ordem,
                         const QVariantMap& valores)
{
    return escolhido(F_PesquisaGlobal5->Open(sql, coluna, campoPadrao, operadorPadrao, TF_PesquisaGlobal5::pgWordSearch, ordem, valores));
}

// Turns an operator into its place in this dialog's own list, counted from 1. The names follow the
// order of the Operador values, which index the array, so the two must change together. If
// "Iniciado" is the second entry, findText gives 1 and the result is 2; a name not in the list
// falls back to 1.
int PosicaoOperador(const TF_PesquisaGlobalOperador& dialogo, Operador operador)
{
    static const char* const nomes[] = {"Contendo", "Iniciado", "Finalizado", "="};
    const int i = dialogo.ComboBox2->findText(QString::fromLatin1(nomes[int(operador)]));
    return i < 0 ? 1 : i + 1;
}

QVariant PesquisaCodigo2(const QString& sql, int coluna, int campoPadrao, Operador operador, const QVariantMap& valores)
{
    // The position is an int, so this reaches the overload above and does not call itself. It is
    // read from the same dialog that then runs the search.
    return PesquisaCodigo2(sql, coluna, campoPadrao, PosicaoOperador(*F_PesquisaGlobal2, operador), valores);
}

QVariant PesquisaCodigo5(const QString& sql, int coluna, int campoPadrao, Operador operador, const QString& ordem,
                         const QVariantMap& valores)
{
    return PesquisaCodigo5(sql, coluna, campoPadrao, PosicaoOperador(*F_PesquisaGlobal5, operador), ordem, valores);
}

void ExecutaEmTransacao(platform::db::Database& base, const std::function<void()>& passo)
{
    // Inside an open transaction a failure undoes only this step.
    base.Savepoint(passo);
}

void AplicaPendentes(platform::db::DataSet& q)
{
    try {
        q.ApplyUpdates();
    } catch (...) {
        // The pending changes are dropped before the same exception goes on to the caller, who
        // still learns of the failure. CommitUpdates is reached only when ApplyUpdates did not
        // throw.
        q.CancelUpdates();
        throw;
    }
    q.CommitUpdates();
}

void DeclaraEscrita(platform::db::UpdateSQL& upd, const QString& tag, const QString& tabela, const QStringList& colunas,
                    bool altera)
{
    // The list must have at least one column. The key's name is also put as it stands after :OLD_,
    // so it should be a plain, unquoted name.
    const QString chave = colunas.first();
    QStringList valores, sets;
    for (const QString& c : colunas) {
        const QString parametro = QStringLiteral(":") + (c.startsWith(u'"') ? c.mid(1, c.size() - 2).toUpper() : c);
        // valores is still empty only on the first pass, which keeps the key out of the SET list.
        // Columns ID and "default" give VALUES (:ID, :DEFAULT) and SET "default" = :DEFAULT, with
        // WHERE ID = :OLD_ID.
        if (!valores.isEmpty()) sets << c + QStringLiteral(" = ") + parametro;
        valores << parametro;
    }
    upd.InsertSQL().SetText(QStringLiteral("%1 INSERT INTO %2 (%3)\nVALUES (%4)")
                                .arg(tag, tabela, colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    if (altera)
        upd.ModifySQL().SetText(
            QStringLiteral("%1 UPDATE %2 SET %3\n WHERE %4 = :OLD_%4").arg(tag, tabela, sets.join(QStringLiteral(", ")), chave));
    upd.DeleteSQL().SetText(QStringLiteral("%1 DELETE FROM %2 WHERE %3 = :OLD_%3").arg(tag, tabela, chave));
}

platform::ui::DBGrid* GradeLista(QWidget* pai, const QString& nome, platform::db::DataSource* ds, QList<platform::ui::GridColumn> colunas,
                                 bool somenteLeitura, bool ultimaOcupaSobra)
{
    auto* g = new platform::ui::DBGrid(pai);
    g->setObjectName(nome);
    g->SetDataSource(ds);
    // colunas is a copy, so the caller's list keeps its own Stretch values. The flag has to be set
    // before SetColumns receives the list.
    if (ultimaOcupaSobra && !colunas.isEmpty()) colunas.last().Stretch = true;
    g->SetColumns(colunas);
    g->SetReadOnly(somenteLeitura);
    return g;
}

void DeclaraEscrita(platform::db::DataSet& lista, platform::db::UpdateSQL& upd, const QString& tag, const QString& tabela,
                    const QStringList& colunas, bool altera)
{
    lista.SetCachedUpdates(true);
    // The dataset receives the address of upd, so upd must stay alive while the list can still
    // write through it.
    lista.SetUpdateObject(&upd);
    DeclaraEscrita(upd, tag, tabela, colunas, altera);
}

namespace {

struct LinhaPendente {
    platform::ui::DBGrid* grade;
    platform::db::DataSet* linhas;
};

// Collects the editable lists with typed but unposted changes, one entry per dataset. It is more
// than a query: it pushes editor text into fields and cancels untouched new rows, so its callers
// change the form's state too.
std::vector<LinhaPendente> linhasPendentes(QWidget& form, const platform::db::DataSet* exceto)
{
    std::vector<LinhaPendente> out;
    for (auto* g : form.findChildren<platform::ui::DBGrid*>()) {
        platform::db::DataSet* d = g->DataSource() ? g->DataSource()->dataSet() : nullptr;
        if (!d || d == exceto || g->ReadOnly() || !d->Active() || !Editando(*d)) continue;
        bool repetida = false;
        // Two grids may show the same dataset; the first one found stands for it, so the row is
        // counted and posted once.
        for (const auto& p : out) repetida = repetida || p.linhas == d;
        if (repetida) continue;
        // The text still in a cell's editor goes into its field first.
        d->UpdateRecord();
        if (d->Modified()) out.push_back({g, d});
        // A new row nobody typed into is no change.
        else if (d->State() == platform::db::DataSetState::Insert) d->Cancel();
    }
    return out;
}

// Brings the page that holds the grid to the front and focuses it.
void mostra(platform::ui::DBGrid* g)
{
    // Climbs to the top of the window, turning every stacked page on the way to the one that holds
    // the grid, so nested stacks are handled too.
    for (QWidget* w = g; w && w->parentWidget(); w = w->parentWidget())
        if (auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget())) pilha->setCurrentWidget(w);
    if (g->isVisible()) g->setFocus(Qt::OtherFocusReason);
}

} // namespace

int LinhasPendentes(QWidget& form, const platform::db::DataSet* exceto)
{
    return int(linhasPendentes(form, exceto).size());
}

void PostaLinhasPendentes(QWidget& form, const platform::db::DataSet* exceto)
{
    // The entries are gathered before the first Post. Posting stops at the first refusal that
    // leaves a row in edit, and rows posted before it stay posted.
    for (const auto& p : linhasPendentes(form, exceto)) {
        try {
            p.linhas->Post();
        } catch (const platform::Abort&) {
            // A list that drops an incomplete row itself: nothing is left to save.
            if (!p.linhas->Active() || !Editando(*p.linhas)) continue;
            // The list refused without a word (its required cells are empty).
            mostra(p.grade);
            platform::ui::Dialogs::MessageDlg(
                QStringLiteral("Há uma linha digitada na lista e não gravada: complete-a ou tecle Esc para descartá-la."),
                platform::ui::MsgDlgType::Warning, platform::ui::mbOK);
            throw;
        } catch (...) {
            mostra(p.grade);
            throw;
        }
    }
}

} // namespace korva::framework
