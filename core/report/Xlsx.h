#pragma once

// A workbook file (.xlsx) of one sheet, written row by row straight into its
// file: the sheet's XML is deflated as it is made, nothing is copied or read
// back (but for a sheet past 4 GiB of XML, moved once by 20 bytes), and
// memory stays the same however many rows there are.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrmx::report {

class SheetWriter {
public:
    // The most a sheet holds: rows (the heading row counted) and the length
    // of one text, which a spreadsheet counts in UTF-16 units (a character
    // past U+FFFF, such as 𠀋, counts two).
    static constexpr qint64 kMaxRows = 1048576;
    static constexpr qint64 kMaxTextUnits = 32767;

    // Sizes and offsets from this one on go into the zip's 64-bit (ZIP64)
    // fields, which a sheet's XML past 4 GiB needs.
    static constexpr qint64 kZip64From = 0xFFFFFFFF;

    // Writes into `fd`, an empty file open to read and write, which stays the
    // caller's to sync, put in place and close, a sheet named `sheet` (UTF-8;
    // "Sheet1" when empty) of `columns` columns; the columns marked in
    // `dateColumns` are shown 11 characters wide and their date cells as
    // yyyy/m/d. `zip64From` is lowered only by tests, to see the 64-bit
    // fields without writing 4 GiB.
    SheetWriter(int fd, const QByteArray& sheet, int columns, const std::vector<bool>& dateColumns,
        qint64 zip64From = kZip64From);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Cells of the row begun last, left to right, each column at most once.
    // Rows are numbered from 0 and begun in increasing order.
    void beginRow(qint64 row);
    // A number; an infinity or NaN, which a sheet cannot hold, leaves the
    // cell empty.
    void number(int column, double value);
    // A text that reads back character for character as the grids' decoder
    // shows it, never as a formula: what XML cannot carry and a _ that would
    // begin the sheet's _xHHHH_ notation are escaped in that notation, each
    // byte that begins no well-formed UTF-8 character is written as U+FFFD,
    // and a byte order mark at the start is dropped, as the decoder does.
    // An empty text leaves the cell empty. False, writing nothing, for a
    // text longer than kMaxTextUnits.
    bool text(int column, std::string_view utf8);
    // A date (1900-01-01 or later) as the sheet's day number.
    void date(int column, const QDate& day);

    // Writes the rest of the file. Throws WorkbookError when it cannot be
    // written; the file is then incomplete and the caller drops it.
    void finish();

private:
    struct Zip;
    std::string head(std::string_view range) const;
    void flush(bool last);
    void cellStart(int column, const char* attributes);

    std::unique_ptr<Zip> m_zip;
    int m_columns;
    std::vector<bool> m_dates;
    std::vector<std::string> m_columnNames; // "A", "B", … "XFD"
    std::string m_xml; // sheet XML not yet deflated
    qint64 m_row = 0; // the row begun last
    char m_rowNumber[24] {}; // its number as text
    int m_rowNumberLength = 0;
    bool m_rowOpen = false;
    // The range the written cells cover (no cell yet: m_firstRow < 0).
    qint64 m_firstRow = -1;
    qint64 m_lastRow = -1;
    int m_firstColumn = INT_MAX;
    int m_lastColumn = -1;
};

// A workbook that could not be written: the system's message, and its errno
// value when it comes from the system (0 otherwise).
struct WorkbookError {
    QString message;
    int error = 0;
};

} // namespace vrmx::report
