/*
 * Lays fixed-width fields into bank records and reads them back from return lines. When writing, a
 * field method claims its place with Lugar, tries a fast path for ordinary content and otherwise
 * falls back on the checks or the general formatter; Encerrar or Fim then closes the record once
 * its length is right. When reading, the methods cut pieces out of one line by positions counted
 * from 1 and report bad content with the line number. Bad data raises a billing or return-field
 * error, while a mistake in a layout raises std::logic_error. The last two functions split a file
 * into lines and join them again.
 */
#include "korva/billing/cnab.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "caracteres.h"
#include "digitos.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {

namespace {

// Indexed by number of digits: entry 13 is 10^13, so thirteen digits hold up to 9999999999999. It
// ends at 10^18, as 10^19 does not fit in a signed 64-bit integer.
constexpr long long kPotencias[] = {1LL,
                                    10LL,
                                    100LL,
                                    1000LL,
                                    10000LL,
                                    100000LL,
                                    1000000LL,
                                    10000000LL,
                                    100000000LL,
                                    1000000000LL,
                                    10000000000LL,
                                    100000000000LL,
                                    1000000000000LL,
                                    10000000000000LL,
                                    100000000000000LL,
                                    1000000000000000LL,
                                    10000000000000000LL,
                                    100000000000000000LL,
                                    1000000000000000000LL};

// Largest value a field of `len` digits holds.
long long MaximoDoCampo(int len) { return len >= 19 ? INT64_MAX : kPotencias[len] - 1; }

// A one in each of the eight bytes: multiplied by a byte value it repeats that value in all eight,
// so one operation treats eight characters.
constexpr std::uint64_t kUns = 0x0101010101010101ULL;
// The top bit of each byte, which is set in no ASCII character.
constexpr std::uint64_t kAltos = 0x8080808080808080ULL;

// Goes through memcpy because the text may start at any address; eight bytes must be readable at
// p.
std::uint64_t Carregar(const char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    return w;
}
void Guardar(char* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

[[gnu::always_inline]] inline void Copiar(char* destino, const char* origem, std::size_t n) {
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) Guardar(destino + i, Carregar(origem + i));
        // The last word ends exactly at n and overlaps the one before. With n = 11 the words start
        // at 0 and 3, so nothing beyond the eleven bytes is read or written.
        if (i < n) Guardar(destino + n - 8, Carregar(origem + n - 8));
        return;
    }
    // The same overlap with four bytes: for n = 6 the pieces cover 0-3 and 2-5.
    if (n >= 4) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::memcpy(&a, origem, 4);
        std::memcpy(&b, origem + n - 4, 4);
        std::memcpy(destino, &a, 4);
        std::memcpy(destino + n - 4, &b, 4);
        return;
    }
    if (n >= 1) destino[0] = origem[0];
    if (n >= 2) destino[1] = origem[1];
    if (n >= 3) destino[2] = origem[2];
}

// Eight ASCII bytes as field characters; false when one is not ASCII.
[[gnu::always_inline]] inline bool PalavraAscii(char* destino, const char* origem) {
    std::uint64_t w = Carregar(origem);
    // Returns before anything is written, and CampoTexto relies on that when it tries a word and
    // then goes on one character at a time.
    if ((w & kAltos) != 0) return false;
    // A byte becomes zero here where the text has '?', and in the next word where it has 0x7F.
    // Both turn into blanks, as control characters do.
    const std::uint64_t interrogacao = w ^ (0x3F * kUns);
    const std::uint64_t del = w ^ (0x7F * kUns);
    // Each term sets a top bit when some byte is below 0x20 or is one of those two. A borrow may
    // flag a neighbouring byte as well, which costs no more than the table path below, where the
    // characters come out the same.
    const std::uint64_t especiais =
        ((w - 0x20 * kUns) & ~w) | ((interrogacao - kUns) & ~interrogacao) | ((del - kUns) & ~del);
    if ((especiais & kAltos) != 0) {
        for (int k = 0; k < 8; ++k) destino[k] = kAscii[static_cast<unsigned char>(origem[k])];
        return true;
    }
    // 'a' (0x61) to 'z' (0x7A): no byte carries into the next, all being below 0x80.
    const std::uint64_t minusculas = (w + (0x80 - 0x61) * kUns) & ~(w + (0x80 - 0x7B) * kUns) & kAltos;
    // The mark 0x80 shifted right by two is 0x20, the distance between the cases: 'a' (0x61)
    // becomes 'A' (0x41), and unmarked bytes stay as they are.
    Guardar(destino, w - (minusculas >> 2));
    return true;
}

