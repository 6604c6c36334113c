/*
 * Turns titles into 400-character remittance records and turns the lines of a return file back
 * into titles. On the way out, Inicio writes the header, Titulo one record for each title and Fim
 * the trailer, all appended to the same text. The count k_ ties them together, since it gives each
 * record its sequence number and the trailer its total. On the way in, LerRetorno checks the
 * header and the bank before it walks the lines between the first and the last. The tables at the
 * top translate occurrences and document kinds between the two sides.
 */
#include "itau400.h"

#include "arquivos.h"

namespace korva::billing::itau400 {

using namespace arquivos;

namespace {

// An occurrence without a code here gives an empty view, which Titulo turns into a refusal, so a
// new remittance occurrence needs its line in this table before it can be sent.
std::string_view Ocorrencia(TTipoOcorrencia o) {
    using T = TTipoOcorrencia;
    switch (o) {
        case T::toRemessaRegistrar: return "01";
        case T::toRemessaBaixar: return "02";
        case T::toRemessaConcederAbatimento: return "04";
        case T::toRemessaCancelarAbatimento: return "05";
        case T::toRemessaAlterarVencimento: return "06";
        case T::toRemessaAlterarNumeroControle: return "08";
        case T::toRemessaProtestar: return "09";
        case T::toRemessaCancelarInstrucaoProtesto: return "18";
        case T::toRemessaDispensarJuros: return "47";
        default: return {};
    }
}

// Several kinds share a code, so the way back loses the difference: a rural promissory note goes
// out as "02" and EspecieLida reads 2 as the plain edNotaPromissoria.
std::string_view Especie(TEspecieDocumento e) {
    using E = TEspecieDocumento;
    switch (e) {
        case E::edDuplicataMercantil: case E::edDuplicataMercantialIndicacao: return "01";
        case E::edNotaPromissoria: case E::edNotaPromissoriaRural: return "02";
        case E::edNotaSeguro: return "03";
        case E::edMensalidadeEscolar: return "04";
        case E::edRecibo: return "05";
        case E::edContrato: return "06";
        case E::edCosseguros: return "07";
        case E::edDuplicataServico: case E::edDuplicataServicoIndicacao: return "08";
        case E::edLetraCambio: return "09";
        case E::edNotaDebito: return "13";
        default: return "99";
    }
}

// Code 99, like any code not listed, becomes edOutros, so an unknown kind does not stop the
// reading.
TEspecieDocumento EspecieLida(long long codigo) {
    using E = TEspecieDocumento;
    switch (codigo) {
        case 1: return E::edDuplicataMercantil;
        case 2: return E::edNotaPromissoria;
        case 3: return E::edNotaSeguro;
        case 4: return E::edMensalidadeEscolar;
        case 5: return E::edRecibo;
        case 6: return E::edContrato;
        case 7: return E::edCosseguros;
        case 8: return E::edDuplicataServico;
        case 9: return E::edLetraCambio;
        case 13: return E::edNotaDebito;
        default: return E::edOutros;
    }
}

TTipoOcorrencia OcorrenciaLida(long long codigo) {
    using T = TTipoOcorrencia;
    // These ranges and the cases of the switch below do not overlap: 33 leaves here, while 32, 34
    // and 35 go on to the switch. A code added to both would be decided here.
    if ((codigo >= 26 && codigo <= 30) || codigo == 33 || (codigo >= 36 && codigo <= 44) || codigo == 48 ||
        (codigo >= 51 && codigo <= 56)) {
        return T::toRetornoDebitoTarifas;
    }
    switch (codigo) {
        case 2: return T::toRetornoRegistroConfirmado;
        case 3: return T::toRetornoRegistroRecusado;
        case 6: case 8: return T::toRetornoLiquidado;
        case 9: return T::toRetornoBaixado;
        case 11: return T::toRetornoTituloEmSer;
        case 12: return T::toRetornoAbatimentoConcedido;
        case 13: return T::toRetornoAbatimentoCancelado;
        case 14: return T::toRetornoVencimentoAlterado;
        case 16: case 17: return T::toRetornoComandoRecusado;
        case 19: return T::toRetornoRecebimentoInstrucaoProtestar;
        case 20: return T::toRetornoRecebimentoInstrucaoSustarProtesto;
        case 23: return T::toRetornoEncaminhadoACartorio;
        case 32: return T::toRetornoProtestado;
        case 34: case 45: return T::toRetornoDespesasProtesto;
        case 35: case 46: return T::toRetornoDespesasSustacaoProtesto;
        default: return T::toRetornoOutrasOcorrencias;
    }
}

}  // namespace

namespace {

class Escritor final : public TcbEscritorRemessa {
public:
    // The bank and the collection are kept by reference, but the bank name is copied, ready for
    // the header and the messages.
    Escritor(const TcbBancoBase& banco, const TcbCobranca& c) : banco_(banco), c_(c), nomeBanco_(banco.GetNomeBanco()) {}

