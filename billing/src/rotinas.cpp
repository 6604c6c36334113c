#include "korva/billing/rotinas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "caracteres.h"
#include "digitos.h"
#include "korva/billing/erros.h"

namespace korva::billing {

namespace {

constexpr long long kDia07Out1997 = 35710;

// The field character of the character at `p` (not ASCII), `p` moved past it.
char MapearUm(const unsigned char*& p, const unsigned char* fim) {
    const unsigned char c = *p;
    std::size_t n = 1;
    unsigned ponto = 0;
    if ((c & 0xE0) == 0xC0) { n = 2; ponto = c & 0x1Fu; }
    else if ((c & 0xF0) == 0xE0) { n = 3; ponto = c & 0x0Fu; }
    else if ((c & 0xF8) == 0xF0) { n = 4; ponto = c & 0x07u; }
    bool valido = n > 1 && static_cast<std::size_t>(fim - p) >= n;
    for (std::size_t k = 1; valido && k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80) valido = false;
        else ponto = (ponto << 6) | (p[k] & 0x3Fu);
    }
    if (!valido) {  // a stray byte is one unknown character
        ++p;
        return ' ';
    }
    p += n;
    if (ponto >= 0xC0 && ponto <= 0xFF) return DobrarLatin1(ponto);
    if (ponto == 0x131) return 'I';  // dotless i upper-cases to I
    if (ponto == 0x17F) return 'S';  // long s upper-cases to S
    return ' ';
}

// Maps the trimmed text into ASCII field characters, one per character of the text.
template <class Saida>
void Mapear(std::string_view texto, Saida&& emitir) {
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            emitir(kAscii[c]);
            ++p;
            continue;
        }
        emitir(MapearUm(p, fim));
    }
}

// Eight bytes at a time: the fields are mostly plain ASCII, and this test runs on each.
[[gnu::always_inline]] inline bool SoAscii(std::string_view texto) {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= texto.size(); i += 8) {
        std::uint64_t palavra = 0;
        std::memcpy(&palavra, texto.data() + i, 8);
        bits |= palavra;
    }
    if (i < texto.size() && texto.size() >= 8) {  // the last bytes, in one overlapping load
        std::uint64_t palavra = 0;
        std::memcpy(&palavra, texto.data() + texto.size() - 8, 8);
        bits |= palavra;
    } else {
        for (; i < texto.size(); ++i) bits |= static_cast<unsigned char>(texto[i]);
    }
    return (bits & 0x8080808080808080ULL) == 0;
}

// Plain ASCII into field characters, at most `n` of them, up to the first byte that is not
// ASCII; returns how many were written. Eight at a time where none of the eight is a
// control character, '?' or DEL (which become blanks): the lower-case letters are raised,
// every other character is its own field character.
[[gnu::always_inline]] inline std::size_t CopiarAscii(char* saida, const char* p, std::size_t n) {
    constexpr std::uint64_t um = 0x0101010101010101ULL;
    constexpr std::uint64_t alto = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + i, 8);
        if ((w & alto) != 0) break;
        const std::uint64_t interrogacao = w ^ (0x3F * um);
        const std::uint64_t del = w ^ (0x7F * um);
        const std::uint64_t especiais = ((w - 0x20 * um) & ~w) | ((interrogacao - um) & ~interrogacao) |
                                        ((del - um) & ~del);
        if ((especiais & alto) != 0) {
            for (std::size_t k = i; k < i + 8; ++k) saida[k] = kAscii[static_cast<unsigned char>(p[k])];
            continue;
        }
        // 'a' (0x61) to 'z' (0x7A): no byte carries into the next, all being below 0x80.
        const std::uint64_t minusculas = (w + (0x80 - 0x61) * um) & ~(w + (0x80 - 0x7B) * um) & alto;
        w -= minusculas >> 2;
        std::memcpy(saida + i, &w, 8);
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80) break;
        saida[i] = kAscii[c];
    }
    return i;
}

char AjustarPreenchimento(char c) {
    if (c >= '0' && c <= '9') return c;
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return ' ';
}

