// The oracle's reading of database files: values, the file format read from
// the bytes, a connection of its own, and the page map of a sound file.
#include "support/RepairOracle.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>

namespace vrmx::test::oracle {

// ---------------------------------------------------------------- values

bool Value::operator==(const Value& other) const
{
    // Values of different storage classes never match, so integer 1 and real 1.0 differ.
    if (type != other.type)
        return false;
    switch (type) {
    case SQLITE_INTEGER:
        return integer == other.integer;
    case SQLITE_FLOAT:
        // Reals compare by their bits: a NaN matches the same NaN, while 0.0 and -0.0 differ.
        return std::memcmp(&real, &other.real, sizeof real) == 0;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return bytes == other.bytes;
    default:
        // NULL matches NULL.
        return true;
    }
}

QString Value::show() const
{
    switch (type) {
    case SQLITE_INTEGER:
        return QString::number(integer);
    case SQLITE_FLOAT:
        // Seventeen significant digits, so every double shows a value that reads back to the same
        // bits.
        return QString::number(real, 'g', 17);
    case SQLITE_TEXT: {
        const QString text = QString::fromUtf8(bytes);
        // Text longer than 40 characters is cut there and ends in "…".
        return u'\'' + (text.size() > 40 ? text.left(40) + QStringLiteral("…") : text) + u'\'';
    }
    case SQLITE_BLOB:
        // Only the first 8 bytes are shown in hex, then "…" and the full size: a 20-byte blob
        // shows as X'…' followed by (20 bytes).
        return QStringLiteral("X'%1%2' (%3 bytes)")
            .arg(QString::fromLatin1(bytes.left(8).toHex()), bytes.size() > 8 ? QStringLiteral("…") : QString())
            .arg(bytes.size());
    default:
        return QStringLiteral("NULL");
    }
}

QString Value::keyText() const
{
    switch (type) {
    case SQLITE_INTEGER:
        return QString::number(integer);
    case SQLITE_FLOAT:
        return QString::number(real, 'g', 17);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // A blob's bytes are read as UTF-8 here too; NULL gives a null string.
        return QString::fromUtf8(bytes);
    default:
        return QString();
    }
}

// Builds one byte string for a whole row: each value's type byte, then its integer or real's 8
// bytes as they sit in memory, or an 8-byte length and the bytes. The length keeps ('ab', 'c')
// apart from ('a', 'bc').
QByteArray identity(const Row& row)
{
    QByteArray out;
    for (const Value& v : row) {
        out.append(char(v.type));
        switch (v.type) {
        case SQLITE_INTEGER:
            out.append(reinterpret_cast<const char*>(&v.integer), sizeof v.integer);
            break;
        case SQLITE_FLOAT:
            out.append(reinterpret_cast<const char*>(&v.real), sizeof v.real);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const qint64 size = v.bytes.size();
            out.append(reinterpret_cast<const char*>(&size), sizeof size);
            out.append(v.bytes);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// Rows that differ only by NULLs at their end come out equal.
Row withoutTrailingNulls(Row row)
{
    while (!row.isEmpty() && row.last().type == SQLITE_NULL)
        row.removeLast();
    return row;
}

QString show(const Row& row)
{
    QStringList out;
    for (const Value& v : row)
        out << v.show();
    return u'(' + out.join(QStringLiteral(", ")) + u')';
}

// ---------------------------------------------------------------- the file format

namespace format {

// Big-endian; a read past either end of the bytes gives 0 rather than touching memory outside
// them.
quint32 be32(const QByteArray& bytes, qint64 at)
{
    if (at < 0 || at + 4 > bytes.size())
        return 0;
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 | quint32(quint8(bytes[at + 2])) << 8
        | quint32(quint8(bytes[at + 3]));
}

// No bounds check: the caller must keep at + 4 within the bytes.
void putBe32(QByteArray& bytes, qint64 at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

namespace {

// No bounds check: both bytes must lie within the array.
int be16(const QByteArray& bytes, qint64 at)
{
    return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]);
}

// Each of the first eight bytes of a varint carries 7 bits: 127 takes 1 byte, 128 takes 2, and a
// value of 2^56 or more takes all 9.
int lengthOf(quint64 value)
{
    for (int length = 1; length <= 8; ++length)
        if (value >> (7 * length) == 0)
            return length;
    return 9;
}

} // namespace

// Big-endian groups of 7 bits, the high bit marking that more follow; a ninth byte gives all 8 of
// its bits. Bytes 0x81 0x00 give (1 << 7) | 0 = 128, length 2. A varint that runs past `end` gives
// {0, 0}.
std::pair<quint64, int> varint(const QByteArray& bytes, qint64 at, qint64 end)
{
    end = std::min<qint64>(end, bytes.size());
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end)
            return { 0, 0 };
        const quint8 b = quint8(bytes[at + i]);
        if (i == 8)
            return { value << 8 | b, 9 };
        value = value << 7 | (b & 0x7f);
        if (!(b & 0x80))
            return { value, i + 1 };
    }
    return { 0, 0 };
}

// Only the shortest length is accepted; any other length gives an empty array. 300 in 2 bytes: the
// low 7 bits 0x2c go last, the rest (2) first with the high bit set, giving 0x82 0x2c.
QByteArray varintOfLength(quint64 value, int length)
{
    if (lengthOf(value) != length)
        return {};
    QByteArray out(length, '\0');
    // In the 9-byte form the last byte holds the low 8 bits and the eight before it 7 bits each,
    // all with the high bit set.
    if (length == 9) {
        out[8] = char(value & 0xff);
        value >>= 8;
        for (int i = 7; i >= 0; --i) {
            out[i] = char((value & 0x7f) | 0x80);
            value >>= 7;
        }
        return out;
    }
    for (int i = length - 1; i >= 0; --i) {
        out[i] = char((value & 0x7f) | (i == length - 1 ? 0 : 0x80));
        value >>= 7;
    }
    return out;
}

// Reads a b-tree page's header: on page 1 it follows the file's 100-byte header. The flag must be
// one of the four b-tree kinds, and the cell count sits at offset 3. Leaves have an 8-byte header,
// interior pages a 12-byte one whose last 4 bytes are the right-most child. Any page outside the
// file, any other flag, or a cell pointer inside the header and pointer array or past the page
// gives nullopt.
std::optional<BtreePage> btreePage(const QByteArray& file, qint64 page, int pageSize)
{
    BtreePage p;
    p.number = page;
    p.base = (page - 1) * pageSize;
    p.headerAt = page == 1 ? 100 : 0;
    if (page < 1 || p.base + pageSize > file.size())
        return std::nullopt;
    const qint64 header = p.base + p.headerAt;
    p.flag = quint8(file[header]);
    if (p.flag != IndexInterior && p.flag != TableInterior && p.flag != IndexLeaf && p.flag != TableLeaf)
        return std::nullopt;
    p.cells = be16(file, header + 3);
    const int headerSize = p.isLeaf() ? 8 : 12;
    if (!p.isLeaf())
        p.rightMost = be32(file, header + 8);
    const qint64 pointers = header + headerSize;
    // The pointer array itself must fit in the page.
    if (p.headerAt + headerSize + 2 * p.cells > pageSize)
        return std::nullopt;
    for (int c = 0; c < p.cells; ++c) {
        const int offset = be16(file, pointers + 2 * c);
        if (offset < p.headerAt + headerSize + 2 * p.cells || offset >= pageSize)
            return std::nullopt;
        p.cellOffsets << offset;
    }
    return p;
}

// With usable 4096 on a table leaf: most is 4061 and least is (4084 × 32 / 255) − 23 = 489. A
// payload of 5000 keeps 489 + (5000 − 489) % 4092 = 908 bytes, which fits under most. On index
// pages most is (4084 × 64 / 255) − 23 = 1002.
qint64 localPayload(quint8 flag, quint64 size, int usable)
{
    // The most a page keeps of a payload (X), the least it keeps of one that
    // overflows (M), and what makes the overflow fill whole pages (K).
    const qint64 most = flag == TableLeaf ? usable - 35 : (qint64(usable - 12) * 64 / 255) - 23;
    const qint64 least = (qint64(usable - 12) * 32 / 255) - 23;
    if (size <= quint64(most))
        return qint64(size);
    const qint64 fitted = least + qint64((size - quint64(least)) % quint64(usable - 4));
    return fitted <= most ? fitted : least;
}

// Cells are laid out as follows: interior pages start with a 4-byte left child; every kind but
// table interior then has the payload size as a varint; table pages have the rowid as a varint; a
// table interior cell ends there. Any varint or local payload running past the usable end gives
// nullopt.
std::optional<Cell> cellOf(const QByteArray& file, const BtreePage& page, int index, int usable)
{
    Cell c;
    c.at = page.base + page.cellOffsets.at(index);
    const qint64 end = page.base + usable;
    qint64 at = c.at;
    if (!page.isLeaf()) {
        if (at + 4 > end)
            return std::nullopt;
        c.leftChild = be32(file, at);
        at += 4;
    }
    if (page.flag != TableInterior) {
        const auto [size, length] = varint(file, at, end);
        if (length == 0)
            return std::nullopt;
        c.sizeAt = at;
        c.sizeLength = length;
        c.payloadSize = size;
        at += length;
    }
    if (page.isTable()) {
        const auto [rowid, length] = varint(file, at, end);
        if (length == 0)
            return std::nullopt;
        c.rowidAt = at;
        c.rowidLength = length;
        c.rowid = qint64(rowid);
        at += length;
    }
    if (page.flag == TableInterior)
        return c;
    c.payloadAt = at;
    c.local = localPayload(page.flag, c.payloadSize, usable);
    if (at + c.local > end)
        return std::nullopt;
    // When the payload does not fit, the first overflow page's number follows the local part, and
    // it too must lie inside the usable area.
    if (qint64(c.payloadSize) > c.local) {
        if (at + c.local + 4 > end)
            return std::nullopt;
        c.overflowLinkAt = at + c.local;
        c.firstOverflow = be32(file, c.overflowLinkAt);
    }
    return c;
}

// Gathers a cell's whole payload: its local bytes, then on each overflow page, whose first 4 bytes
// name the next page, up to pageSize − 4 more bytes. A payload of 5000 with 908 local takes its
// last 4092 bytes from one overflow page.
Payload payloadOf(const QByteArray& file, const Cell& cell, int pageSize)
{
    Payload p;
    p.bytes = file.mid(cell.payloadAt, cell.local);
    p.whole = true;
    qint64 rest = qint64(cell.payloadSize) - cell.local;
    quint32 next = cell.firstOverflow;
    QSet<qint64> seen;
    while (rest > 0) {
        // A page number below 2, one past the file's end, or one already seen (a loop) stops the
        // walk, with whole false and no bytes.
        if (next < 2 || qint64(next) * pageSize > file.size() || seen.contains(next)) {
            p.whole = false;
            p.bytes.clear();
            return p;
        }
        seen.insert(next);
        p.chain << next;
        const qint64 base = qint64(next - 1) * pageSize;
        const qint64 take = std::min<qint64>(rest, pageSize - 4);
        p.bytes.append(file.mid(base + 4, take));
        rest -= take;
        next = be32(file, base);
    }
    return p;
}

// The file offset of payload byte `index`, following the chain the same way: with 908 local bytes,
// byte 1000 is byte 92 of the first overflow page's data, 4 bytes after its start. It gives -1
// when the chain runs out of the file.
qint64 payloadByteAt(const QByteArray& file, const Cell& cell, int pageSize, qint64 index)
{
    if (index < cell.local)
        return cell.payloadAt + index;
    qint64 rest = index - cell.local;
    quint32 page = cell.firstOverflow;
    while (page >= 1 && qint64(page) * pageSize <= file.size()) {
        if (rest < pageSize - 4)
            return qint64(page - 1) * pageSize + 4 + rest;
        rest -= pageSize - 4;
        page = be32(file, qint64(page - 1) * pageSize);
    }
    return -1;
}

// A record is a header-size varint, then one serial type per field up to that size, then the
// values in the same order. Types 10 and 11 are rejected. Types 1–6 are integers of 1, 2, 3, 4, 6
// and 8 bytes, 7 is a double, 8 and 9 are the constants 0 and 1, and from 12 up even types are
// blobs and odd ones text of (type − 12) / 2 bytes: 19 is text of 3 bytes.
std::optional<QList<Field>> decodeRecord(const QByteArray& payload)
{
    const auto [headerSize, length] = varint(payload, 0, payload.size());
    // The header size must cover at least its own varint and lie within the payload.
    if (length == 0 || headerSize < quint64(length) || headerSize > quint64(payload.size()))
        return std::nullopt;
    QList<Field> fields;
    qint64 at = length;
    qint64 valueAt = qint64(headerSize);
    while (at < qint64(headerSize)) {
        const auto [type, typeLength] = varint(payload, at, qint64(headerSize));
        if (typeLength == 0 || type == 10 || type == 11)
            return std::nullopt;
        Field f;
        f.serialType = type;
        f.headerAt = at;
        f.headerLength = typeLength;
        f.valueAt = valueAt;
        static const int integerSizes[] = { 0, 1, 2, 3, 4, 6, 8 };
        qint64 size = 0;
        if (type >= 1 && type <= 6)
            size = integerSizes[type];
        else if (type == 7)
            size = 8;
        else if (type >= 12)
            size = qint64((type - 12) / 2);
        if (valueAt + size > payload.size())
            return std::nullopt;
        if (type >= 1 && type <= 7) {
            quint64 bits = 0;
            for (qint64 i = 0; i < size; ++i)
                bits = bits << 8 | quint8(payload[valueAt + i]);
            if (type == 7) {
                f.value.type = SQLITE_FLOAT;
                std::memcpy(&f.value.real, &bits, sizeof bits);
            } else {
                // Sign-extended from the value's own width.
                const int unused = 64 - 8 * int(size);
                f.value.type = SQLITE_INTEGER;
                f.value.integer = unused == 0 ? qint64(bits) : qint64(bits << unused) >> unused;
            }
        } else if (type == 8 || type == 9) {
            f.value.type = SQLITE_INTEGER;
            f.value.integer = type == 9 ? 1 : 0;
        } else if (type >= 12) {
            f.value.type = type % 2 == 0 ? SQLITE_BLOB : SQLITE_TEXT;
            f.value.bytes = payload.mid(valueAt, size);
        }
        fields << f;
        at += typeLength;
        valueAt += size;
    }
    // The values must use the payload exactly; bytes left over or missing make the record
    // undecodable.
    if (valueAt != payload.size())
        return std::nullopt;
    return fields;
}

} // namespace format

// ---------------------------------------------------------------- a file read by a connection of the oracle's own

FileReader::FileReader(const QString& path)
{
    // Opened read-only. On failure the engine's text is kept and the handle closed and cleared, so
    // every later select gives nullopt.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }
}

FileReader::~FileReader()
{
    sqlite3_close_v2(m_handle);
}

// Parameters bind by position from 1; a NULL value is left unbound, which the engine reads as
// NULL. Text and blob columns are copied at once, because the engine's pointers hold only until
// the next step. A failure in prepare or in any step gives nullopt with the engine's text in
// m_error, and the rows read so far are dropped.
std::optional<QList<Row>> FileReader::select(const QString& sql, const QList<Value>& parameters)
{
    if (!m_handle)
        return std::nullopt;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        return std::nullopt;
    }
    for (int i = 0; i < parameters.size(); ++i) {
        const Value& p = parameters.at(i);
        if (p.type == SQLITE_INTEGER)
            sqlite3_bind_int64(s, i + 1, p.integer);
        else if (p.type == SQLITE_FLOAT)
            sqlite3_bind_double(s, i + 1, p.real);
        else if (p.type == SQLITE_TEXT)
            sqlite3_bind_text(s, i + 1, p.bytes.constData(), int(p.bytes.size()), SQLITE_TRANSIENT);
        else if (p.type == SQLITE_BLOB)
            sqlite3_bind_blob(s, i + 1, p.bytes.constData(), int(p.bytes.size()), SQLITE_TRANSIENT);
    }
    QList<Row> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            Value v;
            v.type = sqlite3_column_type(s, c);
            if (v.type == SQLITE_INTEGER)
                v.integer = sqlite3_column_int64(s, c);
            else if (v.type == SQLITE_FLOAT)
                v.real = sqlite3_column_double(s, c);
            else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
                const void* data = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, c))
                                                         : sqlite3_column_blob(s, c);
                v.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(s, c));
            }
            row << v;
        }
        out << row;
    }
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

