/*
 * Gives each enumeration two interchangeable forms, its ordinal and its member name as text. A
 * specialisation of NomesMembros holds the names for one enumeration, and the two function
 * templates at the end work from that table: NomeMembro indexes it by ordinal, MembroPorNome
 * searches it and turns the position found back into a member. Both rest on one rule, that
 * position i of the table names the member whose ordinal is i. The compiler does not check this,
 * so a member added, moved or removed needs the same edit in its table. Everything is constexpr
 * and constant, with no state to set up first.
 */
#pragma once

// Enumerations of the slip engine. Members are in ordinal order: the collection files
// and reports translate the ordinals, and forms store the member names.

#include <array>
#include <optional>
#include <string_view>

namespace korva::billing {

enum class TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum class TAceiteDocumento { adSim, adNao };
// The yes member comes first here, as in TAceiteDocumento and TImprimeFichaRegistro, so aSim is 0
// and aNao is 1. A cast to bool would therefore read backwards, and a value-initialised variable
// means yes. Compare with the member by name.
enum class TImprimeComprovanteEntrega { aSim, aNao };
enum class TImprimeFichaRegistro { tSim, tNao };
enum class TEmissaoBoleto { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
// The ordinals are 0, 1 and 2, not the 240 and 400 in the names, so a cast never yields a record
// length.
enum class TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
enum class TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

// With no explicit values, the ordinals run from edAluguel at 0 to edWarrant at 30, and edOutros
// is 25, not the last. A member inserted in the middle shifts the ordinal of every one after it,
// which changes the meaning of anything kept or translated by ordinal.
enum class TEspecieDocumento {
    edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
    edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
    edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico,
    edDuplicataServicoIndicacao, edFatura, edLetraCambio, edMensalidadeEscolar,
    edNotaCreditoComercial, edNotaCreditoExportacao, edNotaCreditoIndustrial, edNotaCreditoRural,
    edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural, edNotaSeguro, edOutros,
    edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico, edWarrant
};

// One enumeration covers both directions: ordinals 0 to 13 are instructions sent and 14 to 70 are
// occurrences received. A new instruction placed with its group would push
// toRetornoRegistroConfirmado from 14 to 15, and every later occurrence with it, so code that
// depends on ordinals has to change together with the list.
enum class TTipoOcorrencia {
    // remittance instructions
    toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
    toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias,
    // return occurrences
    toRetornoRegistroConfirmado, toRetornoRegistroRecusado, toRetornoComandoRecusado,
    toRetornoLiquidado, toRetornoLiquidadoEmCartorio, toRetornoLiquidadoParcialmente,
    toRetornoLiquidadoSaldoRestante, toRetornoLiquidadoSemRegistro, toRetornoLiquidadoPorConta,
    toRetornoBaixaSolicitada, toRetornoBaixado, toRetornoBaixadoPorDevolucao,
    toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto,
    toRetornoRecebimentoInstrucaoBaixar, toRetornoBaixaOuLiquidacaoEstornada,
    toRetornoTituloEmSer, toRetornoRecebimentoInstrucaoConcederAbatimento,
    toRetornoAbatimentoConcedido, toRetornoRecebimentoInstrucaoCancelarAbatimento,
    toRetornoAbatimentoCancelado, toRetornoRecebimentoInstrucaoConcederDesconto,
    toRetornoDescontoConcedido, toRetornoRecebimentoInstrucaoCancelarDesconto,
    toRetornoDescontoCancelado, toRetornoRecebimentoInstrucaoAlterarDados,
    toRetornoDadosAlterados, toRetornoRecebimentoInstrucaoAlterarVencimento,
    toRetornoVencimentoAlterado, toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa,
    toRetornoRecebimentoInstrucaoProtestar, toRetornoProtestado,
    toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio,
    toRetornoRecebimentoInstrucaoDispensarJuros, toRetornoJurosDispensados,
    toRetornoManutencaoTituloVencido, toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
    toRetornoTipoCobrancaAlterado, toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto,
    toRetornoDebitoCustasAntecipadas, toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital,
    toRetornoProtestoOuSustacaoEstornado, toRetornoDebitoTarifas, toRetornoAcertoDepositaria,
    toRetornoOutrasOcorrencias
};

// Member names in ordinal order, for storing an enumeration by name.
template <class E> struct NomesMembros;

// The primary template is declared but not defined, so using either lookup function with an
// enumeration that has no specialisation fails to compile. The array size is written by hand: too
// many names for it do not compile, but too few leave empty views at the end.
template <> struct NomesMembros<TTipoInscricao> {
    static constexpr std::array<std::string_view, 3> nomes{"tiPessoaFisica", "tiPessoaJuridica", "tiOutro"};
};
template <> struct NomesMembros<TAceiteDocumento> {
    static constexpr std::array<std::string_view, 2> nomes{"adSim", "adNao"};
};
template <> struct NomesMembros<TImprimeComprovanteEntrega> {
    static constexpr std::array<std::string_view, 2> nomes{"aSim", "aNao"};
};
template <> struct NomesMembros<TImprimeFichaRegistro> {
    static constexpr std::array<std::string_view, 2> nomes{"tSim", "tNao"};
};
template <> struct NomesMembros<TEmissaoBoleto> {
    static constexpr std::array<std::string_view, 4> nomes{"ebBancoEmite", "ebClienteEmite",
                                                           "ebBancoReemite", "ebBancoNaoReemite"};
};
template <> struct NomesMembros<TLayoutArquivo> {
    static constexpr std::array<std::string_view, 3> nomes{"laCNAB240", "laCNAB400", "laOutro"};
};
template <> struct NomesMembros<TTipoMovimento> {
    static constexpr std::array<std::string_view, 5> nomes{"tmRemessa", "tmRetorno", "tmRemessaTeste",
                                                           "tmRetornoTeste", "tmOutro"};
};
// These strings are what a stored name is matched against, character for character,
// edDuplicataMercantialIndicacao included. Changing a spelling here makes names already stored
// under the old one unknown to MembroPorNome.
template <> struct NomesMembros<TEspecieDocumento> {
    static constexpr std::array<std::string_view, 31> nomes{
        "edAluguel", "edApoliceSeguro", "edCheque", "edContrato", "edContribuicaoConfederativa",
        "edCosseguros", "edDividaAtivaEstado", "edDividaAtivaMunicipio", "edDividaAtivaUniao",
        "edDuplicataMercantil", "edDuplicataMercantialIndicacao", "edDuplicataRural",
        "edDuplicataServico", "edDuplicataServicoIndicacao", "edFatura", "edLetraCambio",
        "edMensalidadeEscolar", "edNotaCreditoComercial", "edNotaCreditoExportacao",
        "edNotaCreditoIndustrial", "edNotaCreditoRural", "edNotaDebito", "edNotaPromissoria",
        "edNotaPromissoriaRural", "edNotaSeguro", "edOutros", "edParcelaConsorcio", "edRecibo",
        "edTriplicataMercantil", "edTriplicataServico", "edWarrant"};
};
// The 71 entries follow the enumerators through both groups: toRemessaOutrasOcorrencias is at
// index 13 and toRetornoOutrasOcorrencias at 70. Two entries swapped would still compile and would
// silently exchange the names of two occurrences.
template <> struct NomesMembros<TTipoOcorrencia> {
    static constexpr std::array<std::string_view, 71> nomes{
        "toRemessaRegistrar", "toRemessaBaixar", "toRemessaDebitarEmConta",
        "toRemessaConcederAbatimento", "toRemessaCancelarAbatimento", "toRemessaConcederDesconto",
        "toRemessaCancelarDesconto", "toRemessaAlterarVencimento", "toRemessaProtestar",
        "toRemessaCancelarInstrucaoProtesto", "toRemessaDispensarJuros",
        "toRemessaAlterarNomeEnderecoSacado", "toRemessaAlterarNumeroControle",
        "toRemessaOutrasOcorrencias", "toRetornoRegistroConfirmado", "toRetornoRegistroRecusado",
        "toRetornoComandoRecusado", "toRetornoLiquidado", "toRetornoLiquidadoEmCartorio",
        "toRetornoLiquidadoParcialmente", "toRetornoLiquidadoSaldoRestante",
        "toRetornoLiquidadoSemRegistro", "toRetornoLiquidadoPorConta", "toRetornoBaixaSolicitada",
        "toRetornoBaixado", "toRetornoBaixadoPorDevolucao", "toRetornoBaixadoFrancoPagamento",
        "toRetornoBaixaPorProtesto", "toRetornoRecebimentoInstrucaoBaixar",
        "toRetornoBaixaOuLiquidacaoEstornada", "toRetornoTituloEmSer",
        "toRetornoRecebimentoInstrucaoConcederAbatimento", "toRetornoAbatimentoConcedido",
        "toRetornoRecebimentoInstrucaoCancelarAbatimento", "toRetornoAbatimentoCancelado",
        "toRetornoRecebimentoInstrucaoConcederDesconto", "toRetornoDescontoConcedido",
        "toRetornoRecebimentoInstrucaoCancelarDesconto", "toRetornoDescontoCancelado",
        "toRetornoRecebimentoInstrucaoAlterarDados", "toRetornoDadosAlterados",
        "toRetornoRecebimentoInstrucaoAlterarVencimento", "toRetornoVencimentoAlterado",
        "toRetornoAlteracaoDadosNovaEntrada", "toRetornoAlteracaoDadosBaixa",
        "toRetornoRecebimentoInstrucaoProtestar", "toRetornoProtestado",
        "toRetornoRecebimentoInstrucaoSustarProtesto", "toRetornoProtestoSustado",
        "toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente", "toRetornoDebitoEmConta",
        "toRetornoRecebimentoInstrucaoAlterarNomeSacado", "toRetornoNomeSacadoAlterado",
        "toRetornoRecebimentoInstrucaoAlterarEnderecoSacado", "toRetornoEnderecoSacadoAlterado",
        "toRetornoEncaminhadoACartorio", "toRetornoRetiradoDeCartorio",
        "toRetornoRecebimentoInstrucaoDispensarJuros", "toRetornoJurosDispensados",
        "toRetornoManutencaoTituloVencido", "toRetornoRecebimentoInstrucaoAlterarTipoCobranca",
        "toRetornoTipoCobrancaAlterado", "toRetornoDespesasProtesto",
        "toRetornoDespesasSustacaoProtesto", "toRetornoDebitoCustasAntecipadas",
        "toRetornoCustasCartorioDistribuidor", "toRetornoCustasEdital",
        "toRetornoProtestoOuSustacaoEstornado", "toRetornoDebitoTarifas",
        "toRetornoAcertoDepositaria", "toRetornoOutrasOcorrencias"};
};

// The returned view points into a static table, so it stays valid for the whole run and needs no
// copy to be kept.
template <class E>
constexpr std::string_view NomeMembro(E membro) {
    // The bounds-checked at matters because an enumeration can hold a number cast from elsewhere.
    // TLayoutArquivo with value 3 throws std::out_of_range, which is not an ErroCobranca, and a
    // negative value becomes a huge index and throws too. In a constant expression the same
    // mistake stops compilation.
    return NomesMembros<E>::nomes.at(static_cast<std::size_t>(membro));
}

// E appears only in the return type, so the caller must name it, as in
// MembroPorNome<TTipoMovimento>(nome).
template <class E>
constexpr std::optional<E> MembroPorNome(std::string_view nome) {
    const auto& nomes = NomesMembros<E>::nomes;
    // The scan goes from the first name on, at most 71 comparisons for the longest table. For
    // "tmRetornoTeste" it passes indexes 0 to 2 and stops at 3, which is that member's ordinal.
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        // The whole text must match, case included: "tmRetorno" does not match "tmRetornoTeste",
        // and surrounding blanks prevent a match.
        if (nomes[i] == nome) return static_cast<E>(i);
    }
    // An unknown name gives an empty optional rather than a default member, so the caller must
    // test the result before using it and decide what an unrecognised name means.
    return std::nullopt;
}

}  // namespace korva::billing
