// korva-cobranca pdf: the slips of the titles of a JSON file, one after the other, in one PDF.

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <memory>

#include "boleto.h"
#include "comandos.h"
#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"
#include "titulo_json.h"

namespace korva::cobranca {

using namespace korva::billing;

namespace {

// The report layer measures and draws text: it needs a GUI application, without a screen.
std::unique_ptr<QGuiApplication> AplicacaoGrafica() {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "korva-cobranca";
    static char* argv[] = {nome, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool ArquivoDeCobranca(const std::string& caminho) {
    QFile arquivo(QString::fromStdString(caminho));
    if (!arquivo.open(QIODevice::ReadOnly)) return false;  // the reader reports it
    const QJsonDocument documento = QJsonDocument::fromJson(arquivo.readAll());
    return documento.isObject() && documento.object().contains(QStringLiteral("Titulos"));
}

}  // namespace

int ExecutarPdf(const std::vector<std::string>& argumentos) {
    if (argumentos.size() != 2) throw ErroUso{"pede o arquivo dos títulos e o arquivo PDF"};
    const std::string& entrada = argumentos[0];
    const std::string& saida = argumentos[1];
    const auto aplicacao = AplicacaoGrafica();

    TcbCobranca cobranca;
    if (ArquivoDeCobranca(entrada)) LerCobrancaJson(entrada, cobranca);
    // Insert keeps the whole title (Add would leave out its Julian date).
    else cobranca.Titulos.Insert(0, std::make_unique<TcbTitulo>(LerTituloJson(entrada)));
    if (cobranca.Titulos.Count() == 0) throw ErroCobranca(entrada + ": nenhum título");

    // Every slip is filled before the file is touched: a refused title writes nothing.
    rpt::PageModel documento;
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 0; i < cobranca.Titulos.Count(); ++i) {
        TcbTitulo& titulo = cobranca.Titulos[i];
        rpt::PageModel paginas;
        try {
            paginas = PaginasBoleto(titulo, agora);
        } catch (const ErroCobranca& e) {
            if (cobranca.Titulos.Count() == 1) throw;
            throw ErroCobranca("Título " + IdentificarTitulo(titulo) + ": " + e.what());
        }
        if (documento.title.isEmpty()) documento.title = paginas.title.trimmed();
        for (rpt::Page& p : paginas.pages) {
            p.number = documento.pageCount() + 1;
            documento.pages.push_back(std::move(p));
        }
    }
    GravarArquivoPDF(documento, saida);
    std::cout << cobranca.Titulos.Count() << (cobranca.Titulos.Count() == 1 ? " boleto, " : " boletos, ")
              << documento.pageCount() << (documento.pageCount() == 1 ? " página: " : " páginas: ") << saida << "\n";
    return 0;
}

}  // namespace korva::cobranca
