#pragma once

// Collection files: the fixed-width records of remittance and return files. The bank
// writers compose a record field by field, each field placed at its first position as
// the CNAB manuals count them (from 1); the readers take fields out of a line without
// ever reading past its end.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"
#include "korva/billing/modelo.h"
#include "korva/billing/tipos.h"

namespace korva::billing {

class TcbRegistroBancos;

// A field of a return file that cannot be read: not a number, not a date, or a field
// that lies past the end of a short line.
class ErroCampoRetorno : public ErroConversao {
public:
    using ErroConversao::ErroConversao;
};

// Text of a collection file (single-byte, Latin-1) as UTF-8.
std::string TextoDoArquivo(std::string_view texto);

// How a title is named in the messages that refuse it in a remittance.
std::string IdentificarTituloRemessa(const TcbTitulo& titulo);

// Refuses an amount a remittance cannot hold: negative (the records have no sign) or
// more cents than `len` digits hold. The message names the title.
void VerificarValorRemessa(Currency valor, int len, const TcbTitulo& titulo, std::string_view campo);

// One record being written. Every field gives its first position; a field that does not
// start where the previous one ended is a slip in the layout and fails at once.
class TcbRegistroRemessa {
public:
    // A record of its own, handed out by Fim.
    explicit TcbRegistroRemessa(std::size_t tamanho) : tamanho_(tamanho), linha_(proprio_) { Abrir(); }
    // A record written straight onto the end of a file's text and closed by Encerrar: no
    // string of its own. A field refused half-way leaves the record unfinished in the text,
    // which is then not a remittance to keep.
    TcbRegistroRemessa(std::string& arquivo, std::size_t tamanho)
        : tamanho_(tamanho), linha_(arquivo), inicio_(arquivo.size()) { Abrir(); }
    TcbRegistroRemessa(const TcbRegistroRemessa&) = delete;
    TcbRegistroRemessa& operator=(const TcbRegistroRemessa&) = delete;

    // Alphanumeric: formatted, left-aligned, blank-filled, cut on the right.
    TcbRegistroRemessa& X(int pos, int len, std::string_view texto);
    // The texts joined by `separador`, then as X (an address line, the instructions).
    TcbRegistroRemessa& X(int pos, int len, std::span<const std::string_view> partes, std::string_view separador);
    TcbRegistroRemessa& X(int pos, int len, const std::vector<std::string>& partes, std::string_view separador);
    // Numeric identifier: right-aligned, zero-filled. Anything but digits (after the blanks
    // around it), or more digits than the field holds once leading zeros are dropped,
    // refuses the remittance naming the field, and the title when one is given: a letter
    // in a numeric position, or a number cut to its last digits, is another number.
    TcbRegistroRemessa& N(int pos, int len, std::string_view texto, std::string_view campo,
                          const TcbTitulo* titulo = nullptr);
    // CPF or CNPJ: its digits, without the dots, slash, hyphen and blanks it is written
    // with; any other character refuses it. Then as N.
    TcbRegistroRemessa& Inscricao(int pos, int len, std::string_view texto, std::string_view campo,
                                  const TcbTitulo* titulo = nullptr);
    // Postal code: its digits (as Inscricao), left-aligned, zero-filled on the right.
    TcbRegistroRemessa& CEP(int pos, int len, std::string_view texto, std::string_view campo,
                            const TcbTitulo* titulo = nullptr);
    // State abbreviation: right-aligned, blank-filled.
    TcbRegistroRemessa& UF(int pos, int len, std::string_view texto);
    // A constant written as it is; its length is the field's.
    // These three are inline: with the layout's constants they become plain stores.
    TcbRegistroRemessa& Fixo(int pos, std::string_view texto) {
        std::memcpy(Lugar(pos, static_cast<int>(texto.size())), texto.data(), texto.size());
        return *this;
    }
    TcbRegistroRemessa& Brancos(int pos, int len) {
        std::memset(Lugar(pos, len), ' ', static_cast<std::size_t>(len));
        return *this;
    }
    TcbRegistroRemessa& Zeros(int pos, int len) {
        std::memset(Lugar(pos, len), '0', static_cast<std::size_t>(len));
        return *this;
    }
    // An amount in cents of a title; negative or too wide for the field refuses the title.
    TcbRegistroRemessa& Valor(int pos, int len, Currency valor, const TcbTitulo& titulo, std::string_view campo);
    // A whole number (counter, file number, days); too wide for the field (or negative)
    // fails naming the field, and the title when one is given.
    TcbRegistroRemessa& Numero(int pos, int len, long long valor, std::string_view campo,
                               const TcbTitulo* titulo = nullptr);
    // "ddmmyyyy" (8) or "ddmmyy" (6); an unset date is written as zeros.
    TcbRegistroRemessa& Data(int pos, int len, TDateTime data, std::string_view campo,
                             const TcbTitulo* titulo = nullptr);
    // "hhmmss" of the date's time of day.
    TcbRegistroRemessa& Hora(int pos, TDateTime data);

