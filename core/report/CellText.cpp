#include "core/report/CellText.h"

#include "core/Database.h"
#include "core/Format.h"
#include "core/report/ReportFormat.h"
#include "core/report/Utf8.h"

#include <cstring>

#include <sqlite3.h>

namespace vrmx::report {

namespace {

bool digits(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

// The short date form ("2024/3/5", shortDate) of a 'YYYY-MM-DD' text; null
// when the text is no such date.
QString shortDateOfIso(QByteArrayView utf8)
{
    const char* p = utf8.data();
    if (utf8.size() < 10 || p[4] != '-' || p[7] != '-' || !digits(p, 4) || !digits(p + 5, 2) || !digits(p + 8, 2))
        return QString();
    // A date with a time of day after it shows as the date alone, as
    // displayText shows it.
    const QDate d = fmt::parseIsoDate(utf8);
    return d.isValid() ? shortDate(d) : QString();
}

std::uint64_t word(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

bool same(const std::string& bytes, QByteArrayView utf8)
{
    const size_t n = bytes.size();
    if (n != size_t(utf8.size()))
        return false;
    // An empty view may have no data at all: memcmp must not see it.
    if (n == 0)
        return true;
    const char* a = bytes.data();
    const char* b = utf8.data();
    // The usual key (a name, a date, a number's bits) in two words that may
    // overlap, without a call.
    if (n >= 8 && n <= 16)
        return word(a) == word(b) && word(a + n - 8) == word(b + n - 8);
    return std::memcmp(a, b, n) == 0;
}

// Copies a shared text into a cell by the inline copy and swap rather than
// the library's out-of-line assignment: cells are written line after line.
void share(QString& cell, const QString& text)
{
    QString copy(text);
    cell.swap(copy);
}

// The bytes of the text met last, in place: a text of a new line costs no
// key of its own.
void keepBytes(std::string& kept, QByteArrayView utf8)
{
    // An empty view may have no data at all: assign must not see it.
    if (utf8.isEmpty())
        kept.clear();
    else
        kept.assign(utf8.data(), size_t(utf8.size()));
}

std::string bytesOf(QByteArrayView utf8)
{
    return utf8.isEmpty() ? std::string() : std::string(utf8.data(), size_t(utf8.size()));
}

std::uint64_t hashOf(QByteArrayView utf8)
{
    // Eight bytes at a time (the keys are short: names, dates, a number's
    // bits), each mixed in with a multiplication, the last few as one word.
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ULL;
    const char* p = utf8.data();
    qsizetype n = utf8.size();
    std::uint64_t h = std::uint64_t(n) * K;
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, size_t(n));
        h = (h ^ w) * K;
    }
    h ^= h >> 32;
    h *= K;
    return h ^ (h >> 29);
}

} // namespace

inline const QString* TextMemo::last(QByteArrayView utf8) const
{
    return m_last != 0 && same(m_entries[m_last - 1].bytes, utf8) ? &m_entries[m_last - 1].text : nullptr;
}

template <typename Make> TextMemo::Found TextMemo::findOrAdd(QByteArrayView utf8, Make make)
{
    // The table grows with the texts met, kept at most half full: a short
    // report pays for a small one.
    if (2 * (m_entries.size() + 1) > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    const auto hash = std::uint32_t(hashOf(utf8));
    size_t slot = hash & mask;
    while (m_slots[slot].entry != 0) {
        if (m_slots[slot].hash == hash && same(m_entries[m_slots[slot].entry - 1].bytes, utf8)) {
            m_last = m_slots[slot].entry;
            return { m_entries[m_last - 1].text, true };
        }
        slot = (slot + 1) & mask;
    }
    // The free slot the probe ended at takes the new text.
    m_entries.push_back({ bytesOf(utf8), make(utf8) });
    m_last = std::uint32_t(m_entries.size());
    m_slots[slot] = { hash, m_last };
    return { m_entries.back().text, false };
}

void TextMemo::grow()
{
    std::vector<Slot> table(std::max<size_t>(64, 2 * m_slots.size()));
    const size_t mask = table.size() - 1;
    for (const Slot& s : m_slots) {
        if (s.entry == 0)
            continue;
        size_t at = s.hash & mask;
        while (table[at].entry != 0)
            at = (at + 1) & mask;
        table[at] = s;
    }
    m_slots = std::move(table);
}

namespace {

// A string of the `n` characters at `at` in `block`'s own storage, which it
// shares as a copy of `block` would. Qt has no documented way to do this:
// under Qt 6, whose binary compatibility fixes the layout of a string's data
// pointer, the slice is set up in it; under any other Qt the characters are
// copied into a string of their own.
QString sharedSlice(const QString& block, const char16_t* at, qsizetype n)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0) && QT_VERSION < QT_VERSION_CHECK(7, 0, 0)
    QString::DataPointer part(block.data_ptr());
    part.ptr = const_cast<char16_t*>(at);
    part.size = n;
    return QString(std::move(part));
#else
    Q_UNUSED(block);
    return QString(reinterpret_cast<const QChar*>(at), n);
#endif
}

} // namespace

