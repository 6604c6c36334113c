#pragma once

// What the collection-file layouts of the banks share: the title's bank code, the payer's
// address line, the inscription types, the messages, the CNAB 400 trailer and amounts, and
// the fresh title of each detail read.

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "korva/billing/cnab.h"
#include "korva/billing/erros.h"
#include "korva/billing/modelo.h"
#include "korva/billing/rotinas.h"

namespace korva::billing::arquivos {

inline constexpr std::string_view kOcorrenciaInvalida =
    "Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s";
inline constexpr std::string_view kTituloDeOutroBanco = "Titulo não pertence ao banco %s - %s";
inline constexpr std::string_view kRetornoDeOutroBanco = "Este não é um retorno de cobrança do banco %s - %s";

// The bank code of the title's account as 3 digits ("000" when there is none).
inline std::string_view CodigoBanco(const TcbTitulo& t) {
    const std::string& codigo = t.Cedente.ContaBancaria.Banco.Codigo.str();
    return codigo.empty() ? std::string_view("000") : std::string_view(codigo);
}

// The payer's address line: street, number and complement, joined by blanks (TcbRegistroRemessa::X).
inline std::array<std::string_view, 3> EnderecoSacado(const TcbEndereco& e) { return {e.Rua, e.Numero, e.Complemento}; }

// "01", "02", "03" of the CNAB 400 layouts.
inline std::string_view Inscricao400(TTipoInscricao tipo) {
    switch (tipo) {
        case TTipoInscricao::tiPessoaFisica: return "01";
        case TTipoInscricao::tiPessoaJuridica: return "02";
        case TTipoInscricao::tiOutro: break;
    }
    return "03";
}

inline TTipoInscricao InscricaoLida400(std::string_view codigo) {
    if (codigo == "01") return TTipoInscricao::tiPessoaFisica;
    if (codigo == "02") return TTipoInscricao::tiPessoaJuridica;
    return TTipoInscricao::tiOutro;
}

// The last record of a CNAB 400 remittance: its sequence follows the header and the details.
inline void Trailer400(int titulos, std::string& texto) {
    TcbRegistroRemessa trailer(texto, 400);
    trailer.Fixo(1, "9").Brancos(2, 393).Numero(395, 6, titulos + 2LL, "sequência do registro");
    trailer.Encerrar();
}

// The amounts a CNAB 400 return detail carries at the same positions in every bank's layout.
inline void ValoresRetorno400(const TcbRegistroRetorno& d, TcbTitulo& t) {
    t.ValorDespesaCobranca = d.Valor(176, 13);
    t.ValorIOF = d.Valor(215, 13);
    t.ValorAbatimento = d.Valor(228, 13);
    t.ValorDesconto = d.Valor(241, 13);
    t.ValorMoraJuros = d.Valor(267, 13);
    t.ValorOutrosCreditos = d.Valor(280, 13, true);
}

inline void ExigirTitulos(const TcbCobranca& c) {
    if (c.Titulos.Count() == 0) {
        throw ErroCobranca("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    }
}

inline void ExigirLinhas(const std::vector<std::string>& retorno) {
    if (retorno.empty()) throw ErroCobranca("O retorno está vazio. Não há dados para processar");
}

// A return cut short (a transfer stopped early, a lost last line, a file cut after a detail)
// would lose its last titles without a word: the file must end with its trailer, whole,
// counting the file's records. Checked before anything is read from the file.
inline void ExigirTrailer(const std::vector<std::string>& retorno, std::size_t tamanho, int posicaoTipo,
                          int posicaoContagem, int larguraContagem) {
    const std::size_t n = retorno.size();
    const TcbRegistroRetorno trailer(retorno.back(), n);
    const std::string linha = std::to_string(n);
    if (trailer.Caractere(posicaoTipo) != '9') {
        throw ErroCobranca(FormatarMensagem(
            "O arquivo retorno está incompleto: a última linha (linha %s) não é o trailer do arquivo (registro tipo 9)",
            {linha}));
    }
    if (trailer.Tamanho() != tamanho) {
        throw ErroCobranca(FormatarMensagem(
            "O arquivo retorno está incompleto: o trailer do arquivo (linha %s) tem %s caracteres em vez de %s",
            {linha, std::to_string(trailer.Tamanho()), std::to_string(tamanho)}));
    }
    const long long registros = trailer.Inteiro(posicaoContagem, larguraContagem);
    if (registros != static_cast<long long>(n)) {
        throw ErroCobranca(FormatarMensagem(
            "O arquivo retorno está incompleto: o trailer do arquivo (linha %s) conta %s registros e o arquivo tem %s",
            {linha, std::to_string(registros), linha}));
    }
}

// CNAB 400: the trailer (type 9 at 1) counts the records in its sequence, 395-400.
inline void ExigirTrailer400(const std::vector<std::string>& retorno) { ExigirTrailer(retorno, 400, 1, 395, 6); }

// CNAB 240: the file trailer (type 9 at 8, records at 24-29) after the last lot's trailer (type 5).
inline void ExigirTrailers240(const std::vector<std::string>& retorno) {
    ExigirTrailer(retorno, 240, 8, 24, 6);
    const std::size_t n = retorno.size();
    if (n < 2 || TcbRegistroRetorno(retorno[n - 2], n - 1).Caractere(8) != '5') {
        throw ErroCobranca(FormatarMensagem(
            "O arquivo retorno está incompleto: a linha %s não é o trailer do lote (registro tipo 5)",
            {std::to_string(n - 1)}));
    }
}

// Each title read starts from the header's data alone: nothing of the previous detail
// reaches it. It joins the list only once all its fields were read.
inline std::unique_ptr<TcbTitulo> NovoTitulo(const TcbTitulo& base) { return std::make_unique<TcbTitulo>(base); }

inline void Acrescentar(TcbCobranca& c, std::unique_ptr<TcbTitulo> titulo) {
    if (c.AoLerTitulo) {
        c.AoLerTitulo(*titulo);
        return;
    }
    c.Titulos.Insert(c.Titulos.Count(), std::move(titulo));
}

inline long long DiasEntre(TDateTime de, TDateTime ate) {
    return static_cast<long long>(std::floor(ate)) - static_cast<long long>(std::floor(de));
}

}  // namespace korva::billing::arquivos
