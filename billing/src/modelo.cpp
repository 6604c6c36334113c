/*
 * Copies the billing records value by value, derives a bank's code text and check digit, adds
 * decimal-comma numbers, and keeps titles in a list that owns them. Copying cascades: a TcbTitulo
 * hands its nested parts to their own Assign, so one call reaches down through TcbCedente and its
 * bank account to the bank code. TcbTituloList::Add relies on that cascade for its private copy,
 * while Insert and SetItem take over a title the caller gives up. Bad numbers and bad list
 * arguments are thrown as exceptions, not returned.
 */
#include "korva/billing/modelo.h"

#include <cmath>
#include <cstdio>

#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {

// Keeps the code as three places, zero-filled on the left, the last three characters when the text
// is longer: "1" becomes "001". A blank text and "0" both come out as "000", which is cleared so
// that an empty code means no bank, the case Digito tests.
void TCodigoBanco::Guardar(std::string_view valor) {
    codigo_ = Formatar(valor, 3, false, '0');
    if (codigo_ == "000") codigo_.clear();
}

void TcbEndereco::Assign(const TcbEndereco& origem) {
    Rua = origem.Rua;
    Numero = origem.Numero;
    Complemento = origem.Complemento;
    Bairro = origem.Bairro;
    Cidade = origem.Cidade;
    Estado = origem.Estado;
    CEP = origem.CEP;
    EMail = origem.EMail;
}

// For "237" the weighted sum is 7*2 + 3*3 + 2*4 = 31, remainder 9, so the digit is 11 - 9 = "2";
// remainders 0 and 1 give "0". A code holding a letter makes Modulo11 throw ErroConversao.
std::string TcbBanco::Digito() const {
    if (Codigo.empty()) return {};
    return Modulo11(Codigo.str(), 9, false);
}

std::string TcbBanco::Nome() const { return NomeBanco(*this, RegistroBancos()); }
std::string TcbBanco::Nome(const TcbRegistroBancos& registro) const { return NomeBanco(*this, registro); }

void TcbBanco::Assign(const TcbBanco& origem) { Codigo = origem.Codigo.str(); }

void TcbContaBancaria::Assign(const TcbContaBancaria& origem) {
    Banco.Assign(origem.Banco);
    CodigoAgencia = origem.CodigoAgencia;
    DigitoAgencia = origem.DigitoAgencia;
    PostoAgencia = origem.PostoAgencia;
    NumeroConta = origem.NumeroConta;
    DigitoConta = origem.DigitoConta;
    NomeCliente = origem.NomeCliente;
    TipoConta = origem.TipoConta;
    UsoBanco = origem.UsoBanco;
    TipoContrato = origem.TipoContrato;
    NumeroContrato = origem.NumeroContrato;
    DigitoContrato = origem.DigitoContrato;
}

void TcbPessoa::Assign(const TcbPessoa& origem) {
    TipoInscricao = origem.TipoInscricao;
    NumeroCPFCGC = origem.NumeroCPFCGC;
    Nome = origem.Nome;
    EnderecoCedente = origem.EnderecoCedente;
    RazaoSocial = origem.RazaoSocial;
    Endereco.Assign(origem.Endereco);
    ContaBancaria.Assign(origem.ContaBancaria);
}

void TcbCedente::Assign(const TcbCedente& origem) {
    TcbPessoa::Assign(origem);
    CodigoConvenio = origem.CodigoConvenio;
    CodigoCedente = origem.CodigoCedente;
    DigitoCodigoCedente = origem.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = origem.LinhaDigitavelRecibPagador;
    Cedente7posicoes = origem.Cedente7posicoes;
}

// A title assigned to itself returns before any nested copy starts.
void TcbTitulo::Assign(const TcbTitulo& origem) {
    if (&origem == this) return;
    OcorrenciaOriginal = origem.OcorrenciaOriginal;
    TipoOcorrencia = origem.TipoOcorrencia;
    MotivoRejeicaoComando = origem.MotivoRejeicaoComando;
    Cedente.Assign(origem.Cedente);
    Sacado.Assign(origem.Sacado);
    SacadoAvalista.Assign(origem.SacadoAvalista);
    LocalPagamento = origem.LocalPagamento;
    SeuNumero = origem.SeuNumero;
    NossoNumero = origem.NossoNumero;
    NumeroDocumento = origem.NumeroDocumento;
    Carteira = origem.Carteira;
    AceiteDocumento = origem.AceiteDocumento;
    ImprimeComprovanteEntrega = origem.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = origem.ImprimeFichaRegistro;
    EspecieDocumento = origem.EspecieDocumento;
    DataProcessamento = origem.DataProcessamento;
    DataDocumento = origem.DataDocumento;
    DataVencimento = origem.DataVencimento;
    DataOcorrencia = origem.DataOcorrencia;
    DataCredito = origem.DataCredito;
    DataAbatimento = origem.DataAbatimento;
    DataDesconto = origem.DataDesconto;
    DataMoraJuros = origem.DataMoraJuros;
    DataProtesto = origem.DataProtesto;
    DataBaixa = origem.DataBaixa;
    ValorDocumento = origem.ValorDocumento;
    ValorDespesaCobranca = origem.ValorDespesaCobranca;
    ValorAbatimento = origem.ValorAbatimento;
    ValorDesconto = origem.ValorDesconto;
    ValorMoraJuros = origem.ValorMoraJuros;
    ValorIOF = origem.ValorIOF;
    ValorOutrasDespesas = origem.ValorOutrasDespesas;
    ValorOutrosCreditos = origem.ValorOutrosCreditos;
    DescontoAbatimento = origem.DescontoAbatimento;
    ValorCobrado = origem.ValorCobrado;
    Instrucoes = origem.Instrucoes;
    EmissaoBoleto = origem.EmissaoBoleto;
    Parcela = origem.Parcela;
    TipoIdentificadorBoleto = origem.TipoIdentificadorBoleto;
    CobrancaRegistrada = origem.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = origem.GeraObsevacaoPadraoVariaveis;
}

