// One PDF of many slips (1 000 by default): fill, layout and PDF writing, single-threaded,
// with the slips per second of each step and of the whole.

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "boleto.h"
#include "korva/billing/bancos.h"

using namespace korva::billing;

namespace {

TcbTitulo Titulo(int i) {
    TcbTitulo t;
    t.Cedente.Nome = "Frigorífico Exemplo Ltda";
    t.Cedente.EnderecoCedente = "Rodovia BR-163, km 12 - Distrito Industrial - Campo Grande/MS";
    t.Cedente.CodigoCedente = "12345";
    t.Cedente.ContaBancaria.Banco.Codigo = "341";
    t.Cedente.ContaBancaria.CodigoAgencia = "0057";
    t.Cedente.ContaBancaria.NumeroConta = "12345";
    t.Cedente.ContaBancaria.DigitoConta = "7";
    t.NossoNumero = std::to_string(10000000 + i);
    t.Carteira = "109";
    t.NumeroDocumento = "NF " + std::to_string(1000 + i);
    t.ValorDocumento = Currency::FromCents(100000 + i);
    t.DataDocumento = EncodeDate(2026, 7, 11);
    t.DataVencimento = EncodeDate(2026, 8, 10);
    t.GeraObsevacaoPadraoVariaveis = 1;
    t.ValorMoraJuros = Currency::FromCents(56);
    t.Instrucoes = {"Não receber após 30 dias do vencimento"};
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Sacado.Nome = "José da Silva " + std::to_string(i);
    t.Sacado.Endereco.Rua = "Rua das Flores";
    t.Sacado.Endereco.Numero = "123";
    t.Sacado.Endereco.Bairro = "Centro";
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.Sacado.Endereco.Estado = "SP";
    t.Sacado.Endereco.CEP = "01310100";
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    RegistrarBancos();
    QTemporaryDir pasta;

    QElapsedTimer relogio;
    relogio.start();
    rpt::PageModel documento;
    const QDateTime agora = QDateTime::currentDateTime();
    qint64 preencher = 0;
    for (int i = 0; i < n; ++i) {
        TcbTitulo t = Titulo(i);
        rpt::PageModel paginas = PaginasBoleto(t, agora);
        for (rpt::Page& p : paginas.pages) documento.pages.push_back(std::move(p));
    }
    preencher = relogio.elapsed();
    const std::string caminho = pasta.filePath(QStringLiteral("boletos.pdf")).toStdString();
    GravarArquivoPDF(documento, caminho);
    const qint64 total = relogio.elapsed();

    auto porSegundo = [n](qint64 ms) { return ms > 0 ? n * 1000.0 / static_cast<double>(ms) : 0.0; };
    std::printf("%d boletos, %d páginas\n", n, documento.pageCount());
    std::printf("preenchimento e layout: %lld ms (%.0f boletos/s)\n", static_cast<long long>(preencher), porSegundo(preencher));
    std::printf("PDF: %lld ms (%.0f boletos/s)\n", static_cast<long long>(total - preencher), porSegundo(total - preencher));
    std::printf("total: %lld ms (%.0f boletos/s)\n", static_cast<long long>(total), porSegundo(total));
    return 0;
}