// The first column of each row as keyText; a failed select gives an empty list, the same as one
// with no rows.
QStringList FileReader::texts(const QString& sql, const QList<Value>& parameters)
{
    QStringList out;
    for (const Row& row : select(sql, parameters).value_or(QList<Row>()))
        out << (row.isEmpty() ? QString() : row.first().keyText());
    return out;
}

// The sql column stays a Value, since the engine stores NULL there for indexes it makes itself.
QList<Definition> FileReader::definitions()
{
    QList<Definition> out;
    for (const Row& row :
        select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name"))
            .value_or(QList<Row>()))
        out << Definition { row[0].keyText(), row[1].keyText(), row[2].keyText(), row[3] };
    return out;
}

// The underscore is escaped, as LIKE would otherwise take it to mean any character; the engine's
// own sqlite_ tables are left out.
QStringList FileReader::tables()
{
    return texts(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                "ESCAPE '\\' ORDER BY name"));
}

namespace {

// A declared type's affinity is REAL where it names no integer nor text
// and holds "REAL", "FLOA" or "DOUB".
bool realAffinity(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return false;
    return t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"));
}

QString quoted(const QString& name)
{
    // A double quote inside the name is doubled so the name stays one identifier.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

Value text(const QString& s)
{
    Value v;
    v.type = SQLITE_TEXT;
    v.bytes = s.toUtf8();
    return v;
}

} // namespace

// Columns and their real affinity come from table_info. A rowid alias is taken only when a single
// column forms the key and its declared type is exactly INTEGER, in any case; "INT" does not
// count. Each unique index on one column adds that column to keyColumns, then the rowid alias, and
// column 0 always. Foreign keys are grouped by id, their columns in sequence order.
TableShape FileReader::shape(const QString& table)
{
    TableShape s;
    s.name = table;
    int primaryKeys = 0;
    int integerKey = -1;
    for (const Row& row : select(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), { text(table) })
                              .value_or(QList<Row>())) {
        s.columns << row[0].keyText();
        s.realAffinity << realAffinity(row[1].keyText());
        if (row[2].integer > 0) {
            ++primaryKeys;
            if (row[1].keyText().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                integerKey = int(s.columns.size() - 1);
        }
    }
    if (primaryKeys == 1 && integerKey >= 0)
        s.rowidAlias = integerKey;
    for (const Row& index :
        select(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) ORDER BY seq"), { text(table) })
            .value_or(QList<Row>())) {
        s.indexes << index[0].keyText();
        const QStringList keyed = texts(QStringLiteral("SELECT name FROM pragma_index_info(?)"), { index[0] });
        QList<int> columns;
        for (const QString& column : keyed)
            columns << int(s.columns.indexOf(column));
        s.indexColumns << columns;
        if (index[1].integer == 1 && keyed.size() == 1 && !s.keyColumns.contains(int(s.columns.indexOf(keyed[0]))))
            s.keyColumns << int(s.columns.indexOf(keyed[0]));
    }
    if (s.rowidAlias >= 0)
        s.keyColumns << s.rowidAlias;
    if (!s.keyColumns.contains(0))
        s.keyColumns << 0;
    QMap<qint64, TableShape::Reference> references;
    for (const Row& row :
        select(QStringLiteral("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) "
                              "ORDER BY id, seq"),
            { text(table) })
            .value_or(QList<Row>())) {
        TableShape::Reference& r = references[row[0].integer];
        r.parent = row[1].keyText();
        r.from << row[2].keyText();
        r.to << row[3].keyText();
    }
    // QMap's order keeps the references in id order.
    s.references = references.values();
    return s;
}

// Rows keyed by rowid, each without the rowid column; a table the reader cannot select from gives
// nullopt.
std::optional<QMap<qint64, Row>> FileReader::rows(const QString& table)
{
    const auto all = select(QStringLiteral("SELECT rowid, * FROM %1").arg(quoted(table)));
    if (!all)
        return std::nullopt;
    QMap<qint64, Row> out;
    for (const Row& row : *all)
        out.insert(row.first().integer, row.mid(1));
    return out;
}

// ---------------------------------------------------------------- the page map

const QList<PageKind>& pageKinds()
{
    static const QList<PageKind> all { PageKind::Header, PageKind::MasterInterior, PageKind::MasterLeaf,
        PageKind::TableInterior, PageKind::TableLeaf, PageKind::IndexInterior, PageKind::IndexLeaf,
        PageKind::OverflowFirst, PageKind::OverflowMiddle, PageKind::OverflowLast, PageKind::FreeTrunk,
        PageKind::FreeLeaf };
    return all;
}

QString nameOf(PageKind kind)
{
    switch (kind) {
    case PageKind::Header:
        return QStringLiteral("page 1");
    case PageKind::MasterInterior:
        return QStringLiteral("master interior");
    case PageKind::MasterLeaf:
        return QStringLiteral("master leaf");
    case PageKind::TableInterior:
        return QStringLiteral("table interior");
    case PageKind::TableLeaf:
        return QStringLiteral("table leaf");
    case PageKind::IndexInterior:
        return QStringLiteral("index interior");
    case PageKind::IndexLeaf:
        return QStringLiteral("index leaf");
    case PageKind::OverflowFirst:
        return QStringLiteral("overflow first");
    case PageKind::OverflowMiddle:
        return QStringLiteral("overflow middle");
    case PageKind::OverflowLast:
        return QStringLiteral("overflow last");
    case PageKind::FreeTrunk:
        return QStringLiteral("free trunk");
    case PageKind::FreeLeaf:
        return QStringLiteral("free leaf");
    }
    return {};
}

// Visits pages 1 to pageCount in order, handing the predicate each page's number and role.
QList<qint64> PageMap::pages(const std::function<bool(qint64, const PageRole&)>& which) const
{
    QList<qint64> out;
    for (qint64 p = 1; p <= pageCount; ++p)
        if (which(p, role(p)))
            out << p;
    return out;
}

QList<qint64> PageMap::pagesOf(PageKind kind) const
{
    return pages([kind](qint64, const PageRole& r) { return r.kind == kind; });
}

// Reads like "page 3 (table leaf (root) of T)"; page 1 never names its tree.
QString PageMap::describe(qint64 page) const
{
    if (page < 1 || page > pageCount)
        return QStringLiteral("page %1 (past the end)").arg(page);
    const PageRole& r = role(page);
    QString what = nameOf(r.kind);
    if (r.root)
        what += QStringLiteral(" (root)");
    if (!r.tree.isEmpty() && r.kind != PageKind::Header)
        what += QStringLiteral(" of ") + r.tree;
    return QStringLiteral("page %1 (%2)").arg(page).arg(what);
}

// Gives every page of the file one role, taken from three sources: the freelist from the header,
// the b-tree pages from the engine's page statistics, and the overflow chains from every cell's
// payload. A page claimed twice, or one left without a role, sets `error`. The early returns give
// an empty map; a fault found later still returns the map built so far, so callers must check
// `error`.
PageMap PageMap::of(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    const QByteArray bytes = file.readAll();
    PageMap map;
    // Page size at bytes 16–17 of the header, where 1 stands for 65536; reserved bytes per page at
    // byte 20.
    const int stated = quint8(bytes[16]) << 8 | quint8(bytes[17]);
    map.pageSize = stated == 1 ? 65536 : stated;
    const int usable = map.pageSize - quint8(bytes[20]);
    map.pageCount = bytes.size() / map.pageSize;
    // The header's page count, at byte 28, must match what the file's length gives.
    if (format::be32(bytes, 28) != quint32(map.pageCount)) {
        error = QStringLiteral("the header's page count is not the file's");
        return {};
    }
    map.roles.resize(map.pageCount);
    QList<bool> known(map.pageCount, false);
    // Keeps the first role claimed; a second claim, or a page outside the file, only sets the
    // error.
    const auto claim = [&](qint64 page, const PageRole& role) {
        if (page < 1 || page > map.pageCount || known[page - 1]) {
            error = QStringLiteral("page %1 claimed twice or out of the file").arg(page);
            return;
        }
        known[page - 1] = true;
        map.roles[page - 1] = role;
    };

    // The freelist, from the header: trunks and the leaves they list.
    for (quint32 trunk = format::be32(bytes, 32); trunk != 0 && error.isEmpty();) {
        claim(trunk, { PageKind::FreeTrunk, {}, {}, false });
        const qint64 base = qint64(trunk - 1) * map.pageSize;
        for (quint32 l = 0; l < format::be32(bytes, base + 4); ++l)
            claim(format::be32(bytes, base + 8 + 4 * l), { PageKind::FreeLeaf, {}, {}, false });
        trunk = format::be32(bytes, base);
    }

    // The trees, as the engine's page statistics name them; each b-tree
    // page's kind from its flag.
    FileReader reader(path);
    // Maps each tree's name to its table; the schema tree is its own table.
    QHash<QString, QString> tableOf { { QStringLiteral("sqlite_schema"), QStringLiteral("sqlite_schema") } };
    QSet<qint64> roots;
    for (const Row& row :
        reader.select(QStringLiteral("SELECT name, tbl_name, rootpage FROM sqlite_schema")).value_or(QList<Row>())) {
        tableOf.insert(row[0].keyText(), row[1].keyText());
        if (row[2].integer > 0)
            roots.insert(row[2].integer);
    }
    // Page 1 is always the schema tree's root, though no schema row names it.
    roots.insert(1);
    QHash<qint64, QString> statsOverflow;
    // dbstat is the engine's virtual table of page statistics; where the engine lacks it, the
    // whole map fails.
    const auto stats = reader.select(QStringLiteral("SELECT name, pageno, pagetype FROM dbstat"));
    if (!stats) {
        error = QStringLiteral("no page statistics: %1").arg(reader.error());
        return {};
    }
    for (const Row& row : *stats) {
        QString tree = row[0].keyText();
        // The schema tree's older name is used as the current one, so every page of that tree gets
        // one name.
        if (tree == QLatin1String("sqlite_master"))
            tree = QStringLiteral("sqlite_schema");
        const qint64 page = row[1].integer;
        // Overflow pages are only noted here; they are claimed later from the chains, which are
        // checked against these notes.
        if (row[2].keyText() == QLatin1String("overflow")) {
            statsOverflow.insert(page, tree);
            continue;
        }
        const auto b = format::btreePage(bytes, page, map.pageSize);
        if (!b) {
            error = QStringLiteral("page %1 of %2 is no b-tree page").arg(page).arg(tree);
            return {};
        }
        const bool master = tree == QLatin1String("sqlite_schema");
        PageKind kind;
        // Page 1 is Header whatever its flag says.
        if (page == 1)
            kind = PageKind::Header;
        else if (b->flag == format::TableLeaf)
            kind = master ? PageKind::MasterLeaf : PageKind::TableLeaf;
        else if (b->flag == format::TableInterior)
            kind = master ? PageKind::MasterInterior : PageKind::TableInterior;
        else if (b->flag == format::IndexLeaf)
            kind = PageKind::IndexLeaf;
        else
            kind = PageKind::IndexInterior;
        claim(page, { kind, tree, tableOf.value(tree), roots.contains(page) });
    }

    // The overflow chains, from every cell that carries a payload.
    for (qint64 page = 1; page <= map.pageCount && error.isEmpty(); ++page) {
        const PageKind kind = map.role(page).kind;
        if (!known[page - 1] || kind == PageKind::FreeTrunk || kind == PageKind::FreeLeaf
            || kind == PageKind::OverflowFirst || kind == PageKind::OverflowMiddle || kind == PageKind::OverflowLast)
            continue;
        const auto b = format::btreePage(bytes, page, map.pageSize);
        if (!b || b->flag == format::TableInterior)
            continue;
        for (int c = 0; c < b->cells; ++c) {
            const auto cell = format::cellOf(bytes, *b, c, usable);
            if (!cell) {
                error = QStringLiteral("cell %1 of page %2 does not fit").arg(c).arg(page);
                break;
            }
            if (cell->overflowLinkAt < 0)
                continue;
            const format::Payload payload = format::payloadOf(bytes, *cell, map.pageSize);
            OverflowChain chain { map.role(page).tree, page, cell->overflowLinkAt, payload.chain };
            for (int i = 0; i < chain.pages.size(); ++i) {
                const bool last = i == chain.pages.size() - 1;
                const PageKind kind
                    = last ? PageKind::OverflowLast : (i == 0 ? PageKind::OverflowFirst : PageKind::OverflowMiddle);
                claim(chain.pages[i], { kind, chain.tree, map.role(page).table, false });
                // Each chain page must belong to the same tree in the statistics as by its chain.
                if (statsOverflow.value(chain.pages[i]) != chain.tree && error.isEmpty())
                    error = QStringLiteral("overflow page %1 is %2's by its chain, %3's by the statistics")
                                .arg(chain.pages[i])
                                .arg(chain.tree, statsOverflow.value(chain.pages[i]));
            }
            // The next-page pointer of a chain's last page must be 0.
            if (format::be32(bytes, qint64(chain.pages.last() - 1) * map.pageSize) != 0 && error.isEmpty())
                error = QStringLiteral("the chain ending on page %1 does not end").arg(chain.pages.last());
            map.chains << chain;
        }
    }
    // Only when no other fault was found: every page must have been claimed by one of the three
    // sources.
    if (error.isEmpty()) {
        for (qint64 page = 1; page <= map.pageCount; ++page)
            if (!known[page - 1]) {
                error = QStringLiteral("page %1 has no role").arg(page);
                break;
            }
    }
    return map;
}

} // namespace vrmx::test::oracle
