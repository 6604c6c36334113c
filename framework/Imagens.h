#pragma once

// Pictures read with libjpeg (and Qt for bitmaps), with the limits every
// stored picture keeps. CarregaImagemCampo and ImagemArmazenada (Rotinas.h)
// hold to them too: CarregaImagemCampo refuses, saying why, a file over them
// or one that does not decode whole.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace korva::framework {

// Pictures: at most 20 MB stored, 50 megapixels and 16384 pixels a side. A
// file over that is refused when it is chosen and when a stored one is read,
// before any of its pixels is: its header alone could ask for gigabytes.
inline constexpr int kLadoMaximoImagem = 16384;
inline constexpr qint64 kPixelsMaximosImagem = 50'000'000;
inline constexpr qint64 kBytesMaximosImagem = 20LL * 1024 * 1024;

// A stored picture by the file name kept beside it: a bitmap when the name
// holds "BMP" (any case), else a JPEG (read by libjpeg: RGB, grey, CMYK and
// YCCK). Scaled down on decoding while its longer side stays at least Lado
// pixels (0: full size), so a list of phone photos holds screen-sized ones.
// What cannot be shown comes back as a null image with the reason.
struct ImagemLida {
    QImage imagem;
    QString erro;    // for the user, empty when the picture was read
    QString tecnico; // libjpeg's or Qt's own text
};
ImagemLida LeImagemArmazenada(const QByteArray& Bytes, const QString& NomeArquivo, int Lado = 1024);
// Why a picture file of so many bytes may not be stored (empty: it may).
QString TamanhoImagemExcedido(qint64 Bytes);
// Why these bytes may not be stored as a picture (empty: they may).
QString ProblemaImagem(const QByteArray& Bytes, const QString& NomeArquivo);

} // namespace korva::framework
