// The oracle's catalogue of damages: what a failing disk, a misdirected or
// lost write, or a flipped bit does to a database file, each drawn from a
// seed over the pages of the fixture's map.
#include "support/RepairOracle.h"

namespace vrmx::test::oracle {

namespace {

using Apply = std::function<bool(const Fixture&, QByteArray&, QRandomGenerator&, QStringList&)>;

// ---------------------------------------------------------------- helpers

qint64 anyOf(const QList<qint64>& pages, QRandomGenerator& random)
{
    // Picks one element with equal chance. bounded(0) has no valid result, so every caller checks
    // that `pages` is not empty first.
    return pages.at(random.bounded(int(pages.size())));
}

// `pages` in an order drawn from `random`.
QList<qint64> shuffled(QList<qint64> pages, QRandomGenerator& random)
{
    // Each position from the last down to the second swaps with one drawn from 0 to itself. The
    // list is taken by value, so the caller's list keeps its order.
    for (qsizetype i = pages.size() - 1; i > 0; --i)
        std::swap(pages[i], pages[random.bounded(int(i + 1))]);
    return pages;
}

QByteArray pageIn(const QByteArray& bytes, const Fixture& f, qint64 page)
{
    // Pages are numbered from 1, so page p starts at (p - 1) * pageSize: with 4096-byte pages,
    // page 3 starts at offset 8192. Past the end of `bytes`, mid returns a shorter or empty array.
    return bytes.mid((page - 1) * f.pageSize(), f.pageSize());
}

void putPage(QByteArray& bytes, const Fixture& f, qint64 page, const QByteArray& content)
{
    // leftJustified with truncation pads `content` with zero bytes or cuts it to exactly one page.
    // The replace therefore writes exactly one page's length.
    bytes.replace((page - 1) * f.pageSize(), f.pageSize(), content.leftJustified(f.pageSize(), '\0', true));
}

bool isIndexPage(PageKind kind)
{
    return kind == PageKind::IndexInterior || kind == PageKind::IndexLeaf;
}

bool isTablePage(PageKind kind)
{
    return kind == PageKind::TableInterior || kind == PageKind::TableLeaf;
}

bool isFree(PageKind kind)
{
    return kind == PageKind::FreeTrunk || kind == PageKind::FreeLeaf;
}

bool isMaster(const PageRole& role)
{
    return role.tree == QLatin1String("sqlite_schema");
}

int usable(const Fixture& f)
{
    // Byte 20 of the header is the count of reserved bytes at the end of each page in the SQLite
    // file format. A 4096-byte page with none reserved has 4096 usable bytes.
    return f.pageSize() - quint8(f.pristine[20]);
}

// ---------------------------------------------------------------- a page damaged whole

enum class PageDamage {
    Zeroed,
    Garbled, // random bytes over a part of it
    Cut, // the file cut at its start or inside it
    OverSameTree, // written over by another page of its own tree (the freelist's, the master table's)
    OverTwinTable, // by a page of the table of the same shape (or its index)
    OverOtherTable, // by a page of another table
    OverOwnIndex, // by a page of an index of its own table
    OverOtherIndex, // by a page of an index of another table
    OverOtherKind, // by a page of another kind
    Earlier, // written back as it stood before the last round of changes
};

QString nameOf(PageDamage d)
{
    switch (d) {
    case PageDamage::Zeroed:
        return QStringLiteral("zeroed");
    case PageDamage::Garbled:
        return QStringLiteral("garbled");
    case PageDamage::Cut:
        // isCut recognises a cut only by a catalogue name ending in ", cut", so changing this text
        // changes how combinations order and limit cuts.
        return QStringLiteral("cut");
    case PageDamage::OverSameTree:
        return QStringLiteral("over a page of its tree");
    case PageDamage::OverTwinTable:
        return QStringLiteral("over a same-shaped table's page");
    case PageDamage::OverOtherTable:
        return QStringLiteral("over another table's page");
    case PageDamage::OverOwnIndex:
        return QStringLiteral("over its table's index page");
    case PageDamage::OverOtherIndex:
        return QStringLiteral("over another table's index page");
    case PageDamage::OverOtherKind:
        return QStringLiteral("over a page of another kind");
    case PageDamage::Earlier:
        return QStringLiteral("earlier state");
    }
    // Reached only for a value outside the enumerators; the empty name would give a catalogue
    // entry with no damage word.
    return {};
}

// The pages of the pristine file whose bytes may be written over `target`
// for damage `d`; empty for the damages that take no other page.
QList<qint64> sourcesFor(const Fixture& f, qint64 target, PageDamage d)
{
    const PageMap& map = f.map;
    const PageRole& t = map.role(target);
    const auto where = [&](const std::function<bool(const PageRole&)>& which) {
        // Every candidate list excludes the target itself, so a page is never copied over itself.
        return map.pages([&](qint64 p, const PageRole& r) { return p != target && which(r); });
    };
    // The page of the same kind where there is one, else any.
    const auto sameKindFirst = [&](const std::function<bool(const PageRole&)>& which) {
        const QList<qint64> same = where([&](const PageRole& r) { return which(r) && r.kind == t.kind; });
        // Falls back to the wider set when no page of the target's kind matches. An empty result
        // from both makes the damage skip this target.
        return same.isEmpty() ? where(which) : same;
    };
    // True for pages of a user or program table or its indexes; false for the master table's pages
    // and for pages with no table.
    const bool ownedByTable = !t.table.isEmpty() && t.table != QLatin1String("sqlite_schema");
    switch (d) {
    case PageDamage::OverSameTree:
        if (isFree(t.kind))
            return where([](const PageRole& r) { return isFree(r.kind); });
        return sameKindFirst([&](const PageRole& r) { return r.tree == t.tree; });
    case PageDamage::OverTwinTable:
        // Without a twin table for its tree, the target takes no source and pageDamage moves on to
        // another target.
        if (!f.twins.contains(t.tree))
            return {};
        return sameKindFirst([&](const PageRole& r) { return r.tree == f.twins.value(t.tree); });
    case PageDamage::OverOtherTable:
        return where([&](const PageRole& r) {
            // `r.tree == r.table` keeps only pages of a table's own tree, not its indexes. A table
            // page takes a page of the same kind; any other target takes a table leaf.
            return r.tree == r.table && !isMaster(r) && r.table != t.table && r.table != f.twins.value(t.table)
                && (isTablePage(t.kind) ? r.kind == t.kind : r.kind == PageKind::TableLeaf);
        });
    case PageDamage::OverOwnIndex:
        if (!ownedByTable)
            return {};
        // For an index page this picks another index of the same table, since the target's own
        // tree is excluded.
        return where([&](const PageRole& r) { return isIndexPage(r.kind) && r.table == t.table && r.tree != t.tree; });
    case PageDamage::OverOtherIndex:
        return where([&](const PageRole& r) {
            // An index target only takes an index page of the same kind; a page of any other kind
            // takes an interior or leaf index page.
            return isIndexPage(r.kind) && r.table != t.table && (!isIndexPage(t.kind) || r.kind == t.kind);
        });
    case PageDamage::OverOtherKind:
        return where([&](const PageRole& r) { return r.kind != t.kind; });
    // Zeroed, Garbled, Cut and Earlier take no source page.
    default:
        return {};
    }
}

Apply pageDamage(PageKind kind, PageDamage d)
{
    return [kind, d](const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what) {
        const int size = f.pageSize();
        QList<qint64> targets = f.map.pagesOf(kind);
        if (d == PageDamage::Earlier)
            targets.removeIf([&](qint64 p) {
                // A page is kept only if it lies wholly inside the earlier file and differs there.
                // With 4096-byte pages and an 8192-byte earlier file, page 2 stays and page 3 is
                // dropped.
                return p * size > f.earlier.size() || pageIn(f.earlier, f, p) == pageIn(f.pristine, f, p);
            });
        // Only the Over… damages copy another page; they are the only ones that can fail for one
        // target and try the next.
        const bool copies
            = d != PageDamage::Zeroed && d != PageDamage::Garbled && d != PageDamage::Cut && d != PageDamage::Earlier;
        // Targets are tried in random order, and the first one damaged ends the call.
        for (qint64 target : shuffled(targets, random)) {
            const QString page = f.map.describe(target);
            switch (d) {
            case PageDamage::Zeroed:
                putPage(bytes, f, target, QByteArray(size, '\0'));
                what << page + QStringLiteral(" zeroed");
                return true;
            case PageDamage::Garbled: {
                // `from` lies in 0 to size - 1 and `length` in 1 to size - from, so the range
                // stays inside the page. With 4096-byte pages and from 4000, length is 1 to 96 and
                // the last byte is at most 4095.
                const int from = random.bounded(size);
                const int length = 1 + random.bounded(size - from);
                for (int i = 0; i < length; ++i)
                    bytes[(target - 1) * size + from + i] = char(random.bounded(256));
                what << QStringLiteral("%1: bytes %2 to %3 garbled").arg(page).arg(from).arg(from + length - 1);
                return true;
            }
            case PageDamage::Cut: {
                // Half the time the file ends right before the page, losing it and every later
                // page. Otherwise it ends 1 to size - 1 bytes into the page.
                const int inside = random.bounded(2) == 0 ? 0 : 1 + random.bounded(size - 1);
                bytes.truncate((target - 1) * size + inside);
                what << (inside == 0 ? QStringLiteral("the file cut before %1").arg(page)
                                     : QStringLiteral("the file cut %1 bytes into %2").arg(inside).arg(page));
                return true;
            }
            case PageDamage::Earlier:
                putPage(bytes, f, target, pageIn(f.earlier, f, target));
                what << page + QStringLiteral(" written back as it stood before the last changes");
                return true;
            default:
                break;
            }
            if (!copies)
                break;
            const QList<qint64> sources = sourcesFor(f, target, d);
            // This target has no page to copy, so the next shuffled target is tried.
            if (sources.isEmpty())
                continue;
            const qint64 source = anyOf(sources, random);
            // The source is read from the pristine file, not from `bytes`, so damage already done
            // by an earlier part of a combination is never copied along.
            putPage(bytes, f, target, pageIn(f.pristine, f, source));
            what << QStringLiteral("%1 written over by %2").arg(page, f.map.describe(source));
            return true;
        }
        // Reached when the kind has no pages or no target had a source; combination then draws a
        // different damage.
        return false;
    };
}

// ---------------------------------------------------------------- pointers redirected

enum class Pointer {
    Child, // an interior cell's left child
    RightMost, // an interior page's right-most child
    Root, // a table's or index's root page in the master table
    Overflow, // a cell's first overflow page, or an overflow page's next
};

QString nameOf(Pointer p)
{
    switch (p) {
    case Pointer::Child:
        return QStringLiteral("child pointer");
    case Pointer::RightMost:
        return QStringLiteral("right-most pointer");
    case Pointer::Root:
        return QStringLiteral("root page");
    case Pointer::Overflow:
        return QStringLiteral("overflow pointer");
    }
    return {};
}

// A page of kind `to` other than `now` whose number `fits`.
std::optional<qint64> destination(
    const Fixture& f, PageKind to, quint32 now, QRandomGenerator& random,
    const std::function<bool(qint64)>& fits = [](qint64) { return true; })
{
    QList<qint64> pages = f.map.pagesOf(to);
    // Excludes the pointer's current value, so the redirect always changes the pointer.
    pages.removeIf([&](qint64 p) { return p == qint64(now) || !fits(p); });
    if (pages.isEmpty())
        return std::nullopt;
    return anyOf(pages, random);
}

bool redirectChild(
    const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what, PageKind to, bool rightMost)
{
    const QList<qint64> interior = f.map.pages([&](qint64 p, const PageRole& r) {
        return r.kind == PageKind::TableInterior || r.kind == PageKind::IndexInterior
            || r.kind == PageKind::MasterInterior || (r.kind == PageKind::Header && quint8(f.pristine[100]) == 0x05);
    });
    for (qint64 page : shuffled(interior, random)) {
        // Parses the current bytes, which may already be damaged in a combination. Pages that fail
        // to parse, are leaves, or have no cells for a child pointer are skipped.
        const auto b = format::btreePage(bytes, page, f.pageSize());
        if (!b || b->isLeaf() || (!rightMost && b->cells == 0))
            continue;
        qint64 at = b->rightMostAt();
        QString which = QStringLiteral("the right-most pointer");
        if (!rightMost) {
            const int cell = random.bounded(b->cells);
            // An interior cell begins with its 4-byte big-endian left child, so the cell's start
            // is the pointer's offset.
            at = b->base + b->cellOffsets.at(cell);
            which = QStringLiteral("the child pointer of cell %1").arg(cell);
        }
        const quint32 now = format::be32(bytes, at);
        const auto target = destination(f, to, now, random);
        // The destination list hardly depends on the page chosen, so a miss ends the attempt
        // instead of trying other pages.
        if (!target)
            return false;
        format::putBe32(bytes, at, quint32(*target));
        what << QStringLiteral("%1 of %2 sent from page %3 to %4")
                    .arg(which, f.map.describe(page))
                    .arg(now)
                    .arg(f.map.describe(*target));
        return true;
    }
    return false;
}

bool redirectRoot(const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what, PageKind to)
{
    const int size = f.pageSize();
    const QList<qint64> leaves = f.map.pagesOf(PageKind::MasterLeaf);
    for (qint64 page : shuffled(leaves, random)) {
        const auto b = format::btreePage(bytes, page, size);
        // Only pages that still parse as table leaves with cells are used; one random cell is
        // tried per page before moving on.
        if (!b || b->flag != format::TableLeaf || b->cells == 0)
            continue;
        const auto cell = format::cellOf(bytes, *b, random.bounded(b->cells), usable(f));
        if (!cell)
            continue;
        const format::Payload payload = format::payloadOf(bytes, *cell, size);
        // Records with an overflowing payload are not decoded. Schema rows are type, name, table
        // name, root page and SQL, so at least five fields are needed.
        const auto fields = payload.whole ? format::decodeRecord(payload.bytes) : std::nullopt;
        if (!fields || fields->size() < 5)
            continue;
        const format::Field& root = fields->at(3);
        // Serial types 1 to 4 are big-endian integers of 1 to 4 bytes. The root page is
        // overwritten in place at the same width, so the record's length does not change.
        if (root.serialType < 1 || root.serialType > 4 || root.value.integer <= 0)
            continue;
        static const int widths[] = { 0, 1, 2, 3, 4 };
        const int width = widths[root.serialType];
        // The largest positive signed value of that width: 127 for one byte, 32767 for two. Only
        // destinations up to it are chosen, so the written value stays positive.
        const qint64 limit = (qint64(1) << (8 * width - 1)) - 1;
        const auto target
            = destination(f, to, quint32(root.value.integer), random, [&](qint64 p) { return p <= limit; });
        if (!target)
            return false;
        for (int i = 0; i < width; ++i) {
            // payloadByteAt maps an offset inside the payload to a file offset; a negative result
            // means the byte could not be located.
            const qint64 at = format::payloadByteAt(bytes, *cell, size, root.valueAt + i);
            if (at < 0)
                return false;
            // Writes the most significant byte first: width 2 and target 300 give bytes 0x01 then
            // 0x2C.
            bytes[at] = char(*target >> (8 * (width - 1 - i)));
        }
        what << QStringLiteral("the root page of %1 in the master table (%2) sent from page %3 to %4")
                    .arg(fields->at(1).value.keyText(), f.map.describe(page))
                    .arg(root.value.integer)
                    .arg(f.map.describe(*target));
        return true;
    }
    return false;
}

bool redirectOverflow(const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what, PageKind to)
{
    // With no overflow chains in the fixture there is nothing to redirect.
    if (f.map.chains.isEmpty())
        return false;
    const OverflowChain& chain = f.map.chains.at(random.bounded(int(f.map.chains.size())));
    const int link = random.bounded(int(chain.pages.size()));
    // Link 0 is the cell's own pointer at chain.linkAt. Any other link is the next pointer in the
    // first four bytes of the preceding overflow page: for chain [7, 9], link 1 is read at 6 *
    // pageSize and now holds 9.
    const qint64 at = link == 0 ? chain.linkAt : (chain.pages.at(link - 1) - 1) * f.pageSize();
    const quint32 now = format::be32(bytes, at);
    const auto target = destination(f, to, now, random);
    if (!target)
        return false;
    format::putBe32(bytes, at, quint32(*target));
    what << QStringLiteral("%1 of a chain of %2 overflow pages of %3 (cell on page %4) sent from page %5 to %6")
                .arg(link == 0 ? QStringLiteral("the cell's pointer to the first page")
                               : QStringLiteral("the next pointer of %1").arg(f.map.describe(chain.pages.at(link - 1))))
                .arg(chain.pages.size())
                .arg(chain.tree)
                .arg(chain.cellPage)
                .arg(now)
                .arg(f.map.describe(*target));
    return true;
}

Apply redirect(Pointer pointer, PageKind to)
{
    return [pointer, to](const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what) {
        switch (pointer) {
        case Pointer::Child:
            return redirectChild(f, bytes, random, what, to, false);
        case Pointer::RightMost:
            return redirectChild(f, bytes, random, what, to, true);
        case Pointer::Root:
            return redirectRoot(f, bytes, random, what, to);
        case Pointer::Overflow:
            return redirectOverflow(f, bytes, random, what, to);
        }
        return false;
    };
}

// ---------------------------------------------------------------- a cell's bytes changed

// A cell of a leaf of a program or user table (or, with `indexes`, of an
// index too), drawn at random: its page and the cell as the bytes stand.
struct LeafCell {
    qint64 page = 0;
    int index = 0;
    // The parsed page is kept so a caller can read neighbouring cells, as rowidToNeighbour does,
    // without parsing again.
    format::BtreePage btree;
    format::Cell cell;
};

std::optional<LeafCell> anyLeafCell(
    const Fixture& f, const QByteArray& bytes, QRandomGenerator& random, bool indexes,
    const std::function<bool(const LeafCell&)>& fits = [](const LeafCell&) { return true; })
{
    // Master table leaves have their own kind, so they are never drawn here.
    const QList<qint64> leaves = f.map.pages([&](qint64, const PageRole& r) {
        return r.kind == PageKind::TableLeaf || (indexes && r.kind == PageKind::IndexLeaf);
    });
    for (qint64 page : shuffled(leaves, random)) {
        const auto b = format::btreePage(bytes, page, f.pageSize());
        if (!b || !b->isLeaf() || b->cells == 0)
            continue;
        const int first = random.bounded(b->cells);
        for (int i = 0; i < b->cells; ++i) {
            // Starts at a random cell and wraps, trying every cell of the page before the next
            // page: with 5 cells and first 3, the order is 3, 4, 0, 1, 2.
            const int index = (first + i) % b->cells;
            const auto cell = format::cellOf(bytes, *b, index, usable(f));
            // `fits` may record state such as a chosen value or decoded fields. The call returns
            // right after the first accepting call, so that state belongs to the cell returned.
            if (cell && fits(LeafCell { page, index, *b, *cell }))
                return LeafCell { page, index, *b, *cell };
        }
    }
    return std::nullopt;
}

QString cellName(const Fixture& f, const LeafCell& c)
{
    return c.btree.isTable()
        ? QStringLiteral("rowid %1 (cell %2 of %3)").arg(c.cell.rowid).arg(c.index).arg(f.map.describe(c.page))
        : QStringLiteral("cell %1 of %2").arg(c.index).arg(f.map.describe(c.page));
}

// The rowid of a cell of a table leaf changed to the value `choose` finds
// for it (none: another cell is drawn), written in as many bytes.
bool changeRowid(const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what, const QString& to,
    const std::function<std::optional<qint64>(const LeafCell&)>& choose)
{
    qint64 chosen = 0;
    const auto c = anyLeafCell(f, bytes, random, false, [&](const LeafCell& c) {
        const auto v = choose(c);
        // A candidate must differ from the rowid and fit a varint of exactly the old rowid's
        // length. An empty encoding means it does not fit; equal length keeps the cell's size and
        // layout unchanged.
        if (!v || *v == c.cell.rowid || format::varintOfLength(quint64(*v), c.cell.rowidLength).isEmpty())
            return false;
        chosen = *v;
        return true;
    });
    if (!c)
        return false;
    // Replaces the rowid varint in place with one of the same length.
    bytes.replace(c->cell.rowidAt, c->cell.rowidLength, format::varintOfLength(quint64(chosen), c->cell.rowidLength));
    what << QStringLiteral("%1 of %2 changed to %3 %4").arg(cellName(f, *c), f.map.role(c->page).table, to).arg(chosen);
    return true;
}

bool rowidToFree(const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what)
{
    return changeRowid(
        f, bytes, random, what, QStringLiteral("the unused"), [&](const LeafCell& c) -> std::optional<qint64> {
            // Rows of the cell's table keyed by rowid; a candidate must not be one of them.
            const QMap<qint64, Row>& used = f.rowsOf(f.map.role(c.page).table);
            const int step = 1 + random.bounded(40);
            // Tries rowid + step, rowid - step, then rowid ± 1, taking the first positive, unused
            // value that fits. Rowid 10 with step 25 tries 35, -15 (rejected), 11, 9.
            for (qint64 v : { c.cell.rowid + step, c.cell.rowid - step, c.cell.rowid + 1, c.cell.rowid - 1 })
                if (v > 0 && !used.contains(v) && !format::varintOfLength(quint64(v), c.cell.rowidLength).isEmpty())
                    return v;
            return std::nullopt;
        });
}

bool rowidToNeighbour(const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what)
{
    return changeRowid(
        f, bytes, random, what, QStringLiteral("its neighbour's"), [&](const LeafCell& c) -> std::optional<qint64> {
            // Takes the next cell's rowid, else the previous one's, when its varint has the same
            // length and a different value. Two cells of the page then share a rowid.
            for (int other : { c.index + 1, c.index - 1 }) {
                if (other < 0 || other >= c.btree.cells)
                    continue;
                const auto neighbour = format::cellOf(bytes, c.btree, other, usable(f));
                if (neighbour && neighbour->rowidLength == c.cell.rowidLength && neighbour->rowid != c.cell.rowid)
                    return neighbour->rowid;
            }
            return std::nullopt;
        });
}

bool serialTypeChanged(const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what)
{
    std::optional<QList<format::Field>> fields;
    const auto c = anyLeafCell(f, bytes, random, true, [&](const LeafCell& c) {
        const format::Payload payload = format::payloadOf(bytes, c.cell, f.pageSize());
        fields = payload.whole ? format::decodeRecord(payload.bytes) : std::nullopt;
        return fields
            && std::any_of(fields->begin(), fields->end(), [](const format::Field& x) { return x.headerLength == 1; });
    });
    if (!c)
        return false;
    QList<int> oneByte;
    for (int i = 0; i < fields->size(); ++i)
        if (fields->at(i).headerLength == 1)
            oneByte << i;
    const int column = oneByte.at(random.bounded(int(oneByte.size())));
    const format::Field& field = fields->at(column);
    quint64 type = field.serialType;
    while (type == field.serialType) {
        const int draw = random.bounded(3);
        // Draws until the type differs. One draw in three gives 0 to 9, never 10 or 11, which the
        // format reserves. Otherwise it is an even blob type from 12 to 126 or an odd text type
        // from 13 to 127, all below 128, so each fits one byte.
        type = draw == 0 ? quint64(random.bounded(10)) : quint64(12 + 2 * random.bounded(58) + (draw == 2 ? 1 : 0));
    }
    // headerAt is the offset within the payload of this field's serial type byte.
    const qint64 at = format::payloadByteAt(bytes, c->cell, f.pageSize(), field.headerAt);
    if (at < 0)
        return false;
    bytes[at] = char(type);
    what << QStringLiteral("the serial type of column %1 of %2 changed from %3 to %4")
                .arg(column + 1)
                .arg(cellName(f, *c))
                .arg(field.serialType)
                .arg(type);
    return true;
}

bool payloadSizeChanged(const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what)
{
    quint64 chosen = 0;
    const auto c = anyLeafCell(f, bytes, random, true, [&](const LeafCell& c) {
        const int step = 1 + random.bounded(30);
        // The step of 1 to 30 is drawn again for each cell tried; the larger size is preferred. It
        // must fit the old varint's length so the cell's other bytes stay where they were.
        for (qint64 v : { qint64(c.cell.payloadSize) + step, qint64(c.cell.payloadSize) - step })
            if (v >= 0 && !format::varintOfLength(quint64(v), c.cell.sizeLength).isEmpty()) {
                chosen = quint64(v);
                return true;
            }
        return false;
    });
    if (!c)
        return false;
    bytes.replace(c->cell.sizeAt, c->cell.sizeLength, format::varintOfLength(chosen, c->cell.sizeLength));
    what << QStringLiteral("the payload size of %1 changed from %2 to %3")
                .arg(cellName(f, *c))
                .arg(c->cell.payloadSize)
                .arg(chosen);
    return true;
}

// ---------------------------------------------------------------- several at once

QList<DamageKind> singleDamages()
{
    QList<DamageKind> out;
    // Every page kind with each of the ten page damages, named "<kind>, <damage>".
    for (PageKind kind : pageKinds())
        for (PageDamage d : { PageDamage::Zeroed, PageDamage::Garbled, PageDamage::Cut, PageDamage::OverSameTree,
                 PageDamage::OverTwinTable, PageDamage::OverOtherTable, PageDamage::OverOwnIndex,
                 PageDamage::OverOtherIndex, PageDamage::OverOtherKind, PageDamage::Earlier })
            out << DamageKind { nameOf(kind) + QStringLiteral(", ") + nameOf(d), pageDamage(kind, d) };
    // Every pointer sent to every page kind, then the four damages to a cell's bytes.
    for (Pointer p : { Pointer::Child, Pointer::RightMost, Pointer::Root, Pointer::Overflow })
        for (PageKind to : pageKinds())
            out << DamageKind { nameOf(p) + QStringLiteral(" to ") + nameOf(to), redirect(p, to) };
    out << DamageKind { QStringLiteral("rowid to a free value"), rowidToFree }
        << DamageKind { QStringLiteral("rowid to a neighbour's"), rowidToNeighbour }
        << DamageKind { QStringLiteral("serial type"), serialTypeChanged }
        << DamageKind { QStringLiteral("payload size"), payloadSizeChanged };
    return out;
}

bool isCut(const DamageKind& kind)
{
    return kind.name.endsWith(QLatin1String(", cut"));
}

// `count` damages drawn from the single ones, one cut at most and last (it
// takes the pages the others would damage); one that finds nothing to
// damage is drawn again.
Apply combination(int count)
{
    return [count](const Fixture& f, QByteArray& bytes, QRandomGenerator& random, QStringList& what) {
        // Built on the first call and shared by every combination; its entries hold only enum
        // values, no per-fixture state.
        static const QList<DamageKind> singles = singleDamages();
        const auto draw = [&](bool cutAllowed) {
            for (;;) {
                const DamageKind& k = singles.at(random.bounded(int(singles.size())));
                // Loops until a draw is allowed; singles holds many damages that are not cuts, so
                // the loop ends.
                if (cutAllowed || !isCut(k))
                    return &k;
            }
        };
        QList<const DamageKind*> parts;
        bool cut = false;
        while (parts.size() < count) {
            parts << draw(!cut);
            // After the first cut no further cut is drawn, so there is at most one.
            cut = cut || isCut(*parts.last());
        }
        // Moves the cut to the end, keeping the others' order. A cut removes the end of the file,
        // so damages applied after it would find their pages gone.
        std::stable_partition(parts.begin(), parts.end(), [](const DamageKind* k) { return !isCut(*k); });
        for (const DamageKind* part : parts) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                QStringList own;
                // A part that fails leaves `what` untouched, since its lines go to `own`. A
                // non-cut replacement is drawn, up to 20 tries, after which the part adds nothing.
                if (part->apply(f, bytes, random, own)) {
                    what << part->name + QStringLiteral(": ") + own.join(QStringLiteral("; "));
                    break;
                }
                part = draw(false);
            }
        }
        // Succeeds only when at least two parts were applied, since `what` starts empty from
        // damage() and each applied part adds one line.
        return what.size() >= 2;
    };
}

} // namespace

