#pragma once

// The notation of the bank rules: N(x, n) zero-filled on the left, L(x, n) blank-filled
// on the right, B(x, n) blank-filled on the left, T(x) trimmed, joined with "+". A field
// is appended straight into the text being built, so a printed text costs one string; the
// free field and the digits of the check digits are composed on the stack (Composto, <<).
//
// A Campo refers to its text: use it only while that text lives.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"
#include "korva/billing/modelo.h"
#include "korva/billing/rotinas.h"
#include "digitos.h"

namespace korva::billing::notacao {

struct Campo {
    std::string_view texto;
    int largura;
    bool esquerda;
    char preenchimento;

    operator std::string() const {  // NOLINT: a field reads as its text
        std::string s;
        s.reserve(static_cast<std::size_t>(largura));
        AcrescentarFormatado(s, texto, largura, esquerda, preenchimento);
        return s;
    }
};

inline Campo N(std::string_view x, int n) { return {x, n, false, '0'}; }
inline Campo L(std::string_view x, int n) { return {x, n, true, ' '}; }
inline Campo B(std::string_view x, int n) { return {x, n, false, ' '}; }
inline std::string T(std::string_view x) { return std::string(Aparar(x)); }

inline std::string operator+(std::string&& s, const Campo& c) {
    AcrescentarFormatado(s, c.texto, c.largura, c.esquerda, c.preenchimento);
    return std::move(s);
}
inline std::string operator+(const std::string& s, const Campo& c) { return std::string(s) + c; }
// No reserve up front: a short result stays in the string's own buffer.
inline std::string operator+(const char* s, const Campo& c) { return std::string(s) + c; }
inline std::string operator+(const Campo& a, const Campo& b) { return std::string() + a + b; }
inline std::string operator+(const Campo& a, std::string_view b) {
    std::string r = std::string() + a;
    r += b;
    return r;
}
inline std::string operator+(const Campo& a, const char* b) { return a + std::string_view(b); }
inline std::string operator+(const Campo& a, const std::string& b) { return a + std::string_view(b); }

// A field formatted on the stack, for a check digit taken over it alone.
class CampoLocal {
public:
    explicit CampoLocal(const Campo& c) {
        const auto n = static_cast<std::size_t>(c.largura > 0 ? c.largura : 0);
        char* destino = local_;
        if (n > sizeof local_) {
            grande_.resize(n);
            destino = grande_.data();
        }
        FormatarEm(destino, c.texto, c.largura, c.esquerda, c.preenchimento);
        texto_ = std::string_view(destino, n);
    }
    CampoLocal(const CampoLocal&) = delete;
    CampoLocal& operator=(const CampoLocal&) = delete;
    operator std::string_view() const { return texto_; }  // NOLINT: read as its text

private:
    char local_[64];
    std::string grande_;
    std::string_view texto_;
};

// A short text composed on the stack, field after field: a free field, or the digits a
// check digit is taken over. Its room is the caller's buffer or its own; a text that
// outgrows it moves to the heap, so nothing is ever cut.
class Composto {
public:
    Composto() : dados_(local_), espaco_(sizeof local_) {}
    Composto(char* destino, std::size_t espaco) : dados_(destino), espaco_(espaco) {}
    Composto(const Composto&) = delete;
    Composto& operator=(const Composto&) = delete;

    [[gnu::always_inline]] Composto& operator<<(const Campo& c) {
        if (c.largura <= 0) return *this;
        const auto w = static_cast<std::size_t>(c.largura);
        char* destino = Espaco(w);
        // Most fields are N(x, n) of a number: laid here, the formatter called for the rest.
        if (c.esquerda || c.preenchimento != '0' || !DigitosEmZeros(destino, c.texto, w)) {
            FormatarEm(destino, c.texto, c.largura, c.esquerda, c.preenchimento);
        }
        n_ += w;
        return *this;
    }
    Composto& operator<<(std::string_view s) {
        if (!s.empty()) std::memcpy(Espaco(s.size()), s.data(), s.size());
        n_ += s.size();
        return *this;
    }
    Composto& operator<<(char c) {
        *Espaco(1) = c;
        ++n_;
        return *this;
    }

    std::string_view Texto() const { return {dados_, n_}; }
    operator std::string_view() const { return Texto(); }  // NOLINT: read as its text
    std::string str() const { return std::string(Texto()); }
    std::size_t size() const { return n_; }
    char& operator[](std::size_t i) { return dados_[i]; }
    // Whether the text is still in the room it was given.
    bool NoLugar() const { return grande_.empty(); }

private:
    [[gnu::always_inline]] char* Espaco(std::size_t n) { return n <= espaco_ - n_ ? dados_ + n_ : Crescer(n); }
    [[gnu::noinline]] char* Crescer(std::size_t n) {
        const bool fora = !grande_.empty();
        grande_.resize(std::max(2 * espaco_, n_ + n));
        if (!fora) std::memcpy(grande_.data(), dados_, n_);
        dados_ = grande_.data();
        espaco_ = grande_.size();
        return dados_ + n_;
    }

