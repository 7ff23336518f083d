#include "core/report/Xlsx.h"

#include "core/report/Utf8.h"

#include <QDate>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <unistd.h>

namespace vrmx::report {

namespace {

// Deflate's fastest level: the sheet's XML is repetitive enough that the
// file is still a fraction of it, and the compression no longer dominates
// the export.
constexpr int kLevel = 1;
// The sheet's XML is deflated in pieces of this size.
constexpr size_t kPiece = 256 * 1024;

[[noreturn]] void fail(const QString& what)
{
    throw WorkbookError { what, 0 };
}

[[noreturn]] void failWriting()
{
    const int error = errno;
    throw WorkbookError { QString::fromLocal8Bit(std::strerror(error)), error };
}

// Writes all of `size` bytes at `at`: a write that takes only some of them
// (the disk filling up) goes on with the rest, so that the one that fails
// says why.
void writeFullyAt(int fd, const char* data, size_t size, qint64 at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failWriting();
        data += n;
        size -= size_t(n);
        at += n;
    }
}

void put16(std::string& out, unsigned v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, quint64 v)
{
    put16(out, unsigned(v & 0xFFFF));
    put16(out, unsigned((v >> 16) & 0xFFFF));
}

void put64(std::string& out, quint64 v)
{
    put32(out, v & 0xFFFFFFFF);
    put32(out, v >> 32);
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether some byte of the word is 0.
constexpr std::uint64_t zeroByte(std::uint64_t w)
{
    return (w - kOnes) & ~w & kHighs;
}

// Whether every byte of the word goes into the XML as it is: printable
// ASCII other than & < > and _ (which may begin the sheet's own escape).
constexpr bool plainWord(std::uint64_t w)
{
    return ((w & kHighs) | ((w - 0x20 * kOnes) & ~w & kHighs) | zeroByte(w ^ ('&' * kOnes))
               | zeroByte(w ^ ('<' * kOnes)) | zeroByte(w ^ ('>' * kOnes)) | zeroByte(w ^ ('_' * kOnes)))
        == 0;
}

// Whether the byte is printable ASCII that goes into the XML as it is in
// text and in attributes.
bool plainByte(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '_' && c != '"';
}

bool hexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool notationOfFFFx(const unsigned char* p, const unsigned char* end)
{
    return end - p >= 3 && p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF);
}

// Whether the character at `p` is written beginning with a _: a _ itself, or
// a character written in the _xHHHH_ notation.
bool writtenWithUnderscore(const unsigned char* p, const unsigned char* end)
{
    return *p == '_' || (*p < 0x20 && *p != '\t' && *p != '\n') || notationOfFFFx(p, end);
}

// A text as the sheet's XML holds it, each character read back as it was:
// & < > (and " in attributes) as entities; the characters XML cannot carry
// (control characters other than tab and line feed, U+FFFE, U+FFFF) in the
// sheet's own _xHHHH_ notation, and a _ that would begin such a notation
// (a _, x, four hex digits and a _ as written) as _x005F_ so that it reads
// back as itself; each byte of the text that begins
// no well-formed UTF-8 character as U+FFFD, as the grid's decoder shows it.
// Plain ASCII goes eight bytes at a time, and what needs no escape is
// copied in runs.
void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto* const p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t run = 0; // the start of the bytes not yet copied
    size_t i = 0;
    const auto replace = [&](size_t length, std::string_view with) {
        out.append(text.data() + run, i - run);
        out += with;
        i += length;
        run = i;
    };
    while (i < n) {
        // Plain ASCII a word at a time, then byte by byte (an attribute, the
        // sheet's name, only so, for its quotes).
        if (!attribute) {
            std::uint64_t w;
            while (n - i >= 8 && (std::memcpy(&w, p + i, 8), plainWord(w)))
                i += 8;
        }
        while (i < n && plainByte(p[i]))
            ++i;
        if (i == n)
            break;
        const unsigned char ch = p[i];
        if (ch >= 0x80) {
            // A run of other characters, each checked.
            do {
                // Most Chinese characters: E1 to EC and two continuation bytes.
                if (p[i] >= 0xE1 && p[i] <= 0xEC && n - i >= 3 && ((p[i + 1] ^ 0x80) | (p[i + 2] ^ 0x80)) < 0x40) {
                    i += 3;
                    continue;
                }
                const int length = utf8CharacterAt(p + i, p + n);
                if (length == 0)
                    replace(1, "\xEF\xBF\xBD");
                else if (p[i] == 0xEF && notationOfFFFx(p + i, p + n))
                    replace(3, p[i + 2] == 0xBE ? "_xFFFE_" : "_xFFFF_");
                else
                    i += size_t(length);
            } while (i < n && p[i] >= 0x80);
            continue;
        }
        switch (ch) {
        case '&':
            replace(1, "&amp;");
            break;
        case '<':
            replace(1, "&lt;");
            break;
        case '>':
            replace(1, "&gt;");
            break;
        case '"':
            if (attribute)
                replace(1, "&quot;");
            else
                ++i;
            break;
        case '_':
            if (n - i >= 7 && (p[i + 1] == 'x' || p[i + 1] == 'X') && hexDigit(text[i + 2]) && hexDigit(text[i + 3])
                && hexDigit(text[i + 4]) && hexDigit(text[i + 5]) && writtenWithUnderscore(p + i + 6, p + n))
                replace(1, "_x005F_");
            else
                ++i;
            break;
        case '\t':
        case '\n':
            ++i;
            break;
        default:
            if (ch >= 0x20) {
                ++i;
            } else {
                const char escape[] = { '_', 'x', '0', '0', kHex[ch >> 4], kHex[ch & 15], '_' };
                replace(1, std::string_view(escape, sizeof escape));
            }
        }
    }
    out.append(text.data() + run, n - run);
}

