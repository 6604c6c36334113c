#pragma once

// The slip model: a title with its assignor, payer and drawer, their addresses and
// accounts, the owning title list, the collection's data and the built bar code.
// Everything is a value: a title owns its people, a person its address and account,
// an account its bank.

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "korva/billing/enumeracoes.h"
#include "korva/billing/tipos.h"

namespace korva::billing {

class TcbRegistroBancos;

// The 3-digit bank code: stored formatted to three digits, "000" stored as empty.
class TCodigoBanco {
public:
    TCodigoBanco() = default;
    TCodigoBanco(std::string_view valor) { Guardar(valor); }      // NOLINT: stores like a text
    TCodigoBanco(const char* valor) { Guardar(valor); }           // NOLINT
    TCodigoBanco(const std::string& valor) { Guardar(valor); }    // NOLINT
    TCodigoBanco& operator=(std::string_view valor) { Guardar(valor); return *this; }
    TCodigoBanco& operator=(const char* valor) { Guardar(valor); return *this; }
    TCodigoBanco& operator=(const std::string& valor) { Guardar(valor); return *this; }

    const std::string& str() const { return codigo_; }
    operator const std::string&() const { return codigo_; }      // NOLINT
    bool empty() const { return codigo_.empty(); }
    bool operator==(std::string_view outro) const { return codigo_ == outro; }

private:
    void Guardar(std::string_view valor);
    std::string codigo_;
};

class TcbEndereco {
public:
    std::string Rua;
    std::string Numero;
    std::string Complemento;
    std::string Bairro;
    std::string Cidade;
    TEstado Estado;
    TCEP CEP;
    std::string EMail;

    void Assign(const TcbEndereco& origem);
};

class TcbBanco {
public:
    TCodigoBanco Codigo;

    // Modulo-11 check digit of the code; empty when there is no code.
    std::string Digito() const;
    // The name the bank's rules give; fails when the code has no rules.
    std::string Nome() const;
    std::string Nome(const TcbRegistroBancos& registro) const;

    void Assign(const TcbBanco& origem);
};

class TcbContaBancaria {
public:
    TcbBanco Banco;
    std::string CodigoAgencia;
    std::string DigitoAgencia;
    std::string PostoAgencia;
    std::string NumeroConta;
    std::string DigitoConta;
    std::string BancoCorrespondente;
    std::string CodigoAgenciaCorrespondente;
    std::string DigitoAgenciaCorrespondente;
    std::string NumeroContaCorrespondente;
    std::string DigitoContaCorrespondente;
    std::string CIP;
    std::string NomeCliente;
    std::string TipoConta;
    std::string UsoBanco;
    std::string TipoContrato;
    std::string NumeroContrato;
    std::string DigitoContrato;
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;
    std::string BoletoResponsabilidade;

    // Copies the account proper; the correspondent data and the slip options stay.
    void Assign(const TcbContaBancaria& origem);
};

class TcbPessoa {
public:
    TcbPessoa() = default;
    TcbPessoa(const TcbPessoa&) = default;
    TcbPessoa(TcbPessoa&&) = default;
    TcbPessoa& operator=(const TcbPessoa&) = default;
    TcbPessoa& operator=(TcbPessoa&&) = default;
    virtual ~TcbPessoa() = default;

    TTipoInscricao TipoInscricao = TTipoInscricao::tiPessoaFisica;
    std::string NumeroCPFCGC;
    std::string Nome;
    std::string EnderecoCedente;
    std::string RazaoSocial;
    TcbEndereco Endereco;
    TcbContaBancaria ContaBancaria;

    void Assign(const TcbPessoa& origem);
};

class TcbCedente : public TcbPessoa {
public:
    std::string CodigoConvenio;
    std::string IdentificacaoEmpresa;
    std::string CodigoEmpresaBanco;
    std::string CodigoCedente;
    std::string DigitoCodigoCedente;
    std::string LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;

    // The person's part, then the assignor's codes; the company identification and
    // the company's code at the bank stay.
    void Assign(const TcbCedente& origem);
};

// A built bar code: the 44 digits, with the digitable line and the bars computed from them.
class TcbCobCodBar {
public:
    std::string Codigo;

    // "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE"; fails unless Codigo is 44 digits.
    std::string LinhaDigitavel() const;
    // Interleaved 2 of 5 as "0" narrow and "1" wide elements, or "Erro".
    std::string GerarBarras() const;
};

class TcbTitulo {
public:
    TcbTitulo() = default;
    TcbTitulo(const TcbTitulo&) = default;
    TcbTitulo(TcbTitulo&&) = default;
    TcbTitulo& operator=(const TcbTitulo&) = default;
    TcbTitulo& operator=(TcbTitulo&&) = default;
    virtual ~TcbTitulo() = default;

