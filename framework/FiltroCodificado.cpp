/*
 * Pairs a numeric code box with a search button and a description label, laid out in one row.
 * Leaving the box or picking a code in the search leads to the same check, which looks up the
 * description and either shows it or puts back the last accepted code. Code 0 means no selection
 * and shows the neutral caption.
 */
#include "framework/FiltroCodificado.h"

#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>

namespace korva::framework {

namespace ui = platform::ui;

FiltroCodificado::FiltroCodificado(QWidget* pai, const QString& nome, Codificacao c, int largura)
    : QObject(pai), c_(std::move(c)), linha_(new QHBoxLayout)
{
    Edit = new ui::NumericEdit(pai);
    Edit->setObjectName(nome);
    Edit->setFixedWidth(largura);
    Edit->SetText(QStringLiteral("0"));
    Botao = BotaoPesquisa(pai, c_.nomeBotao.isEmpty() ? QStringLiteral("b_") + nome : c_.nomeBotao,
                          c_.hint.isEmpty() ? QStringLiteral("F3 Pesquisa") : c_.hint);
    Descricao = RotuloDescricao(pai, c_.nomeDescricao.isEmpty() ? QStringLiteral("lbl_desc_") + nome : c_.nomeDescricao);
    Descricao->SetCaption(c_.vazio);
    linha_->setSpacing(4);
    linha_->addWidget(Edit);
    linha_->addWidget(Botao);
    linha_->addSpacing(4);
    linha_->addWidget(Descricao, 1);
    PesquisaPorF3(Edit, Botao);
    Botao->OnClick = [this](QObject*) { Pesquisa(); };
    Edit->OnEnter = [this](QObject*) { anterior_ = Edit->Text(); };
    Edit->OnExit = [this](QObject*) { Verifica(); };
}

qint64 FiltroCodificado::Codigo() const { return qint64(TextoParaNumero(Edit->Text(), 0)); }

bool FiltroCodificado::Verifica()
{
    const qint64 codigo = Codigo();
    if (codigo == 0) {
        Descricao->SetCaption(c_.vazio);
        return true;
    }
    // A supplied lookup function takes precedence over the table lookup. An empty result is
    // refused only when an unknown-code message is configured; otherwise the code stays with a
    // blank description.
    const QString d = c_.busca ? c_.busca(codigo) : RetornaCampo(c_.tabela, c_.descricao, c_.chave, QString(), codigo).toString();
    if (d.isEmpty() && !c_.desconhecido.isEmpty()) {
        ui::Dialogs::MessageDlg(c_.desconhecido, ui::MsgDlgType::Warning, ui::mbOK);
        Edit->SetText(anterior_.isEmpty() ? QStringLiteral("0") : anterior_);
        // Clearing this before the recursive call bounds it: with 99 typed over 12, the box
        // returns to 12, and if 12 is unknown too, the next pass falls back to 0, which is
        // accepted.
        anterior_.clear();
        Verifica();
        Edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    Descricao->SetCaption(d);
    anterior_ = Edit->Text();
    return true;
}

bool FiltroCodificado::Pesquisa()
{
    if (!Edit->isEnabled()) return false;
    const QVariant v = c_.pesquisar ? c_.pesquisar() : PesquisaCodigo(c_.pesquisa, c_.porPalavra);
    if (Vazio(v)) return false;
    Edit->SetText(v.toString());
    return Verifica();
}

void FiltroCodificado::Habilita(bool sim)
{
    Edit->setEnabled(sim);
    Botao->setEnabled(sim);
    // Disabling drops the code, so Codigo() then gives 0; enabling again does not bring it back.
    if (sim) return;
    Edit->SetText(QStringLiteral("0"));
    Descricao->SetCaption(c_.vazio);
}

} // namespace korva::framework
