#pragma once

// Whether a text is all decimal digits, eight characters at a time: the bar code and its
// free field are tested on every slip.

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

}  // namespace korva::billing
