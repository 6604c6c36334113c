#pragma once

// A panel of pictures laid two by two, each scaled to its cell keeping its
// proportions; more than four scroll. A click makes a picture the current
// one, a double click opens it.

#include <QImage>
#include <QScrollArea>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QGridLayout;
class QLabel;

namespace korva::framework {

class PainelFotos : public QScrollArea {
    Q_OBJECT
public:
    struct Foto {
        QVariant chave;
        QImage imagem;
        QString legenda;
    };
    explicit PainelFotos(QWidget* parent = nullptr);
    void Mostra(std::vector<Foto> fotos);
    int Quantidade() const { return int(fotos_.size()); }
    // The current picture's key (null when there is none).
    QVariant Atual() const;
    void SetAtual(int indice);
    // A picture clicked (its key) and double-clicked (its key, null on an empty panel).
    std::function<void(const QVariant&)> AoEscolher, AoAbrir;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void desenha();
    std::vector<Foto> fotos_;
    std::vector<QLabel*> celulas_;
    QGridLayout* grade_;
    int atual_ = -1;
};

// Runs `acao` when the widget is double-clicked.
void AoCliqueDuplo(QWidget* alvo, std::function<void()> acao);

} // namespace korva::framework