QString TextBlocks::slice(const char16_t* text, qsizetype n)
{
    // 4 KiB of text: a block serves a few dozen lines of a column.
    constexpr qsizetype Block = 2048 - 16;
    if (m_block.isNull() || m_used + n + 1 > Block) {
        m_block = QString(Block, Qt::Uninitialized);
        m_used = 0;
    }
    // Written after the slices before it, into the block that no one else
    // changes (its slices copy before they change).
    char16_t* at = m_block.data_ptr().data() + m_used;
    std::memcpy(at, text, size_t(n) * sizeof(char16_t));
    at[n] = 0;
    m_used += n + 1;
    return sharedSlice(m_block, at, n);
}

template <typename Make> const QString& TextCache::lookup(QByteArrayView utf8, Make make)
{
    if (const QString* text = m_memo.last(utf8))
        return *text;
    m_rule.lookedUp();
    if (!keeps()) {
        // Full, or a column of ever new texts: only the last one is kept.
        m_memo.forgetLast();
        if (!m_last.made || !same(m_last.bytes, utf8)) {
            keepBytes(m_last.bytes, utf8);
            m_last.text = make(utf8);
            m_last.made = true;
        }
        return m_last.text;
    }
    const TextMemo::Found kept = m_memo.findOrAdd(utf8, make);
    if (kept.before)
        m_rule.found();
    return kept.text;
}

template <typename Make, typename Write> void TextCache::put(QString& cell, QByteArrayView utf8, Make make, Write write)
{
    if (keeps()) {
        share(cell, lookup(utf8, make));
        return;
    }
    if (m_last.made && same(m_last.bytes, utf8)) {
        // The text just put again (the next line of the same goods item):
        // the cell shares it.
        share(cell, m_last.text);
        return;
    }
    keepBytes(m_last.bytes, utf8);
    char16_t buf[fmt::kDigitsRoom];
    qsizetype length = 0;
    if (const char16_t* text = write(utf8, buf, &length))
        cell = m_blocks.slice(text, length);
    else
        cell = make(utf8);
    m_last.text = cell;
    m_last.made = true;
}

