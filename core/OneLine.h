#pragma once

#include <QString>

namespace vrmx {

// A text shown or printed on one line: each line break in it (CR LF as one,
// CR, LF, VT, FF, NEL, U+2028, U+2029), a tab and every other control
// character (U+0000–U+001F, U+007F–U+009F) stands as one blank, as between
// words. What is measured is then exactly what is drawn. A text without any
// of them is returned as it is, sharing its data.
QString oneLine(const QString& text);

// Whether a character is one that oneLine turns into a blank.
constexpr bool breaksLine(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

} // namespace vrmx