[[noreturn]] void FalharConversao(std::string_view texto, std::size_t posicao) {
    std::string_view resto = texto.substr(posicao);
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(resto[0]);
    if ((c & 0xE0) == 0xC0) n = 2;
    else if ((c & 0xF0) == 0xE0) n = 3;
    else if ((c & 0xF8) == 0xF0) n = 4;
    throw ErroConversao("'" + std::string(resto.substr(0, std::min(n, resto.size()))) +
                        "' não é um valor inteiro válido (em \"" + std::string(texto) + "\")");
}

inline int Digito(std::string_view texto, std::size_t i) {
    const char c = texto[i];
    if (c < '0' || c > '9') FalharConversao(texto, i);
    return c - '0';
}

// 0 to 10 as text, without the general number conversion.
std::string Texto(int valor) {
    if (valor >= 0 && valor <= 9) return std::string(1, static_cast<char>('0' + valor));
    return std::to_string(valor);
}

}  // namespace

long long FatorVencimento(TDateTime data) {
    if (data == 0) return 0;
    const long long dias = static_cast<long long>(std::trunc(data)) - kDia07Out1997;
    if (dias < 10000) return dias;
    // From 22 February 2025 the factor starts again at 1000 and runs in cycles of 9000 days.
    return (dias - 10000) % 9000 + 1000;
}

std::string CalcularFatorVencimento(TDateTime data) { return std::to_string(FatorVencimento(data)); }

void FormatarEm(char* destino, std::string_view texto, int largura, bool alinharEsquerda, char preenchimento) {
    if (largura <= 0) return;
    const auto w = static_cast<std::size_t>(largura);
    const char fill = AjustarPreenchimento(preenchimento);
    texto = Aparar(texto);

    if (alinharEsquerda) {
        // The first characters go straight into the field: runs of ASCII as they are,
        // each other character mapped on its own.
        const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
        const auto* fim = p + texto.size();
        std::size_t n = 0;
        while (n < w && p < fim) {
            const std::size_t feitos = CopiarAscii(destino + n, reinterpret_cast<const char*>(p),
                                                   std::min(w - n, static_cast<std::size_t>(fim - p)));
            n += feitos;
            p += feitos;
            if (n < w && p < fim) destino[n++] = MapearUm(p, fim);
        }
        Preencher(destino + n, fill, w - n);
        return;
    }

    if (texto.size() <= w) {
        // Most often a short plain ASCII text, one field character per byte: copied in its
        // place at once, the test for ASCII made by the copy (the general way below writes
        // the whole field again).
        const std::size_t vazio = w - texto.size();
        if (CopiarAscii(destino + vazio, texto.data(), texto.size()) == texto.size()) {
            Preencher(destino, fill, vazio);
            return;
        }
    } else if (SoAscii(texto)) {  // plain ASCII, the last w bytes kept
        CopiarAscii(destino, texto.data() + (texto.size() - w), w);
        return;
    }

    // Field characters of the text; most fields are short, so the stack serves.
    char local[128];
    std::string grande;
    std::size_t n = 0;
    if (texto.size() <= sizeof local) {
        Mapear(texto, [&](char c) { local[n++] = c; });
    } else {
        grande.reserve(texto.size());
        Mapear(texto, [&](char c) { grande.push_back(c); });
        n = grande.size();
    }
    const char* campo = grande.empty() ? local : grande.data();

    const std::size_t usar = std::min(n, w);
    std::copy_n(campo + (n - usar), usar, std::fill_n(destino, w - usar, fill));
}

void AcrescentarFormatado(std::string& destino, std::string_view texto, int largura,
                          bool alinharEsquerda, char preenchimento) {
    if (largura <= 0) return;
    const std::size_t inicio = destino.size();
    destino.resize(inicio + static_cast<std::size_t>(largura));
    FormatarEm(destino.data() + inicio, texto, largura, alinharEsquerda, preenchimento);
}

std::string Formatar(std::string_view texto, int largura, bool alinharEsquerda, char preenchimento) {
    std::string saida;
    saida.reserve(largura > 0 ? static_cast<std::size_t>(largura) : 0);
    AcrescentarFormatado(saida, texto, largura, alinharEsquerda, preenchimento);
    return saida;
}