// The field character of U+00C0 to U+00FF (the two bytes C3 80 to C3 BF), by the last
// six bits: an accented letter folds to its capital, any other character is a blank.
constexpr std::array<char, 64> TabelaLatin1() {
    std::array<char, 64> t{};
    // For example, the bytes C3 A9 give index 0x29, which is U+00E9, an accented e, and the entry
    // is 'E'.
    for (unsigned i = 0; i < 64; ++i) t[i] = DobrarLatin1(0xC0 + i);
    return t;
}
constexpr auto kLatin1 = TabelaLatin1();

// The `n` bytes of a text as the field formatter lays them where they are plain ASCII, eight
// at a time (the last eight overlapping): how many were laid, `n` when all were. The count
// stops at the first eight (or, in a text shorter than eight, the first byte) holding a byte
// that is not ASCII.
[[gnu::always_inline]] inline std::size_t PrefixoAscii(char* destino, const char* origem, std::size_t n) {
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            if (!PalavraAscii(destino + i, origem + i)) return i;
        }
        // With n = 13 the loop lays eight and the last word starts at 5, laying bytes 5-7 again
        // with the same result. If that word is refused the answer is 8, even when a few more
        // ASCII bytes follow, and the caller goes on from there.
        return i == n || PalavraAscii(destino + n - 8, origem + n - 8) ? n : i;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(origem[i]);
        if (c >= 0x80) return i;
        destino[i] = kAscii[c];
    }
    return n;
}

[[gnu::always_inline]] inline bool CampoAscii(char* destino, const char* origem, std::size_t n) {
    return PrefixoAscii(destino, origem, n) == n;
}

// A left-aligned text field as the field formatter lays it, for the texts the files nearly
// always carry: plain ASCII, and the Latin-1 letters of Portuguese names. False at any other
// character, the field then being the formatter's to write.
[[gnu::always_inline]] inline bool CampoTexto(char* destino, std::string_view texto, std::size_t w) {
    // Looks at no more bytes than the field has positions: if they are all ASCII the field is full
    // or the text has ended, and what lies beyond the width is cut.
    const std::size_t ascii = std::min(texto.size(), w);
    std::size_t n = PrefixoAscii(destino, texto.data(), ascii);
    if (n == ascii) {
        Preencher(destino + ascii, ' ', w - ascii);
        return true;
    }
    // Then one character (a byte or two) at a time up to the next that is not ASCII, and
    // the ASCII after it eight bytes at a time. A character takes at least a byte, so a
    // text no longer than the field is read to its end.
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data()) + n;
    const auto* const fim = reinterpret_cast<const unsigned char*>(texto.data()) + texto.size();
    while (n < w && p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            destino[n++] = kAscii[c];
            ++p;
            continue;
        }
        // Only the lead bytes C2 and C3 followed by a continuation byte are taken, which covers
        // U+0080 to U+00FF. The test for two remaining bytes comes before p[1] is read, so a text
        // cut in the middle of a character is not read past its end.
        if ((c & 0xFE) != 0xC2 || fim - p < 2 || (p[1] & 0xC0) != 0x80) return false;
        // Two bytes of text fill one position of the field, which is why n and p advance
        // separately. Characters led by C2 are all blanks.
        destino[n++] = c == 0xC3 ? kLatin1[p[1] & 0x3F] : ' ';
        p += 2;
        // A whole word needs eight bytes left in the text and eight positions left in the field;
        // without the second test it would spill into the next field.
        while (fim - p >= 8 && w - n >= 8 && PalavraAscii(destino + n, reinterpret_cast<const char*>(p))) {
            p += 8;
            n += 8;
        }
    }
    Preencher(destino + n, ' ', w - n);
    return true;
}

// A numeric field whose text (trimmed) is digits alone that fit: laid, and true. Anything
// else (separators, a refusal) is left to the checks.
[[gnu::always_inline]] inline bool SoDigitosQueCabem(char* destino, std::string_view texto, int len, bool esquerda) {
    const std::string_view aparado = Aparar(texto);
    const auto w = static_cast<std::size_t>(len);
    const std::size_t n = aparado.size();
    // The length is compared with leading zeros included, so "0012345678" for eight places is not
    // laid here and goes on to Caber, which accepts it.
    if (n > w || !SoDigitos(aparado)) return false;
    if (esquerda) {
        Copiar(destino, aparado.data(), n);
        Preencher(destino + n, '0', w - n);
    } else {
        Preencher(destino, '0', w - n);
        Copiar(destino + (w - n), aparado.data(), n);
    }
    return true;
}

