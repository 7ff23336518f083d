#include "core/report/PdfText.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace vrmx::report {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The unsigned decimal number at `at` (blanks before it skipped); its end in
// `end`.
std::optional<qint64> numberAt(const QByteArray& pdf, qsizetype at, qsizetype* end = nullptr)
{
    while (at < pdf.size() && isBlank(pdf.at(at)))
        ++at;
    qint64 n = 0;
    qsizetype i = at;
    for (; i < pdf.size() && pdf.at(i) >= '0' && pdf.at(i) <= '9' && i - at < 12; ++i)
        n = n * 10 + (pdf.at(i) - '0');
    if (i == at)
        return std::nullopt;
    if (end)
        *end = i;
    return n;
}

QByteArray hex4(uint v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

// One classic cross-reference table: where each object begins.
struct CrossReference {
    qsizetype at = 0;          // "xref"
    qsizetype entries = 0;     // its first entry, 20 bytes each
    qsizetype offsetDigits = 0; // startxref's number
    qsizetype offsetEnd = 0;
    QList<qint64> objects;     // by number; -1 for a free one
};

std::optional<CrossReference> crossReference(const QByteArray& pdf)
{
    CrossReference x;
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    x.offsetDigits = start + 9;
    while (x.offsetDigits < pdf.size() && isBlank(pdf.at(x.offsetDigits)))
        ++x.offsetDigits;
    const auto at = numberAt(pdf, x.offsetDigits, &x.offsetEnd);
    if (!at || *at >= start || !QByteArrayView(pdf).sliced(*at).startsWith("xref"))
        return std::nullopt;
    x.at = *at;
    qsizetype p = x.at + 4;
    const auto first = numberAt(pdf, p, &p);
    const auto count = numberAt(pdf, p, &p);
    if (!first || !count || *first != 0)
        return std::nullopt;
    while (p < pdf.size() && isBlank(pdf.at(p)))
        ++p;
    x.entries = p;
    if (x.entries + 20 * *count > start)
        return std::nullopt;
    for (qint64 i = 0; i < *count; ++i) {
        const qsizetype e = x.entries + 20 * i;
        if (pdf.at(e + 10) != ' ' || pdf.at(e + 16) != ' ')
            return std::nullopt;
        const auto offset = numberAt(pdf, e);
        if (!offset)
            return std::nullopt;
        x.objects.append(pdf.at(e + 17) == 'n' ? *offset : -1);
    }
    return x;
}

// The text of an object up to its stream or its end, at most `limit` long.
QByteArray head(const QByteArray& pdf, qint64 at, qsizetype limit)
{
    QByteArray h = pdf.mid(at, limit);
    for (const char* end : {"stream", "endobj"})
        if (const qsizetype i = h.indexOf(end); i >= 0)
            h.truncate(i);
    return h;
}

// The object number of a reference "/Key N 0 R" in a dictionary's text.
std::optional<qint64> reference(const QByteArray& dict, const char* key)
{
    const qsizetype at = dict.indexOf(key);
    if (at < 0)
        return std::nullopt;
    qsizetype end = 0;
    const auto n = numberAt(dict, at + qstrlen(key), &end);
    if (!n || !dict.sliced(end).trimmed().startsWith("0 R"))
        return std::nullopt;
    return n;
}

// The number of glyphs of a CID font from its /W widths array, which names
// every glyph of a font Qt writes: "c [w …]" lists widths from c, "c1 c2 w"
// gives one to a range. None when the font has one width for all (/DW).
std::optional<qint64> glyphCount(const QByteArray& dict)
{
    qsizetype p = dict.indexOf("/W [");
    if (p < 0)
        return std::nullopt;
    p += 4;
    qint64 count = 0;
    std::vector<qint64> pending;
    while (p < dict.size()) {
        const char c = dict.at(p);
        if (isBlank(c)) {
            ++p;
        } else if (c == ']') {
            return pending.empty() ? std::optional<qint64>(count) : std::nullopt;
        } else if (c == '[') {
            const qsizetype close = dict.indexOf(']', p);
            if (close < 0 || pending.size() != 1)
                return std::nullopt;
            const qsizetype widths = dict.sliced(p + 1, close - p - 1).simplified().count(' ') + 1;
            count = std::max<qint64>(count, pending.front() + widths);
            pending.clear();
            p = close + 1;
        } else {
            const auto n = numberAt(dict, p, &p);
            if (!n)
                return std::nullopt;
            pending.push_back(*n);
            if (pending.size() == 3) {
                count = std::max<qint64>(count, pending[1] + 1);
                pending.clear();
            }
        }
    }
    return std::nullopt;
}

struct Edit {
    qsizetype at;
    qsizetype length;
    QByteArray text;
};

// Mends one ToUnicode map (the stream's data `map`): renames targets in
// place, and returns the entries to add before its "endcmap" for the glyphs
// it leaves unnamed.
QByteArray mendMap(QByteArray& map, const QHash<char16_t, char16_t>& instead, const QList<char32_t>& unnamed,
                   std::optional<qint64> glyphs)
{
    QSet<uint> named;
    // A hex string token from `p`: its value, where its digits are and how
    // many; false at anything else.
    const auto token = [&](qsizetype& p, uint& value, qsizetype& digitsAt, qsizetype& digits) {
        while (p < map.size() && isBlank(map.at(p)))
            ++p;
        if (p >= map.size() || map.at(p) != '<')
            return false;
        const qsizetype close = map.indexOf('>', p);
        if (close < 0)
            return false;
        bool ok = false;
        digitsAt = p + 1;
        digits = close - p - 1;
        value = digits <= 8 ? map.sliced(digitsAt, digits).toUInt(&ok, 16) : 0;
        p = close + 1;
        return ok;
    };
    const auto rename = [&](uint target, qsizetype digitsAt, qsizetype digits) {
        const auto it = instead.constFind(char16_t(target));
        if (digits == 4 && it != instead.constEnd())
            map.replace(digitsAt, 4, hex4(*it));
    };
    uint lo = 0, hi = 0, target = 0;
    qsizetype at = 0, n = 0;
    for (qsizetype section = map.indexOf("beginbfrange"); section >= 0; section = map.indexOf("beginbfrange", section)) {
        const qsizetype end = map.indexOf("endbfrange", section);
        if (end < 0)
            break;
        qsizetype p = section + 12;
        while (p < end && token(p, lo, at, n) && token(p, hi, at, n) && hi >= lo && hi <= 0xFFFF) {
            for (uint c = lo; c <= hi; ++c)
                named.insert(c);
            while (p < end && isBlank(map.at(p)))
                ++p;
            if (p < end && map.at(p) == '[') {
                ++p;
                while (token(p, target, at, n))
                    rename(target, at, n);
                p = map.indexOf(']', p) + 1;
                if (p <= 0)
                    break;
            } else if (token(p, target, at, n) && lo == hi) {
                // A range over several glyphs names consecutive code
                // points from its target: left as it is.
                rename(target, at, n);
            }
        }
        section = end;
    }
    for (qsizetype section = map.indexOf("beginbfchar"); section >= 0; section = map.indexOf("beginbfchar", section)) {
        const qsizetype end = map.indexOf("endbfchar", section);
        if (end < 0)
            break;
        qsizetype p = section + 11;
        while (p < end && token(p, lo, at, n) && token(p, target, at, n)) {
            named.insert(lo);
            rename(target, at, n);
        }
        section = end;
    }

    // The glyphs no entry names, from the lowest up (glyph 0 is .notdef):
    // exactly as many as the characters outside the plane, or the map is
    // not the one expected and stays as it is.
    QList<uint> free;
    for (uint g = 1; g <= 0xFFFF && free.size() < unnamed.size(); ++g)
        if (!named.contains(g))
            free.append(g);
    if (unnamed.isEmpty() || free.size() != unnamed.size())
        return {};
    if (glyphs) {
        qsizetype unnamedGlyphs = 0;
        for (qint64 g = 1; g < *glyphs; ++g)
            unnamedGlyphs += !named.contains(uint(g));
        if (unnamedGlyphs != unnamed.size() || free.last() >= *glyphs)
            return {};
    }
    QByteArray entries;
    for (qsizetype i = 0; i < free.size(); i += 100) {
        const qsizetype chunk = std::min<qsizetype>(100, free.size() - i);
        entries += QByteArray::number(chunk) + " beginbfchar\n";
        for (qsizetype j = i; j < i + chunk; ++j) {
            const char32_t c = unnamed.at(j);
            const QByteArray utf16 = c > 0xFFFF ? hex4(QChar::highSurrogate(c)) + hex4(QChar::lowSurrogate(c)) : hex4(c);
            entries += '<' + hex4(free.at(j)) + "> <" + utf16 + ">\n";
        }
        entries += "endbfchar\n";
    }
    return entries;
}

} // namespace

