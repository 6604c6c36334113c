#pragma once

#include <QImage>

#include "korva/billing/modelo.h"

namespace korva::billing {

// The bars as the slip draws them: 50 pixels high, from the left edge, one pixel column
// per narrow element and three per wide one, bars black and spaces white. A code that is
// not all digits gives a picture with the text "Erro". Needs a QGuiApplication for the text.
QImage Imagem(const TcbCobCodBar& codigo);

// The same bars for a scanner or a file: each column `escala` pixels wide, `altura`
// pixels high, with a white quiet zone of ten narrow widths on each side.
QImage ImagemParaLeitura(const TcbCobCodBar& codigo, int escala, int altura);

}  // namespace korva::billing
