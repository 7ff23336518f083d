#include "maint/FilePages.h"

#include <QHashFunctions>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

namespace vrmx::maint {

namespace {

constexpr quint8 IndexInner = 2;
constexpr quint8 TableInner = 5;
constexpr quint8 IndexLeaf = 10;
constexpr quint8 TableLeaf = 13;

constexpr int HeaderSize = 100;
// No b-tree is deeper than this; a deeper one is a loop of pages.
constexpr int Deepest = 40;
const QByteArray Magic("SQLite format 3\0", 16);

// The most columns a record may hold, as the engine allows a table.
constexpr int MostColumns = 32767;

quint32 be16(const uchar* p)
{
    return quint32(p[0]) << 8 | p[1];
}

quint32 be32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

void putBe16(QByteArray& bytes, int at, quint32 value)
{
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

void putBe32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

const uchar* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const uchar*>(bytes.constData());
}

// A variable-length integer of 1 to 9 bytes at `p`, of which `room` may be
// read: its length, 0 when it runs past them.
int varint(const uchar* p, qint64 room, quint64& value)
{
    value = 0;
    for (int i = 0; i < 8; ++i) {
        if (i >= room)
            return 0;
        value = value << 7 | (p[i] & 0x7f);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    if (room < 9)
        return 0;
    value = value << 8 | p[8];
    return 9;
}

// The size of the page size field's value: 1 stands for 65536.
int pageSizeOf(quint32 field)
{
    const quint32 size = field == 1 ? 65536 : field;
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0)
        return 0;
    return int(size);
}

// How many bytes of a payload of `payload` bytes stand in the cell itself,
// the rest on overflow pages: all of it where it fits the page's share,
// else a part chosen so the last overflow page is not almost empty.
int localSize(qint64 payload, bool tableLeaf, int usable)
{
    const qint64 most = tableLeaf ? usable - 35 : qint64(usable - 12) * 64 / 255 - 23;
    const qint64 least = qint64(usable - 12) * 32 / 255 - 23;
    if (payload <= most)
        return int(payload);
    const qint64 part = least + (payload - least) % (usable - 4);
    return int(part <= most ? part : least);
}

// A serial type's size in a record's body; -1 for the types the format keeps.
qint64 sizeOfType(quint64 type)
{
    static constexpr qint64 sizes[] = { 0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1 };
    if (type < 12)
        return sizes[type];
    return qint64((type - 12) / 2);
}

// The value of serial type `type` whose bytes stand at `p`: a text or blob
// refers to them, without a copy; with `typeOnly`, its kind alone.
RecordValue valueOf(quint64 type, const uchar* p, bool typeOnly = false)
{
    RecordValue v;
    if (type == 0)
        return v;
    if (type >= 12) {
        v.type = type % 2 == 0 ? RecordValue::Type::Blob : RecordValue::Type::Text;
        if (!typeOnly)
            v.bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(p), qsizetype(sizeOfType(type)));
        return v;
    }
    v.type = type == 7 ? RecordValue::Type::Real : RecordValue::Type::Integer;
    if (typeOnly)
        return v;
    if (type == 8 || type == 9) {
        v.integer = qint64(type - 8);
    } else if (type == 7) {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | p[i];
        std::memcpy(&v.real, &bits, sizeof bits);
    } else {
        const int size = int(sizeOfType(type));
        qint64 n = qint8(p[0]);
        for (int i = 1; i < size; ++i)
            n = qint64(quint64(n) << 8 | p[i]);
        v.integer = n;
    }
    return v;
}

quint64 mixBytes(quint64 h, const void* bytes, size_t size)
{
    // FNV-1a, 64 bits.
    for (size_t i = 0; i < size; ++i)
        h = (h ^ static_cast<const unsigned char*>(bytes)[i]) * 0x100000001b3ULL;
    return h;
}

} // namespace

quint64 combineKey(quint64 h, quint64 value)
{
    return (h ^ value) * 0x9e3779b97f4a7c15ULL + 1;
}

quint64 hashOf(const RecordValue& value)
{
    quint64 h = 0xcbf29ce484222325ULL;
    switch (value.type) {
    case RecordValue::Type::Integer:
    case RecordValue::Type::Real: {
        const char tag = 'n';
        h = mixBytes(h, &tag, 1);
        if (value.type == RecordValue::Type::Integer)
            return mixBytes(h, &value.integer, sizeof value.integer);
        if (value.real >= -9.2e18 && value.real <= 9.2e18 && double(qint64(value.real)) == value.real) {
            const qint64 whole = qint64(value.real);
            return mixBytes(h, &whole, sizeof whole);
        }
        return mixBytes(h, &value.real, sizeof value.real);
    }
    case RecordValue::Type::Text:
    case RecordValue::Type::Blob: {
        const char tag = value.type == RecordValue::Type::Text ? 't' : 'b';
        h = mixBytes(h, &tag, 1);
        return mixBytes(h, value.bytes.constData(), size_t(value.bytes.size()));
    }
    case RecordValue::Type::Null:
        break;
    }
    return mixBytes(h, "0", 1);
}

bool TableShape::fits(const QList<RecordValue>& values) const
{
    if (values.isEmpty() || values.size() > columns)
        return false;
    if (kinds.isEmpty())
        return true;
    for (qsizetype c = 0; c < values.size(); ++c) {
        using T = RecordValue::Type;
        const T type = values.at(c).type;
        if (type == T::Null)
            continue;
        switch (kinds.value(c, Kind::Any)) {
        case Kind::Any:
            break;
        case Kind::Integer:
            if (type != T::Integer)
                return false;
            break;
        case Kind::Real:
            // A real without a fraction is kept as an integer.
            if (type != T::Integer && type != T::Real)
                return false;
            break;
        case Kind::Text:
            if (type != T::Text)
                return false;
            break;
        case Kind::Blob:
            if (type != T::Blob)
                return false;
            break;
        }
    }
    return true;
}

// A b-tree page's header as read.
struct FilePages::Parsed {
    quint8 kind = 0;
    int at = 0; // where the page's header begins: 100 on the first page
    int cells = 0;
    quint32 right = 0; // an inner page's last child