namespace {

QString decoded(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

// The key of a number: the double's bits and the form.
struct NumberKey {
    char bytes[sizeof(double) + 1];
    NumberKey(double value, int decimals)
    {
        std::memcpy(bytes, &value, sizeof(double));
        bytes[sizeof(double)] = char(decimals);
    }
    QByteArrayView view() const { return QByteArrayView(bytes, sizeof bytes); }
};

// The key of a count of hundredths: its bytes and a mark no number key ends with.
struct CentsKey {
    char bytes[sizeof(std::int64_t) + 1];
    explicit CentsKey(std::int64_t cents)
    {
        std::memcpy(bytes, &cents, sizeof(std::int64_t));
        bytes[sizeof(std::int64_t)] = 'c';
    }
    QByteArrayView view() const { return QByteArrayView(bytes, sizeof bytes); }
};

auto numberText(double value, int decimals)
{
    return [value, decimals](QByteArrayView) { return decimals == 2 ? fmt::f2(value) : fmt::plain(value); };
}

auto centsText(std::int64_t cents)
{
    return [cents](QByteArrayView) { return fmt::pointedDigits(cents < 0 ? -cents : cents, 2, cents < 0); };
}

// The same texts written into a buffer of fmt::kDigitsRoom characters: where
// the text begins and its length; nullptr where only the maker can make it.
const char16_t* decodedInto(QByteArrayView utf8, char16_t* buf, qsizetype* length)
{
    // An empty text stays what the decoder makes of it, and so does one
    // that starts with a byte order mark (the decoder drops it) or that is
    // not plain well-formed UTF-8.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const stop = p + utf8.size();
    if (p == stop || byteOrderMarkLength(p, stop) != 0)
        return nullptr;
    qsizetype n = 0;
    while (p < stop) {
        if (n + 2 > fmt::kDigitsRoom)
            return nullptr;
        char32_t u = p[0];
        const int bytes = utf8CharacterAt(p, stop);
        switch (bytes) {
        case 1:
            break;
        case 2:
            u = char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
            break;
        case 3:
            u = char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            break;
        case 4:
            u = char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
                | (p[3] & 0x3F);
            break;
        default:
            return nullptr;
        }
        p += bytes;
        if (u >= 0x10000) {
            buf[n++] = char16_t(0xD800 + ((u - 0x10000) >> 10));
            buf[n++] = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            buf[n++] = char16_t(u);
        }
    }
    *length = n;
    return buf;
}

auto numberInto(double value, int decimals)
{
    return [value, decimals](QByteArrayView, char16_t* buf, qsizetype* length) -> const char16_t* {
        char16_t* const end = buf + fmt::kDigitsRoom;
        const char16_t* begin = fmt::writeQuickly(end, value, decimals);
        if (begin)
            *length = end - begin;
        return begin;
    };
}

auto centsInto(std::int64_t cents)
{
    return [cents](QByteArrayView, char16_t* buf, qsizetype* length) -> const char16_t* {
        char16_t* const end = buf + fmt::kDigitsRoom;
        const char16_t* begin = fmt::writePointedDigits(end, cents < 0 ? -cents : cents, 2, cents < 0);
        *length = end - begin;
        return begin;
    };
}

const char16_t* notInto(QByteArrayView, char16_t*, qsizetype*)
{
    return nullptr;
}

} // namespace

const QString& TextCache::text(QByteArrayView utf8)
{
    return lookup(utf8, decoded);
}

void TextCache::putText(QString& cell, QByteArrayView utf8)
{
    put(cell, utf8, decoded, decodedInto);
}

namespace {

QString shownDate(QByteArrayView utf8)
{
    const QString shown = shortDateOfIso(utf8);
    return shown.isNull() ? QString::fromUtf8(utf8) : shown;
}

} // namespace

const QString& TextCache::date(QByteArrayView utf8)
{
    return lookup(utf8, shownDate);
}

void TextCache::putDate(QString& cell, QByteArrayView utf8)
{
    put(cell, utf8, shownDate, notInto);
}

const QString& TextCache::number(double value, int decimals)
{
    return lookup(NumberKey(value, decimals).view(), numberText(value, decimals));
}

void TextCache::putNumber(QString& cell, double value, int decimals)
{
    put(cell, NumberKey(value, decimals).view(), numberText(value, decimals), numberInto(value, decimals));
}

void TextCache::putHundredths(QString& cell, std::int64_t cents)
{
    put(cell, CentsKey(cents).view(), centsText(cents), centsInto(cents));
}

QString isoOfShortDate(const QString& shown)
{
    // "2024/3/5": four digits, then one or two for month and day.
    const qsizetype n = shown.size();
    if (n < 8 || n > 10 || shown.at(4) != QLatin1Char('/'))
        return shown;
    char buf[10] = { 0, 0, 0, 0, '-', '0', 0, '-', '0', 0 };
    for (int i = 0; i < 4; ++i) {
        const char16_t c = shown.at(i).unicode();
        if (c < '0' || c > '9')
            return shown;
        buf[i] = char(c);
    }
    int at = 5;
    for (int part = 0; part < 2; ++part) {
        char ds[2];
        int k = 0;
        while (at < n && shown.at(at) != QLatin1Char('/')) {
            const char16_t c = shown.at(at).unicode();
            if (k == 2 || c < '0' || c > '9')
                return shown;
            ds[k++] = char(c);
            ++at;
        }
        if (k == 0 || (part == 0 && at == n))
            return shown;
        ++at; // the slash
        char* out = buf + (part == 0 ? 5 : 8);
        out[0] = k == 2 ? ds[0] : '0';
        out[1] = ds[k - 1];
    }
    if (at != n + 1)
        return shown;
    const QString iso = QString::fromLatin1(buf, 10);
    return fmt::parseIsoDate(iso).isValid() ? iso : shown;
}

QString boundCellText(const Query& q, int column, bool dateColumn, TextCache& cache)
{
    switch (q.columnType(column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(q.integer(column));
    case SQLITE_FLOAT:
        return fmt::plain(q.real(column));
    case SQLITE_TEXT:
        return dateColumn ? cache.date(q.utf8(column)) : cache.text(q.utf8(column));
    default:
        return QString::fromUtf8(q.utf8(column));
    }
}

} // namespace vrmx::report