namespace {

// The digits of a text of at least eight, eight at a time, a byte each, from
// the right end: the chunks' values added byte by byte (digit values, '0' taken
// off), the digits left at the front in the high places of a last chunk (the
// text's first eight moved up over the digits already counted), so that every
// byte holds digits the same distance from the right modulo 8. Byte 7 holds the
// last digit's; a byte adds at most 9 for each of the n / 8 + 1 chunks.
std::uint64_t SomaEmOitavas(const char* p, std::size_t n) {
    std::uint64_t soma = 0;
    std::size_t i = n;
    for (; i >= 8; i -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i - 8, 8);
        soma += w - 0x3030303030303030ULL;
    }
    if (i > 0) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        soma += (w - 0x3030303030303030ULL) << (8 * (8 - i));
    }
    return soma;
}

constexpr bool kBytesDaDireita = std::endian::native == std::endian::little;

}  // namespace

int DigitoModulo10(std::string_view digitos) {
    const std::size_t n = digitos.size();
    int soma = 0;
    if (SoDigitos(digitos)) {
        // Checked once: the digits then taken two at a time from the right, doubled and not.
        const char* p = digitos.data();
        std::size_t i = n;
        for (; i >= 2; i -= 2) soma += kDobroModulo10[p[i - 1] - '0'] + (p[i - 2] - '0');
        if (i == 1) soma += kDobroModulo10[p[0] - '0'];
    } else {
        // The same sum, digit by digit, up to the one that is no digit.
        bool dobra = true;
        for (std::size_t i = n; i-- > 0;) {
            const int d = Digito(digitos, i);
            soma += dobra ? kDobroModulo10[d] : d;
            dobra = !dobra;
        }
    }
    return DigitoDaSomaModulo10(soma);
}

std::string Modulo10(std::string_view digitos) { return Texto(DigitoModulo10(digitos)); }

namespace {
// The weights 2, 3 ... base, 2, 3 ... of the digits from the right, laid out once for each
// base the rules use: the sum then has no step that waits on the weight before it.
constexpr int kMaiorBaseTabelada = 16;
constexpr std::size_t kDigitosTabelados = 64;
struct PesosModulo11 {
    std::uint8_t peso[kMaiorBaseTabelada + 1][kDigitosTabelados] = {};
    constexpr PesosModulo11() {
        for (int base = 2; base <= kMaiorBaseTabelada; ++base) {
            for (std::size_t i = 0; i < kDigitosTabelados; ++i)
                peso[base][i] = static_cast<std::uint8_t>(2 + i % static_cast<std::size_t>(base - 1));
        }
    }
};
constexpr PesosModulo11 kPesosModulo11;
}  // namespace

int RestoModulo11(std::string_view digitos, int base) {
    const std::size_t n = digitos.size();
    if (base == 9 && kBytesDaDireita && n >= 8 && n <= 64 && SoDigitos(digitos)) {
        // Weights 2 to 9 come round every eight digits: the digits eight places apart share one,
        // so they are added first, a byte each, and weighed once (byte 7 weighs 2, byte 0 weighs 9).
        // The even bytes and the odd ones, each in 16-bit places, are weighed by one product: its
        // top place gathers each byte times its weight (no place passes 72 * 24).
        const std::uint64_t soma8 = SomaEmOitavas(digitos.data(), n);
        constexpr std::uint64_t kPares = 0x00FF00FF00FF00FFULL;
        constexpr std::uint64_t kPesosPares = 3 | 5ULL << 16 | 7ULL << 32 | 9ULL << 48;    // bytes 6, 4, 2, 0
        constexpr std::uint64_t kPesosImpares = 2 | 4ULL << 16 | 6ULL << 32 | 8ULL << 48;  // bytes 7, 5, 3, 1
        const std::uint64_t soma = (((soma8 & kPares) * kPesosPares) >> 48) + ((((soma8 >> 8) & kPares) * kPesosImpares) >> 48);
        return static_cast<int>(soma % 11);
    }
    if (base >= 2 && base <= kMaiorBaseTabelada && n <= kDigitosTabelados && SoDigitos(digitos)) {
        const std::uint8_t* peso = kPesosModulo11.peso[base];
        const char* fim = digitos.data() + n;
        int soma = 0;
        for (std::size_t i = 0; i < n; ++i) soma += (fim[-1 - static_cast<std::ptrdiff_t>(i)] - '0') * peso[i];
        return soma % 11;
    }
    // Any other base or length, and a text with something no digit (refused where it stands).
    int soma = 0;
    int peso = 2;
    for (std::size_t i = digitos.size(); i-- > 0;) {
        soma += Digito(digitos, i) * peso;
        peso = peso >= base ? 2 : peso + 1;
    }
    return soma % 11;
}

