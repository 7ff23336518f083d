#include "core/report/CellText.h"

#include "core/Database.h"
#include "core/Format.h"
#include "core/report/ReportFormat.h"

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

bool same(const std::string& bytes, QByteArrayView utf8)
{
    // An empty view may have no data at all: memcmp must not see it.
    return bytes.size() == size_t(utf8.size())
        && (bytes.empty() || std::memcmp(bytes.data(), utf8.data(), bytes.size()) == 0);
}

std::string bytesOf(QByteArrayView utf8)
{
    return utf8.isEmpty() ? std::string() : std::string(utf8.data(), size_t(utf8.size()));
}

std::uint64_t hashOf(QByteArrayView utf8)
{
    // FNV-1a: short texts, no need for more.
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : utf8) {
        h ^= std::uint8_t(c);
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace

template <typename Make> const QString& TextCache::lookup(QByteArrayView utf8, Make make)
{
    if (m_last != 0 && same(m_entries[m_last - 1].bytes, utf8))
        return m_entries[m_last - 1].text;
    ++m_lookups;
    // Full, or a column of ever new texts (amounts, document numbers) whose
    // first rows rarely met a text twice: only the last one is kept.
    if (m_entries.size() == Capacity || (m_lookups >= 512 && 4 * m_hits < m_lookups)) {
        m_last = 0;
        if (!same(m_overflow.bytes, utf8)) {
            m_overflow.bytes = bytesOf(utf8);
            m_overflow.text = make(utf8);
        }
        return m_overflow.text;
    }
    // The table grows with the texts met, kept at most half full: a short
    // report pays for a small one.
    if (2 * (m_entries.size() + 1) > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    const auto hash = std::uint32_t(hashOf(utf8));
    size_t slot = hash & mask;
    while (m_slots[slot].entry != 0) {
        if (m_slots[slot].hash == hash && same(m_entries[m_slots[slot].entry - 1].bytes, utf8)) {
            ++m_hits;
            m_last = m_slots[slot].entry;
            return m_entries[m_last - 1].text;
        }
        slot = (slot + 1) & mask;
    }
    m_entries.push_back({ bytesOf(utf8), make(utf8) });
    m_last = std::uint32_t(m_entries.size());
    m_slots[slot] = { hash, m_last };
    return m_entries.back().text;
}

void TextCache::grow()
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

const QString& TextCache::text(QByteArrayView utf8)
{
    return lookup(utf8, [](QByteArrayView b) { return QString::fromUtf8(b); });
}

const QString& TextCache::date(QByteArrayView utf8)
{
    return lookup(utf8, [](QByteArrayView b) {
        const QString shown = shortDateOfIso(b);
        return shown.isNull() ? QString::fromUtf8(b) : shown;
    });
}

const QString& TextCache::number(double value, int decimals)
{
    // The key: the double's bits and the form, as bytes.
    char key[sizeof(double) + 1];
    std::memcpy(key, &value, sizeof(double));
    key[sizeof(double)] = char(decimals);
    return lookup(QByteArrayView(key, sizeof key),
        [value, decimals](QByteArrayView) { return decimals == 2 ? fmt::f2(value) : fmt::plain(value); });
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
