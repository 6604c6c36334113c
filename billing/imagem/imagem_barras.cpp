/*
 * Draws the wide and narrow elements of a bar code as an 8-bit grayscale picture. The entry points
 * obtain the pattern from GerarBarras, size a white image with Largura and let Desenhar blacken
 * the bars; the pattern "Erro" gives a small picture of that word instead. Largura and Desenhar
 * must keep the same widths, because Desenhar writes to the pixel rows without checking their
 * bounds.
 */
#include "imagem_barras.h"

#include <QPainter>

namespace korva::billing {

namespace {
constexpr int kAltura = 50;

int Largura(const std::string& padrao) {
    int largura = 0;
    for (char c : padrao) largura += c == '1' ? 3 : 1;
    return largura;
}

// Paints the elements from column `x0`, each column `escala` pixels wide.
void Desenhar(QImage& imagem, const std::string& padrao, int x0, int escala) {
    int x = x0;
    for (std::size_t i = 0; i < padrao.size(); ++i) {
        const int colunas = (padrao[i] == '1' ? 3 : 1) * escala;
        if (i % 2 == 0) {  // elements at even positions are bars
            for (int y = 0; y < imagem.height(); ++y) {
                auto* linha = imagem.scanLine(y);
                // Grayscale8 holds one byte per pixel, so a column is also the byte's index in the
                // row.
                for (int k = 0; k < colunas; ++k) linha[x + k] = 0;
            }
        }
        x += colunas;
    }
}

QImage EmBranco(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_Grayscale8);
    imagem.fill(255);
    return imagem;
}
}  // namespace

QImage Imagem(const TcbCobCodBar& codigo) {
    const std::string padrao = codigo.GerarBarras();
    if (padrao == "Erro") {
        QImage imagem = EmBranco(40, kAltura);
        QPainter pintor(&imagem);
        pintor.setPen(Qt::black);
        pintor.drawText(QRect(0, 0, imagem.width(), imagem.height()), Qt::AlignLeft | Qt::AlignTop,
                        QStringLiteral("Erro"));
        return imagem;
    }
    QImage imagem = EmBranco(Largura(padrao), kAltura);
    Desenhar(imagem, padrao, 0, 1);
    return imagem;
}

QImage ImagemParaLeitura(const TcbCobCodBar& codigo, int escala, int altura) {
    const std::string padrao = codigo.GerarBarras();
    if (padrao == "Erro") return Imagem(codigo);
    escala = std::max(1, escala);
    // With escala 2 each margin is 20 pixels, so the pattern "0101" (8 columns) gives a width of
    // 16 + 40 = 56.
    const int margem = 10 * escala;
    QImage imagem = EmBranco(Largura(padrao) * escala + 2 * margem, std::max(1, altura));
    Desenhar(imagem, padrao, margem, escala);
    return imagem;
}

}  // namespace korva::billing