std::string Modulo11(std::string_view digitos, int base, bool resto) {
    const int r = RestoModulo11(digitos, base);
    if (resto) return Texto(r);
    const int dv = 11 - r;
    return Texto(dv > 9 ? 0 : dv);
}

std::string Modulo11Peso9(std::string_view digitos) { return Modulo11(digitos, 9, false); }

std::string Modulo11ZeroUm(std::string_view digitos, int base, bool resto) {
    const int r = RestoModulo11(digitos, base);
    if (resto) return Texto(r);
    if (r == 0) return "1";
    if (r == 1) return "0";
    return Texto(11 - r);
}

std::string Modulo10Pesos1973(std::string_view digitos) {
    static constexpr std::string_view kPesos = "019731973197319731973";
    if (digitos.size() > kPesos.size()) {
        throw ErroCobranca("O texto \"" + std::string(digitos) + "\" passa dos 21 dígitos do módulo 10 de pesos 1973");
    }
    int soma = 0;
    for (std::size_t i = 0; i < digitos.size(); ++i) soma += Digito(digitos, i) * (kPesos[i] - '0');
    return Texto(soma % 10);
}

std::string RemoverZerosEsquerda(std::string_view texto) {
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '-' || (c >= '1' && c <= '9')) return std::string(texto.substr(i));
    }
    return {};
}

namespace {

struct PosicaoMascara {
    bool literal = false;
    char32_t caractere = 0;  // the literal, or the place's mask character
    int caixa = 0;           // -1 lower, 1 upper, 0 as typed
};

std::vector<char32_t> Decodificar(std::string_view texto) {
    std::vector<char32_t> pontos;
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        const unsigned char c = *p;
        std::size_t n = 1;
        char32_t ponto = c;
        if ((c & 0xE0) == 0xC0) { n = 2; ponto = c & 0x1Fu; }
        else if ((c & 0xF0) == 0xE0) { n = 3; ponto = c & 0x0Fu; }
        else if ((c & 0xF8) == 0xF0) { n = 4; ponto = c & 0x07u; }
        if (n > 1 && static_cast<std::size_t>(fim - p) >= n) {
            for (std::size_t k = 1; k < n; ++k) ponto = (ponto << 6) | (p[k] & 0x3Fu);
        } else {
            n = 1;
            ponto = c;
        }
        pontos.push_back(ponto);
        p += n;
    }
    return pontos;
}