// The number in `len` digits, zero-filled on the left (the caller checked that it fits).
[[gnu::always_inline]] inline void EscreverDigitos(char* destino, unsigned long long valor, int len) {
    char* p = destino + len;
    // Goes from right to left, two digits at a time: 12345 in seven places lays 45, then 23, then
    // the single 1 below, and the rest is filled to give 0012345. Zero skips both steps and
    // becomes all zeros.
    for (; valor >= 10 && p - destino >= 2; valor /= 100) {
        p -= 2;
        std::memcpy(p, kPares + 2 * (valor % 100), 2);
    }
    if (valor != 0 && p > destino) *--p = static_cast<char>('0' + valor % 10);
    Preencher(destino, '0', static_cast<std::size_t>(p - destino));
}

// Digits already checked: zero-filled on the left (or on the right), the last ones kept
// as the formatter keeps them; no mapping, a digit is its own field character.
void EscreverSoDigitos(char* destino, std::string_view digitos, int len, bool esquerda) {
    const auto w = static_cast<std::size_t>(len);
    const std::size_t usar = std::min(digitos.size(), w);
    if (esquerda) {
        // Left-aligned digits keep the first ones when there are too many, whereas the other
        // branch keeps the last.
        Copiar(destino, digitos.data(), usar);
        Preencher(destino + usar, '0', w - usar);
    } else {
        Preencher(destino, '0', w - usar);
        // "0012345678" in eight places becomes 12345678. N and Inscricao call Caber first, so what
        // is dropped here for them is leading zeros.
        Copiar(destino + (w - usar), digitos.data() + (digitos.size() - usar), usar);
    }
}

// Returns the position after the two digits, so that calls can be chained. The remainder keeps the
// index within the pairs from 00 to 99.
char* DoisDigitos(char* destino, unsigned valor) {
    std::memcpy(destino, kPares + 2 * (valor % 100), 2);
    return destino + 2;
}

// Day 1 of year 1 to 31 December 9999, the dates a file can hold.
constexpr double kPrimeiroDia = -693593.0;
constexpr double kUltimoDia = 2958465.0;

// Dates are counted in days from here: 1 January 1900 is day 2.
constexpr std::chrono::sys_days kDiaZero = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};

}  // namespace

// Each Latin-1 byte from 0x80 up becomes the two bytes of its UTF-8 form: 0xE9 gives C3 (0xC0 | 3)
// and A9 (0x80 | 0x29). The result can therefore be longer than the text, and the reserve covers
// just the plain ASCII case.
std::string TextoDoArquivo(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            saida += c;
        } else {
            saida += static_cast<char>(0xC0 | (b >> 6));
            saida += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return saida;
}

