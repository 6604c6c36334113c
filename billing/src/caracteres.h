#pragma once

// What the field formatter makes of each character: the formatter (rotinas.cpp) and the
// remittance records' fast path (cnab.cpp) lay the same characters.

#include <array>
#include <cstddef>
#include <string_view>

namespace korva::billing {

// What each ASCII byte becomes in a field: itself when allowed, upper-cased when a
// lower-case letter, a blank otherwise (control characters and '?').
constexpr std::array<char, 128> TabelaAscii() {
    std::array<char, 128> t{};
    for (int c = 0; c < 128; ++c) t[static_cast<std::size_t>(c)] = ' ';
    for (char c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = c;
    for (char c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = c;
    for (char c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c - 'a' + 'A');
    for (char c : std::string_view("`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>")) t[static_cast<std::size_t>(c)] = c;
    return t;
}
inline constexpr auto kAscii = TabelaAscii();

// U+00C0 to U+00FF after upper-casing: the accented capitals fold to their letter.
constexpr char DobrarLatin1(unsigned ponto) {
    if (ponto >= 0xE0 && ponto <= 0xFE && ponto != 0xF7) ponto -= 0x20;  // à..þ to À..Þ
    if (ponto >= 0xC0 && ponto <= 0xC4) return 'A';
    if (ponto == 0xC7) return 'C';
    if (ponto >= 0xC8 && ponto <= 0xCB) return 'E';
    if (ponto >= 0xCC && ponto <= 0xCF) return 'I';
    if (ponto == 0xD1) return 'N';
    if (ponto >= 0xD2 && ponto <= 0xD6) return 'O';
    if (ponto >= 0xD9 && ponto <= 0xDC) return 'U';
    return ' ';
}

}  // namespace korva::billing