void Codificar(std::string& saida, char32_t ponto) {
    if (ponto < 0x80) {
        saida += static_cast<char>(ponto);
    } else if (ponto < 0x800) {
        saida += static_cast<char>(0xC0 | (ponto >> 6));
        saida += static_cast<char>(0x80 | (ponto & 0x3F));
    } else if (ponto < 0x10000) {
        saida += static_cast<char>(0xE0 | (ponto >> 12));
        saida += static_cast<char>(0x80 | ((ponto >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (ponto & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (ponto >> 18));
        saida += static_cast<char>(0x80 | ((ponto >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((ponto >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (ponto & 0x3F));
    }
}

char32_t Caixa(char32_t c, int caixa) {
    if (caixa > 0 && c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (caixa < 0 && c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (caixa > 0 && c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (caixa < 0 && c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

}  // namespace

std::string FormatarMascara(std::string_view mascara, std::string_view texto) {
    // "mask;keepLiterals;blank": the second field says whether the text holds the
    // literals, the third is the character written into places the text leaves empty.
    std::vector<char32_t> pontos = Decodificar(mascara);
    std::size_t fimMascara = pontos.size();
    for (std::size_t i = 0; i < pontos.size(); ++i) {
        if (pontos[i] == '\\') { ++i; continue; }
        if (pontos[i] == ';') { fimMascara = i; break; }
    }
    bool comLiterais = true;
    char32_t branco = '_';
    if (fimMascara < pontos.size()) {
        std::size_t i = fimMascara + 1;
        if (i < pontos.size() && pontos[i] != ';') comLiterais = pontos[i] != '0';
        while (i < pontos.size() && pontos[i] != ';') ++i;
        if (i < pontos.size() && i + 1 < pontos.size()) branco = pontos[i + 1];
    }

    bool direita = false;
    int caixa = 0;
    std::vector<PosicaoMascara> posicoes;
    for (std::size_t i = 0; i < fimMascara; ++i) {
        const char32_t c = pontos[i];
        switch (c) {
            case '!': direita = true; break;
            case '>': caixa = (i + 1 < fimMascara && pontos[i + 1] == '<') ? (++i, 0) : 1; break;
            case '<': caixa = -1; break;
            case '\\':
                if (i + 1 < fimMascara) posicoes.push_back({true, pontos[++i], 0});
                break;
            case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
            case '0': case '9': case '#':
                posicoes.push_back({false, c, caixa});
                break;
            case '_': posicoes.push_back({true, U' ', 0}); break;
            default: posicoes.push_back({true, c, 0}); break;
        }
    }

    const std::vector<char32_t> valor = Decodificar(texto);
    std::string saida;
    if (comLiterais) {
        // The text carries the literals: lay it position by position.
        for (std::size_t i = 0; i < posicoes.size(); ++i) {
            const auto& p = posicoes[i];
            if (p.literal) Codificar(saida, p.caractere);
            else Codificar(saida, i < valor.size() ? Caixa(valor[i], p.caixa) : branco);
        }
        return saida;
    }
    std::size_t lugares = 0;
    for (const auto& p : posicoes) lugares += p.literal ? 0 : 1;
    // With '!' the text fills the places from the right; otherwise from the left.
    std::size_t inicioTexto = 0;
    std::size_t lugaresVazios = 0;
    if (direita) {
        if (valor.size() >= lugares) inicioTexto = valor.size() - lugares;
        else lugaresVazios = lugares - valor.size();
    }
    std::size_t lugar = 0;
    std::size_t proximo = inicioTexto;
    for (const auto& p : posicoes) {
        if (p.literal) {
            Codificar(saida, p.caractere);
            continue;
        }
        if (lugar++ < lugaresVazios || proximo >= valor.size()) Codificar(saida, branco);
        else Codificar(saida, Caixa(valor[proximo++], p.caixa));
    }
    return saida;
}

namespace {

// The number without its typed punctuation, upper-cased; `letras`: letters may stand in it.
// Empty optional when another character stands in it.
std::optional<std::string> SemPontuacao(std::string_view numero, bool letras, bool& temLetra) {
    std::string limpo;
    temLetra = false;
    for (char c : numero) {
        if (c >= '0' && c <= '9') {
            limpo += c;
        } else if (letras && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            limpo += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
            temLetra = true;
        } else if (c != '.' && c != '-' && c != '/' && c != ' ') {
            return std::nullopt;
        }
    }
    return limpo;
}

}  // namespace

std::string FormatarCPF(std::string_view numero) {
    bool temLetra = false;
    const auto limpo = SemPontuacao(numero, false, temLetra);
    if (!limpo) return std::string(numero);
    return FormatarMascara("!000\\.000\\.000\\-00;0; ", *limpo);
}

std::string FormatarCNPJ(std::string_view numero) {
    bool temLetra = false;
    const auto limpo = SemPontuacao(numero, true, temLetra);
    if (!limpo || (temLetra && limpo->size() != 14)) return std::string(numero);
    if (!temLetra) return FormatarMascara("!00\\.000\\.000\\/0000\\-00;0; ", *limpo);
    const std::string& c = *limpo;
    return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" + c.substr(12, 2);
}

}  // namespace korva::billing
