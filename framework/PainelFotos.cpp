/*
 * Shows pictures in a scrolling grid of labels, two to a row, and keeps track of the current one.
 * Mostra swaps in a new set and builds one label per picture, so fotos_ and celulas_ share an
 * index that SetAtual, desenha and the event filter rely on. Clicks on the labels and on the
 * viewport reach one event filter, which moves the selection before it hands the current key to
 * AoEscolher or AoAbrir.
 */
#include "framework/PainelFotos.h"

#include "platform/ui/Exceptions.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

namespace korva::framework {

namespace {
// A filter object that is a child of the widget it watches, so Qt deletes it along with that
// widget and AoCliqueDuplo need not keep the pointer.
class Duplo : public QObject {
public:
    Duplo(QWidget* alvo, std::function<void()> acao) : QObject(alvo), acao_(std::move(acao)) { alvo->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // What the action raises goes to the error handling, not through Qt's event dispatch.
        if (e->type() == QEvent::MouseButtonDblClick && acao_) platform::ui::guarded(acao_);
        // The event is not consumed: the widget still gets its own double click.
        return false;
    }

private:
    std::function<void()> acao_;
};
} // namespace

void AoCliqueDuplo(QWidget* alvo, std::function<void()> acao) { new Duplo(alvo, std::move(acao)); }

PainelFotos::PainelFotos(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("PainelFotos"));
    setWidgetResizable(true);
    auto* dentro = new QWidget(this);
    grade_ = new QGridLayout(dentro);
    grade_->setContentsMargins(2, 2, 2, 2);
    grade_->setSpacing(4);
    setWidget(dentro);
    viewport()->installEventFilter(this);
}

QVariant PainelFotos::Atual() const { return atual_ >= 0 && atual_ < Quantidade() ? fotos_[atual_].chave : QVariant(); }

void PainelFotos::SetAtual(int indice)
{
    // An index out of range moves to the nearest picture: with three pictures, 7 becomes 2 and -5
    // becomes 0. With none, the index is -1 and Atual() gives a null key.
    atual_ = fotos_.empty() ? -1 : std::clamp(indice, 0, Quantidade() - 1);
    for (int i = 0; i < int(celulas_.size()); ++i)
        celulas_[i]->setStyleSheet(i == atual_ ? QStringLiteral("QLabel { border: 2px solid palette(highlight); }")
                                               : QStringLiteral("QLabel { border: 1px solid palette(mid); }"));
}

void PainelFotos::Mostra(std::vector<Foto> fotos)
{
    fotos_ = std::move(fotos);
    // Deleted later, not at once, because a callback run from a click on one of these labels may
    // call Mostra while that label's event is still being delivered.
    for (QLabel* l : celulas_) l->deleteLater();
    celulas_.clear();
    for (int i = 0; i < Quantidade(); ++i) {
        auto* l = new QLabel(widget());
        l->setObjectName(QStringLiteral("Foto%1").arg(i + 1));
        l->setAlignment(Qt::AlignCenter);
        l->setToolTip(fotos_[i].legenda);
        l->installEventFilter(this);
        grade_->addWidget(l, i / 2, i % 2);
        celulas_.push_back(l);
    }
    SetAtual(0);
    desenha();
}

void PainelFotos::desenha()
{
    // Two by two fill the visible area.
    const QSize area = viewport()->size();
    // The 12 covers both margins and the gap (2 + 2 + 4) with 4 pixels to spare: a viewport 412
    // wide gives cells 200 wide.
    const QSize celula((area.width() - 12) / 2, (area.height() - 12) / 2);
    if (celula.width() <= 0 || celula.height() <= 0) return;
    for (int i = 0; i < int(celulas_.size()); ++i) {
        celulas_[i]->setFixedSize(celula);
        const QImage& img = fotos_[i].imagem;
        celulas_[i]->setPixmap(img.isNull() ? QPixmap()
                                            : QPixmap::fromImage(img.scaled(celula - QSize(4, 4), Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation)));
        // setText drops the label's pixmap, so the caption is set only where there is no image.
        if (img.isNull()) celulas_[i]->setText(fotos_[i].legenda);
    }
}

// The cells have a fixed size, so a new panel size reaches them only through desenha.
void PainelFotos::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    desenha();
}

bool PainelFotos::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return QScrollArea::eventFilter(watched, e);
    const auto it = std::find(celulas_.begin(), celulas_.end(), watched);
    if (it != celulas_.end()) {
        // Selected before the callbacks run, so Atual() already gives the key of the picture
        // clicked.
        SetAtual(int(it - celulas_.begin()));
        if (e->type() == QEvent::MouseButtonPress && AoEscolher) platform::ui::guarded([this] { AoEscolher(Atual()); });
    }
    if (e->type() == QEvent::MouseButtonDblClick && AoAbrir) platform::ui::guarded([this] { AoAbrir(Atual()); });
    return QScrollArea::eventFilter(watched, e);
}

} // namespace korva::framework
