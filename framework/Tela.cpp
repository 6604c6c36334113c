#include "framework/Tela.h"
#include "platform/ui/Edits.h"

namespace korva::framework {

namespace ui = platform::ui;

void Habilita(QWidget* controle, bool sim)
{
    controle->setEnabled(sim);
    ui::SetColor(controle, sim ? ui::clWindow() : ui::clMenu());
}

void OrdemTab(const std::vector<QWidget*>& controles)
{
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
    edit->OnKeyDown = [botao](QObject*, int& key) {
        if (key != Qt::Key_F3 || !botao->isEnabled()) return;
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

void ExecutaEmTransacao(platform::db::Database& base, const std::function<void()>& passo)
{
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        passo();
        if (propria) base.Commit();
    } catch (...) {
        if (propria && base.InTransaction()) base.Rollback();
        throw;
    }
}

void AplicaPendentes(platform::db::DataSet& q)
{
    try {
        q.ApplyUpdates();
    } catch (...) {
        q.CancelUpdates();
        throw;
    }
    q.CommitUpdates();
}

} // namespace korva::framework