    TTipoOcorrencia TipoOcorrencia = TTipoOcorrencia::toRemessaRegistrar;
    std::string OcorrenciaOriginal;
    std::string MotivoRejeicaoComando;
    std::string LocalPagamento = "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO";
    TcbCedente Cedente;
    TcbPessoa Sacado;
    TcbPessoa SacadoAvalista;
    std::string SeuNumero;
    std::string NossoNumero;
    std::string NumeroDocumento;
    std::string Carteira;
    TAceiteDocumento AceiteDocumento = TAceiteDocumento::adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = TImprimeFichaRegistro::tNao;
    TEspecieDocumento EspecieDocumento = TEspecieDocumento::edRecibo;
    TDateTime DataProcessamento = 0;
    TDateTime DataDocumento = 0;
    TDateTime DataVencimento = 0;
    TDateTime DataOcorrencia = 0;
    TDateTime DataCredito = 0;
    TDateTime DataAbatimento = 0;
    TDateTime DataDesconto = 0;
    TDateTime DataMoraJuros = 0;
    TDateTime DataProtesto = 0;
    TDateTime DataBaixa = 0;
    Currency ValorDocumento;
    Currency ValorDespesaCobranca;
    Currency ValorAbatimento;
    Currency ValorDesconto;
    Currency ValorMoraJuros;
    Currency ValorIOF;
    Currency ValorOutrasDespesas;
    Currency ValorOutrosCreditos;
    std::vector<std::string> Instrucoes;
    TEmissaoBoleto EmissaoBoleto = TEmissaoBoleto::ebClienteEmite;
    Currency DescontoAbatimento;
    Currency ValorCobrado;
    std::string Parcela;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    std::string DataJuliana;
    std::string ChaveASBACE;
    int GeraObsevacaoPadraoVariaveis = 0;

    // Copies another title, except DataJuliana and ChaveASBACE.
    void Assign(const TcbTitulo& origem);

    // The nosso-número check digit by the title's bank.
    std::string CalcularDigitoNossoNumero() const;
    std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
    // A new bar code built from the title; rewrites ChaveASBACE.
    TcbCobCodBar CodigoBarra();

    // Sum of three decimal texts (decimal comma), in the shortest general form.
    std::string ModuloHsbc(std::string_view valor1, std::string_view valor2, std::string_view valor3) const;
};

// A list of titles that owns them: a removed, replaced or remaining title is freed with it.
class TcbTituloList {
public:
    TcbTituloList() = default;
    TcbTituloList(const TcbTituloList&) = delete;
    TcbTituloList& operator=(const TcbTituloList&) = delete;
    TcbTituloList(TcbTituloList&&) = default;
    TcbTituloList& operator=(TcbTituloList&&) = default;

    // Appends a new title into which `titulo` is assigned; the caller keeps its own.
    int Add(const TcbTitulo& titulo);
    // Takes `titulo` itself into the list.
    void Insert(int indice, std::unique_ptr<TcbTitulo> titulo);
    // Frees `titulo` and returns the position it had, -1 when it was not in the list.
    int Remove(const TcbTitulo* titulo);
    int IndexOf(const TcbTitulo* titulo) const;
    // From `inicio` on, the first item of exactly that class (or of a derived one); -1 when none.
    template <class T>
    int FindInstanceOf(bool exata, int inicio) const;

    TcbTitulo& GetItem(int indice);
    const TcbTitulo& GetItem(int indice) const;
    // Frees the replaced title; the list owns the new one.
    void SetItem(int indice, std::unique_ptr<TcbTitulo> titulo);
    TcbTitulo& operator[](int indice) { return GetItem(indice); }
    const TcbTitulo& operator[](int indice) const { return GetItem(indice); }

    int Count() const { return static_cast<int>(itens_.size()); }
    void Clear() { itens_.clear(); }

private:
    void VerificarIndice(int indice, int limite) const;
    std::vector<std::unique_ptr<TcbTitulo>> itens_;
};

template <class T>
int TcbTituloList::FindInstanceOf(bool exata, int inicio) const {
    if (inicio < 0) inicio = 0;
    for (int i = inicio; i < Count(); ++i) {
        const TcbTitulo& item = *itens_[static_cast<std::size_t>(i)];
        if (exata ? typeid(item) == typeid(T) : dynamic_cast<const T*>(&item) != nullptr) return i;
    }
    return -1;
}

// A collection file with its titles: the remittance written for the bank of the first
// title, the return read by the bank named in the file, and a text report.
class TcbCobranca {
public:
    std::string NomeArquivo;
    int NumeroArquivo = 0;
    TDateTime DataArquivo = 0;
    TLayoutArquivo LayoutArquivo = TLayoutArquivo::laCNAB400;
    TTipoMovimento TipoMovimento = TTipoMovimento::tmRetorno;
    TcbTituloList Titulos;
    // When set, each title a return reader completes is handed to it instead of joining
    // Titulos: a caller that only passes the titles on (korva-cobranca retorno --json) keeps
    // one in memory at a time, not the whole file.
    std::function<void(const TcbTitulo&)> AoLerTitulo;

    // Builds the remittance and saves it to NomeArquivo when the bank says so; false
    // (and no file) when the bank writes none.
    bool GerarRemessa();
    bool GerarRemessa(const TcbRegistroBancos& registro);
    // Reads NomeArquivo into Titulos; the bank's answer (false for a file of two lines or
    // fewer, and for a bank that reads no files).
    bool LerRetorno();
    bool LerRetorno(const TcbRegistroBancos& registro);
    // The text report of the collection, one entry per line.
    std::vector<std::string> GerarRelatorio() const;
    std::vector<std::string> GerarRelatorio(const TcbRegistroBancos& registro) const;
    std::vector<std::string> Relatorio() const { return GerarRelatorio(); }

private:
    friend class TcbBancoBase;
    // While GerarRemessa runs: where the file's text goes block by block, so that the
    // bank's own GerarRemessa, left as the base writes it, streams a big file into it
    // (in parts side by side) instead of into the line list.
    const std::function<void(std::string&)>* gravarRemessa_ = nullptr;
};

}  // namespace korva::billing
