// korva-cobranca remessa and retorno: collection files from and to the command line.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <cstdio>
#include <iostream>


#include "comandos.h"
#include "korva/billing/bancos.h"
#include "korva/billing/cnab.h"
#include "korva/billing/erros.h"
#include "korva/billing/rotinas.h"
#include "titulo_json.h"

namespace korva::cobranca {

using namespace korva::billing;

namespace {

// Returns exactly "quantos" arguments or throws ErroUso, with "falta" as the message when there
// are too few. Anything starting with "-" is taken as an option, even a file name. "--json" is
// accepted only when the caller passes a flag, which is set to true but never reset, so the caller
// must start it at false.
std::vector<std::string> Posicionais(const std::vector<std::string>& argumentos, std::size_t quantos,
                                     const char* falta, bool* json = nullptr) {
    std::vector<std::string> p;
    for (const std::string& a : argumentos) {
        if (json != nullptr && a == "--json") {
            *json = true;
        } else if (!a.empty() && a[0] == '-') {
            throw ErroUso{"opção desconhecida \"" + a + "\""};
        } else {
            p.push_back(a);
        }
    }
    if (p.size() < quantos) throw ErroUso{falta};
    if (p.size() > quantos) throw ErroUso{"argumentos demais"};
    return p;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A zero date gives an empty text. The time is added only when the value has a fraction: a whole
// day prints as "2024-03-05", the same day plus 0.5 as "2024-03-05 12:00:00".
QString DataJson(TDateTime data) {
    if (data == 0) return {};
    const auto ymd = DecodeDate(data);
    char texto[40];
    std::snprintf(texto, sizeof texto, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    std::string saida = texto;
    const double fracao = data - std::floor(data);
    if (fracao > 0) {
        // Rounding to milliseconds before dropping to seconds absorbs the error of the floating
        // fraction: 21599.9999 s becomes 21600000 ms and prints 06:00:00, not 05:59:59.
        long long s = std::llround(fracao * 86400000.0) / 1000;
        // A fraction within half a millisecond of midnight rounds up to 86400 s, which would print
        // as 24:00:00.
        if (s > 86399) s = 86399;
        std::snprintf(texto, sizeof texto, " %02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        saida += texto;
    }
    return Q(saida);
}

// "1234.56": the amount with two decimals (four when it has fractions of a cent).
QString ValorJson(Currency valor) {
    // The raw value counts ten-thousandths: 12345600 prints as "1234.56" and 12345678 as
    // "1234.5678". Working on the integer avoids any floating rounding.
    const long long bruto = valor.Raw();
    // The sign is removed in unsigned arithmetic because negating the smallest long long would
    // overflow.
    const unsigned long long absoluto = bruto < 0 ? 0ULL - static_cast<unsigned long long>(bruto)
                                                  : static_cast<unsigned long long>(bruto);
    char texto[48];
    if (absoluto % 100 == 0) {
        std::snprintf(texto, sizeof texto, "%s%llu.%02llu", bruto < 0 ? "-" : "", absoluto / 10000,
                      absoluto % 10000 / 100);
    } else {
        std::snprintf(texto, sizeof texto, "%s%llu.%04llu", bruto < 0 ? "-" : "", absoluto / 10000, absoluto % 10000);
    }
    return QString::fromLatin1(texto);
}

// The length is passed explicitly, so the name need not end in a null character.
template <class E>
QString MembroJson(E membro) {
    return QString::fromLatin1(NomeMembro(membro).data(), static_cast<qsizetype>(NomeMembro(membro).size()));
}

// Amounts and dates go out as text, which keeps an amount's exact decimals out of a JSON double.
// QJsonObject sorts its keys, so the order written here does not decide the order printed.
QJsonObject TituloJson(const TcbTitulo& t) {
    const TcbCedente& c = t.Cedente;
    const TcbContaBancaria& conta = c.ContaBancaria;
    return QJsonObject{
        {"TipoOcorrencia", MembroJson(t.TipoOcorrencia)},
        {"MotivoRejeicaoComando", Q(t.MotivoRejeicaoComando)},
        {"SeuNumero", Q(t.SeuNumero)},
        {"NossoNumero", Q(t.NossoNumero)},
        {"Carteira", Q(t.Carteira)},
        {"EspecieDocumento", MembroJson(t.EspecieDocumento)},
        {"DataVencimento", DataJson(t.DataVencimento)},
        {"DataCredito", DataJson(t.DataCredito)},
        {"ValorDocumento", ValorJson(t.ValorDocumento)},
        {"ValorDespesaCobranca", ValorJson(t.ValorDespesaCobranca)},
        {"ValorAbatimento", ValorJson(t.ValorAbatimento)},
        {"ValorDesconto", ValorJson(t.ValorDesconto)},
        {"ValorMoraJuros", ValorJson(t.ValorMoraJuros)},
        {"ValorIOF", ValorJson(t.ValorIOF)},
        {"ValorOutrasDespesas", ValorJson(t.ValorOutrasDespesas)},
        {"ValorOutrosCreditos", ValorJson(t.ValorOutrosCreditos)},
        {"Cedente",
         QJsonObject{{"TipoInscricao", MembroJson(c.TipoInscricao)},
                     {"NumeroCPFCGC", Q(c.NumeroCPFCGC)},
                     {"Nome", Q(c.Nome)},
                     {"CodigoCedente", Q(c.CodigoCedente)},
                     {"DigitoCodigoCedente", Q(c.DigitoCodigoCedente)},
                     {"ContaBancaria", QJsonObject{{"Banco", Q(conta.Banco.Codigo.str())},
                                                   {"CodigoAgencia", Q(conta.CodigoAgencia)},
                                                   {"DigitoAgencia", Q(conta.DigitoAgencia)},
                                                   {"NumeroConta", Q(conta.NumeroConta)},
                                                   {"DigitoConta", Q(conta.DigitoConta)}}}}},
        {"Sacado", QJsonObject{{"TipoInscricao", MembroJson(t.Sacado.TipoInscricao)},
                               {"NumeroCPFCGC", Q(t.Sacado.NumeroCPFCGC)},
                               {"Nome", Q(t.Sacado.Nome)}}},
    };
}

}  // namespace

// The remittance is written as its titles are read, into a file beside the target that
// takes the target's name only when the whole remittance is written: a refused title, at
// any place in the collection, leaves no file behind (nor half of one).
int ExecutarRemessa(const std::vector<std::string>& argumentos) {
    const auto p = Posicionais(argumentos, 2, "faltam o arquivo da cobrança e o arquivo remessa a gravar");
    const std::string& destino = p[1];
    TcbCobranca cobranca;
    cobranca.NomeArquivo = destino;
    std::unique_ptr<TcbEscritorRemessa> escritor;
    std::string texto;  // the records not yet written to the file
    // Stays empty until a writer has been found, so a bank without a remittance in this layout
    // does not touch the disk.
    std::optional<TcbArquivoRemessa> arquivo;
    long long titulos = 0;
    std::string bancoPrimeiro;
    LerCobrancaJsonPorTitulo(p[0], cobranca, [&](TcbTitulo& titulo) {
        // The first title selects the writer for the whole file, which is why the file is opened
        // and its start written here and not before the reading.
        if (titulos == 0) {
            bancoPrimeiro = Formatar(titulo.Cedente.ContaBancaria.Banco.Codigo.str(), 3, false, '0');
            escritor = EscritorDaRemessa(cobranca, titulo, RegistroBancos());
            // Counted before the return so that the checks after the reading can tell an empty
            // collection from a missing writer.
            ++titulos;
            if (!escritor) return;
            arquivo.emplace(destino);
            arquivo->Gravar(texto);  // the file is made before the first record
            escritor->Inicio(titulo, texto);
        } else {
            ++titulos;
        }
        // Without a writer the remaining titles are still read and counted, but nothing is
        // produced from them.
        if (!escritor) return;
        escritor->Titulo(titulo, texto);
        // Writing in blocks bounds the memory used, whatever the number of titles. Nothing in this
        // function empties texto, so it relies on Gravar to take out the records it has written.
        if (texto.size() >= kBlocoRemessa) arquivo->Gravar(texto);
    });
    // This test must come first: an empty collection also leaves escritor null and would otherwise
    // be reported as a bank without remittance.
    if (titulos == 0) throw ErroCobranca("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    if (!escritor) {
        throw ErroCobranca(FormatarMensagem("Nenhum arquivo remessa foi gravado: o banco %s não gera remessa no layout %s",
                                            {bancoPrimeiro, NomeMembro(cobranca.LayoutArquivo)}));
    }
    // The closing records may still sit in texto, so they are written before Concluir finishes the
    // file. An exception before that call leaves the remittance unconcluded.
    escritor->Fim(texto);
    arquivo->Gravar(texto);
    arquivo->Concluir();
    std::cout << "Arquivo remessa gravado: " << destino << " (" << titulos << (titulos == 1 ? " título)\n" : " títulos)\n");
    return 0;
}

namespace {

// The JSON of a return written as it is read, one title at a time: a file of 100 000
// titles is never held as titles nor as a document. The file is read twice from its
// lines in memory: once to check every record, so that a refused file prints nothing,
// then to write.
void RetornoJson(TcbCobranca& cobranca, const std::vector<std::string>& linhas) {
    // The checking pass discards each title through an empty callback; only errors and the return
    // value matter here, and nothing has reached the output yet.
    cobranca.AoLerTitulo = [](const TcbTitulo&) {};
    if (!LerRetornoLinhas(cobranca, linhas, RegistroBancos(), true)) {
        throw ErroCobranca(FormatarMensagem(
            "O arquivo %s não foi lido: tem duas linhas ou menos, ou o banco não lê arquivos retorno",
            {cobranca.NomeArquivo}));
    }
    // The file's members sort before "Titulos", as the whole document would print them.
    const auto cabecalho = [&] {
        QByteArray texto = QJsonDocument(QJsonObject{
                                             {"NomeArquivo", Q(cobranca.NomeArquivo)},
                                             {"NumeroArquivo", cobranca.NumeroArquivo},
                                             {"DataArquivo", DataJson(cobranca.DataArquivo)},
                                             {"LayoutArquivo", MembroJson(cobranca.LayoutArquivo)},
                                             {"TipoMovimento", MembroJson(cobranca.TipoMovimento)},
                                         })
                               .toJson(QJsonDocument::Indented);
        // Dropping the closing brace leaves the object open, so that "Titulos" can be added as its
        // last member; the end of RetornoJson closes both.
        texto.chop(3);  // "\n}\n"
        std::cout << texto.toStdString() << ",\n    \"Titulos\": [";
    };
    bool primeiro = true;
    // This callback refers to local variables of RetornoJson, so cobranca must not be used for
    // another reading after the function returns.
    cobranca.AoLerTitulo = [&](const TcbTitulo& t) {
        // The header is printed once: here with the first title, or after the reading when there
        // was none.
        if (primeiro) cabecalho();
        QByteArray titulo = QJsonDocument(TituloJson(t)).toJson(QJsonDocument::Indented);
        titulo.chop(1);
        // Indents the title's inner lines to their depth in the array. Line breaks inside JSON
        // strings are escaped, so this replacement reaches only the layout.
        titulo.replace("\n", "\n        ");
        // The comma goes before each title except the first, so the last one needs no special
        // case.
        std::cout << (primeiro ? "\n        " : ",\n        ") << titulo.toStdString();
        primeiro = false;
    };
    LerRetornoLinhas(cobranca, linhas, RegistroBancos(), true);
    // A return without titles still gives a complete document, with an empty "Titulos" array.
    if (primeiro) cabecalho();
    std::cout << "\n    ]\n}\n";
}

}  // namespace

// With --json the titles are streamed by RetornoJson; without it no callback is set, and the
// report is made from the collection once the file is read.
int ExecutarRetorno(const std::vector<std::string>& argumentos) {
    bool json = false;
    const auto p = Posicionais(argumentos, 1, "falta o arquivo retorno", &json);
    TcbCobranca cobranca;
    cobranca.NomeArquivo = p[0];
    if (json) {
        // The lines are loaded once and passed by reference, so both passes of RetornoJson see the
        // same content even if the file changes meanwhile.
        RetornoJson(cobranca, CarregarRetorno(p[0]));
        return 0;
    }
    // A day without movement (header and trailer only) is a file read whole, without titles.
    if (!LerRetornoLinhas(cobranca, CarregarRetorno(p[0]), RegistroBancos(), true)) {
        throw ErroCobranca(FormatarMensagem(
            "O arquivo %s não foi lido: tem duas linhas ou menos, ou o banco não lê arquivos retorno", {p[0]}));
    }
    for (const std::string& linha : cobranca.GerarRelatorio()) std::cout << linha << "\n";
    // The report is printed even when there are no titles; this line tells the user that the file
    // was read and is simply without them.
    if (cobranca.Titulos.Count() == 0) std::cout << "\nO arquivo retorno não tem títulos.\n";
    return 0;
}

}  // namespace korva::cobranca