    char local_[48];
    std::string grande_;
    char* dados_;
    std::size_t n_ = 0;
    std::size_t espaco_;
};

// A free field composed by `compor(composto)` as the bank's text, or written where the
// dispatch asks (npos, with nothing promised of the room, when it did not fit).
template <class Compor>
std::string CampoLivreTexto(const Compor& compor) {
    Composto c;
    compor(c);
    return c.str();
}
template <class Compor>
std::size_t CampoLivreEm(char* destino, const Compor& compor) {
    Composto c(destino, TcbBancoBase::kCampoLivreNoLugar);
    compor(c);
    return c.NoLugar() ? c.size() : std::string_view::npos;
}

// Check digits as one character, for the rules that write them into a field.
inline char Algarismo(int valor) { return static_cast<char>('0' + valor); }
// Modulo10's digit.
inline char AlgarismoModulo10(std::string_view digitos) { return Algarismo(DigitoModulo10(digitos)); }
// Modulo11's digit without `resto`: 11 - remainder, 0 when that exceeds 9.
inline char AlgarismoModulo11(std::string_view digitos, int base) {
    const int dv = 11 - RestoModulo11(digitos, base);
    return Algarismo(dv > 9 ? 0 : dv);
}
// Modulo11ZeroUm's digit without `resto`: remainder 0 gives 1 and 1 gives 0.
inline char AlgarismoModulo11ZeroUm(std::string_view digitos, int base) {
    const int r = RestoModulo11(digitos, base);
    return r == 0 ? '1' : r == 1 ? '0' : Algarismo(11 - r);
}

// The check-digit routines over a field written in place.
inline std::string Modulo10(const Campo& c) { return korva::billing::Modulo10(CampoLocal(c)); }
inline std::string Modulo11(const Campo& c, int base, bool resto = false) {
    return korva::billing::Modulo11(CampoLocal(c), base, resto);
}
inline std::string Modulo11Peso9(const Campo& c) { return korva::billing::Modulo11Peso9(CampoLocal(c)); }
inline std::string Modulo11ZeroUm(const Campo& c, int base, bool resto = false) {
    return korva::billing::Modulo11ZeroUm(CampoLocal(c), base, resto);
}

// The fields of a title the rules read, by their short names.
struct Campos {
    explicit Campos(const TcbTitulo& t)
        : titulo(t),
          Ag(t.Cedente.ContaBancaria.CodigoAgencia),
          DAg(t.Cedente.ContaBancaria.DigitoAgencia),
          Posto(t.Cedente.ContaBancaria.PostoAgencia),
          Cc(t.Cedente.ContaBancaria.NumeroConta),
          DCc(t.Cedente.ContaBancaria.DigitoConta),
          Corr(t.Cedente.ContaBancaria.BancoCorrespondente),
          Uso(t.Cedente.ContaBancaria.UsoBanco),
          Conv(t.Cedente.CodigoConvenio),
          Ced(t.Cedente.CodigoCedente),
          DCed(t.Cedente.DigitoCodigoCedente),
          Cart(t.Carteira),
          NN(t.NossoNumero) {}

    // One of the title's fields above as it enters the bar code: N(valor, n), but a value
    // longer than n digits loses its leading characters, so they must all be zeros. Cut,
    // "100000000001" in eleven places is the code of "1", another title's; an account
    // "1234567" in five, another account's.
    // Where a rule can refuse several fields it checks them in the order it always has
    // (mostly from the last field of its expression to the first), so that the same field
    // is named.
    Campo N(const std::string& valor, int n) const {
        const std::string_view texto = Aparar(valor);
        if (texto.size() > static_cast<std::size_t>(n) &&
            texto.substr(0, texto.size() - static_cast<std::size_t>(n)).find_first_not_of('0') != std::string_view::npos) {
            throw ErroCobranca(FormatarMensagem(
                "O campo %s (%s) do título %s não cabe nos %s dígitos do código de barras do banco %s",
                {Nome(valor), valor, IdentificarTitulo(titulo), std::to_string(n),
                 titulo.Cedente.ContaBancaria.Banco.Codigo.str()}));
        }
        return notacao::N(valor, n);
    }

    const TcbTitulo& titulo;
    const std::string& Ag;
    const std::string& DAg;
    const std::string& Posto;
    const std::string& Cc;
    const std::string& DCc;
    const std::string& Corr;
    const std::string& Uso;
    const std::string& Conv;
    const std::string& Ced;
    const std::string& DCed;
    const std::string& Cart;
    const std::string& NN;

private:
    std::string_view Nome(const std::string& valor) const {
        if (&valor == &NN) return "NossoNumero";
        if (&valor == &Ag) return "Cedente.ContaBancaria.CodigoAgencia";
        if (&valor == &Cc) return "Cedente.ContaBancaria.NumeroConta";
        if (&valor == &Ced) return "Cedente.CodigoCedente";
        if (&valor == &Conv) return "Cedente.CodigoConvenio";
        if (&valor == &titulo.Cedente.CodigoEmpresaBanco) return "Cedente.CodigoEmpresaBanco";
        return "do título";
    }
};

// A check digit the bank writes into the bar code must be there: a blank one would be
// written as "0" and give a code the bank does not know.
inline void ExigirDigito(const TcbTitulo& titulo, std::string_view valor, std::string_view qual,
                         std::string_view banco) {
    if (Aparar(valor).empty()) {
        throw ErroCobranca("O título " + IdentificarTitulo(titulo) + " está sem " + std::string(qual) +
                           ", que o banco " + std::string(banco) + " exige no código de barras");
    }
}

// Check digit from a modulo-11 remainder: 1 gives "P", 0 gives "0", others 11 - r.
inline char AlgarismoOuP(int resto) {
    if (resto == 1) return 'P';
    if (resto == 0) return '0';
    return Algarismo(11 - resto);
}
inline std::string DigitoOuP(int resto) { return std::string(1, AlgarismoOuP(resto)); }

// Characters inicio+1 to inicio+n of a text (fewer when it is shorter).
inline std::string Trecho(std::string_view texto, std::size_t inicio, std::size_t n) {
    const std::string_view resto = texto.substr(PrimeirosCaracteres(texto, inicio).size());
    return std::string(PrimeirosCaracteres(resto, n));
}

}  // namespace korva::billing::notacao
