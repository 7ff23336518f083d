#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vrmx {
class Query;
}

namespace vrmx::report {

// Grid texts made once per cell, straight from the statement's values: the
// report engines turn each value into the text of its cell here and never
// read a shown text back.
//
// A report repeats its texts (partners, business types, units, names, the
// dates of a busy day), so a column's texts are decoded once per distinct
// value and handed out again as the same shared QString: no conversion and
// no allocation for a repeat. A cache remembers a bounded number of values;
// past that it keeps only the last one.
class TextCache {
public:
    // The text of the column's UTF-8 bytes. The reference lasts until the
    // next call.
    const QString& text(QByteArrayView utf8);
    // The short date form ("2024/3/5", as shortDate shows it) of a stored
    // 'YYYY-MM-DD' text; a text of another shape as it is.
    const QString& date(QByteArrayView utf8);
    // A number as fmt::f2 ("0.00", decimals 2) or fmt::plain (decimals -1)
    // shows it; prices and quantities repeat as much as names do.
    const QString& number(double value, int decimals);

    // The same texts written into a grid cell. Once the cache keeps no more
    // texts (a column of ever new amounts, prices or codes) they are made
    // straight into the cell, without a copy kept here, most of them as
    // slices of a block of text that many cells share (one allocation for
    // many cells, none per cell); a repeat of the text put last shares that
    // cell's, which must hold it until the next put (a grid's cells stay
    // where they are).
    void putText(QString& cell, QByteArrayView utf8);
    void putDate(QString& cell, QByteArrayView utf8);
    void putNumber(QString& cell, double value, int decimals);
    // "0.00" of a figure already rounded to a signed count of hundredths, as
    // fmt::f2 shows it (never "-0.00").
    void putHundredths(QString& cell, std::int64_t cents);

private:
    struct Entry {
        std::string bytes;
        QString text;
    };
    template <typename Make> const QString& lookup(QByteArrayView utf8, Make make);
    template <typename Make, typename Write> void put(QString& cell, QByteArrayView utf8, Make make, Write write);
    // A text of at most fmt::kDigitsRoom characters as a slice of the block
    // being filled.
    QString slice(const char16_t* text, qsizetype n);
    // False once the cache keeps no more texts: full, or a column whose
    // first rows rarely met a text twice.
    bool keeps() const { return m_entries.size() < Capacity && (m_lookups < 512 || 4 * m_hits >= m_lookups); }
    void grow();

    static constexpr size_t Capacity = 16384;
    // Open addressing over the entries: a slot holds an entry's index + 1
    // and its hash, so that a probe rarely compares bytes in vain.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    std::uint32_t m_last = 0; // the entry handed out last, + 1
    std::uint32_t m_lookups = 0; // texts looked up in the table
    std::uint32_t m_hits = 0; // … and found there
    Entry m_overflow; // a text met after the cache filled up
    std::string m_putBytes; // … or put into a cell, and that cell
    const QString* m_putCell = nullptr;
    QString m_block; // the block of text being filled, and how far
    qsizetype m_blockUsed = 0;
};

// The 'YYYY-MM-DD' text of a date shown in the short form ("2024/3/5"),
// written by hand; the text as it is when it is no such date.
QString isoOfShortDate(const QString& shown);

// A column of a statement as a grid shows it when it is bound to it: Null
// empty, an integer in its digits, a real as plain number text (fmt::plain),
// a date column's stored date in the short form, any other text as it is.
QString boundCellText(const Query& q, int column, bool dateColumn, TextCache& cache);

} // namespace vrmx::report
