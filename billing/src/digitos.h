#pragma once

// Digit texts of the slip engine: whether a text is all decimal digits, eight characters at
// a time (the bar code and its free field are tested on every slip), and the short fills
// and digit fields the rules lay.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace korva::billing {

namespace detalhe {
// Non-zero unless all eight bytes are '0' to '9'. A byte below '0' borrows and one above '9'
// carries, but only into the bytes above it: the lowest byte that is no digit is always seen.
inline std::uint64_t NaoDigitos(const char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    return ((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
}
}  // namespace detalhe

inline bool SoDigitos(std::string_view texto) {
    const char* p = texto.data();
    const std::size_t n = texto.size();
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<unsigned char>(p[i] - '0') > 9) return false;
        }
        return true;
    }
    std::uint64_t ruins = 0;
    for (std::size_t i = 0; i + 8 <= n; i += 8) ruins |= detalhe::NaoDigitos(p + i);
    ruins |= detalhe::NaoDigitos(p + n - 8);  // the last ones, overlapping
    return ruins == 0;
}

// Fills n characters: the fields are short, and a call to memset costs more than the fill.
[[gnu::always_inline]] inline void Preencher(char* destino, char c, std::size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memset(destino, c, n);
            return;
        }
        const std::uint64_t v = 0x0101010101010101ULL * static_cast<unsigned char>(c);
        std::memcpy(destino, &v, 8);
        std::memcpy(destino + n - 8, &v, 8);
        return;
    }
    if (n >= 4) {
        const std::uint32_t v = 0x01010101u * static_cast<unsigned char>(c);
        std::memcpy(destino, &v, 4);
        std::memcpy(destino + n - 4, &v, 4);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) destino[i] = c;
}

// A text of digits alone, no wider than w, right-aligned in w places filled with zeros:
// what the field formatter makes of it. False, with the place left as it may be, for any
// other text.
[[gnu::always_inline]] inline bool DigitosEmZeros(char* destino, std::string_view texto, std::size_t w) {
    const std::size_t n = texto.size();
    if (n > w) return false;
    char* p = destino + (w - n);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = texto[i];
        if (static_cast<unsigned char>(c - '0') > 9) return false;
        p[i] = c;
    }
    Preencher(destino, '0', w - n);
    return true;
}

// The two digits of 0 to 99, for numbers written two places at a time.
inline constexpr char kPares[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `valor` in the 2 * pares places from `destino`, zero-filled (its last digits
// when it is wider).
inline void EscreverPares(char* destino, std::uint32_t valor, int pares) {
    for (int i = pares - 1; i >= 0; --i, valor /= 100) std::memcpy(destino + 2 * i, kPares + 2 * (valor % 100), 2);
}

// Modulo 10: the last digit doubled, then every other one, a doubled digit's own digits
// added (2*7 = 14 counts 1 + 4); the check digit is what takes the sum to a ten.
inline constexpr int kDobroModulo10[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
inline int DigitoDaSomaModulo10(int soma) {
    const int dv = 10 - soma % 10;
    return dv == 10 ? 0 : dv;
}

}  // namespace korva::billing
