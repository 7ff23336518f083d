/*
 * Replaces line breaks and control characters with blanks in one pass, copying the text only when
 * it holds one.
 */
#include "core/OneLine.h"

#include <algorithm>

namespace vrmx {

QString oneLine(const QString& text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return breaksLine(c.unicode()); });
    if (first == text.cend())
        return text;
    QString result = text;
    // Writes in place from the first break; out never overtakes the reader, since each character
    // yields at most one.
    QChar* out = result.data() + (first - text.cbegin());
    for (auto it = first; it != text.cend(); ++it) {
        if (!breaksLine(it->unicode()))
            *out++ = *it;
        // CR LF is one break.
        else if (*it != u'\n' || it == text.cbegin() || *(it - 1) != u'\r')
            *out++ = u' ';
    }
    result.truncate(out - result.constData());
    return result;
}

} // namespace vrmx