    void Inicio(const TcbTitulo& primeiro, std::string& texto) override {
        const TcbContaBancaria& contaCedente = primeiro.Cedente.ContaBancaria;
        TcbRegistroRemessa h(texto, 400);
        // Fields must follow one another without a gap: these eleven characters take 1-11, so the
        // next field starts at 12. The payee's data come from the first title alone.
        h.Fixo(1, "01REMESSA01")
        .X(12, 15, "COBRANCA")
        .N(27, 4, contaCedente.CodigoAgencia, "Cedente.ContaBancaria.CodigoAgencia", &primeiro)
        .Fixo(31, "00")
        .N(33, 5, contaCedente.NumeroConta, "Cedente.ContaBancaria.NumeroConta", &primeiro)
        .X(38, 1, contaCedente.DigitoConta)
        .Brancos(39, 8)
        .X(47, 30, primeiro.Cedente.Nome)
        .N(77, 3, contaCedente.Banco.Codigo.str(), "Cedente.ContaBancaria.Banco", &primeiro)
        .X(80, 15, nomeBanco_)
        .Data(95, 6, c_.DataArquivo, "DataArquivo")
        .Brancos(101, 294)
        .Fixo(395, "000001");
        h.Encerrar();
    }

    void Titulo(const TcbTitulo& t, std::string& texto) override {
        // Both refusals come before the record is opened, so a title turned away here adds nothing
        // to the text.
        if (CodigoBanco(t) != banco_.Codigo()) {
            throw ErroCobranca(FormatarMensagem(kTituloDeOutroBanco, {banco_.Codigo(), nomeBanco_}));
        }
        const std::string_view ocorrencia = Ocorrencia(t.TipoOcorrencia);
        if (ocorrencia.empty()) {
            throw ErroCobranca(FormatarMensagem(kOcorrenciaInvalida, {t.NossoNumero, t.SeuNumero}));
        }
        const TcbCedente& ced = t.Cedente;
        const TcbContaBancaria& conta = ced.ContaBancaria;
        const TcbPessoa& sacado = t.Sacado;
        const TcbEndereco& e = sacado.Endereco;
        TcbRegistroRemessa r(texto, 400);
        r.Fixo(1, "1");
        // The texts that decide positions 2-37. A field added to that stretch must have its source
        // here too, or a stretch stored for another payee would be reused.
        const std::string_view contaCedente[] = {Inscricao400(ced.TipoInscricao), ced.NumeroCPFCGC,
                                                 conta.CodigoAgencia, conta.NumeroConta, conta.DigitoConta};
        // The same payee as last time: the 36 stored characters go in at once, having passed the
        // field checks when they were first written. An empty view means no match.
        if (const std::string_view trecho = conta_.Para(contaCedente); !trecho.empty()) {
            r.Fixo(2, trecho);
        } else {
            r.Fixo(2, Inscricao400(ced.TipoInscricao))
            .Inscricao(4, 14, ced.NumeroCPFCGC, "Cedente.NumeroCPFCGC", &t)
            .N(18, 4, conta.CodigoAgencia, "Cedente.ContaBancaria.CodigoAgencia", &t)
            .Fixo(22, "00")
            .N(24, 5, conta.NumeroConta, "Cedente.ContaBancaria.NumeroConta", &t)
            .X(29, 1, conta.DigitoConta)
            .Brancos(30, 8);
            // Must come after the last field of the stretch and before position 38 is written,
            // because Desde(2) returns everything from 2 to the end of what is written. If a check
            // above throws, the earlier stretch stays stored with its own key.
            conta_.Guardar(contaCedente, r.Desde(2));
        }
        // The sequence number at 395 is k_ + 2 because the header is record 1: the first title,
        // with k_ at 0, gets 000002.
        r.X(38, 25, t.SeuNumero)
        .N(63, 8, t.NossoNumero, "NossoNumero", &t)
        .Zeros(71, 13)
        .N(84, 3, t.Carteira, "Carteira", &t)
        .Brancos(87, 21)
        .Fixo(108, "I")
        .Fixo(109, ocorrencia)
        .X(111, 10, t.NumeroDocumento)
        .Data(121, 6, t.DataVencimento, "DataVencimento", &t)
        .Valor(127, 13, t.ValorDocumento, t, "ValorDocumento")
        .Fixo(140, banco_.Codigo())  // the title's bank, checked above
        .Zeros(143, 5)
        .Fixo(148, Especie(t.EspecieDocumento))
        .Fixo(150, t.AceiteDocumento == TAceiteDocumento::adSim ? "A" : "N")
        .Data(151, 6, t.DataDocumento, "DataDocumento", &t)
        .Brancos(157, 4)
        .Valor(161, 13, t.ValorMoraJuros, t, "ValorMoraJuros")
        .Data(174, 6, t.DataDesconto, "DataDesconto", &t)
        .Valor(180, 13, t.ValorDesconto, t, "ValorDesconto")
        .Valor(193, 13, t.ValorIOF, t, "ValorIOF")
        .Valor(206, 13, t.ValorAbatimento, t, "ValorAbatimento")
        .Fixo(219, Inscricao400(sacado.TipoInscricao))
        .Inscricao(221, 14, sacado.NumeroCPFCGC, "Sacado.NumeroCPFCGC", &t)
        .X(235, 30, sacado.Nome)
        .Brancos(265, 10)
        .X(275, 40, EnderecoSacado(e), " ")
        .X(315, 12, e.Bairro)
        .CEP(327, 8, e.CEP.str(), "Sacado.Endereco.CEP", &t)
        .X(335, 15, e.Cidade)
        .UF(350, 2, e.Estado.str())
        .Brancos(352, 43)
        .Numero(395, 6, k_ + 2LL, "sequência do registro", &t);
        r.Encerrar();
        // Counted only once the record is closed, so a title that throws uses up no sequence
        // number.
        ++k_;
    }

