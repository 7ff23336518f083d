#pragma once

// Report cells made once from a statement's values: a column's repeated texts
// decoded once, ever-new texts written as slices of shared blocks, numbers
// and dates written by hand, never a shown text read back.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vrmx {
class Query;
}

namespace vrmx::report {

// The texts of a column met so far, each kept once by its bytes and handed
// out again as the same shared QString: a repeat costs a lookup, no
// conversion and no allocation.
class TextMemo {
public:
    // The most texts a memo keeps.
    static constexpr size_t Capacity = 16384;

    size_t size() const { return m_entries.size(); }
    // last() and findOrAdd() are defined beside their only caller, TextCache,
    // and inlined into it.
    //
    // The text met last, when `utf8` are its bytes; null otherwise.
    const QString* last(QByteArrayView utf8) const;
    // The text kept for `utf8`, and whether it was kept before: when it was
    // not, `make(utf8)` makes it and it is kept. The reference lasts until
    // the next call.
    struct Found {
        const QString& text;
        bool before;
    };
    template <typename Make> Found findOrAdd(QByteArrayView utf8, Make make);
    // Forgets which text was met last.
    void forgetLast() { m_last = 0; }

private:
    struct Entry {
        std::string bytes;
        QString text;
    };
    void grow();

    // Open addressing over the entries: a slot holds an entry's index + 1
    // and its hash, so that a probe rarely compares bytes in vain.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    std::uint32_t m_last = 0; // the entry found or added last, + 1
};

// When a column's texts stop being kept: once the memo is full, or once 512
// texts have been looked up and fewer than one in four was found (amounts,
// document numbers). A column's texts are then made cell by cell.
class RepeatRule {
public:
    bool keeps(size_t kept) const
    {
        return kept < TextMemo::Capacity && (m_lookups < 512 || 4 * m_hits >= m_lookups);
    }
    void lookedUp() { ++m_lookups; }
    void found() { ++m_hits; }

private:
    std::uint32_t m_lookups = 0; // texts looked up in the memo
    std::uint32_t m_hits = 0; // … and found there
};

// Blocks of text that many cells share: each text goes into the block being
// filled, ended by a 0 as every text is, and is handed out as a slice that
// holds the block as a copy of it would: one allocation for a few dozen
// cells rather than one per cell. A slice is an ordinary QString: changing
// one copies it first, unless it is the block's last owner.
class TextBlocks {
public:
    // A text of `n` characters as a slice of the block being filled.
    QString slice(const char16_t* text, qsizetype n);

private:
    QString m_block;
    qsizetype m_used = 0;
};

// Grid texts made once per cell, straight from the statement's values: the
// report engines turn each value into the text of its cell here and never
// read a shown text back.
//
// A report repeats its texts (partners, business types, units, names, the
// dates of a busy day), so a column's texts are decoded once per distinct
// value (TextMemo) as long as they repeat (RepeatRule); past that only the
// text made last is kept, for the next line of the same goods item.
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

    // The same texts written into a grid cell. Once the memo keeps no more
    // texts (a column of ever new amounts, prices or codes) they are made
    // straight into the cell, most of them as slices of shared blocks of
    // text (TextBlocks); the cache holds no pointer to any cell.
    void putText(QString& cell, QByteArrayView utf8);
    void putDate(QString& cell, QByteArrayView utf8);
    void putNumber(QString& cell, double value, int decimals);
    // "0.00" of a figure already rounded to a signed count of hundredths, as
    // fmt::f2 shows it (never "-0.00").
    void putHundredths(QString& cell, std::int64_t cents);

private:
    template <typename Make> const QString& lookup(QByteArrayView utf8, Make make);
    template <typename Make, typename Write> void put(QString& cell, QByteArrayView utf8, Make make, Write write);
    bool keeps() const { return m_rule.keeps(m_memo.size()); }

    TextMemo m_memo;
    RepeatRule m_rule;
    TextBlocks m_blocks;
    // The text made last once the memo keeps no more, with its bytes: the
    // next line of the same goods item shares it.
    struct Last {
        std::string bytes;
        QString text;
        bool made = false;
    };
    Last m_last;
};

// The 'YYYY-MM-DD' text of a date shown in the short form ("2024/3/5"),
// written by hand; the text as it is when it is no such date.
QString isoOfShortDate(const QString& shown);

// A column of a statement as a grid shows it when it is bound to it: Null
// empty, an integer in its digits, a real as plain number text (fmt::plain),
// a date column's stored date in the short form, any other text as it is.
QString boundCellText(const Query& q, int column, bool dateColumn, TextCache& cache);

} // namespace vrmx::report
