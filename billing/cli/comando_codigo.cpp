/*
 * Prints the bank number with its check digit, the barcode digits and the typeable line of one
 * title read from a JSON file, and can save the barcode as a PNG. Arguments are checked before the
 * title is read. The codes are then computed and the picture saved before anything is printed, so
 * a failure on the way leaves standard output empty.
 */
#include <QImage>
#include <QString>

#include <iostream>

#include "comandos.h"
#include "imagem_barras.h"
#include "korva/billing/erros.h"
#include "titulo_json.h"

namespace korva::cobranca {

using namespace korva::billing;

namespace {
// Bars of two pixels per narrow element, 100 pixels high: what a scanner reads well
// from a file, while Imagem keeps the slip's own 1-pixel bars.
constexpr int kEscalaPng = 2;
constexpr int kAlturaPng = 100;
}  // namespace

int ExecutarCodigo(const std::vector<std::string>& argumentos) {
    std::string arquivoTitulo;
    std::string arquivoPng;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a == "--png") {
            if (i + 1 >= argumentos.size()) throw ErroUso{"--png pede o nome do arquivo"};
            // Advancing i takes the next argument as the file name, whatever it looks like, even
            // with a leading "-". A repeated --png replaces the earlier name.
            arquivoPng = argumentos[++i];
        } else if (!a.empty() && a[0] == '-') {
            throw ErroUso{"opção desconhecida \"" + a + "\""};
        } else if (arquivoTitulo.empty()) {
            arquivoTitulo = a;
        } else {
            throw ErroUso{"um só arquivo de título por vez"};
        }
    }
    if (arquivoTitulo.empty()) throw ErroUso{"falta o arquivo do título"};

    TcbTitulo titulo = LerTituloJson(arquivoTitulo);
    const std::string digito = titulo.CalcularDigitoNossoNumero();
    const TcbCobCodBar codigo = titulo.CodigoBarra();
    const std::string linha = codigo.LinhaDigitavel();

    if (!arquivoPng.empty()) {
        const QImage imagem = ImagemParaLeitura(codigo, kEscalaPng, kAlturaPng);
        // save reports failure through its result, not an exception, so it is tested and turned
        // into ErroCobranca.
        if (!imagem.save(QString::fromStdString(arquivoPng), "PNG")) {
            throw ErroCobranca("Não foi possível gravar a imagem " + arquivoPng);
        }
    }
    std::cout << "Nosso número: " << titulo.NossoNumero << "-" << digito << "\n"
              << "Código de barras: " << codigo.Codigo << "\n"
              << "Linha digitável: " << linha << "\n";
    return 0;
}

}  // namespace korva::cobranca
