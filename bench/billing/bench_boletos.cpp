// One PDF of many slips (1 000 by default): fill, layout and PDF writing, on one thread (as
// the slips are made), with the slips per second of each step and of the whole, medians of
// several runs.

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "bench/support/Medicao.h"
#include "boleto.h"
#include "korva/billing/bancos.h"

using namespace korva::billing;

namespace {

constexpr double kAlvo = 500;  // slips/s, end to end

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
    if (n <= 0) {
        std::fprintf(stderr, "uso: %s [boletos]\n", argv[0]);
        return 2;
    }
    RegistrarBancos();
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        std::printf("FALHOU: sem pasta temporária\n");
        return 1;
    }

    // Several runs of the whole (fill and layout, then the PDF): the median of each step,
    // the machine being shared.
    constexpr int kRodadas = 5;
    std::vector<double> preencher, gravar, total;
    int paginas = 0;
    const QString caminho = pasta.filePath(QStringLiteral("boletos.pdf"));
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        QElapsedTimer relogio;
        rpt::PageModel documento;
        double preenchido = 0, fim = 0;
        try {
            relogio.start();
            const QDateTime agora = QDateTime::currentDateTime();
            for (int i = 0; i < n; ++i) {
                // Titles of their own each run: what a run measured is no help to the next.
                TcbTitulo t = Titulo(rodada * n + i);
                rpt::PageModel folhas = PaginasBoleto(t, agora);
                for (rpt::Page& p : folhas.pages) documento.pages.push_back(std::move(p));
            }
            preenchido = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
            GravarArquivoPDF(documento, caminho.toStdString());
            fim = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
        } catch (const std::exception& e) {
            std::printf("FALHOU: %s\n", e.what());
            return 1;
        }
        // A figure for a file that was not written would be no figure.
        if (QFileInfo(caminho).size() <= 0 || documento.pageCount() < n) {
            std::printf("FALHOU: o PDF de %d boletos não foi gravado (%d páginas)\n", n, documento.pageCount());
            return 1;
        }
        paginas = documento.pageCount();
        preencher.push_back(preenchido);
        gravar.push_back(fim - preenchido);
        total.push_back(fim);
    }
    auto porSegundo = [n](double ms) { return ms > 0 ? n * 1000.0 / ms : 0.0; };
    std::printf("%d boletos, %d páginas (mediana de %d rodadas)\n", n, paginas, kRodadas);
    const double p = korva::bench::mediana(preencher), g = korva::bench::mediana(gravar), t = korva::bench::mediana(total);
    std::printf("preenchimento e layout: %.0f ms (%.0f boletos/s)\n", p, porSegundo(p));
    std::printf("PDF: %.0f ms (%.0f boletos/s)\n", g, porSegundo(g));
    const double taxa = porSegundo(t);
    std::printf("total: %.0f ms (%.0f boletos/s), alvo >= %.0f boletos/s%s\n", t, taxa, kAlvo,
                taxa < kAlvo ? "  BELOW TARGET" : "");
    return 0;
}