const QList<DamageKind>& catalogue()
{
    static const QList<DamageKind> all = [] {
        // The single damages come first, then combinations of 2 to 5 damages.
        QList<DamageKind> out = singleDamages();
        for (int n = 2; n <= 5; ++n)
            out << DamageKind { QStringLiteral("combination of %1").arg(n), combination(n) };
        return out;
    }();
    return all;
}

const DamageKind* damageKind(const QString& name)
{
    // Exact name match, linear search. The returned pointer stays valid because the catalogue is a
    // static list that never changes.
    for (const DamageKind& kind : catalogue())
        if (kind.name == name)
            return &kind;
    return nullptr;
}

std::optional<Damaged> damage(const Fixture& fixture, const DamageKind& kind, quint32 seed)
{
    // All randomness comes from this generator, so the same fixture, kind and seed give the same
    // bytes and description each time.
    QRandomGenerator random(seed);
    // Each damage starts from a copy of the pristine file.
    Damaged out { fixture.pristine, {} };
    QStringList what;
    // No result when the kind found nothing to damage in this fixture.
    if (!kind.apply(fixture, out.bytes, random, what))
        return std::nullopt;
    out.description = what.join(QStringLiteral("; "));
    return out;
}

quint32 caseSeed(quint32 runSeed, const QString& kind, int number)
{
    // FNV-1a over the kind's name, mixed with the run's seed and the number.
    quint64 h = 14695981039346656037ull;
    for (char c : kind.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    // The run's seed fills the high 32 bits and the case number the low 32, so different runs or
    // numbers of one kind give different hashes.
    h ^= (quint64(runSeed) << 32) | quint32(number);
    // The shifts and multiply spread high bits into the low 32 kept below, so nearby numbers give
    // unrelated seeds.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return quint32(h);
}

} // namespace vrmx::test::oracle
