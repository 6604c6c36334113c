#pragma once

// Picture files as a buyer may choose them, written by libjpeg: plain,
// CMYK, cut short, or with a header that claims a huge image.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <functional>
#include <vector>
#include <jpeglib.h>

namespace korva::test {

// A JPEG of one colour written by libjpeg: RGB, or CMYK with Adobe's marker
// (its inks inverted, as Adobe writes them).
inline QByteArray jpegDe(int largura, int altura, std::array<int, 4> cor, bool cmyk = false)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* saida = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&c, &saida, &tamanho);
    c.image_width = JDIMENSION(largura);
    c.image_height = JDIMENSION(altura);
    c.input_components = cmyk ? 4 : 3;
    c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> linha(size_t(largura) * size_t(c.input_components));
    for (size_t i = 0; i < linha.size(); ++i) linha[i] = static_cast<unsigned char>(cor[i % size_t(c.input_components)]);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = linha.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(saida), qsizetype(tamanho));
    jpeg_destroy_compress(&c);
    std::free(saida);
    return bytes;
}

// A small JPEG whose header claims 60000 x 60000 pixels (10.8 GB as RGB).
inline QByteArray cabecalhoGigante()
{
    QByteArray b = jpegDe(16, 16, {200, 10, 10, 0});
    const qsizetype sof = b.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0) return {};
    for (qsizetype i : {sof + 5, sof + 7}) {
        b[i] = char(0xEA);
        b[i + 1] = char(0x60);
    }
    return b;
}

// The hostile and the unusual picture files a buyer may choose.
struct ArquivosDeImagem {
    QTemporaryDir pasta;
    QString gigante, truncado, cmyk;
    // Texts named as pictures, and a file over the 20 MB a picture may take.
    QString naoJpeg, naoBmp, grande;
    ArquivosDeImagem()
    {
        gigante = grava("gigante.jpg", cabecalhoGigante());
        const QByteArray inteiro = jpegDe(256, 192, {30, 120, 200, 0});
        truncado = grava("truncado.jpg", inteiro.left(inteiro.size() - 40)); // the scan cut short
        // Adobe's inverted inks: no cyan, full magenta and yellow, no black: red.
        cmyk = grava("cmyk.jpg", jpegDe(40, 30, {255, 0, 0, 255}, true));
        naoJpeg = grava("relatorio.jpg", QByteArray("Relatorio de compras\n"));
        naoBmp = grava("planilha.bmp", QByteArray("codigo;nome\n1;boi\n"));
        // A real JPEG start, then padding past the limit.
        grande = grava("grande.jpg", jpegDe(16, 16, {1, 2, 3, 0}) + QByteArray(21 * 1024 * 1024, '\0'));
    }
    // The photo files a form refuses, each with what its message says is wrong.
    struct Recusada {
        QString arquivo, motivo;
    };
    std::vector<Recusada> recusadas() const
    {
        return {{gigante, QStringLiteral("60000 x 60000 pixels")},
                {truncado, QStringLiteral("incompleto")},
                {naoJpeg, QStringLiteral("não é uma imagem JPEG válida")},
                {naoBmp, QStringLiteral("não é uma imagem BMP válida")},
                {grande, QStringLiteral("o limite é de 20 MB")}};
    }

private:
    QString grava(const char* nome, const QByteArray& bytes)
    {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
};

// The file's MD5 as PostgreSQL's md5() writes it.
inline QString md5(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
}

// The photo chosen through `escolhe` (the form's double click and the file
// dialog) into its frame: a good one is stored and shown; then each refused
// file ends in one error that says the photo is not stored, and why, and the
// good one is still shown.
inline void recusaCadaFoto(const ArquivosDeImagem& a, const QStringList& errors, const QLabel* quadro,
                           const std::function<void(const QString&)>& escolhe)
{
    escolhe(a.cmyk);
    ASSERT_EQ(errors, QStringList{});
    ASSERT_FALSE(quadro->pixmap().isNull());
    for (const ArquivosDeImagem::Recusada& r : a.recusadas()) {
        const qsizetype antes = errors.size();
        escolhe(r.arquivo);
        ASSERT_EQ(errors.size(), antes + 1) << r.arquivo.toStdString();
        EXPECT_TRUE(errors.last().contains(QStringLiteral("A foto não pode ser gravada")) && errors.last().contains(r.motivo))
            << errors.last().toStdString();
    }
    EXPECT_FALSE(quadro->pixmap().isNull());
}

} // namespace korva::test