bool repairTextLayer(QByteArray& pdf, const TextLayerRepair& repair)
{
    const std::optional<CrossReference> xref = crossReference(pdf);
    if (!xref)
        return false;
    const auto objectAt = [&](qint64 number) -> qint64 {
        return number >= 0 && number < xref->objects.size() ? xref->objects.at(number) : -1;
    };
    // The objects in the order they stand, to find the one a place in the
    // file belongs to.
    QList<qint64> starts;
    for (qint64 at : xref->objects)
        if (at >= 0)
            starts.append(at);
    std::sort(starts.begin(), starts.end());
    bool changed = false;
    std::vector<Edit> edits;
    // The Type0 fonts, each found where its dictionary names its subtype:
    // one pass over the file.
    for (qsizetype found = pdf.indexOf("/Subtype /Type0"); found >= 0;
         found = pdf.indexOf("/Subtype /Type0", found + 1)) {
        const auto object = std::upper_bound(starts.cbegin(), starts.cend(), found);
        if (object == starts.cbegin())
            continue;
        const QByteArray dict = head(pdf, *(object - 1), 1024);
        if (!dict.contains("/Subtype /Type0"))
            continue;  // in a stream's data
        const auto map = reference(dict, "/ToUnicode");
        const qint64 mapAt = map ? objectAt(*map) : -1;
        if (mapAt < 0)
            continue;
        QByteArray name;
        if (const qsizetype b = dict.indexOf("/BaseFont /"); b >= 0) {
            qsizetype e = b + 11;
            while (e < dict.size() && !isBlank(dict.at(e)) && !QByteArrayView("/<>[]()").contains(dict.at(e)))
                ++e;
            name = dict.sliced(b + 11, e - b - 11);
        }
        std::optional<qint64> glyphs;
        if (const qsizetype d = dict.indexOf("/DescendantFonts ["); d >= 0) {
            const auto cid = numberAt(dict, d + 18);
            const qint64 cidAt = cid ? objectAt(*cid) : -1;
            if (cidAt >= 0)
                glyphs = glyphCount(head(pdf, cidAt, 1 << 18));
        }

        // The map's stream: "<< /Length L >>\nstream\n" then L bytes.
        const QByteArray mapDict = head(pdf, mapAt, 256);
        qsizetype digits = mapDict.indexOf("/Length ");
        if (digits < 0 || !QByteArrayView(pdf).sliced(mapAt + mapDict.size()).startsWith("stream"))
            continue;
        digits += 8;
        while (digits < mapDict.size() && isBlank(mapDict.at(digits)))
            ++digits;
        qsizetype digitsEnd = 0;
        const auto length = numberAt(mapDict, digits, &digitsEnd);
        if (!length || mapDict.sliced(digitsEnd).trimmed().startsWith("0 R"))
            continue;
        qsizetype data = mapAt + mapDict.size() + 6;
        if (QByteArrayView(pdf).sliced(data).startsWith("\r\n"))
            data += 2;
        else if (QByteArrayView(pdf).sliced(data).startsWith("\n"))
            data += 1;
        else
            continue;
        if (data + *length > pdf.size())
            continue;
        QByteArray cmap = pdf.sliced(data, *length);
        const QByteArray added = mendMap(cmap, repair.instead, repair.unnamed.value(name), glyphs);
        if (cmap != QByteArrayView(pdf).sliced(data, *length)) {
            pdf.replace(data, *length, cmap);  // the same length
            changed = true;
        }
        const qsizetype endcmap = cmap.indexOf("endcmap");
        if (added.isEmpty() || endcmap < 0)
            continue;
        edits.push_back({mapAt + digits, digitsEnd - digits, QByteArray::number(*length + added.size())});
        edits.push_back({data + endcmap, 0, added});
    }
    if (edits.empty())
        return changed;

    // The file again with the edits in, every offset after an edit moved by
    // what the edits before it added.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    QByteArray out;
    qsizetype grown = 0;
    for (const Edit& e : edits)
        grown += e.text.size() - e.length;
    out.reserve(pdf.size() + grown + 16);
    qsizetype from = 0;
    for (const Edit& e : edits) {
        out += QByteArrayView(pdf).sliced(from, e.at - from);
        out += e.text;
        from = e.at + e.length;
    }
    out += QByteArrayView(pdf).sliced(from);
    const auto moved = [&](qint64 offset) {
        qint64 shift = 0;
        for (const Edit& e : edits)
            if (e.at < offset)
                shift += e.text.size() - e.length;
        return offset + shift;
    };
    const qint64 entries = moved(xref->entries);
    for (qsizetype i = 0; i < xref->objects.size(); ++i)
        if (xref->objects.at(i) >= 0)
            out.replace(entries + 20 * i, 10, QByteArray::number(moved(xref->objects.at(i))).rightJustified(10, '0'));
    out.replace(moved(xref->offsetDigits), xref->offsetEnd - xref->offsetDigits, QByteArray::number(moved(xref->at)));
    pdf = std::move(out);
    return true;
}

bool pdfIsWhole(const QByteArray& pdf)
{
    const std::optional<CrossReference> xref = crossReference(pdf);
    if (!xref || QByteArrayView(pdf).sliced(xref->offsetEnd).trimmed() != "%%EOF")
        return false;
    for (qsizetype i = 0; i < xref->objects.size(); ++i) {
        const qint64 at = xref->objects.at(i);
        if (at >= pdf.size()
            || (at >= 0 && !QByteArrayView(pdf).sliced(at).startsWith(QByteArray::number(i) + " 0 obj")))
            return false;
    }
    return true;
}

} // namespace vrmx::report