    bool leaf() const { return kind == TableLeaf || kind == IndexLeaf; }
    bool table() const { return kind == TableLeaf || kind == TableInner; }
    int headerSize() const { return leaf() ? 8 : 12; }
    int pointers() const { return at + headerSize(); }
    int contentFrom() const { return pointers() + 2 * cells; }
};

FilePages::FilePages(int fd)
    : m_fd(fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return;
    m_size = st.st_size;
    m_header = readAt(0, HeaderSize);
    if (m_header.size() < HeaderSize) {
        m_header.clear();
        return;
    }
    const uchar* h = bytesOf(m_header);
    countPagesBy(m_header);
    const quint32 encoding = be32(h + 56);
    m_encoding = encoding >= 1 && encoding <= 3 ? int(encoding) : 1;

    // The header's size first, then every size the format allows.
    QList<int> sizes;
    if (const int stated = pageSizeOf(be16(h + 16)))
        sizes << stated;
    for (int size : { 4096, 1024, 2048, 8192, 16384, 32768, 65536, 512 })
        if (!sizes.contains(size))
            sizes << size;
    QList<int> reserves { h[20] };
    if (h[20] != 0)
        reserves << 0;
    // The size under which most of the master table's records read (the
    // first of those in this order where two read as many); where none
    // reads one, the size the header states where the pages below its root
    // were all lost.
    const int stated = pageSizeOf(be16(h + 16));
    int best = 0;
    std::pair<int, int> chosen;
    for (int size : std::as_const(sizes))
        for (int reserved : std::as_const(reserves))
            if (size - reserved >= 480 && m_size / size > 0)
                if (const int records = masterRecords(size, size - reserved, false); records > best) {
                    best = records;
                    chosen = { size, reserved };
                }
    if (best == 0 && stated != 0)
        for (int reserved : std::as_const(reserves))
            if (stated - reserved >= 480 && m_size / stated > 0 && masterRecords(stated, stated - reserved, true) == 0) {
                chosen = { stated, reserved };
                best = -1;
                break;
            }
    if (best != 0) {
        masterRecords(chosen.first, chosen.first - chosen.second, best < 0);
        if (m_masterUtf8)
            m_encoding = 1;
        return;
    }
    m_pageSize = 0;
    m_usable = 0;
    m_pages = 0;
}

