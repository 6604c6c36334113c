// korva-cobranca pdf: the slips of the titles of a JSON file, one after the other, in one PDF.

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "boleto.h"
#include "comandos.h"
#include "korva/billing/bancos.h"
#include "korva/billing/cnab.h"
#include "korva/billing/erros.h"
#include "titulo_json.h"

namespace korva::cobranca {

using namespace korva::billing;

namespace {

// The report layer measures and draws text: it needs a GUI application, without a screen.
// Qt also wants a private runtime folder; without XDG_RUNTIME_DIR it would warn on every
// run, so the command makes one of its own for the run and removes it afterwards.
class AmbienteGrafico {
public:
    AmbienteGrafico() {
        if (QCoreApplication::instance() != nullptr) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            std::string modelo = (std::filesystem::temp_directory_path() / "korva-cobranca-XXXXXX").string();
            if (::mkdtemp(modelo.data()) != nullptr) {
                pasta_ = modelo;
                qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(pasta_));
            }
        }
        static int argc = 1;
        static char nome[] = "korva-cobranca";
        static char* argv[] = {nome, nullptr};
        aplicacao_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    ~AmbienteGrafico() {
        aplicacao_.reset();
        if (pasta_.empty()) return;
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
        qunsetenv("XDG_RUNTIME_DIR");
    }
    AmbienteGrafico(const AmbienteGrafico&) = delete;
    AmbienteGrafico& operator=(const AmbienteGrafico&) = delete;

private:
    std::string pasta_;
    std::unique_ptr<QGuiApplication> aplicacao_;
};

bool TextoDeCobranca(const std::string& json) {
    const QJsonDocument documento = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    return documento.isObject() && documento.object().contains(QStringLiteral("Titulos"));
}

}  // namespace

int ExecutarPdf(const std::vector<std::string>& argumentos) {
    if (argumentos.size() != 2) throw ErroUso{"pede o arquivo dos títulos e o arquivo PDF"};
    const std::string& entrada = argumentos[0];
    const std::string& saida = argumentos[1];
    const AmbienteGrafico ambiente;

    TcbCobranca cobranca;
    const std::string json = LerArquivo(entrada);
    // Either way each title is built once and handed over whole (Insert): Add's copy
    // leaves out the Julian date, the correspondent bank, CIP and the company's code.
    if (TextoDeCobranca(json)) CobrancaDeJson(json, entrada, cobranca);
    else cobranca.Titulos.Insert(0, std::make_unique<TcbTitulo>(TituloDeJson(json, entrada)));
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