namespace {

std::string Latin1ParaUtf8(std::string_view texto) { return TextoDoArquivo(texto); }

bool SoAscii(std::string_view texto) {
    for (char c : texto) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string IdentificarTituloRemessa(const TcbTitulo& titulo) {
    return FormatarMensagem("Nosso número: %s / Seu número: %s", {titulo.NossoNumero, titulo.SeuNumero});
}

// ---- writing ----

void VerificarValorRemessa(Currency valor, int len, const TcbTitulo& titulo, std::string_view campo) {
    // The records have no sign position, and a value cut to its last digits would be
    // charged as another amount.
    if (valor < Currency{}) {
        throw ErroCobranca(FormatarMensagem("O valor %s de %s é negativo e não pode ser gravado no arquivo remessa - %s",
                                            {FormatarValor(valor), campo, IdentificarTituloRemessa(titulo)}));
    }
    // Thirteen digits hold up to 9999999999999 cents, which is 99,999,999,999.99.
    if (valor.Cents() > MaximoDoCampo(len)) {
        throw ErroCobranca(FormatarMensagem("O valor %s de %s não cabe nos %s dígitos do arquivo remessa - %s",
                                            {FormatarValor(valor), campo, std::to_string(len),
                                             IdentificarTituloRemessa(titulo)}));
    }
}

// A field that does not start right after the previous one is a mistake in the layout code and not
// in the title, hence std::logic_error.
void TcbRegistroRemessa::FalharPosicao(int pos, int len) const {
    throw std::logic_error("Campo de " + std::to_string(len) + " posições escrito na posição " + std::to_string(pos) +
                           " de um registro que está na posição " + std::to_string(Escritos() + 1));
}

void TcbRegistroRemessa::Alargar(std::size_t len) {
    // The two extra bytes are for the line end, which Encerrar writes without widening the buffer
    // again.
    const std::size_t preciso = inicio_ + escritos_ + len + 2;
    if (linha_.size() < preciso) linha_.resize(preciso);
    // Resizing may move the buffer, so the pointer is taken again; views and pointers obtained
    // before this call must not be used afterwards.
    dados_ = linha_.data() + inicio_;
}

TcbRegistroRemessa& TcbRegistroRemessa::X(int pos, int len, std::string_view texto) {
    char* destino = Lugar(pos, len);
    // When the fast path gives up, the field may be partly filled, and the formatter lays it again
    // from the original text.
    if (!CampoTexto(destino, Aparar(texto), static_cast<std::size_t>(len))) FormatarEm(destino, texto, len, true, ' ');
    return *this;
}

template <class Partes>
TcbRegistroRemessa& TcbRegistroRemessa::Juntos(int pos, int len, const Partes& partes, std::string_view separador) {
    // Joined on the stack when they fit, as nearly all do.
    char local[512];
    std::string grande;
    std::size_t total = 0;
    bool primeira = true;
    for (const auto& p : partes) {
        // A separator is counted before each part but the first, in step with the copying below;
        // if the two loops disagreed, the copy could overrun the buffer.
        total += std::string_view(p).size() + (primeira ? 0 : separador.size());
        primeira = false;
    }
    char* junto = local;
    // Measured before copying, so a long join moves to the heap instead of overflowing the 512
    // bytes. Cutting to the field's width is left to X.
    if (total > sizeof local) {
        grande.resize(total);
        junto = grande.data();
    }
    char* fim = junto;
    primeira = true;
    for (const auto& p : partes) {
        if (!primeira) fim = std::copy(separador.begin(), separador.end(), fim);
        const std::string_view parte(p);
        fim = std::copy(parte.begin(), parte.end(), fim);
        primeira = false;
    }
    return X(pos, len, std::string_view(junto, static_cast<std::size_t>(fim - junto)));
}

TcbRegistroRemessa& TcbRegistroRemessa::X(int pos, int len, std::span<const std::string_view> partes,
                                          std::string_view separador) {
    return Juntos(pos, len, partes, separador);
}

TcbRegistroRemessa& TcbRegistroRemessa::X(int pos, int len, const std::vector<std::string>& partes,
                                          std::string_view separador) {
    return Juntos(pos, len, partes, separador);
}

// Returns the digits of the text, or throws when another character is not an accepted separator.
// The result points into the caller's text when that is already digits alone, and otherwise into
// digitos_, so it must be used before the next call on this record. An empty text passes and ends
// up as a field of zeros.
std::string_view TcbRegistroRemessa::Digitos(std::string_view texto, bool separadores, std::string_view campo,
                                             const TcbTitulo* titulo) {
    const std::string_view aparado = Aparar(texto);
    std::size_t i = 0;
    while (i < aparado.size() && static_cast<unsigned char>(aparado[i] - '0') <= 9) ++i;
    if (i == aparado.size()) return aparado;
    // The copy is made only from the first character that is not a digit. With separators allowed
    // "123.456-7" becomes 1234567; without them it is refused at the dot.
    digitos_.assign(aparado.data(), i);
    for (; i < aparado.size(); ++i) {
        const char c = aparado[i];
        if (c >= '0' && c <= '9') {
            digitos_ += c;
        } else if (!separadores || (c != '.' && c != '-' && c != '/' && c != ' ')) {
            std::string mensagem = FormatarMensagem("O campo %s (%s) não é numérico e não pode ser gravado no arquivo remessa",
                                                    {campo, texto});
            if (titulo != nullptr) mensagem += " - " + IdentificarTituloRemessa(*titulo);
            throw ErroCobranca(mensagem);
        }
    }
    return digitos_;
}

void TcbRegistroRemessa::Caber(std::string_view digitos, int len, std::string_view texto, std::string_view campo,
                               const TcbTitulo* titulo) {
    // Cut to its last digits an identifier would be another title's or another account's:
    // only leading zeros may go.
    if (digitos.size() <= static_cast<std::size_t>(len)) return;
    const std::size_t primeiro = digitos.find_first_not_of('0');
    // For eight places "0012345678" passes, as eight digits remain after the zeros, and
    // "112345678" is refused. A text of zeros alone passes at any length.
    if (primeiro == std::string_view::npos || digitos.size() - primeiro <= static_cast<std::size_t>(len)) return;
    std::string mensagem = FormatarMensagem("O campo %s (%s) não cabe nos %s dígitos do arquivo remessa",
                                            {campo, texto, std::to_string(len)});
    if (titulo != nullptr) mensagem += " - " + IdentificarTituloRemessa(*titulo);
    throw ErroCobranca(mensagem);
}

TcbRegistroRemessa& TcbRegistroRemessa::N(int pos, int len, std::string_view texto, std::string_view campo,
                                          const TcbTitulo* titulo) {
    char* destino = Lugar(pos, len);
    // The common case, digits that already fit, ends here. Otherwise Digitos must come first,
    // because Caber counts characters and takes each of them for a digit.
    if (SoDigitosQueCabem(destino, texto, len, false)) return *this;
    const std::string_view digitos = Digitos(texto, false, campo, titulo);
    Caber(digitos, len, texto, campo, titulo);
    EscreverSoDigitos(destino, digitos, len, false);
    return *this;
}

TcbRegistroRemessa& TcbRegistroRemessa::Inscricao(int pos, int len, std::string_view texto, std::string_view campo,
                                                  const TcbTitulo* titulo) {
    char* destino = Lugar(pos, len);
    if (SoDigitosQueCabem(destino, texto, len, false)) return *this;
    // Unlike N, this accepts dots, hyphens, slashes and spaces between the digits, so an
    // inscription may come formatted; the width is checked after they are removed.
    const std::string_view digitos = Digitos(texto, true, campo, titulo);
    Caber(digitos, len, texto, campo, titulo);
    EscreverSoDigitos(destino, digitos, len, false);
    return *this;
}

TcbRegistroRemessa& TcbRegistroRemessa::CEP(int pos, int len, std::string_view texto, std::string_view campo,
                                            const TcbTitulo* titulo) {
    char* destino = Lugar(pos, len);
    if (SoDigitosQueCabem(destino, texto, len, true)) return *this;
    // Aligned on the left with zeros after it: "01310" in eight places becomes 01310000. Caber is
    // not called, so a longer code is cut to its first digits.
    EscreverSoDigitos(destino, Digitos(texto, true, campo, titulo), len, true);
    return *this;
}

TcbRegistroRemessa& TcbRegistroRemessa::UF(int pos, int len, std::string_view texto) {
    char* destino = Lugar(pos, len);
    const std::string_view aparado = Aparar(texto);
    const auto w = static_cast<std::size_t>(len);
    const std::size_t n = aparado.size();
    // Aligned on the right, so a single letter in two places gets a blank before it. If the text
    // is not ASCII the formatter lays the whole field again.
    if (n <= w && CampoAscii(destino + (w - n), aparado.data(), n)) {
        Preencher(destino, ' ', w - n);
    } else {
        FormatarEm(destino, texto, len, false, ' ');
    }
    return *this;
}

TcbRegistroRemessa& TcbRegistroRemessa::Valor(int pos, int len, Currency valor, const TcbTitulo& titulo,
                                              std::string_view campo) {
    char* destino = Lugar(pos, len);
    const std::int64_t centavos = valor.Cents();
    // The limits are tested here so that an ordinary amount skips the call. The function throws
    // under the same two conditions, which is why the cast to unsigned below sees no negative
    // value. An amount of 1234.56 in thirteen places is written 0000000123456.
    if (valor < Currency{} || centavos > MaximoDoCampo(len)) VerificarValorRemessa(valor, len, titulo, campo);
    EscreverDigitos(destino, static_cast<unsigned long long>(centavos), len);
    return *this;
}

TcbRegistroRemessa& TcbRegistroRemessa::Numero(int pos, int len, long long valor, std::string_view campo,
                                               const TcbTitulo* titulo) {
    char* destino = Lugar(pos, len);
    // Unlike an identifier in Caber, a number has no leading zeros to give up, so the comparison
    // with the largest value decides alone.
    if (valor < 0 || valor > MaximoDoCampo(len)) {
        std::string mensagem = FormatarMensagem("O campo %s (%s) não cabe nos %s dígitos do arquivo remessa",
                                                {campo, std::to_string(valor), std::to_string(len)});
        if (titulo != nullptr) mensagem += " - " + IdentificarTituloRemessa(*titulo);
        throw ErroCobranca(mensagem);
    }
    EscreverDigitos(destino, static_cast<unsigned long long>(valor), len);
    return *this;
}

TcbRegistroRemessa& TcbRegistroRemessa::Data(int pos, int len, TDateTime data, std::string_view campo,
                                             const TcbTitulo* titulo) {
    // Six or eight places: the date is written whole, never cut to another field's width.
    if (len != 6 && len != 8) {
        // A wrong width comes from the layout code, so it is not reported as an error in the
        // title.
        throw std::logic_error("Campo de data de " + std::to_string(len) + " posições na posição " + std::to_string(pos));
    }
    char* destino = Lugar(pos, len);
    // Zero means no date and is written as zeros, the form that the reader's Data turns back into
    // 0. Day zero itself, 30 December 1899, can therefore not be written.
    if (data == 0) {
        std::memset(destino, '0', static_cast<std::size_t>(len));
        return *this;
    }
    // Written as a negation so that a NaN, for which both comparisons are false, is refused as
    // well. The limit is the day after the last one, which lets a time of day on 31 December 9999
    // through.
    if (!(data >= kPrimeiroDia && data < kUltimoDia + 1)) {
        std::string mensagem = FormatarMensagem("A data de %s está fora do calendário e não pode ser gravada no arquivo remessa",
                                                {campo});
        if (titulo != nullptr) mensagem += " - " + IdentificarTituloRemessa(*titulo);
        throw ErroCobranca(mensagem);
    }
    const auto ymd = DecodeDate(data);
    char* p = DoisDigitos(destino, static_cast<unsigned>(ymd.day()));
    p = DoisDigitos(p, static_cast<unsigned>(ymd.month()));
    const auto ano = static_cast<unsigned>(static_cast<int>(ymd.year()));
    // With eight places the year 2025 is laid as 20 and 25; with six, only the 25.
    if (len == 8) p = DoisDigitos(p, ano / 100);
    DoisDigitos(p, ano % 100);
    return *this;
}

TcbRegistroRemessa& TcbRegistroRemessa::Hora(int pos, TDateTime data) {
    char* destino = Lugar(pos, 6);
    double fracao = data - std::floor(data);
    if (!(fracao >= 0)) fracao = 0;  // a date out of range was refused with its date field
    // Milliseconds are dropped, as a clock shows the time.
    auto segundos = static_cast<long long>(std::llround(fracao * 86400000.0) / 1000);
    // A fraction just under one can round up to 86400 seconds, which would be written as 24:00:00;
    // it stays at 23:59:59.
    if (segundos > 86399) segundos = 86399;
    char* p = DoisDigitos(destino, static_cast<unsigned>(segundos / 3600));
    p = DoisDigitos(p, static_cast<unsigned>(segundos / 60 % 60));
    DoisDigitos(p, static_cast<unsigned>(segundos % 60));
    return *this;
}

namespace {
void ExigirTamanhoRegistro(std::size_t escritos, std::size_t tamanho) {
    if (escritos != tamanho) {
        throw std::logic_error("Registro de " + std::to_string(escritos) + " posições num layout de " +
                               std::to_string(tamanho));
    }
}
}  // namespace

std::string TcbRegistroRemessa::Fim() {
    // Fim hands over the record's own buffer. A record that writes into a shared text has nothing
    // of its own to give.
    if (&linha_ != &proprio_) throw std::logic_error("Registro escrito no texto do arquivo: termina com Encerrar");
    ExigirTamanhoRegistro(Escritos(), tamanho_);
    // Drops the room kept for the line end. The buffer is then moved out, so the record is not to
    // be used after this.
    proprio_.resize(escritos_);
    return std::move(proprio_);
}

// Covers everything from pos to the last character written, or nothing when pos lies beyond it. It
// is a view of the record's buffer, so whoever keeps it must copy it before more is written, as
// TcbTrechoRemessa does.
std::string_view TcbRegistroRemessa::Desde(int pos) const {
    const auto inicio = static_cast<std::size_t>(std::max(pos, 1) - 1);
    return inicio < escritos_ ? std::string_view(dados_ + inicio, escritos_ - inicio) : std::string_view();
}

namespace {
// The n bytes at a and at b are the same: the short texts of an account in a few loads,
// without a call.
[[gnu::always_inline]] inline bool Iguais(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        if (n > 16) return std::memcmp(a, b, n) == 0;
        // Two overlapping words cover 8 to 16 bytes: for n = 14 they are bytes 0-7 and 6-13.
        return Carregar(a) == Carregar(b) && Carregar(a + n - 8) == Carregar(b + n - 8);
    }
    if (n >= 4) {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::uint32_t z = 0;
        std::uint32_t u = 0;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        std::memcpy(&z, a + n - 4, 4);
        std::memcpy(&u, b + n - 4, 4);
        return x == y && z == u;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}
}  // namespace

// Returns the stored stretch when the texts are the ones it was stored with, and an empty view
// otherwise, including before the first Guardar when there are texts to compare. The view lasts
// until the next Guardar.
std::string_view TcbTrechoRemessa::Para(std::span<const std::string_view> textos) const {
    if (textos.size() != tamanhos_.size()) return {};
    const char* guardado = textos_.data();
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const std::size_t n = textos[i].size();
        // Lengths are compared as well as bytes because the texts are stored end to end: "12" and
        // "3" would otherwise match "1" and "23".
        if (n != tamanhos_[i] || !Iguais(guardado, textos[i].data(), n)) return {};
        guardado += n;
    }
    return trecho_;
}

// Keeps copies of the texts and of the stretch, so the title and the record they came from may go
// away. Each call replaces the previous key, and one stretch is remembered at a time.
void TcbTrechoRemessa::Guardar(std::span<const std::string_view> textos, std::string_view trecho) {
    textos_.clear();
    tamanhos_.clear();
    for (const std::string_view t : textos) {
        textos_ += t;
        tamanhos_.push_back(t.size());
    }
    trecho_.assign(trecho);
}

void TcbRegistroRemessa::Encerrar() {
    // The length is checked before the line end is written, so the error counts the record's own
    // positions. The two bytes that follow lie in the room made by Alargar.
    ExigirTamanhoRegistro(Escritos(), tamanho_);
    dados_[escritos_] = '\r';
    dados_[escritos_ + 1] = '\n';
}

// ---- reading ----

char TcbRegistroRetorno::Caractere(int pos) const {
    const auto i = static_cast<std::size_t>(pos - 1);
    // Position 0 would wrap to a huge index, so pos is tested first. A position past the end gives
    // '\0', which lets a caller test the record type of a short or empty line.
    return pos >= 1 && i < linha_.size() ? linha_[i] : '\0';
}

std::string_view TcbRegistroRetorno::Trecho(int pos, int len) const {
    const auto inicio = static_cast<std::size_t>(pos - 1);
    // The lenient cut: a short line gives what it has, or nothing. The numeric and date readers
    // use Campo instead, which throws when the field is not whole.
    if (pos < 1 || len < 1 || inicio >= linha_.size()) return {};
    return linha_.substr(inicio, static_cast<std::size_t>(len));
}

std::string TcbRegistroRetorno::Texto(int pos, int len) const {
    // Cut by position before conversion, because positions count the bytes of the file and an
    // accented letter takes two bytes once converted. Blanks at the ends are kept, unlike in
    // TextoAparado.
    const std::string_view t = Trecho(pos, len);
    return SoAscii(t) ? std::string(t) : Latin1ParaUtf8(t);
}

std::string TcbRegistroRetorno::TextoAparado(int pos, int len) const {
    const std::string_view t = Aparar(Trecho(pos, len));
    return SoAscii(t) ? std::string(t) : Latin1ParaUtf8(t);
}

void TcbRegistroRetorno::Falhar(std::string_view problema, int pos, int len) const {
    // Gives the first and last positions: a field at 153 of 13 characters is reported as 153-165.
    throw ErroCampoRetorno(std::string(problema) + " (linha " + std::to_string(numero_) + ", posições " +
                           std::to_string(pos) + "-" + std::to_string(pos + len - 1) + ")");
}

std::string_view TcbRegistroRetorno::Campo(int pos, int len) const {
    if (pos < 1 || len < 1 || static_cast<std::size_t>(pos - 1 + len) > linha_.size()) {
        Falhar("A linha tem " + std::to_string(linha_.size()) + " caracteres e não contém o campo inteiro", pos, len);
    }
    return linha_.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(len));
}

