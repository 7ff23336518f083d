#pragma once

// Well-formed UTF-8, as the report paths check it where they take the
// database's bytes without the library's decoder.

#include <cstddef>

namespace vrmx::report {

// The length of the well-formed UTF-8 character at `p` (1 to 4 bytes); 0
// when the bytes there begin none: a stray byte, an overlong form, a
// surrogate, a character past U+10FFFF, or one cut short by `end`.
inline int utf8CharacterAt(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    const auto tail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    const std::ptrdiff_t left = end - p;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && tail(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // No overlong form (E0 below A0), no surrogate (ED above 9F).
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= low && p[1] <= high && tail(p[2]) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // No overlong form (F0 below 90), nothing past U+10FFFF (F4 above 8F).
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= low && p[1] <= high && tail(p[2]) && tail(p[3]) ? 4 : 0;
    }
    return 0;
}

// The length of the byte order mark (U+FEFF) that begins a text, which the
// grids' decoder (QString::fromUtf8) drops: 3, or 0 when the text begins
// with none. Only the first one is dropped; a second shows.
inline std::size_t byteOrderMarkLength(const unsigned char* p, const unsigned char* end)
{
    return end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
}

} // namespace vrmx::report