    // What this record holds from `pos` to the last field written.
    std::string_view Desde(int pos) const;

    // The finished record; fails when it is not exactly as long as the layout's records.
    std::string Fim();
    // The same check for a record written into a file's text, which it ends with CR LF.
    void Encerrar();

private:
    // The record's place in the text is made once, with room for its CR LF; each field is
    // then written where it lies, without the string's own bookkeeping.
    void Abrir() {
        linha_.resize(inicio_ + tamanho_ + 2);
        dados_ = linha_.data() + inicio_;
    }
    // Where the field goes; the next field starts after it.
    char* Lugar(int pos, int len) {
        if (pos < 1 || len < 1 || escritos_ != static_cast<std::size_t>(pos - 1)) FalharPosicao(pos, len);
        const auto n = static_cast<std::size_t>(len);
        if (escritos_ + n > tamanho_) Alargar(n);  // a record too long: Fim or Encerrar refuse it
        char* p = dados_ + escritos_;
        escritos_ += n;
        return p;
    }
    void Alargar(std::size_t len);
    [[noreturn]] void FalharPosicao(int pos, int len) const;
    template <class Partes>
    TcbRegistroRemessa& Juntos(int pos, int len, const Partes& partes, std::string_view separador);
    // The digits of `texto` (trimmed; separators dropped when `separadores`), or the refusal.
    std::string_view Digitos(std::string_view texto, bool separadores, std::string_view campo,
                             const TcbTitulo* titulo);
    // Refuses digits wider than the field (leading zeros aside).
    static void Caber(std::string_view digitos, int len, std::string_view texto, std::string_view campo,
                      const TcbTitulo* titulo);
    // Characters of this record written so far.
    std::size_t Escritos() const { return escritos_; }
    std::string digitos_;
    std::size_t tamanho_;
    std::string proprio_;
    std::string& linha_;
    std::size_t inicio_ = 0;
    std::size_t escritos_ = 0;
    char* dados_ = nullptr;
};

// A stretch of a detail record that depends on a few texts alone (the payee's account, the
// same for nearly every title of a file): laid, checks and all, for the first title that has
// them, then copied while they stay the same.
class TcbTrechoRemessa {
public:
    // The stretch laid for these texts; empty when it was laid for others, or not yet.
    std::string_view Para(std::span<const std::string_view> textos) const;
    void Guardar(std::span<const std::string_view> textos, std::string_view trecho);

private:
    // The texts one after the other, and the length of each: compared in one pass, from one place.
    std::string textos_;
    std::vector<std::size_t> tamanhos_;
    std::string trecho_;
};

// One line of a return file, read field by field.
class TcbRegistroRetorno {
public:
    // `numeroLinha` counts from 1 and names the line in the conversion messages.
    TcbRegistroRetorno(std::string_view linha, std::size_t numeroLinha) : linha_(linha), numero_(numeroLinha) {}