namespace {
// Takes an optional leading sign, digits and at most one comma, so "-12,5" gives -12.5, while
// "1.234,56" is refused because a typed point is not accepted.
double LerDecimal(std::string_view texto) {
    // Decimal comma, as the buyers' regional settings write numbers.
    const std::string_view limpo = Aparar(texto);
    std::string convertido(limpo);
    bool valido = !convertido.empty();
    bool separador = false;
    bool digito = false;
    for (std::size_t i = 0; i < convertido.size() && valido; ++i) {
        char& c = convertido[i];
        if (c >= '0' && c <= '9') digito = true;
        else if (c == ',' && !separador) { separador = true; c = '.'; }
        else if (!((c == '-' || c == '+') && i == 0)) valido = false;
    }
    // The digit flag catches what the loop lets through, such as "-" or "," alone; a blank text is
    // already invalid.
    if (!valido || !digito) throw ErroConversao("'" + std::string(texto) + "' não é um número válido");
    return std::strtod(convertido.c_str(), nullptr);
}
}  // namespace

// The result is the plain sum of the three numbers, and a blank one among them throws
// ErroConversao.
std::string TcbTitulo::ModuloHsbc(std::string_view valor1, std::string_view valor2,
                                  std::string_view valor3) const {
    const double soma = LerDecimal(valor1) + LerDecimal(valor2) + LerDecimal(valor3);
    char texto[64];
    // Fifteen significant digits hide the binary rounding: "0,1" + "0,2" + "0" prints "0,3".
    // Trailing zeros are dropped, and a sum of 1E+15 or more turns to exponent form.
    std::snprintf(texto, sizeof texto, "%.15G", soma);
    std::string saida = texto;
    for (char& c : saida) {
        if (c == '.') c = ',';
    }
    return saida;
}

// `limite` is exclusive. Insert passes Count() + 1, so with three titles index 3 appends there,
// but GetItem and SetItem refuse it.
void TcbTituloList::VerificarIndice(int indice, int limite) const {
    if (indice < 0 || indice >= limite) {
        throw ErroCobranca("Índice da lista fora dos limites (" + std::to_string(indice) + ")");
    }
}

int TcbTituloList::Add(const TcbTitulo& titulo) {
    auto copia = std::make_unique<TcbTitulo>();
    copia->Assign(titulo);
    itens_.push_back(std::move(copia));
    return Count() - 1;
}

// The title is taken by value, so it is destroyed if either check throws. Null is refused because
// GetItem dereferences without testing.
void TcbTituloList::Insert(int indice, std::unique_ptr<TcbTitulo> titulo) {
    VerificarIndice(indice, Count() + 1);
    if (!titulo) throw ErroCobranca("Título nulo não pode entrar na lista");
    itens_.insert(itens_.begin() + indice, std::move(titulo));
}

// Destroys the title, leaving `titulo` and references from GetItem dangling; later titles move
// down one index. Returns the old index, or -1 with the list unchanged.
int TcbTituloList::Remove(const TcbTitulo* titulo) {
    const int indice = IndexOf(titulo);
    if (indice >= 0) itens_.erase(itens_.begin() + indice);
    return indice;
}

// Compares addresses, not contents: the object passed to Add is not found, since the list holds a
// copy of it.
int TcbTituloList::IndexOf(const TcbTitulo* titulo) const {
    for (std::size_t i = 0; i < itens_.size(); ++i) {
        if (itens_[i].get() == titulo) return static_cast<int>(i);
    }
    return -1;
}

// The reference survives insertions, as each title has its own heap allocation, but not the
// title's removal or replacement.
TcbTitulo& TcbTituloList::GetItem(int indice) {
    VerificarIndice(indice, Count());
    return *itens_[static_cast<std::size_t>(indice)];
}

const TcbTitulo& TcbTituloList::GetItem(int indice) const {
    VerificarIndice(indice, Count());
    return *itens_[static_cast<std::size_t>(indice)];
}

// The title formerly at this index is destroyed, and the other indices stay as they were.
void TcbTituloList::SetItem(int indice, std::unique_ptr<TcbTitulo> titulo) {
    VerificarIndice(indice, Count());
    if (!titulo) throw ErroCobranca("Título nulo não pode entrar na lista");
    itens_[static_cast<std::size_t>(indice)] = std::move(titulo);
}

}  // namespace korva::billing