QByteArray FilePages::readAt(qint64 offset, int size) const
{
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, bytes.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// Whether a master record's first value names a kind of object, in UTF-8
// or in UTF-16 of either byte order.
bool namesKind(const QByteArray& value)
{
    for (const char* word : { "table", "index", "view", "trigger" }) {
        const QByteArray utf8(word);
        QByteArray little, big;
        for (char c : utf8) {
            little.append(c).append('\0');
            big.append('\0').append(c);
        }
        if (value == utf8 || value == little || value == big)
            return true;
    }
    return false;
}

TableShape masterShape()
{
    TableShape master;
    master.columns = 5;
    using K = TableShape::Kind;
    master.kinds = { K::Text, K::Text, K::Text, K::Integer, K::Text };
    return master;
}

int FilePages::masterRecords(int pageSize, int usable, bool lost)
{
    m_pageSize = pageSize;
    m_usable = usable;
    m_pages = quint32(std::min<qint64>(m_size / pageSize, std::numeric_limits<quint32>::max() - 1));
    m_owned.assign(size_t(m_pages) + 1, false);
    m_owned[1] = true;
    const TableShape master = masterShape();

    const QByteArray bytes = page(1);
    const std::optional<Parsed> first = parse(bytes, 1);
    if (!first || !first->table())
        return -1;
    // The master table's texts start with the kind of object ("table",
    // "index", …): in UTF-8 whatever the header says of the encoding.
    const auto utf8 = [&](const QByteArray& leaf, const TableCell& cell) {
        const std::optional<Row> record = row(leaf, cell);
        m_masterUtf8 = record && !record->values.isEmpty()
            && QByteArrayList { "table", "index", "view", "trigger" }.contains(record->values.first().bytes);
    };
    if (first->leaf()) {
        int parsed = 0;
        const std::vector<TableCell> cells = leafCells(bytes, 1, master, &parsed);
        if (!cells.empty())
            utf8(bytes, cells.front());
        return first->cells == 0 || (!cells.empty() && int(cells.size()) * 2 > parsed) ? int(cells.size()) : -1;
    }
    // An inner first page: the pages below it that read are pages of the
    // master table under this size, and its leaves hold its records, each
    // naming its kind of object. A page that does not read, or reads as no
    // table's, is a damaged page of the master table or a sign of the wrong
    // size, under which few records read. Where none reads, the size holds
    // only as the last resort (`lost`), where every page below was lost
    // (past the file's end, or zeroed). A master table of many definitions
    // stands more than two levels deep: the inner pages below are followed
    // as far as the format lets a tree reach.
    int records = 0;
    int otherPages = 0;
    int lostPages = 0;
    int unreadPages = 0;
    std::set<quint32> seen { 1 };
    const std::function<bool(const QByteArray&, const Parsed&, int)> below
        = [&](const QByteArray& inner, const Parsed& parsed, int depth) {
              const uchar* p = bytesOf(inner);
              std::vector<quint32> children;
              for (int c = 0; c < parsed.cells; ++c) {
                  const quint32 cell = be16(p + parsed.pointers() + 2 * c);
                  // Page 1's cells point into it under the right size; a
                  // page below with one that does not is a damaged page.
                  if (cell < quint32(parsed.contentFrom()) || cell + 4 > quint32(usable)) {
                      if (depth == 1)
                          return false;
                      ++unreadPages;
                      continue;
                  }
                  children.push_back(be32(p + cell));
              }
              children.push_back(parsed.right);
              for (quint32 child : children) {
                  const QByteArray childBytes = page(child);
                  const std::optional<Parsed> under = parse(childBytes, child);
                  if (!under) {
                      const bool gone = childBytes.isEmpty() || childBytes.count('\0') == childBytes.size();
                      ++(gone ? lostPages : unreadPages);
                      continue;
                  }
                  if (!seen.insert(child).second) {
                      if (depth == 1)
                          return false;
                      ++unreadPages;
                      continue;
                  }
                  if (!under->table()) {
                      ++otherPages;
                      continue;
                  }
                  if (under->leaf()) {
                      const std::vector<TableCell> cells = leafCells(childBytes, child, master);
                      for (const TableCell& cell : cells) {
                          const std::optional<Row> record = row(childBytes, cell);
                          if (!record || record->values.isEmpty() || !namesKind(record->values.first().bytes))
                              continue;
                          if (records++ == 0)
                              utf8(childBytes, cell);
                      }
                  } else if (depth < Deepest && !below(childBytes, *under, depth + 1)) {
                      return false;
                  }
              }
              return true;
          };
    if (!below(bytes, *first, 1))
        return -1;
    if (records > 0)
        return records;
    if (!lost)
        return 0;
    // Nothing below reads as the master's: the size holds where every page
    // below was lost, or where leaves of definitions stand that the tree no
    // longer reaches (a page above them written over).
    const bool holds
        = (lostPages > 0 && otherPages == 0 && unreadPages == 0) || !masterPages().unreached.empty();
    m_master.reset();
    return holds ? 0 : -1;
}

int FilePages::autoVacuum() const
{
    if (m_header.size() < HeaderSize || be32(bytesOf(m_header) + 52) == 0)
        return 0;
    return be32(bytesOf(m_header) + 64) != 0 ? 2 : 1;
}

qint32 FilePages::userVersion() const
{
    return m_header.size() < HeaderSize ? 0 : qint32(be32(bytesOf(m_header) + 60));
}

QByteArray FilePages::mendedHeader() const
{
    QByteArray mended = m_header;
    if (m_pageSize == 0 || mended.size() < HeaderSize)
        return mended;
    mended.replace(0, Magic.size(), Magic);
    putBe16(mended, 16, m_pageSize == 65536 ? 1 : quint32(m_pageSize));
    for (int at : { 18, 19 })
        if (mended[at] != 1 && mended[at] != 2)
            mended[at] = 1;
    mended[20] = char(m_pageSize - m_usable);
    mended[21] = 64;
    mended[22] = 32;
    mended[23] = 32;
    if (be32(bytesOf(mended) + 28) != m_pages)
        putBe32(mended, 28, m_pages);
    const quint32 format = be32(bytesOf(mended) + 44);
    if (format < 1 || format > 4)
        putBe32(mended, 44, 4);
    const quint32 encoding = be32(bytesOf(mended) + 56);
    if (encoding < 1 || encoding > 3 || (m_masterUtf8 && encoding != 1))
        putBe32(mended, 56, 1);
    return mended;
}

QByteArray FilePages::page(quint32 number) const
{
    if (number == 0 || number > m_pages)
        return {};
    QByteArray bytes = readAt(qint64(number - 1) * m_pageSize, m_pageSize);
    if (bytes.size() != m_pageSize)
        return {};
    return bytes;
}

std::optional<FilePages::Parsed> FilePages::parse(const QByteArray& bytes, quint32 number) const
{
    if (bytes.size() != m_pageSize || m_usable <= 0)
        return std::nullopt;
    Parsed out;
    out.at = number == 1 ? HeaderSize : 0;
    const uchar* p = bytesOf(bytes) + out.at;
    out.kind = p[0];
    if (out.kind != IndexInner && out.kind != TableInner && out.kind != IndexLeaf && out.kind != TableLeaf)
        return std::nullopt;
    out.cells = int(be16(p + 3));
    if (out.contentFrom() > m_usable)
        return std::nullopt;
    if (!out.leaf())
        out.right = be32(p + 8);
    return out;
}

bool FilePages::record(
    const QByteArray& bytes, int at, qint64 payload, int local, quint32 overflow, Decoded& out, bool types) const
{
    // The payload as far as it can be read: the cell's part, then the
    // overflow chain's pages where the chain is sound (chainSound()); where
    // it is not, the values past the cell's part are lost: its pages may
    // hold another value's bytes or another page's.
    out.values.clear();
    out.anyLost = false;
    out.storage = bytes;
    const uchar* data = bytesOf(bytes) + at;
    qint64 available = local;
    if (payload > local && overflow != quint32(-1)) {
        QByteArray gathered(reinterpret_cast<const char*>(data), local);
        if (chainSound(overflow, payload, local)) {
            gathered.reserve(qsizetype(payload));
            for (quint32 next = overflow; gathered.size() < payload;) {
                const QByteArray overflowPage = page(next);
                if (overflowPage.size() != m_pageSize)
                    break;
                gathered.append(
                    overflowPage.constData() + 4, std::min<qint64>(payload - gathered.size(), m_usable - 4));
                next = be32(bytesOf(overflowPage));
            }
        }
        out.storage = gathered;
        data = bytesOf(out.storage);
        available = out.storage.size();
    }

    quint64 headerSize = 0;
    const int n = varint(data, available, headerSize);
    if (n == 0 || headerSize < quint64(n) || headerSize > quint64(payload) || qint64(headerSize) > available)
        return false;
    qint64 position = n;
    qint64 body = qint64(headerSize);
    while (position < qint64(headerSize)) {
        quint64 type = 0;
        const int m = varint(data + position, qint64(headerSize) - position, type);
        const qint64 size = m == 0 ? -1 : sizeOfType(type);
        if (size < 0 || size > payload || int(out.values.size()) >= MostColumns)
            return false;
        position += m;
        if (size == 0 || body + size <= available) {
            out.values.append(valueOf(type, data + body, types));
        } else {
            // Its bytes lay past the chain's break: its kind alone is known.
            RecordValue v = valueOf(type, data, true);
            v.lost = true;
            out.anyLost = true;
            out.values.append(v);
        }
        body += size;
        if (body > payload)
            return false;
    }
    return body == payload;
}

std::vector<TableCell> FilePages::leafCells(quint32 number, const TableShape& shape, int* parsedCount) const
{
    return leafCells(page(number), number, shape, parsedCount);
}

std::vector<TableCell> FilePages::leafCells(
    const QByteArray& bytes, quint32 number, const TableShape& shape, int* parsedCount) const
{
    std::vector<TableCell> out;
    if (parsedCount)
        *parsedCount = 0;
    const std::optional<Parsed> parsed = parse(bytes, number);
    if (!parsed || parsed->kind != TableLeaf)
        return out;
    const uchar* p = bytesOf(bytes);
    // The bytes each record read so far stands on: a pointer into another
    // cell's bytes is a damaged one.
    std::vector<std::pair<int, int>> taken;
    Decoded decoded;
    for (int c = 0; c < parsed->cells; ++c) {
        const int cell = int(be16(p + parsed->pointers() + 2 * c));
        if (cell < parsed->contentFrom() || cell >= m_usable)
            continue;
        quint64 payload = 0;
        quint64 rowid = 0;
        const int n1 = varint(p + cell, m_usable - cell, payload);
        const int n2 = n1 == 0 ? 0 : varint(p + cell + n1, m_usable - cell - n1, rowid);
        if (n2 == 0 || payload > quint64(std::numeric_limits<qint32>::max()))
            continue;
        const int local = localSize(qint64(payload), true, m_usable);
        const int start = cell + n1 + n2;
        const int end = start + local + (qint64(payload) > local ? 4 : 0);
        if (end > m_usable)
            continue;
        const auto overlaps = [&](const std::pair<int, int>& t) { return cell < t.second && end > t.first; };
        if (std::any_of(taken.begin(), taken.end(), overlaps))
            continue;
        // The overflow chain is not followed here: the record's header and
        // sizes tell whether it reads and what it holds.
        if (!record(bytes, start, qint64(payload), local, quint32(-1), decoded, true))
            continue;
        if (parsedCount)
            ++*parsedCount;
        if (!shape.fits(decoded.values))
            continue;
        taken.emplace_back(cell, end);
        out.push_back(TableCell { qint64(rowid), number, quint16(c), int(decoded.values.size()) });
    }
    return out;
}

std::optional<FilePages::Row> FilePages::row(const TableCell& cell) const
{
    return row(page(cell.page), cell);
}

std::optional<FilePages::Row> FilePages::row(const QByteArray& bytes, const TableCell& cell) const
{
    const std::optional<Parsed> parsed = parse(bytes, cell.page);
    if (!parsed || parsed->kind != TableLeaf || cell.index >= parsed->cells)
        return std::nullopt;
    const uchar* p = bytesOf(bytes);
    const int at = int(be16(p + parsed->pointers() + 2 * cell.index));
    if (at < parsed->contentFrom() || at >= m_usable)
        return std::nullopt;
    quint64 payload = 0;
    quint64 rowid = 0;
    const int n1 = varint(p + at, m_usable - at, payload);
    const int n2 = n1 == 0 ? 0 : varint(p + at + n1, m_usable - at - n1, rowid);
    if (n2 == 0 || payload > quint64(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    const int local = localSize(qint64(payload), true, m_usable);
    const int start = at + n1 + n2;
    const bool spills = qint64(payload) > local;
    if (start + local + (spills ? 4 : 0) > m_usable)
        return std::nullopt;
    Decoded decoded;
    if (!record(bytes, start, qint64(payload), local, spills ? be32(p + start + local) : 0, decoded))
        return std::nullopt;
    Row out;
    out.rowid = qint64(rowid);
    out.values = std::move(decoded.values);
    out.anyLost = decoded.anyLost;
    out.storage = std::move(decoded.storage);
    return out;
}

TableWalk FilePages::walkTable(quint32 root, const TableShape& shape, int tree) const
{
    TableWalk walk;
    struct Slot {
        quint32 page;
        qint64 after;
        qint64 upTo;
    };
    constexpr qint64 Least = std::numeric_limits<qint64>::min();
    constexpr qint64 Most = std::numeric_limits<qint64>::max();
    std::vector<bool> seen(size_t(m_pages) + 1, false);
    std::vector<Slot> toRead { { root, Least, Most } };
    const auto lost = [&](const Slot& slot) {
        walk.complete = false;
        walk.gaps << TableWalk::Gap { slot.after, slot.upTo };
    };
    while (!toRead.empty()) {
        const Slot slot = toRead.back();
        toRead.pop_back();
        if (slot.page < 1 || slot.page > m_pages || seen[slot.page]) {
            lost(slot);
            continue;
        }
        if ((slot.page < m_free.size() && m_free[slot.page])
            || (tree >= 0 && ownerOf(slot.page) != -1 && ownerOf(slot.page) != tree)) {
            walk.foreign = true;
            lost(slot);
            continue;
        }
        const QByteArray bytes = page(slot.page);
        const std::optional<Parsed> parsed = parse(bytes, slot.page);
        if (!parsed || !parsed->table()) {
            lost(slot);
            continue;
        }
        if (parsed->leaf()) {
            int readable = 0;
            std::vector<TableCell> cells = leafCells(bytes, slot.page, shape, &readable);
            const auto inSlot = std::count_if(cells.begin(), cells.end(),
                [&](const TableCell& c) { return c.rowid > slot.after && c.rowid <= slot.upTo; });
            // A page whose rows are another table's, or stand where this
            // slot's do not, was reached by a damaged pointer.
            if ((!cells.empty() && inSlot * 2 < qint64(cells.size()))
                || (readable > 0 && qint64(cells.size()) * 2 < readable)) {
                if (tree >= 0 && ownerOf(slot.page) == tree && qint64(cells.size()) * 2 >= readable)
                    walk.misplaced.push_back(slot.page);
                walk.foreign = true;
                lost(slot);
                continue;
            }
            seen[slot.page] = true;
            // Cells that do not read leave their rowids unknown: the slot
            // is a gap for what may be found of them, its count still told.
            if (qint64(cells.size()) < parsed->cells)
                walk.gaps << TableWalk::Gap { slot.after, slot.upTo };
            walk.held += parsed->cells;
            walk.cells.insert(walk.cells.end(), cells.begin(), cells.end());
            continue;
        }
        seen[slot.page] = true;
        // The children with the largest rowid under each, in order; where
        // the keys are not in order within the slot, each child may hold
        // any of the slot's rows.
        const uchar* p = bytesOf(bytes);
        std::vector<Slot> children;
        qint64 previous = slot.after;
        bool ordered = true;
        for (int c = 0; c < parsed->cells; ++c) {
            const int cell = int(be16(p + parsed->pointers() + 2 * c));
            quint64 key = 0;
            if (cell < parsed->contentFrom() || cell + 5 > m_usable
                || varint(p + cell + 4, m_usable - cell - 4, key) == 0) {
                // A cell that does not read: the rows of the child it named
                // lie between its neighbours' keys.
                children.push_back({ 0, previous, previous });
                ordered = false;
                continue;
            }
            const qint64 upTo = qint64(key);
            if (upTo <= previous || upTo > slot.upTo)
                ordered = false;
            children.push_back({ be32(p + cell), previous, upTo });
            previous = upTo;
        }
        children.push_back({ parsed->right, previous, slot.upTo });
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (!ordered) {
                child->after = slot.after;
                child->upTo = slot.upTo;
            }
            toRead.push_back(*child);
        }
    }
    // A leaf the walk reached in its own slot too (a pointer led to it
    // twice), or whose bytes a leaf it reached there holds (a copy), is no
    // misplaced leaf: its rows were read where they stand.
    std::erase_if(walk.misplaced, [&](quint32 page) {
        if (seen[page])
            return true;
        const std::vector<quint32> same = copiesOf(page);
        return std::any_of(same.begin(), same.end(), [&](quint32 p) { return p < seen.size() && seen[p]; });
    });
    return walk;
}

std::optional<quint32> FilePages::firstLeaf(quint32 number) const
{
    for (int depth = 0; depth < Deepest; ++depth) {
        const QByteArray bytes = page(number);
        const std::optional<Parsed> parsed = parse(bytes, number);
        if (!parsed)
            return std::nullopt;
        if (parsed->leaf())
            return number;
        const uchar* p = bytesOf(bytes);
        if (parsed->cells == 0) {
            number = parsed->right;
            continue;
        }
        const quint32 cell = be16(p + parsed->pointers());
        if (cell < quint32(parsed->contentFrom()) || cell + 4 > quint32(m_usable))
            return std::nullopt;
        number = be32(p + cell);
    }
    return std::nullopt;
}

FilePages::Tree FilePages::treePages(quint32 root) const
{
    Tree tree;
    constexpr qint64 Least = std::numeric_limits<qint64>::min();
    constexpr qint64 Most = std::numeric_limits<qint64>::max();
    std::vector<bool> seen(size_t(m_pages) + 1, false);
    struct Slot {
        quint32 page;
        TableWalk::Gap bounds;
    };
    std::vector<Slot> toRead { { root, { Least, Most } } };
    const auto take = [&](const Slot& slot) {
        seen[slot.page] = true;
        tree.pages.push_back(slot.page);
        tree.bounds.push_back(slot.bounds);
    };
    while (!toRead.empty()) {
        const Slot slot = toRead.back();
        toRead.pop_back();
        if (slot.page < 1 || slot.page > m_pages || seen[slot.page]) {
            tree.complete = false;
            continue;
        }
        const QByteArray bytes = page(slot.page);
        const std::optional<Parsed> parsed = parse(bytes, slot.page);
        if (!parsed) {
            tree.complete = false;
            continue;
        }
        take(slot);
        if (parsed->leaf())
            continue;
        // The children with the largest rowid under each (of a table's
        // tree); where the keys do not stand in order within the slot,
        // each child may hold any of the slot's rows.
        const uchar* p = bytesOf(bytes);
        std::vector<Slot> children;
        qint64 previous = slot.bounds.after;
        bool ordered = parsed->table();
        for (int c = 0; c < parsed->cells; ++c) {
            const int cell = int(be16(p + parsed->pointers() + 2 * c));
            if (cell < parsed->contentFrom() || cell + 4 > m_usable) {
                tree.complete = false;
                ordered = false;
                continue;
            }
            quint64 key = 0;
            if (parsed->table() && varint(p + cell + 4, m_usable - cell - 4, key) != 0 && qint64(key) > previous
                && qint64(key) <= slot.bounds.upTo) {
                children.push_back({ be32(p + cell), { previous, qint64(key) } });
                previous = qint64(key);
            } else {
                ordered = false;
                children.push_back({ be32(p + cell), slot.bounds });
            }
        }
        children.push_back({ parsed->right, { previous, slot.bounds.upTo } });
        if (!ordered)
            for (Slot& child : children)
                child.bounds = slot.bounds;
        // The children of one page stand at one depth: where the first is
        // a leaf, so are the others, and they need not be read.
        const quint32 first = children.front().page;
        const std::optional<Parsed> firstParsed
            = first >= 1 && first <= m_pages && !seen[first] ? parse(page(first), first) : std::nullopt;
        if (firstParsed && firstParsed->leaf()) {
            for (const Slot& child : children) {
                if (child.page < 1 || child.page > m_pages || seen[child.page]) {
                    tree.complete = false;
                    continue;
                }
                take(child);
            }
            continue;
        }
        toRead.insert(toRead.end(), children.rbegin(), children.rend());
    }
    return tree;
}

std::optional<std::vector<quint32>> FilePages::freePages() const
{
    if (m_header.size() < HeaderSize || m_pageSize == 0)
        return std::nullopt;
    const uchar* h = bytesOf(m_header);
    const quint32 count = be32(h + 36);
    std::vector<bool> seen(size_t(m_pages) + 1, false);
    std::vector<quint32> out;
    const auto take = [&](quint32 number) {
        if (number < 2 || number > m_pages || seen[number])
            return false;
        seen[number] = true;
        out.push_back(number);
        return true;
    };
    for (quint32 trunk = be32(h + 32); trunk != 0;) {
        if (!take(trunk) || out.size() > count)
            return std::nullopt;
        const QByteArray bytes = page(trunk);
        const uchar* p = bytesOf(bytes);
        const quint32 leaves = be32(p + 4);
        if (leaves > quint32(m_usable - 8) / 4)
            return std::nullopt;
        for (quint32 l = 0; l < leaves; ++l)
            if (!take(be32(p + 8 + 4 * l)))
                return std::nullopt;
        trunk = be32(p);
    }
    if (out.size() != count)
        return std::nullopt;
    return out;
}

void FilePages::markOwned(quint32 number)
{
    if (number >= 1 && number <= m_pages) {
        m_owned[number] = true;
        m_unowned.reset();
    }
}

void FilePages::setOwner(quint32 number, int tree)
{
    if (number < 1 || number > m_pages)
        return;
    if (m_tree.empty())
        m_tree.assign(size_t(m_pages) + 1, -1);
    m_tree[number] = tree;
    if (tree == NoTree)
        m_unowned.reset();
    else
        markOwned(number);
}

int FilePages::ownerOf(quint32 number) const
{
    return number < m_tree.size() ? m_tree[number] : -1;
}

void FilePages::markFree(const std::vector<quint32>& pages)
{
    m_scan.reset();
    m_free.assign(size_t(m_pages) + 1, false);
    for (quint32 number : pages)
        if (number >= 1 && number <= m_pages) {
            m_free[number] = true;
            markOwned(number);
        }
}

bool FilePages::owned(quint32 number) const
{
    return number < m_owned.size() && m_owned[number];
}

const std::vector<quint32>& FilePages::unownedLeaves() const
{
    if (m_unowned)
        return *m_unowned;
    m_unowned.emplace();
    const std::vector<bool> map = pointerMapPages();
    for (quint32 number = 2; number <= m_pages; ++number) {
        if (owned(number) || map[number])
            continue;
        const QByteArray head = readAt(qint64(number - 1) * m_pageSize, 8);
        if (head.size() == 8 && quint8(head[0]) == TableLeaf && 8 + 2 * be16(bytesOf(head) + 3) <= quint32(m_usable))
            m_unowned->push_back(number);
    }
    return *m_unowned;
}

bool FilePages::isDefinition(const Row& row) const
{
    if (row.values.size() != 5 || row.values.front().type != RecordValue::Type::Text)
        return false;
    const QByteArray& kind = row.values.front().bytes;
    QString word;
    if (m_encoding == 1) {
        word = QString::fromUtf8(kind);
    } else {
        const auto* b = reinterpret_cast<const uchar*>(kind.constData());
        for (qsizetype i = 0; i + 1 < kind.size(); i += 2)
            word += m_encoding == 2 ? QChar(b[i] | b[i + 1] << 8) : QChar(b[i] << 8 | b[i + 1]);
    }
    static const QStringList kinds { QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"),
        QStringLiteral("trigger") };
    return kinds.contains(word);
}

const FilePages::MasterPages& FilePages::masterPages() const
{
    if (m_master)
        return *m_master;
    m_master.emplace();
    MasterPages& out = *m_master;
    const TableShape shape = masterShape();
    // A leaf of definitions: most of its records (none read: nothing
    // tells it another's).
    const auto ofDefinitions = [&](quint32 leaf, bool anyRecord) {
        const QByteArray bytes = page(leaf);
        int parsed = 0;
        const std::vector<TableCell> cells = leafCells(bytes, leaf, shape, &parsed);
        int definitions = 0;
        for (const TableCell& cell : cells)
            if (const std::optional<Row> r = row(bytes, cell); r && isDefinition(*r))
                ++definitions;
        return anyRecord ? definitions > 0 && definitions * 2 > parsed : definitions * 2 >= parsed;
    };
    const Tree tree = treePages(1);
    std::vector<bool> reached(size_t(m_pages) + 1, false);
    for (quint32 number : tree.pages) {
        reached[number] = true;
        const std::optional<Parsed> parsed = parse(page(number), number);
        bool own = true;
        if (number != 1 && parsed && parsed->table()) {
            const std::optional<quint32> leaf = parsed->leaf() ? number : firstLeaf(number);
            own = !leaf || ofDefinitions(*leaf, false);
        }
        if (own)
            out.pages.push_back(number);
        else
            out.foreign = true;
    }
    std::vector<bool> free(size_t(m_pages) + 1, false);
    if (const std::optional<std::vector<quint32>> list = freePages())
        for (quint32 number : *list)
            free[number] = true;
    const std::vector<bool> map = pointerMapPages();
    for (quint32 number = 2; number <= m_pages; ++number) {
        if (reached[number] || free[number] || map[number])
            continue;
        const QByteArray head = readAt(qint64(number - 1) * m_pageSize, 1);
        if (head.size() == 1 && quint8(head[0]) == TableLeaf && ofDefinitions(number, true)) {
            out.unreached.push_back(number);
            out.pages.push_back(number);
        }
    }
    return out;
}

std::vector<bool> FilePages::pointerMapPages() const
{
    // The second page and every one after as many pages as one of them maps.
    std::vector<bool> map(size_t(m_pages) + 1, false);
    if (autoVacuum() != 0 && m_usable >= 5)
        for (quint64 n = 2; n <= m_pages; n += quint64(m_usable / 5) + 1)
            map[n] = true;
    return map;
}

// What one pass over the file's pages found.
struct FilePages::Scan {
    std::vector<Kind> kinds;
    std::vector<quint32> next; // of a page of no b-tree: the first four bytes
    std::vector<bool> placed; // a b-tree page, a free page, of the pointer map or of a sound chain
    std::unordered_map<size_t, std::vector<quint32>>
        leavesByBytes; // table leaves holding rows, by a hash of their bytes
    std::vector<quint32> broken; // table leaves with a cell whose chain is not sound
    std::unordered_map<quint32, std::pair<qint64, qint64>> rowids; // of each table leaf with rows
    std::vector<quint32> disordered; // table leaves whose rowids do not rise from cell to cell
    std::unordered_map<quint32, bool> chains; // by its first page: whether the chain is sound
    bool unplaced = false;
};

const FilePages::Scan& FilePages::scan() const
{
    if (m_scan)
        return *m_scan;
    auto out = std::make_shared<Scan>();
    const size_t n = size_t(m_pages) + 1;
    out->kinds.assign(n, Kind::Other);
    out->next.assign(n, 0);
    out->placed.assign(n, false);
    const std::vector<bool> map = pointerMapPages();
    const auto free = [&](quint32 page) { return page < m_free.size() && m_free[page]; };
    // Each cell that spills, by where its chain begins.
    struct Spill {
        quint32 first;
        qint64 payload;
        int local;
        quint32 leaf; // a table leaf's page; 0 for an index page
    };
    std::vector<Spill> spills;
    for (quint32 number = 1; number <= m_pages; ++number) {
        if (free(number) || map[number]) {
            out->placed[number] = true;
            continue;
        }
        const QByteArray bytes = page(number);
        if (bytes.size() != m_pageSize)
            continue;
        const std::optional<Parsed> parsed = parse(bytes, number);
        const uchar* p = bytesOf(bytes);
        if (!parsed) {
            if (number > 1)
                out->next[number] = be32(p);
            continue;
        }
        out->placed[number] = true;
        out->kinds[number] = parsed->kind == TableLeaf ? Kind::TableLeaf
            : parsed->kind == TableInner               ? Kind::TableInner
            : parsed->kind == IndexLeaf                ? Kind::IndexLeaf
                                                       : Kind::IndexInner;
        if (parsed->kind == TableInner)
            continue;
        if (parsed->kind == TableLeaf && number > 1 && parsed->cells > 0)
            out->leavesByBytes[qHash(QByteArrayView(bytes))].push_back(number);
        for (int c = 0; c < parsed->cells; ++c) {
            const int cell = int(be16(p + parsed->pointers() + 2 * c));
            const int child = parsed->leaf() ? 0 : 4;
            if (cell < parsed->contentFrom() || cell + child >= m_usable)
                continue;
            quint64 payload = 0;
            int at = cell + child;
            const int n1 = varint(p + at, m_usable - at, payload);
            if (n1 == 0 || payload > quint64(std::numeric_limits<qint32>::max()))
                continue;
            at += n1;
            if (parsed->kind == TableLeaf) {
                quint64 rowid = 0;
                const int n2 = varint(p + at, m_usable - at, rowid);
                if (n2 == 0)
                    continue;
                at += n2;
                // The cells in rowid order: first and last are its bounds;
                // out of order, the leaf holds a damaged rowid.
                const auto [range, added] = out->rowids.try_emplace(number, qint64(rowid), qint64(rowid));
                if (!added) {
                    if (qint64(rowid) <= range->second.second)
                        out->disordered.push_back(number);
                    range->second.first = std::min(range->second.first, qint64(rowid));
                    range->second.second = std::max(range->second.second, qint64(rowid));
                }
            }
            const int local = localSize(qint64(payload), parsed->kind == TableLeaf, m_usable);
            if (qint64(payload) <= local || at + local + 4 > m_usable)
                continue;
            const quint32 first = be32(p + at + local);
            spills.push_back({ first, qint64(payload), local, parsed->kind == TableLeaf ? number : 0 });
        }
    }
    // Each chain as it stands, whatever else names its pages; a page that
    // two such chains reach is neither's: nothing tells which holds a copy.
    // One that only a broken chain or a stray pointer reaches besides is
    // the sound chain's.
    std::vector<std::vector<quint32>> chains(spills.size());
    std::vector<quint8> reached(n, 0);
    for (size_t i = 0; i < spills.size(); ++i) {
        if (structural(*out, spills[i].first, spills[i].payload, spills[i].local, &chains[i]))
            for (quint32 page : chains[i])
                reached[page] = quint8(std::min(2, reached[page] + 1));
        else
            chains[i].clear();
    }
    for (size_t i = 0; i < spills.size(); ++i) {
        const bool sound = !chains[i].empty()
            && std::all_of(chains[i].begin(), chains[i].end(), [&](quint32 page) { return reached[page] == 1; });
        out->chains[spills[i].first] = sound;
        if (sound) {
            for (quint32 page : chains[i])
                out->placed[page] = true;
        } else if (spills[i].leaf != 0 && (out->broken.empty() || out->broken.back() != spills[i].leaf)) {
            out->broken.push_back(spills[i].leaf);
        }
    }
    m_scan = out;
    // The header's count of pages past the file's whole pages: a file cut short.
    const quint32 stated = m_header.size() >= HeaderSize ? be32(bytesOf(m_header) + 28) : 0;
    out->unplaced = stated > m_pages
        || std::find(out->placed.begin() + std::min<size_t>(2, n), out->placed.end(), false) != out->placed.end();
    return *out;
}

FilePages::Kind FilePages::kindOf(quint32 page) const
{
    const Scan& s = scan();
    return page < s.kinds.size() ? s.kinds[page] : Kind::Other;
}

std::vector<quint32> FilePages::copiesOf(quint32 number) const
{
    if (kindOf(number) != Kind::TableLeaf)
        return {};
    const QByteArray bytes = page(number);
    const auto group = scan().leavesByBytes.find(qHash(QByteArrayView(bytes)));
    std::vector<quint32> out;
    if (group == scan().leavesByBytes.end())
        return out;
    for (quint32 other : group->second)
        if (other != number && page(other) == bytes)
            out.push_back(other);
    return out;
}

std::optional<std::pair<qint64, qint64>> FilePages::rowidRange(quint32 page) const
{
    const auto it = scan().rowids.find(page);
    if (it == scan().rowids.end())
        return std::nullopt;
    return it->second;
}

bool FilePages::structural(const Scan& s, quint32 first, qint64 payload, int local, std::vector<quint32>* pages) const
{
    const qint64 each = m_usable - 4;
    if (each <= 0 || payload <= local)
        return payload == local;
    qint64 needed = (payload - local + each - 1) / each;
    for (quint32 page = first; needed > 0; --needed) {
        if (page < 2 || page > m_pages || s.kinds[page] != Kind::Other || (page < m_free.size() && m_free[page]))
            return false;
        if (pages) {
            if (std::find(pages->begin(), pages->end(), page) != pages->end())
                return false;
            pages->push_back(page);
        }
        page = s.next[page];
        if ((needed > 1) == (page == 0))
            return false;
    }
    return true;
}

bool FilePages::chainSound(quint32 first, qint64 payload, int local) const
{
    const Scan& s = scan();
    if (payload <= local)
        return payload == local;
    const auto known = s.chains.find(first);
    return known != s.chains.end() && known->second && structural(s, first, payload, local);
}

const std::vector<quint32>& FilePages::leavesWithBrokenChains() const
{
    return scan().broken;
}

const std::vector<quint32>& FilePages::leavesOutOfOrder() const
{
    return scan().disordered;
}

bool FilePages::anyUnplaced() const
{
    return scan().unplaced || m_counted > m_pages;
}

void FilePages::countPagesBy(const QByteArray& header)
{
    // The count stands where the header's change counter says so.
    const uchar* h = bytesOf(header);
    m_counted = header.size() >= HeaderSize && be32(h + 24) == be32(h + 92) ? be32(h + 28) : 0;
}

std::optional<std::vector<FilePages::IndexKey>> FilePages::indexKeys(quint32 root) const
{
    std::vector<IndexKey> keys;
    if (!walkIndex(root, keys))
        return std::nullopt;
    std::sort(keys.begin(), keys.end());
    return keys;
}

namespace {

// Where a value stands in the engine's order of an index's values: NULL,
// then numbers, then texts, then blobs.
int rankOf(RecordValue::Type type)
{
    switch (type) {
    case RecordValue::Type::Null:
        return 0;
    case RecordValue::Type::Integer:
    case RecordValue::Type::Real:
        return 1;
    case RecordValue::Type::Text:
        return 2;
    case RecordValue::Type::Blob:
        break;
    }
    return 3;
}

int compareBytes(const QByteArray& a, const QByteArray& b, bool folded)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        uchar x = uchar(a[i]);
        uchar y = uchar(b[i]);
        if (folded) {
            x = x >= 'a' && x <= 'z' ? uchar(x - 32) : x;
            y = y >= 'a' && y <= 'z' ? uchar(y - 32) : y;
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Which of two entries of an index (UTF-8) the engine orders first: <0,
// 0 or >0; texts by their bytes, with `folded` as the NOCASE collation
// compares them (ASCII letters alike in either case).
int compareEntries(const QList<RecordValue>& a, const QList<RecordValue>& b, bool folded)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const RecordValue& x = a.at(i);
        const RecordValue& y = b.at(i);
        if (const int r = rankOf(x.type) - rankOf(y.type); r != 0)
            return r;
        int c = 0;
        if (x.type == RecordValue::Type::Integer && y.type == RecordValue::Type::Integer) {
            c = x.integer == y.integer ? 0 : (x.integer < y.integer ? -1 : 1);
        } else if (rankOf(x.type) == 1) {
            const double u = x.type == RecordValue::Type::Real ? x.real : double(x.integer);
            const double v = y.type == RecordValue::Type::Real ? y.real : double(y.integer);
            c = u == v ? 0 : (u < v ? -1 : 1);
        } else if (rankOf(x.type) > 1) {
            c = compareBytes(x.bytes, y.bytes, folded && x.type == RecordValue::Type::Text);
        }
        if (c != 0)
            return c;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

bool FilePages::walkIndex(quint32 root, std::vector<IndexKey>& keys) const
{
    // The entries are read in the index's order, each after the one before
    // it: a page out of its place (a page of another index, or another of
    // this one, written where this one stood) would have the index name
    // rows it does not hold, and makes it unread. Either collation's order
    // will do, as the index's own is not known here; a descending column
    // makes the index unread too.
    struct Frame {
        QByteArray bytes;
        Parsed parsed;
        int next = 0; // the cell whose entry comes next
        bool childRead = false; // the subtree left of cell `next`
        bool rightRead = false;
    };
    std::vector<bool> seen(size_t(m_pages) + 1, false);
    std::vector<Frame> path;
    const auto enter = [&](quint32 number) {
        if (number < 1 || number > m_pages || seen[number] || path.size() > 64)
            return false;
        seen[number] = true;
        QByteArray bytes = page(number);
        const std::optional<Parsed> parsed = parse(bytes, number);
        if (!parsed || parsed->table())
            return false;
        path.push_back({ std::move(bytes), *parsed });
        return true;
    };
    if (!enter(root))
        return false;
    const bool ordered = m_encoding == 1;
    Decoded entry;
    Decoded before;
    bool first = true;
    while (!path.empty()) {
        Frame& f = path.back();
        const bool leaf = f.parsed.leaf();
        if (f.next == f.parsed.cells) {
            if (!leaf && !f.rightRead) {
                f.rightRead = true;
                if (!enter(f.parsed.right))
                    return false;
                continue;
            }
            path.pop_back();
            continue;
        }
        const uchar* p = bytesOf(f.bytes);
        const int childSize = leaf ? 0 : 4;
        const int cell = int(be16(p + f.parsed.pointers() + 2 * f.next));
        if (cell < f.parsed.contentFrom() || cell + childSize >= m_usable)
            return false;
        if (childSize && !f.childRead) {
            f.childRead = true;
            if (!enter(be32(p + cell)))
                return false;
            continue;
        }
        f.childRead = false;
        ++f.next;
        quint64 payload = 0;
        const int n = varint(p + cell + childSize, m_usable - cell - childSize, payload);
        if (n == 0 || payload > quint64(std::numeric_limits<qint32>::max()))
            return false;
        const int local = localSize(qint64(payload), false, m_usable);
        const int start = cell + childSize + n;
        const bool spills = qint64(payload) > local;
        if (start + local + (spills ? 4 : 0) > m_usable)
            return false;
        if (!record(f.bytes, start, qint64(payload), local, spills ? be32(p + start + local) : 0, entry)
            || entry.anyLost || entry.values.isEmpty() || entry.values.back().type != RecordValue::Type::Integer)
            return false;
        if (ordered && !first && compareEntries(before.values, entry.values, false) >= 0
            && compareEntries(before.values, entry.values, true) >= 0)
            return false;
        first = false;
        quint64 hash = 0;
        for (qsizetype v = 0; v + 1 < entry.values.size(); ++v)
            hash = combineKey(hash, hashOf(entry.values.at(v)));
        keys.push_back({ entry.values.back().integer, hash });
        std::swap(entry, before);
    }
    return true;
}

quint64 FilePages::keyHash(const Row& row, const QList<int>& columns)
{
    quint64 hash = 0;
    for (int c : columns) {
        RecordValue rowid;
        rowid.type = RecordValue::Type::Integer;
        rowid.integer = row.rowid;
        // A column the record does not hold (added to the table after it
        // was written) has no value to match.
        hash = combineKey(hash, hashOf(c < 0 ? rowid : row.values.value(c)));
    }
    return hash;
}

} // namespace vrmx::maint