    std::size_t Tamanho() const { return linha_.size(); }
    // The character at `pos`, or '\0' past the end of the line.
    char Caractere(int pos) const;
    // Characters pos to pos+len-1 that the line has (fewer, or none, past its end).
    std::string_view Trecho(int pos, int len) const;
    // The same as UTF-8 text (files are single-byte, Latin-1).
    std::string Texto(int pos, int len) const;
    std::string TextoAparado(int pos, int len) const;
    // A decimal number; blanks, signs and other characters fail, as does a field that the
    // line does not hold whole. `aparar`: the field is trimmed first.
    long long Inteiro(int pos, int len, bool aparar = false) const;
    // An amount in cents read as reais.
    Currency Valor(int pos, int len, bool aparar = false) const;
    // "ddmmyyyy" (len 8) or "ddmmyy" (len 6; a year above 69 is 19yy, else 20yy). All
    // zeros or all blanks is a date that is not set (0); an impossible date fails.
    TDateTime Data(int pos, int len) const;

private:
    std::string_view Campo(int pos, int len) const;  // whole, or fails
    [[noreturn]] void Falhar(std::string_view problema, int pos, int len) const;
    std::string_view linha_;
    std::size_t numero_;
};

// The whole contents of a regular file. A directory, a device, a missing or unreadable
// file, or one that changes while it is read fails with a message naming the file.
std::string LerArquivo(const std::string& caminho);

// The lines of the return file as `TcbCobranca::LerRetorno` loads them (what follows the
// trailer dropped, as DescartarFimDoRetorno); a missing file fails with "O arquivo %s não
// foi localizado".
std::vector<std::string> CarregarRetorno(const std::string& nomeArquivo);

// The DOS end-of-file byte that Windows tools and some banks put after the last record.
inline constexpr char kFimDeArquivoDos = '\x1A';

// Drops what may follow the trailer of a complete return: empty lines and one DOS
// end-of-file byte. Anything else after the trailer stays (and the file is refused).
void DescartarFimDoRetorno(std::vector<std::string>& linhas);

// The lines of a file's contents: a line ends at CR LF, at a lone LF or at a lone CR;
// the last line may lack its end.
std::vector<std::string> DividirLinhas(std::string_view conteudo);
// The lines joined, each ended by CR LF.
std::string JuntarLinhas(const std::vector<std::string>& linhas);

// The return's lines read as `cobranca.LerRetorno` does after loading the file (lines
// held in memory pass through DescartarFimDoRetorno first when they may carry what
// follows a trailer): layout and bank detected from the first line, the bank's reader
// called. Returns its answer (false for two lines or fewer). With `semMovimento`, a
// CNAB 400 file of only its header and trailer (a day without movement) is read as a
// file without titles instead.
bool LerRetornoLinhas(TcbCobranca& cobranca, const std::vector<std::string>& linhas,
                      const TcbRegistroBancos& registro, bool semMovimento = false);
// The remittance's lines as `cobranca.GerarRemessa` builds them, without saving them;
// false when the bank writes none.
bool GerarRemessaLinhas(TcbCobranca& cobranca, std::vector<std::string>& linhas,
                        const TcbRegistroBancos& registro);

// A remittance file being written: the records go into a file beside the target, made when
// the first of them is written, which takes the target's name only at Concluir. A refused
// title, wherever it stands, leaves no file (nor half of one) and an existing target as it
// was. Failures name the target: "Não foi possível gravar o arquivo <destino>: <motivo>".
class TcbArquivoRemessa {
public:
    explicit TcbArquivoRemessa(std::string destino) : destino_(std::move(destino)) {}
    TcbArquivoRemessa(const TcbArquivoRemessa&) = delete;
    TcbArquivoRemessa& operator=(const TcbArquivoRemessa&) = delete;
    // Not concluded: the file written so far is removed.
    ~TcbArquivoRemessa();
    // Writes the text's records to the file and empties the text.
    void Gravar(std::string& texto);
    // The file written whole takes the target's name, with the permissions a new file gets.
    void Concluir();

private:
    [[noreturn]] void Falhar() const;
    std::string destino_;
    std::string temporario_;
    int fd_ = -1;
};
// The writer of the remittance that GerarRemessaLinhas would write, for titles handed one
// at a time, the first being `primeiro`: the same bank, checks and messages; nullptr when
// the bank writes none.
std::unique_ptr<TcbEscritorRemessa> EscritorDaRemessa(TcbCobranca& cobranca, const TcbTitulo& primeiro,
                                                      const TcbRegistroBancos& registro);

}  // namespace korva::billing
