// Collection files of bank 104 (Caixa): CNAB 240 (file layout 030, collection lot 020)
// and CNAB 400, remittance and return.

#include "arquivos.h"
#include "korva/billing/regras.h"

namespace korva::billing {

using namespace arquivos;

namespace {

// Compared with the bank of each title before it is written and with the bank code in a return
// file's header.
constexpr std::string_view kCodigo = "104";

// The payee's inscription type for columns 18 of both headers. A value outside the named ones also
// leaves the switch and ends as "3"; the payer's fallback is a different code, so the two
// functions cannot be merged.
std::string_view Inscricao240Cedente(TTipoInscricao tipo) {
    switch (tipo) {
        case TTipoInscricao::tiPessoaFisica: return "1";
        case TTipoInscricao::tiPessoaJuridica: return "2";
        case TTipoInscricao::tiOutro: break;
    }
    return "3";
}

// The payer's counterpart, used by segment Q: same codes for persons and companies, but "9" for
// the rest.
std::string_view Inscricao240Sacado(TTipoInscricao tipo) {
    switch (tipo) {
        case TTipoInscricao::tiPessoaFisica: return "1";
        case TTipoInscricao::tiPessoaJuridica: return "2";
        case TTipoInscricao::tiOutro: break;
    }
    return "9";
}

// Reads back both of the mappings above: the payee's "3" and the payer's "9", like a blank, become
// `tiOutro`.
TTipoInscricao InscricaoLida240(char c) {
    if (c == '1') return TTipoInscricao::tiPessoaFisica;
    if (c == '2') return TTipoInscricao::tiPessoaJuridica;
    return TTipoInscricao::tiOutro;
}

// Modulo 11 over the agency (5 digits) and the account (12 digits).
std::string DvAgenciaConta(const TcbContaBancaria& conta) {
    // Exactly 5 + 12 characters with no terminator, which is why the view below is given its size.
    // Changing one of the widths means changing the array and the offset 5 as well.
    char digitos[17];
    FormatarEm(digitos, conta.CodigoAgencia, 5, false, '0');
    FormatarEm(digitos + 5, conta.NumeroConta, 12, false, '0');
    return Modulo11(std::string_view(digitos, sizeof digitos), 9, false);
}

// Translates the instruction into the two-digit movement code that segments P and Q share. An
// empty result means that this layout has no code for the instruction; `Escritor240::Titulo`
// relies on that to refuse the title. Waiving interest and changing the payer's name or address
// both go out as "31", so the code alone does not tell them apart.
std::string_view Movimento240(TTipoOcorrencia o) {
    using T = TTipoOcorrencia;
    switch (o) {
        case T::toRemessaRegistrar: return "01";
        case T::toRemessaBaixar: return "02";
        case T::toRemessaConcederAbatimento: return "04";
        case T::toRemessaCancelarAbatimento: return "05";
        case T::toRemessaAlterarVencimento: return "06";
        case T::toRemessaConcederDesconto: return "07";
        case T::toRemessaCancelarDesconto: return "08";
        case T::toRemessaProtestar: return "09";
        case T::toRemessaCancelarInstrucaoProtesto: return "10";
        case T::toRemessaDispensarJuros: return "31";
        case T::toRemessaAlterarNomeEnderecoSacado: return "31";
        default: return {};
    }
}

// Document kinds without a code of their own go out as "99", so an unknown kind does not stop the
// remittance, unlike an unknown instruction.
std::string_view Especie240(TEspecieDocumento e) {
    using E = TEspecieDocumento;
    switch (e) {
        case E::edCheque: return "01";
        case E::edDuplicataMercantil: return "02";
        case E::edDuplicataMercantialIndicacao: return "03";
        case E::edDuplicataServico: return "04";
        case E::edDuplicataServicoIndicacao: return "05";
        case E::edDuplicataRural: return "06";
        case E::edLetraCambio: return "07";
        case E::edNotaCreditoComercial: return "08";
        case E::edNotaCreditoExportacao: return "09";
        case E::edNotaCreditoIndustrial: return "10";
        case E::edNotaCreditoRural: return "11";
        case E::edNotaPromissoria: return "12";
        case E::edNotaPromissoriaRural: return "13";
        case E::edTriplicataMercantil: return "14";
        case E::edTriplicataServico: return "15";
        case E::edNotaSeguro: return "16";
        case E::edRecibo: return "17";
        case E::edFatura: return "18";
        case E::edNotaDebito: return "19";
        case E::edApoliceSeguro: return "20";
        case E::edMensalidadeEscolar: return "21";
        case E::edParcelaConsorcio: return "22";
        default: return "99";
    }
}

// The two characters fill columns 61 and 62 of segment P at once. `ebBancoNaoReemite`, like a
// value outside the enumeration, ends as "52".
std::string_view Emissao240(TEmissaoBoleto e) {
    switch (e) {
        case TEmissaoBoleto::ebBancoEmite: return "11";
        case TEmissaoBoleto::ebClienteEmite: return "22";
        case TEmissaoBoleto::ebBancoReemite: return "41";
        case TEmissaoBoleto::ebBancoNaoReemite: break;
    }
    return "52";
}

// Maps the movement code of a segment T. Several codes share a result: 6 and 17 are both settled,
// 3 and 30 both refused. A code that is not listed becomes `toRetornoOutrasOcorrencias`, so the
// title is still read and not dropped.
TTipoOcorrencia OcorrenciaRetorno240(long long codigo) {
    using T = TTipoOcorrencia;
    switch (codigo) {
        case 2: return T::toRetornoRegistroConfirmado;
        case 3: return T::toRetornoRegistroRecusado;
        case 6: return T::toRetornoLiquidado;
        case 9: return T::toRetornoBaixado;
        case 12: return T::toRetornoRecebimentoInstrucaoConcederAbatimento;
        case 13: return T::toRetornoRecebimentoInstrucaoCancelarAbatimento;
        case 14: return T::toRetornoRecebimentoInstrucaoAlterarVencimento;
        case 17: return T::toRetornoLiquidado;
        case 19: return T::toRetornoRecebimentoInstrucaoProtestar;
        case 20: return T::toRetornoRecebimentoInstrucaoSustarProtesto;
        case 23: return T::toRetornoEncaminhadoACartorio;
        case 24: return T::toRetornoRetiradoDeCartorio;
        case 25: return T::toRetornoProtestado;
        case 26: return T::toRetornoComandoRecusado;
        case 27: return T::toRetornoRecebimentoInstrucaoAlterarDados;
        case 28: return T::toRetornoDebitoTarifas;
        case 30: return T::toRetornoRegistroRecusado;
        case 36: return T::toRetornoRecebimentoInstrucaoConcederDesconto;
        case 37: return T::toRetornoRecebimentoInstrucaoCancelarDesconto;
        case 43: return T::toRetornoProtestoOuSustacaoEstornado;
        case 44: return T::toRetornoBaixaOuLiquidacaoEstornada;
        case 45: return T::toRetornoDadosAlterados;
        default: return T::toRetornoOutrasOcorrencias;
    }
}

// The CNAB 400 codes have their own numbering and must not be mixed with the table above: 2 is a
// write-off here but a confirmed registration in CNAB 240.
TTipoOcorrencia OcorrenciaRetorno400(long long codigo) {
    using T = TTipoOcorrencia;
    // The whole range 6 to 12 means changed data, so it is settled before the switch, which has no
    // cases for it.
    if (codigo >= 6 && codigo <= 12) return T::toRetornoDadosAlterados;
    switch (codigo) {
        case 1: return T::toRetornoRegistroConfirmado;
        case 2: return T::toRetornoBaixado;
        case 3: return T::toRetornoAbatimentoConcedido;
        case 4: return T::toRetornoAbatimentoCancelado;
        case 5: return T::toRetornoVencimentoAlterado;
        case 20: return T::toRetornoTituloEmSer;
        case 21: case 22: return T::toRetornoLiquidado;
        case 23: case 24: return T::toRetornoBaixado;
        case 25: return T::toRetornoProtestado;
        case 26: return T::toRetornoEncaminhadoACartorio;
        case 27: return T::toRetornoProtestoSustado;
        case 28: case 29: return T::toRetornoProtestoOuSustacaoEstornado;
        case 30: return T::toRetornoDadosAlterados;
        case 31: case 32: return T::toRetornoDebitoTarifas;
        case 33: return T::toRetornoBaixaOuLiquidacaoEstornada;
        case 99: return T::toRetornoRegistroRecusado;
        default: return T::toRetornoOutrasOcorrencias;
    }
}

std::string NaoPertence240(const TcbTitulo& t) {
    return FormatarMensagem("O título (Nosso Número: %s) não pertence ao banco %s (%s)",
                            {t.NossoNumero, kCodigo, "Caixa Econ. Federal"});
}

// Each reader takes files of its own record size alone.
void ExigirTamanho(TcbCobranca& c, const std::vector<std::string>& retorno, std::size_t tamanho, TLayoutArquivo layout) {
    // Cleared before the checks, so that a refused file does not leave the titles of an earlier
    // reading behind.
    c.Titulos.Clear();
    // Has to come before `front()`, which is undefined on an empty vector.
    ExigirLinhas(retorno);
    if (retorno.front().size() != tamanho) {
        // Set before the throw, so a caller that catches the error does not find the layout of an
        // earlier file.
        c.LayoutArquivo = TLayoutArquivo::laOutro;
        throw ErroCobranca("Tamanho de registro diferente de " + std::to_string(tamanho) + " bytes. Tamanho = " +
                           std::to_string(retorno.front().size()) + " bytes");
    }
    c.LayoutArquivo = layout;
}

// Marks a test remittance, which differs from a real one in the text at column 192 of the file
// header.
bool RemessaTeste(const TcbCobranca& c) { return c.TipoMovimento == TTipoMovimento::tmRemessaTeste; }

// ---- CNAB 240 records ----

void HeaderArquivo240(const TcbCobranca& c, const TcbTitulo& t, std::string& texto) {
    const TcbCedente& ced = t.Cedente;
    const TcbContaBancaria& conta = ced.ContaBancaria;
    TcbRegistroRemessa r(texto, 240);
    // The number pairs are the 1-based first column and the width, and each field starts where the
    // one before it ends: 19 + 14 = 33, 33 + 16 = 49, and at the end 212 + 29 = 241, one past the
    // record. Widening a field therefore moves all that follow.
    r.Fixo(1, "104").Fixo(4, "0000").Fixo(8, "0").Brancos(9, 9)
        .Fixo(18, Inscricao240Cedente(ced.TipoInscricao))
        .Inscricao(19, 14, ced.NumeroCPFCGC, "Cedente.NumeroCPFCGC", &t)
        .N(33, 16, ced.CodigoCedente, "Cedente.CodigoCedente", &t)
        .Brancos(49, 4)
        .N(53, 5, conta.CodigoAgencia, "Cedente.ContaBancaria.CodigoAgencia", &t)
        .N(58, 1, conta.DigitoAgencia, "Cedente.ContaBancaria.DigitoAgencia", &t)
        .N(59, 12, conta.NumeroConta, "Cedente.ContaBancaria.NumeroConta", &t)
        .N(71, 1, conta.DigitoConta, "Cedente.ContaBancaria.DigitoConta", &t)
        .N(72, 1, DvAgenciaConta(conta), "dígito agência/conta", &t)
        .X(73, 30, ced.Nome)
        .X(103, 30, "CAIXA ECONOMICA FEDERAL")
        .Brancos(133, 10)
        .Fixo(143, "1")
        .Data(144, 8, c.DataArquivo, "DataArquivo")
        .Hora(152, c.DataArquivo)
        .Numero(158, 6, c.NumeroArquivo, "NumeroArquivo")
        .Fixo(164, "030")
        .Zeros(167, 5)
        .Brancos(172, 20)
        .X(192, 20, RemessaTeste(c) ? "REMESSA-TESTE" : "")
        .Brancos(212, 29);
    r.Encerrar();
}

void HeaderLote240(const TcbCobranca& c, const TcbTitulo& t, std::string& texto) {
    const TcbCedente& ced = t.Cedente;
    const TcbContaBancaria& conta = ced.ContaBancaria;
    TcbRegistroRemessa r(texto, 240);
    // Close to the file header but not column for column: the inscription takes 15 positions here,
    // not 14, so the payee's code starts at 34 and not 33, and the account at 54 and not 53.
    r.Fixo(1, "104").Fixo(4, "0001").Fixo(8, "1").Fixo(9, "R").Fixo(10, "01").Fixo(12, "00").Fixo(14, "020")
        .Brancos(17, 1)
        .Fixo(18, Inscricao240Cedente(ced.TipoInscricao))
        .Inscricao(19, 15, ced.NumeroCPFCGC, "Cedente.NumeroCPFCGC", &t)
        .N(34, 16, ced.CodigoCedente, "Cedente.CodigoCedente", &t)
        .Brancos(50, 4)
        .N(54, 5, conta.CodigoAgencia, "Cedente.ContaBancaria.CodigoAgencia", &t)
        .N(59, 1, conta.DigitoAgencia, "Cedente.ContaBancaria.DigitoAgencia", &t)
        .N(60, 12, conta.NumeroConta, "Cedente.ContaBancaria.NumeroConta", &t)
        .N(72, 1, conta.DigitoConta, "Cedente.ContaBancaria.DigitoConta", &t)
        .N(73, 1, DvAgenciaConta(conta), "dígito agência/conta", &t)
        .X(74, 30, ced.Nome)
        .Brancos(104, 40)
        .Brancos(144, 40)
        .Numero(184, 8, c.NumeroArquivo, "NumeroArquivo")
        .Data(192, 8, c.DataArquivo, "DataArquivo")
        .Brancos(200, 8)
        .Brancos(208, 33);
    r.Encerrar();
}

// `contaCedente` keeps 18-37, the payee's account, for the titles that share it.
void SegmentoP(const TcbTitulo& t, long long k, std::string_view movimento, TcbTrechoRemessa& contaCedente,
               std::string& texto) {
    // Segment P carries the title itself: account, number, dates, amounts and instructions. `k` is
    // the title's zero-based index in the lot.
    const TcbContaBancaria& conta = t.Cedente.ContaBancaria;
    const Currency zero{};
    TcbRegistroRemessa r(texto, 240);
    // Two records per title: index 0 gives P number 1 and Q number 2, index 1 gives 3 and 4. The
    // numbering is per lot and leaves the headers out.
    r.Fixo(1, "104").Fixo(4, "0001").Fixo(8, "3")
        .Numero(9, 5, 2 * k + 1, "sequência do registro no lote", &t)
        .Fixo(14, "P").Brancos(15, 1)
        .Fixo(16, movimento);
    // The key holds all the values that columns 18 to 37 are made from. The digit at 37 is derived
    // from agency and account, so it needs no entry; a new source for these columns would.
    const std::string_view chave[] = {conta.CodigoAgencia, conta.DigitoAgencia, conta.NumeroConta, conta.DigitoConta};
    // An empty stretch means that the key does not match a kept one, and the columns are then
    // formatted below. Titles of another account thus get their own data.
    if (const std::string_view trecho = contaCedente.Para(chave); !trecho.empty()) {
        r.Fixo(18, trecho);
    } else {
        r.N(18, 5, conta.CodigoAgencia, "Cedente.ContaBancaria.CodigoAgencia", &t)
            .N(23, 1, conta.DigitoAgencia, "Cedente.ContaBancaria.DigitoAgencia", &t)
            .N(24, 12, conta.NumeroConta, "Cedente.ContaBancaria.NumeroConta", &t)
            .N(36, 1, conta.DigitoConta, "Cedente.ContaBancaria.DigitoConta", &t)
            .N(37, 1, DvAgenciaConta(conta), "dígito agência/conta", &t);
        // Kept at this point because column 37 is the last one written; later the stretch would
        // run into data of this title alone.
        contaCedente.Guardar(chave, r.Desde(18));
    }
    r.Brancos(38, 9)
        .N(47, 11, t.NossoNumero, "NossoNumero", &t)
        .Fixo(58, "1").Fixo(59, "1").Fixo(60, "1")
        .Fixo(61, Emissao240(t.EmissaoBoleto))
        .N(63, 11, t.SeuNumero, "SeuNumero", &t)
        .Brancos(74, 4)
        .Data(78, 8, t.DataVencimento, "DataVencimento", &t)
        .Valor(86, 15, t.ValorDocumento, t, "ValorDocumento")
        .Zeros(101, 5)
        .Brancos(106, 1)
        .Fixo(107, Especie240(t.EspecieDocumento))
        .Fixo(109, t.AceiteDocumento == TAceiteDocumento::adSim ? "A" : "N")
        .Data(110, 8, t.DataDocumento, "DataDocumento", &t);
    // Comes before the comparison so that it also sees amounts the `else` branch would replace by
    // zeros, such as a negative one. The discount below follows the same order.
    VerificarValorRemessa(t.ValorMoraJuros, 15, t, "ValorMoraJuros");
    if (t.ValorMoraJuros > zero) {
        r.Fixo(118, "1").Data(119, 8, t.DataMoraJuros, "DataMoraJuros", &t).Valor(127, 15, t.ValorMoraJuros, t, "ValorMoraJuros");
    } else {
        // Without interest the code is "4", and date and amount are zeros that fill the same 23
        // columns, 119 to 141.
        r.Fixo(118, "4").Zeros(119, 8).Zeros(127, 15);
    }
    VerificarValorRemessa(t.ValorDesconto, 15, t, "ValorDesconto");
    if (t.ValorDesconto > zero) {
        r.Fixo(142, "1").Data(143, 8, t.DataDesconto, "DataDesconto", &t).Valor(151, 15, t.ValorDesconto, t, "ValorDesconto");
    } else {
        // Without a discount the code is "0", not the "4" used for interest.
        r.Fixo(142, "0").Zeros(143, 8).Zeros(151, 15);
    }
    r.Valor(166, 15, t.ValorIOF, t, "ValorIOF")
        .Valor(181, 15, t.ValorAbatimento, t, "ValorAbatimento")
        .X(196, 25, t.SeuNumero);
    // The bank gets a number of days, not a date: due on 10 March with protest on 15 March gives
    // 5. A protest date equal to or before the due date means no protest, code "3" with "00". The
    // field has two columns, so 99 days is the most it can hold.
    if (t.DataProtesto > t.DataVencimento) {
        r.Fixo(221, "1").Numero(222, 2, DiasEntre(t.DataVencimento, t.DataProtesto), "prazo de protesto em dias", &t);
    } else {
        r.Fixo(221, "3").Fixo(222, "00");
    }
    // The same rule for the write-off, counted from the due date as well, but with three columns
    // and the code "2" when there is none.
    if (t.DataBaixa > t.DataVencimento) {
        r.Fixo(224, "1").Numero(225, 3, DiasEntre(t.DataVencimento, t.DataBaixa), "prazo de baixa em dias", &t);
    } else {
        r.Fixo(224, "2").Fixo(225, "000");
    }
    r.Fixo(228, "09").Brancos(230, 10).Brancos(240, 1);
    r.Encerrar();
}

void SegmentoQ(const TcbTitulo& t, long long k, std::string_view movimento, std::string& texto) {
    // Segment Q carries the payer and belongs to the P before it: same `k`, same movement code,
    // and the next sequence number.
    const TcbPessoa& sacado = t.Sacado;
    const TcbEndereco& e = sacado.Endereco;
    TcbRegistroRemessa r(texto, 240);
    r.Fixo(1, "104").Fixo(4, "0001").Fixo(8, "3")
        .Numero(9, 5, 2 * k + 2, "sequência do registro no lote", &t)
        .Fixo(14, "Q").Brancos(15, 1)
        .Fixo(16, movimento)
        .Fixo(18, Inscricao240Sacado(sacado.TipoInscricao))
        .Inscricao(19, 15, sacado.NumeroCPFCGC, "Sacado.NumeroCPFCGC", &t)
        .X(34, 40, sacado.Nome)
        .X(74, 40, EnderecoSacado(e), " ")
        .X(114, 15, e.Bairro)
        .CEP(129, 8, e.CEP.str(), "Sacado.Endereco.CEP", &t)
        .X(137, 15, e.Cidade)
        .UF(152, 2, e.Estado.str())
        .Fixo(154, "0")
        .Zeros(155, 15)
        .Brancos(170, 40)
        .Brancos(210, 3)
        .Brancos(213, 20)
        .Brancos(233, 8);
    r.Encerrar();
}

void TrailerLote240(long long registros, std::string& texto) {
    TcbRegistroRemessa r(texto, 240);
    // `registros` counts the lot's own records, its header and this trailer included. The totals
    // after it go out as zeros.
    r.Fixo(1, "104").Fixo(4, "0001").Fixo(8, "5").Brancos(9, 9)
        .Numero(18, 6, registros, "quantidade de registros do lote")
        .Zeros(24, 6).Zeros(30, 17).Brancos(47, 23).Zeros(70, 6).Zeros(76, 17).Brancos(93, 31).Brancos(124, 117);
    r.Encerrar();
}

void TrailerArquivo240(long long registros, std::string& texto) {
    TcbRegistroRemessa r(texto, 240);
    // Lot number 9999 marks the file trailer. The "000001" at 18 is the number of lots, fixed
    // because the writer makes a single one. `registros` counts the whole file, both file records
    // included.
    r.Fixo(1, "104").Fixo(4, "9999").Fixo(8, "9").Brancos(9, 9)
        .Fixo(18, "000001")
        .Numero(24, 6, registros, "quantidade de registros do arquivo")
        .Brancos(30, 6).Brancos(36, 205);
    r.Encerrar();
}

// ---- writers ----

// One lot, number 1: file header, lot header, segments P and Q of each title, lot
// trailer, file trailer. The counts are kept here: the records go out as they are made.
class Escritor240 final : public TcbEscritorRemessa {
public:
    // Keeps a reference, so the collection must outlive the writer.
    explicit Escritor240(const TcbCobranca& c) : c_(c) {}
    // Both headers take the payee's data from the first title. The bank is checked before anything
    // is written, so a title of another bank leaves `texto` untouched.
    void Inicio(const TcbTitulo& primeiro, std::string& texto) override {
        if (CodigoBanco(primeiro) != kCodigo) throw ErroCobranca(NaoPertence240(primeiro));
        HeaderArquivo240(c_, primeiro, texto);
        HeaderLote240(c_, primeiro, texto);
    }
    void Titulo(const TcbTitulo& t, std::string& texto) override {
        if (CodigoBanco(t) != kCodigo) throw ErroCobranca(NaoPertence240(t));
        const std::string_view movimento = Movimento240(t.TipoOcorrencia);
        // Like the bank check above, this refusal comes before segment P is begun, so it leaves
        // neither half a title in the text nor a gap in the numbering.
        if (movimento.empty()) throw ErroCobranca(FormatarMensagem(kOcorrenciaInvalida, {t.NossoNumero, t.SeuNumero}));
        SegmentoP(t, k_, movimento, conta_, texto);
        SegmentoQ(t, k_, movimento, texto);
        // Advances only after both segments are out, since they number themselves from the same
        // index.
        ++k_;
    }
    void Fim(std::string& texto) override {
        // Two records per title plus the lot's header and trailer; the file adds two more. With 3
        // titles the lot has 8 records and the file 10.
        TrailerLote240(2 * k_ + 2, texto);
        TrailerArquivo240(2 * k_ + 4, texto);
    }
    // Makes a writer for a later stretch of the titles. It is a copy that starts at index
    // `primeiro`, so numbering goes on without a gap: a part that starts at 100 gives its first P
    // the number 201.
    std::unique_ptr<TcbEscritorRemessa> Parte(int primeiro) const override {
        auto parte = std::make_unique<Escritor240>(*this);
        parte->k_ = primeiro;
        return parte;
    }

private:
    const TcbCobranca& c_;
    // The last formatted account columns; `Parte` copies them along with the rest.
    TcbTrechoRemessa conta_;
    // Index of the next title and, at the end, the number of titles. `Fim` derives both record
    // counts from it, so it must be called on a writer whose index has reached the total.
    long long k_ = 0;
};

// Writes the CNAB 400 file: one header, one detail per title and a trailer. The bank is needed
// besides the collection, because the detail carries the number's check digit and the bank's own
// rule computes it. Both are held by reference and must outlive the writer.
class Escritor400 final : public TcbEscritorRemessa {
public:
    Escritor400(const TcbCobranca& c, const TcbBanco104& banco) : c_(c), banco_(banco) {}
    void Inicio(const TcbTitulo& primeiro, std::string& texto) override {
        const TcbContaBancaria& contaCedente = primeiro.Cedente.ContaBancaria;
        TcbRegistroRemessa h(texto, 400);
        // The header ends with sequence number 000001, which is why the details start at 2.
        h.Fixo(1, "01REMESSA01")
            .X(12, 15, "COBRANCA")
            .N(27, 4, contaCedente.CodigoAgencia, "Cedente.ContaBancaria.CodigoAgencia", &primeiro)
            .N(31, 11, contaCedente.NumeroConta, "Cedente.ContaBancaria.NumeroConta", &primeiro)
            .X(42, 1, contaCedente.DigitoConta)
            .Brancos(43, 4)
            .X(47, 30, primeiro.Cedente.Nome)
            .N(77, 3, contaCedente.Banco.Codigo.str(), "Cedente.ContaBancaria.Banco", &primeiro)
            .X(80, 15, "C ECON FEDERAL")
            .Data(95, 6, c_.DataArquivo, "DataArquivo")
            .Brancos(101, 289)
            .Numero(390, 5, c_.NumeroArquivo, "NumeroArquivo")
            .Fixo(395, "000001");
        h.Encerrar();
    }
    void Titulo(const TcbTitulo& t, std::string& texto) override {
        if (CodigoBanco(t) != kCodigo) {
            throw ErroCobranca(FormatarMensagem(kTituloDeOutroBanco, {kCodigo, "Caixa Econ. Federal"}));
        }
        // This layout registers titles and nothing else: another instruction would be sent
        // to the bank as a registration.
        if (t.TipoOcorrencia != TTipoOcorrencia::toRemessaRegistrar) {
            throw ErroCobranca(FormatarMensagem(kOcorrenciaInvalida, {t.NossoNumero, t.SeuNumero}));
        }
        Detalhe400(t, k_, texto);
        // Counts the title only once its record is complete, so an exception in the detail leaves
        // the index where it was.
        ++k_;
    }
    void Fim(std::string& texto) override { Trailer400(k_, texto); }
    // As in the CNAB 240 writer: a copy that starts at `primeiro`, whose first detail gets the
    // sequence number `primeiro` + 2.
    std::unique_ptr<TcbEscritorRemessa> Parte(int primeiro) const override {
        auto parte = std::make_unique<Escritor400>(*this);
        parte->k_ = primeiro;
        return parte;
    }

private:
    void Detalhe400(const TcbTitulo& t, int k, std::string& texto);
    const TcbCobranca& c_;
    const TcbBanco104& banco_;
    TcbTrechoRemessa conta_;  // 2-37, the payee's inscription and account
    // Zero-based index of the next title; after the last one it is the count that `Fim` hands to
    // the trailer.
    int k_ = 0;
};

void Escritor400::Detalhe400(const TcbTitulo& t, int k, std::string& texto) {
    const TcbCedente& ced = t.Cedente;
    const TcbContaBancaria& conta = ced.ContaBancaria;
    const TcbPessoa& sacado = t.Sacado;
    const TcbEndereco& e = sacado.Endereco;
    TcbRegistroRemessa r(texto, 400);
    r.Fixo(1, "1");
    // The key for columns 2 to 37. It includes the inscription, which the CNAB 240 key leaves out
    // because segment P does not carry it.
    const std::string_view contaCedente[] = {Inscricao400(ced.TipoInscricao), ced.NumeroCPFCGC, conta.CodigoAgencia,
                                             conta.NumeroConta, conta.DigitoConta};
    if (const std::string_view trecho = conta_.Para(contaCedente); !trecho.empty()) {
        r.Fixo(2, trecho);
    } else {
        r.Fixo(2, Inscricao400(ced.TipoInscricao))
            .Inscricao(4, 14, ced.NumeroCPFCGC, "Cedente.NumeroCPFCGC", &t)
            .N(18, 4, conta.CodigoAgencia, "Cedente.ContaBancaria.CodigoAgencia", &t)
            .N(22, 11, conta.NumeroConta, "Cedente.ContaBancaria.NumeroConta", &t)
            .X(33, 1, conta.DigitoConta)
            .Brancos(34, 2)
            .Fixo(36, "00");
        // Kept before column 38 is written, since from there on the data belongs to this title.
        conta_.Guardar(contaCedente, r.Desde(2));
    }
    // The caller's own number goes out twice: at width 25 here, and at width 10 in column 111.
    r.X(38, 25, t.SeuNumero)
        .N(63, 10, t.NossoNumero, "NossoNumero", &t)
        .N(73, 1, banco_.CalcularDigitoNossoNumero(t), "dígito do nosso número", &t)
        .Brancos(74, 3)
        .X(77, 30, t.Instrucoes, "  ")
        .N(107, 2, t.Carteira, "Carteira", &t)
        .Fixo(109, "01")
        .X(111, 10, t.SeuNumero)
        .Data(121, 6, t.DataVencimento, "DataVencimento", &t)
        .Valor(127, 13, t.ValorDocumento, t, "ValorDocumento")
        .Fixo(140, kCodigo)  // the title's bank, checked by Titulo
        .Zeros(143, 5)
        .Fixo(148, "09")
        .Fixo(150, "N")
        .Data(151, 6, t.DataDocumento, "DataDocumento", &t)
        .Brancos(157, 4)
        .Zeros(161, 13).Zeros(174, 6).Zeros(180, 13).Zeros(193, 13).Zeros(206, 13)
        .Fixo(219, Inscricao400(sacado.TipoInscricao))
        .Inscricao(221, 14, sacado.NumeroCPFCGC, "Sacado.NumeroCPFCGC", &t)
        .X(235, 40, sacado.Nome)
        .X(275, 40, EnderecoSacado(e), " ")
        .X(315, 12, e.Bairro)
        .CEP(327, 8, e.CEP.str(), "Sacado.Endereco.CEP", &t)
        .X(335, 15, e.Cidade)
        .UF(350, 2, e.Estado.str())
        .Zeros(352, 6).Zeros(358, 10)
        .Brancos(368, 22)
        .Fixo(390, "00").Fixo(392, "00").Fixo(394, "1")
        .Numero(395, 6, k + 2LL, "sequência do registro", &t);
    r.Encerrar();
}

}  // namespace

// Picks the writer by the layout set in the collection and gives the caller ownership. For
// `laOutro` the result is null, so it has to be tested before use. The writer refers to
// `ACobranca` and, for CNAB 400, to this bank, so both must live longer than it does.
std::unique_ptr<TcbEscritorRemessa> TcbBanco104::EscritorRemessa(const TcbCobranca& ACobranca) const {
    switch (ACobranca.LayoutArquivo) {
        case TLayoutArquivo::laCNAB240: return std::make_unique<Escritor240>(ACobranca);
        case TLayoutArquivo::laCNAB400: return std::make_unique<Escritor400>(ACobranca, *this);
        case TLayoutArquivo::laOutro: break;
    }
    return nullptr;
}

// Recognises the layout by the length of the first line alone and passes the file on; the chosen
// reader then checks the header. Other lengths mark the layout as `laOutro` and throw.
bool TcbBanco104::LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const {
    ACobranca.Titulos.Clear();
    // Guards the `front()` below, which needs at least one line.
    ExigirLinhas(Retorno);
    const std::size_t tamanho = Retorno.front().size();
    if (tamanho == 240) return LerRetornoCNAB240(ACobranca, Retorno);
    if (tamanho == 400) return LerRetornoCNAB400(ACobranca, Retorno);
    ACobranca.LayoutArquivo = TLayoutArquivo::laOutro;
    throw ErroCobranca("Tamanho de registro inválido: " + std::to_string(tamanho));
}

// Runs the CNAB 240 writer over the whole collection whatever layout is set in it. Problems come
// out as exceptions; `true` is the one value returned.
bool TcbBanco104::GerarRemessaCNAB240(TcbCobranca& ACobranca, std::vector<std::string>& Remessa) const {
    Escritor240 escritor(ACobranca);
    EscreverRemessa(escritor, ACobranca, Remessa);
    return true;
}

bool TcbBanco104::LerRetornoCNAB240(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const {
    // Repeats the clearing and the size check of `LerRetorno`, because this method can also be
    // called directly.
    ExigirTamanho(ACobranca, Retorno, 240, TLayoutArquivo::laCNAB240);

    const TcbRegistroRetorno h(Retorno[0], 1);
    // Column 143 tells the direction: the remittance header writes "1" there and a return has '2',
    // so a file made by `HeaderArquivo240` is refused here.
    if (h.Caractere(143) != '2') {
        throw ErroCobranca(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
    }
    if (h.Trecho(1, 3) != kCodigo) {
        throw ErroCobranca(FormatarMensagem(kRetornoDeOutroBanco, {kCodigo, "Caixa Econ. Federal"}));
    }
    if (h.Caractere(8) != '0') {
        throw ErroCobranca(
            "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
    }
    // Holds what the header says about the payee. Each title starts from it, as segments T and U
    // are not read for the payee's data.
    TcbTitulo base;
    TcbCedente& ced = base.Cedente;
    ced.ContaBancaria.Banco.Codigo = h.Texto(1, 3);
    ced.TipoInscricao = InscricaoLida240(h.Caractere(18));
    ced.NumeroCPFCGC = h.Texto(19, 14);
    ced.CodigoCedente = h.Texto(33, 16);
    ced.ContaBancaria.CodigoAgencia = h.Texto(53, 5);
    ced.ContaBancaria.DigitoAgencia = h.Texto(58, 1);
    ced.ContaBancaria.NumeroConta = h.Texto(59, 12);
    ced.ContaBancaria.DigitoConta = h.Texto(71, 1);
    ced.Nome = h.TextoAparado(73, 30);

    // The size is tested first, so the second line is read only if it exists. "T01" in columns 9
    // to 11 answers the "R" and "01" of a remittance lot header.
    if (Retorno.size() < 2 || TcbRegistroRetorno(Retorno[1], 2).Trecho(9, 3) != "T01") {
        throw ErroCobranca("Este não é um lote de retorno de cobrança");
    }
    ExigirTrailers240(Retorno);
    const TcbRegistroRetorno lote(Retorno[1], 2);
    // File number and date come from the lot header, at the columns where `HeaderLote240` writes
    // them.
    ACobranca.NumeroArquivo = static_cast<int>(lote.Inteiro(184, 8, true));
    ACobranca.DataArquivo = lote.Data(192, 8);

    // The details run from the third line to the one before the two trailers. A line that
    // is neither T nor U (another lot's header or trailer) is passed over.
    const std::size_t fim = Retorno.size() - 2;
    // The file has at least two lines by now, so the subtraction above cannot wrap round. With
    // exactly two lines the end is 0 and the loop does not run.
    std::size_t i = 2;
    // Each pass moves on by at least one line. The lines T, U, T, T, U give three titles, and the
    // second has no values from a segment U.
    while (i < fim) {
        const TcbRegistroRetorno linha(Retorno[i], i + 1);
        const char segmento = linha.Caractere(14);
        if (segmento != 'T' && segmento != 'U') {
            ++i;
            continue;
        }
        // Made for a T, or for a U that has no T before it. Such a U still gives a title, with the
        // header's payee and its own amounts but no number.
        auto t = NovoTitulo(base);
        if (segmento == 'T') {
            t->TipoOcorrencia = OcorrenciaRetorno240(linha.Inteiro(16, 2));
            t->NossoNumero = linha.Texto(47, 10);
            t->SeuNumero = linha.Texto(59, 11);
            t->DataVencimento = linha.Data(74, 8);
            t->ValorDocumento = linha.Valor(82, 15);
            t->Sacado.TipoInscricao = InscricaoLida240(linha.Caractere(133));
            t->Sacado.NumeroCPFCGC = linha.Texto(134, 15);
            t->Sacado.Nome = linha.TextoAparado(149, 40);
            t->ValorDespesaCobranca = linha.Valor(199, 15);
            t->MotivoRejeicaoComando = linha.Texto(214, 10);
            // Steps to the line after the T, so the test below looks for its U there.
            ++i;
        }
        // After a T this is the next line; for a U on its own it is still the current one, which
        // is then consumed here. The bound comes first and keeps the trailers out.
        if (i < fim && TcbRegistroRetorno(Retorno[i], i + 1).Caractere(14) == 'U') {
            const TcbRegistroRetorno u(Retorno[i], i + 1);
            t->ValorMoraJuros = u.Valor(18, 15);
            t->ValorDesconto = u.Valor(33, 15);
            t->ValorAbatimento = u.Valor(48, 15);
            t->ValorIOF = u.Valor(63, 15);
            t->ValorOutrasDespesas = u.Valor(108, 15, true);
            t->ValorOutrosCreditos = u.Valor(123, 15, true);
            t->DataCredito = u.Data(146, 8);
            ++i;
        }
        Acrescentar(ACobranca, std::move(t));
    }
    return true;
}

// Runs the CNAB 400 writer whatever layout is set in the collection. A title with an instruction
// other than registration makes it throw.
bool TcbBanco104::GerarRemessaCNAB400(TcbCobranca& ACobranca, std::vector<std::string>& Remessa) const {
    Escritor400 escritor(ACobranca, *this);
    EscreverRemessa(escritor, ACobranca, Remessa);
    return true;
}

bool TcbBanco104::LerRetornoCNAB400(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const {
    ExigirTamanho(ACobranca, Retorno, 400, TLayoutArquivo::laCNAB400);

    const TcbRegistroRetorno h(Retorno[0], 1);
    // The 19 characters identify file type and service at once. A remittance starts with
    // "01REMESSA01" and fails here, before any title is read.
    if (h.Trecho(1, 19) != "02RETORNO01COBRANCA") {
        throw ErroCobranca(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
    }
    if (h.Trecho(77, 3) != kCodigo) {
        throw ErroCobranca(FormatarMensagem(kRetornoDeOutroBanco, {kCodigo, "Caixa Econ. Federal"}));
    }
    // Checked ahead of the loop, which leaves the last line out.
    ExigirTrailer400(Retorno);
    // Only bank and name come from the header; inscription and account are read from each detail.
    TcbTitulo base;
    base.Cedente.ContaBancaria.Banco.Codigo = h.Texto(77, 3);
    base.Cedente.Nome = h.TextoAparado(47, 30);
    ACobranca.DataArquivo = h.Data(95, 6);
    ACobranca.NumeroArquivo = static_cast<int>(h.Inteiro(390, 5, true));

    // Starts after the header and stops before the trailer. Writing the bound as `i + 1 <` avoids
    // subtracting from an unsigned size. The `i + 1` given to the record is the line number
    // counted from 1.
    for (std::size_t i = 1; i + 1 < Retorno.size(); ++i) {
        const TcbRegistroRetorno d(Retorno[i], i + 1);
        // Lines of another record type are passed over without an error.
        if (d.Caractere(1) != '1') continue;
        auto t = NovoTitulo(base);
        // The payee is filled in per title, so a file with several accounts keeps each title with
        // its own.
        TcbCedente& ced = t->Cedente;
        ced.TipoInscricao = InscricaoLida400(d.Trecho(2, 2));
        ced.NumeroCPFCGC = d.Texto(4, 14);
        ced.ContaBancaria.CodigoAgencia = d.Texto(18, 4);
        ced.ContaBancaria.NumeroConta = d.Texto(22, 11);
        ced.ContaBancaria.DigitoConta = d.Texto(33, 1);
        t->SeuNumero = d.Texto(38, 25);
        t->NossoNumero = d.Texto(63, 10);
        t->TipoOcorrencia = OcorrenciaRetorno400(d.Inteiro(80, 3));
        t->MotivoRejeicaoComando = d.Texto(80, 3);
        t->Carteira = d.Texto(107, 2);
        t->ValorDocumento = d.Valor(153, 13);
        ValoresRetorno400(d, *t);
        t->DataCredito = d.Data(294, 6);
        t->Sacado.Nome = d.Texto(325, 30);
        Acrescentar(ACobranca, std::move(t));
    }
    return true;
}

}  // namespace korva::billing