// The length of a UTF-8 text as a spreadsheet counts it, in UTF-16 units:
// two for a character past U+FFFF (four bytes), one for any other
// well-formed character and one per byte written as U+FFFD.
qint64 utf16UnitsOf(std::string_view utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    qint64 n = 0;
    while (p < end) {
        const int length = utf8CharacterAt(p, end);
        n += length == 4 ? 2 : 1;
        p += std::max(1, length);
    }
    return n;
}

std::string columnName(int column)
{
    std::string name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name;
}

// A number as the sheet keeps it: up to 16 significant digits, as printf's
// %.16G writes them.
void appendNumber(std::string& out, double v)
{
    char buf[40];
    char* end;
    if (v == 0) {
        out += std::signbit(v) ? "-0" : "0";
        return;
    }
    if (std::fabs(v) < 1e16 && v == std::trunc(v)) {
        end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr;
    } else {
        end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16).ptr;
        for (char* p = buf; p != end; ++p)
            if (*p >= 'a' && *p <= 'z')
                *p = char(*p - 'a' + 'A');
    }
    out.append(buf, size_t(end - buf));
}

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string contentTypes()
{
    return std::string(kXmlDeclaration)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
          "</Types>";
}

std::string packageRelationships()
{
    return std::string(kXmlDeclaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>";
}

std::string workbookXml(const QByteArray& sheet)
{
    std::string xml = std::string(kXmlDeclaration)
        + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<bookViews><workbookView/></bookViews><sheets><sheet name=\"";
    appendEscaped(
        xml, sheet.isEmpty() ? std::string_view("Sheet1") : std::string_view(sheet.data(), sheet.size()), true);
    xml += "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    return xml;
}

std::string workbookRelationships()
{
    return std::string(kXmlDeclaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
          "Target=\"styles.xml\"/></Relationships>";
}

// Style 0 the sheet's normal cell, style 1 a date.
std::string styles()
{
    return std::string(kXmlDeclaration)
        + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/></numFmts>"
          "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
          "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
          "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
          "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
          "</styleSheet>";
}

} // namespace

// The zip container, written straight into the file. Small parts are
// deflated whole. The sheet is one streamed part whose first bytes, the XML
// before the sheet's rows, are only known at the end (they name the range
// the rows cover): they go first as a stored deflate block of a reserved
// length, the rows' own deflate stream follows, and the stored block is
// written again in place when the rows are done.
//
// Sizes and offsets that 32 bits cannot hold go into ZIP64's 64-bit fields.
// Only the sheet's XML can grow that large (1 048 576 rows of wide texts pass
// 4 GiB, deflated to a few dozen MB); its local header then needs the 20
// bytes of a ZIP64 field, known only at the end: the part's bytes are moved
// up by 20 once, in that case alone, so that every other workbook is written
// without the field and never read back.
struct SheetWriter::Zip {
    struct Entry {
        std::string name;
        quint32 crc = 0;
        qint64 packed = 0;
        qint64 size = 0;
        qint64 offset = 0;
    };

    // The length of a ZIP64 field with both sizes, header included.
    static constexpr qint64 kSizesField = 20;

    int fd = -1; // the caller's
    qint64 zip64From = kZip64From;
    qint64 offset = 0; // bytes written to the file
    std::string out; // bytes not yet written
    std::vector<Entry> entries;
    z_stream stream {};
    bool streaming = false;
    quint32 bodyCrc = 0;
    qint64 bodySize = 0;

    ~Zip()
    {
        if (streaming)
            deflateEnd(&stream);
    }

    void flushOut()
    {
        writeFullyAt(fd, out.data(), out.size(), offset);
        offset += qint64(out.size());
        out.clear();
    }

    qint64 position() const { return offset + qint64(out.size()); }

    void writeAt(qint64 at, const std::string& bytes) { writeFullyAt(fd, bytes.data(), bytes.size(), at); }

    bool tooLarge(qint64 n) const { return n >= zip64From; }
    bool zip64Sizes(const Entry& e) const { return tooLarge(e.size) || tooLarge(e.packed); }

    // With `zip64` the sizes are in a ZIP64 field.
    static std::string localHeader(const Entry& e, bool zip64)
    {
        std::string h;
        put32(h, 0x04034b50);
        put16(h, zip64 ? 45 : 20); // version needed: ZIP64 or deflate
        put16(h, 0); // flags
        put16(h, 8); // deflated
        put16(h, 0); // time 00:00
        put16(h, 0x21); // date 1980-01-01
        put32(h, e.crc);
        put32(h, zip64 ? 0xFFFFFFFF : quint64(e.packed));
        put32(h, zip64 ? 0xFFFFFFFF : quint64(e.size));
        put16(h, unsigned(e.name.size()));
        put16(h, zip64 ? unsigned(kSizesField) : 0);
        h += e.name;
        if (zip64) {
            put16(h, 0x0001);
            put16(h, unsigned(kSizesField - 4));
            put64(h, quint64(e.size));
            put64(h, quint64(e.packed));
        }
        return h;
    }

    // Bytes as deflate's stored blocks, none of them the last.
    static std::string storedBlocks(const std::string& bytes)
    {
        std::string blocks;
        for (size_t at = 0; at < bytes.size(); at += 0xFFFF) {
            const size_t n = std::min<size_t>(0xFFFF, bytes.size() - at);
            blocks.push_back(0);
            put16(blocks, unsigned(n));
            put16(blocks, unsigned(~n & 0xFFFF));
            blocks.append(bytes, at, n);
        }
        return blocks;
    }

    void addPart(const char* name, const std::string& data)
    {
        Entry e { name, quint32(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))), 0,
            qint64(data.size()), position() };
        z_stream z {};
        if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            fail(QStringLiteral("压缩失败"));
        std::string packed(deflateBound(&z, uLong(data.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = uInt(packed.size());
        const int rc = deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        if (rc != Z_STREAM_END)
            fail(QStringLiteral("压缩失败"));
        e.packed = qint64(packed.size());
        out += localHeader(e, zip64Sizes(e));
        out += packed;
        entries.push_back(std::move(e));
    }

    // `head`: the first bytes as long as they will be at the end.
    void beginStreamed(const char* name, const std::string& head)
    {
        entries.push_back(Entry { name, 0, 0, 0, position() });
        out += localHeader(entries.back(), false);
        out += storedBlocks(head);
        if (deflateInit2(&stream, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            fail(QStringLiteral("压缩失败"));
        streaming = true;
    }

    void deflatePiece(const std::string& data, bool last)
    {
        bodyCrc = quint32(crc32(bodyCrc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        bodySize += qint64(data.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = uInt(data.size());
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            const size_t had = out.size();
            out.resize(had + kPiece);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
            stream.avail_out = uInt(kPiece);
            rc = deflate(&stream, flush);
            out.resize(had + kPiece - stream.avail_out);
            if (rc == Z_STREAM_ERROR)
                fail(QStringLiteral("压缩失败"));
            if (out.size() >= kPiece)
                flushOut();
        } while (stream.avail_out == 0 || (last && rc != Z_STREAM_END));
    }

    // Moves the file's bytes from `from` to its end up by `by`, the last
    // first.
    void moveUp(qint64 from, qint64 by)
    {
        std::vector<char> buffer(kPiece);
        for (qint64 end = offset; end > from;) {
            const qint64 n = std::min<qint64>(qint64(buffer.size()), end - from);
            end -= n;
            if (::pread(fd, buffer.data(), size_t(n), end) != ssize_t(n))
                failWriting();
            writeFullyAt(fd, buffer.data(), size_t(n), end + by);
        }
        offset += by;
    }

    // Writes the head into its stored block and the sizes and checksum into
    // the local header.
    void endStreamed(const std::string& head)
    {
        Entry& e = entries.back();
        qint64 headStart = e.offset + 30 + qint64(e.name.size());
        e.packed = position() - headStart;
        e.size = qint64(head.size()) + bodySize;
        const quint32 headCrc = quint32(crc32(0, reinterpret_cast<const Bytef*>(head.data()), uInt(head.size())));
        e.crc = quint32(crc32_combine(headCrc, bodyCrc, z_off_t(bodySize)));
        deflateEnd(&stream);
        streaming = false;
        flushOut();

        const bool zip64 = zip64Sizes(e);
        if (zip64) {
            moveUp(headStart, kSizesField);
            headStart += kSizesField;
        }
        writeAt(headStart, storedBlocks(head));
        writeAt(e.offset, localHeader(e, zip64));
    }

    void finishArchive()
    {
        const qint64 directory = position();
        for (const Entry& e : entries) {
            const bool sizes = zip64Sizes(e);
            const bool at = tooLarge(e.offset);
            std::string extra;
            if (sizes || at) {
                put16(extra, 0x0001);
                put16(extra, (sizes ? 16 : 0) + (at ? 8 : 0));
                if (sizes) {
                    put64(extra, quint64(e.size));
                    put64(extra, quint64(e.packed));
                }
                if (at)
                    put64(extra, quint64(e.offset));
            }
            const unsigned version = extra.empty() ? 20 : 45;
            put32(out, 0x02014b50);
            put16(out, version); // made by
            put16(out, version); // needed
            put16(out, 0);
            put16(out, 8);
            put16(out, 0);
            put16(out, 0x21);
            put32(out, e.crc);
            put32(out, sizes ? 0xFFFFFFFF : quint64(e.packed));
            put32(out, sizes ? 0xFFFFFFFF : quint64(e.size));
            put16(out, unsigned(e.name.size()));
            put16(out, unsigned(extra.size()));
            put16(out, 0); // comment
            put16(out, 0); // disk
            put16(out, 0); // internal attributes
            put32(out, 0); // external attributes
            put32(out, at ? 0xFFFFFFFF : quint64(e.offset));
            out += e.name;
            out += extra;
        }
        const qint64 directorySize = position() - directory;
        const bool zip64 = tooLarge(directory) || tooLarge(directorySize);
        if (zip64) {
            // The ZIP64 end of the directory and where it is.
            const qint64 end64 = position();
            put32(out, 0x06064b50);
            put64(out, 44); // the record's size after this field
            put16(out, 45); // made by
            put16(out, 45); // needed
            put32(out, 0); // this disk
            put32(out, 0); // the directory's disk
            put64(out, entries.size());
            put64(out, entries.size());
            put64(out, quint64(directorySize));
            put64(out, quint64(directory));
            put32(out, 0x07064b50);
            put32(out, 0); // its disk
            put64(out, quint64(end64));
            put32(out, 1); // disks
        }
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, unsigned(entries.size()));
        put16(out, unsigned(entries.size()));
        put32(out, zip64 ? 0xFFFFFFFF : quint64(directorySize));
        put32(out, zip64 ? 0xFFFFFFFF : quint64(directory));
        put16(out, 0);
        flushOut();
    }
};

namespace {

const char kSheetStart[] = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
// The widest range a sheet can name.
const char kWidestRange[] = "A1:XFD1048576";

} // namespace

SheetWriter::SheetWriter(
    int fd, const QByteArray& sheet, int columns, const std::vector<bool>& dateColumns, qint64 zip64From)
    : m_zip(std::make_unique<Zip>())
    , m_columns(columns)
    , m_dates(dateColumns)
{
    m_zip->fd = fd;
    m_zip->zip64From = zip64From;
    m_dates.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        m_columnNames.push_back(columnName(c));
    m_zip->addPart("[Content_Types].xml", contentTypes());
    m_zip->addPart("_rels/.rels", packageRelationships());
    m_zip->addPart("xl/workbook.xml", workbookXml(sheet));
    m_zip->addPart("xl/_rels/workbook.xml.rels", workbookRelationships());
    m_zip->addPart("xl/styles.xml", styles());
    m_zip->beginStreamed("xl/worksheets/sheet1.xml", head(kWidestRange));
    m_xml.reserve(kPiece + 64 * 1024);
}

SheetWriter::~SheetWriter() = default;

std::string SheetWriter::head(std::string_view range) const
{
    std::string xml = kXmlDeclaration;
    xml += kSheetStart;
    xml += "<dimension ref=\"";
    xml += range;
    xml += "\"/>";
    // Room for the widest range, so that the head keeps its length.
    xml.append(sizeof kWidestRange - 1 - range.size(), ' ');
    xml += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
           "<sheetFormatPr defaultRowHeight=\"15\"/>";
    bool cols = false;
    for (int c = 0; c < m_columns; ++c) {
        if (!m_dates[size_t(c)])
            continue;
        if (!cols)
            xml += "<cols>";
        cols = true;
        const std::string n = std::to_string(c + 1);
        xml += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"11.7109375\" customWidth=\"1\"/>";
    }
    if (cols)
        xml += "</cols>";
    xml += "<sheetData>";
    return xml;
}

void SheetWriter::flush(bool last)
{
    m_zip->deflatePiece(m_xml, last);
    m_xml.clear();
}

void SheetWriter::beginRow(qint64 row)
{
    if (m_rowOpen) {
        m_xml += "</row>";
        m_rowOpen = false;
    }
    if (m_xml.size() >= kPiece)
        flush(false);
    m_row = row;
    m_rowNumberLength = int(std::to_chars(m_rowNumber, m_rowNumber + sizeof m_rowNumber, row + 1).ptr - m_rowNumber);
}

void SheetWriter::cellStart(int column, const char* attributes)
{
    if (!m_rowOpen) {
        m_xml += "<row r=\"";
        m_xml.append(m_rowNumber, size_t(m_rowNumberLength));
        m_xml += "\">";
        m_rowOpen = true;
        if (m_firstRow < 0)
            m_firstRow = m_row;
        m_lastRow = m_row;
    }
    m_firstColumn = std::min(m_firstColumn, column);
    m_lastColumn = std::max(m_lastColumn, column);
    m_xml += "<c r=\"";
    m_xml += m_columnNames[size_t(column)];
    m_xml.append(m_rowNumber, size_t(m_rowNumberLength));
    m_xml += '"';
    m_xml += attributes;
    m_xml += '>';
}

void SheetWriter::number(int column, double value)
{
    // A sheet has no infinity and no NaN: the cell stays empty, as the
    // report grids show such a value.
    if (!std::isfinite(value))
        return;
    cellStart(column, "");
    m_xml += "<v>";
    appendNumber(m_xml, value);
    m_xml += "</v></c>";
}

bool SheetWriter::text(int column, std::string_view utf8)
{
    // The text the grid shows: the decoder drops a byte order mark at the
    // start, and a lookup of the shown text must find the cell.
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
    utf8.remove_prefix(byteOrderMarkLength(begin, begin + utf8.size()));
    if (utf8.empty())
        return true;
    // No text has more UTF-16 units than bytes: most are counted by their size.
    if (qint64(utf8.size()) > kMaxTextUnits && utf16UnitsOf(utf8) > kMaxTextUnits)
        return false;
    cellStart(column, " t=\"inlineStr\"");
    // Spreadsheets drop white space at either end unless told to keep it
    // (the other control characters are written as _xHHHH_).
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    m_xml += space(utf8.front()) || space(utf8.back()) ? "<is><t xml:space=\"preserve\">" : "<is><t>";
    appendEscaped(m_xml, utf8, false);
    m_xml += "</t></is></c>";
    return true;
}

void SheetWriter::date(int column, const QDate& day)
{
    // Days since 1899-12-30; the sheet's calendar has a 29 February 1900,
    // so the days before March 1900 count one less.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    qint64 serial = day.toJulianDay() - epoch;
    if (serial < 61)
        --serial;
    cellStart(column, " s=\"1\"");
    m_xml += "<v>";
    char buf[24];
    m_xml.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, serial).ptr - buf));
    m_xml += "</v></c>";
}

void SheetWriter::finish()
{
    if (m_rowOpen)
        m_xml += "</row>";
    m_rowOpen = false;
    m_xml += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
             "footer=\"0.3\"/></worksheet>";
    flush(true);
    std::string range;
    if (m_firstRow >= 0) {
        range = m_columnNames[size_t(m_firstColumn)] + std::to_string(m_firstRow + 1);
        if (m_lastRow != m_firstRow || m_lastColumn != m_firstColumn)
            range += ':' + m_columnNames[size_t(m_lastColumn)] + std::to_string(m_lastRow + 1);
    } else {
        range = "A1";
    }
    m_zip->endStreamed(head(range));
    m_zip->finishArchive();
}

} // namespace vrmx::report