long long TcbRegistroRetorno::Inteiro(int pos, int len, bool aparar) const {
    std::string_view campo = Campo(pos, len);
    if (aparar) campo = Aparar(campo);
    // Eighteen digits always fit in 64 bits, so the sum below cannot overflow. An empty field, or
    // one left empty by trimming, is refused and not taken as zero.
    bool valido = !campo.empty() && campo.size() <= 18;
    long long valor = 0;
    for (std::size_t i = 0; valido && i < campo.size(); ++i) {
        const char c = campo[i];
        if (c < '0' || c > '9') valido = false;
        else valor = valor * 10 + (c - '0');
    }
    if (!valido) Falhar("'" + Latin1ParaUtf8(campo) + "' não é um valor inteiro válido", pos, len);
    return valor;
}

Currency TcbRegistroRetorno::Valor(int pos, int len, bool aparar) const {
    const long long centavos = Inteiro(pos, len, aparar);
    // Fifteen digits of cents at most: far inside what four decimals in 64 bits hold.
    if (centavos > 99'999'999'999'999'999LL / 100) Falhar("Valor grande demais", pos, len);
    // The file carries no decimal point: the digits 12345 are read as 123.45.
    return Currency::FromCents(centavos);
}

TDateTime TcbRegistroRetorno::Data(int pos, int len) const {
    const std::string_view campo = Campo(pos, len);
    // Return files carry a date of zeros or blanks wherever the occurrence has none.
    if (campo.find_first_not_of('0') == std::string_view::npos ||
        campo.find_first_not_of(' ') == std::string_view::npos) {
        return 0;
    }
    unsigned partes[3] = {0, 0, 0};
    // Day, month and then the rest as the year, two or four digits. For a width under four the
    // subtraction wraps, but valido is false for it and the loop does not run.
    const std::size_t larguras[3] = {2, 2, campo.size() - 4};
    std::size_t i = 0;
    bool valido = len == 6 || len == 8;
    for (int p = 0; valido && p < 3; ++p) {
        for (std::size_t k = 0; k < larguras[p]; ++k, ++i) {
            const char c = campo[i];
            if (c < '0' || c > '9') { valido = false; break; }
            partes[p] = partes[p] * 10 + static_cast<unsigned>(c - '0');
        }
    }
    int ano = static_cast<int>(partes[2]);
    // Two-digit years turn at 70: 69 is read as 2069 and 70 as 1970.
    if (len == 6) ano += ano > 69 ? 1900 : 2000;
    if (ano < 1) valido = false;
    const std::chrono::year_month_day ymd{std::chrono::year{ano}, std::chrono::month{partes[1]},
                                          std::chrono::day{partes[0]}};
    // The calendar check refuses dates made of valid digits that do not exist, such as 31
    // February.
    if (!valido || !ymd.ok()) Falhar("'" + Latin1ParaUtf8(campo) + "' não é uma data válida", pos, len);
    // Days since kDiaZero, with no time of day: 1 January 2000 gives 36526.
    return static_cast<TDateTime>((std::chrono::sys_days{ymd} - kDiaZero).count());
}

// ---- lines ----

std::vector<std::string> DividirLinhas(std::string_view conteudo) {
    std::vector<std::string> linhas;
    linhas.reserve(conteudo.size() / 241 + 1);
    const char* p = conteudo.data();
    const char* fim = p + conteudo.size();
    const char* inicio = p;
    while (p < fim) {
        const char c = *p;
        if (c != '\r' && c != '\n') {
            ++p;
            continue;
        }
        // Stored without its line end. Two line ends in a row give an empty string, which keeps
        // the line numbers in error messages equal to those of the file.
        linhas.emplace_back(inicio, static_cast<std::size_t>(p - inicio));
        ++p;
        // CR followed by LF is a single line end; either one alone also ends a line.
        if (c == '\r' && p < fim && *p == '\n') ++p;
        inicio = p;
    }
    // A last line without a line end is kept, while a text that closes with one gets no extra
    // empty line.
    if (inicio < fim) linhas.emplace_back(inicio, static_cast<std::size_t>(fim - inicio));
    return linhas;
}

std::string JuntarLinhas(const std::vector<std::string>& linhas) {
    std::size_t total = 0;
    // Two more for each line's CR LF, the last line included, so the reserve is the exact size of
    // the result.
    for (const auto& l : linhas) total += l.size() + 2;
    std::string texto;
    texto.reserve(total);
    for (const auto& l : linhas) {
        texto += l;
        texto += "\r\n";
    }
    return texto;
}

}  // namespace korva::billing