    void Fim(std::string& texto) override { Trailer400(k_, texto); }
    std::unique_ptr<TcbEscritorRemessa> Parte(int primeiro) const override {
        // The copy takes the stored account stretch along and then counts from its own start: with
        // primeiro at 1000 its first title is numbered 1002. This writer's count is not touched.
        auto parte = std::make_unique<Escritor>(*this);
        parte->k_ = primeiro;
        return parte;
    }

private:
    const TcbBancoBase& banco_;
    const TcbCobranca& c_;
    std::string nomeBanco_;
    TcbTrechoRemessa conta_;  // 2-37, the payee's inscription and account
    // Titles written so far, or those before this part when the writer came from Parte.
    int k_ = 0;
};

}  // namespace

std::unique_ptr<TcbEscritorRemessa> EscritorRemessa(const TcbBancoBase& banco, const TcbCobranca& ACobranca) {
    return std::make_unique<Escritor>(banco, ACobranca);
}

// The titles are cleared before anything is checked, so a refused file leaves the list without its
// former titles. Refusals are thrown, and the only value returned is true.
bool LerRetorno(const TcbBancoBase& banco, TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) {
    ACobranca.Titulos.Clear();
    ExigirLinhas(Retorno);
    const TcbRegistroRetorno h(Retorno[0], 1);
    // Trecho shortens or empties its result on a short line, so such a line fails this comparison
    // instead of being read past its end.
    if (h.Trecho(1, 19) != "02RETORNO01COBRANCA") {
        throw ErroCobranca(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança");
    }
    if (h.Trecho(77, 3) != banco.Codigo()) {
        throw ErroCobranca(FormatarMensagem(kRetornoDeOutroBanco, {banco.Codigo(), banco.GetNomeBanco()}));
    }
    ExigirTrailer400(Retorno);
    // Holds what the header says once for the whole file; NovoTitulo receives it for each detail
    // record.
    TcbTitulo base;
    base.Cedente.ContaBancaria.Banco.Codigo = h.Texto(77, 3);
    base.Cedente.Nome = h.TextoAparado(47, 30);
    base.Sacado.TipoInscricao = TTipoInscricao::tiOutro;
    ACobranca.DataArquivo = h.Data(95, 6);
    ACobranca.NumeroArquivo = static_cast<int>(h.Inteiro(109, 5, true));

    // Skips the header at index 0 and the last line. Writing the test as i + 1 avoids subtracting
    // from an unsigned size, and the i + 1 given to the record is the line number, counted from 1,
    // that error messages show.
    for (std::size_t i = 1; i + 1 < Retorno.size(); ++i) {
        const TcbRegistroRetorno d(Retorno[i], i + 1);
        if (d.Caractere(1) != '1') continue;
        auto t = NovoTitulo(base);
        TcbCedente& ced = t->Cedente;
        ced.TipoInscricao = InscricaoLida400(d.Trecho(2, 2));
        ced.NumeroCPFCGC = d.Texto(4, 14);
        ced.ContaBancaria.CodigoAgencia = d.Texto(18, 4);
        ced.ContaBancaria.NumeroConta = d.Texto(24, 5);
        ced.CodigoCedente = ced.ContaBancaria.NumeroConta;
        ced.ContaBancaria.DigitoConta = d.Texto(29, 1);
        ced.DigitoCodigoCedente = ced.ContaBancaria.DigitoConta;
        t->SeuNumero = d.Texto(38, 25);
        t->NossoNumero = d.Texto(63, 8);
        t->Carteira = d.Texto(83, 3);
        t->TipoOcorrencia = OcorrenciaLida(d.Inteiro(109, 2));
        t->ValorDocumento = d.Valor(153, 13);
        // A blank kind is settled first because Inteiro throws on blanks.
        t->EspecieDocumento = Aparar(d.Trecho(174, 2)).empty() ? TEspecieDocumento::edOutros
                                                                : EspecieLida(d.Inteiro(174, 2));
        ValoresRetorno400(d, *t);
        t->DataCredito = d.Data(296, 6);
        t->Sacado.Nome = d.Texto(325, 30);
        Acrescentar(ACobranca, std::move(t));
    }
    return true;
}

}  // namespace korva::billing::itau400
