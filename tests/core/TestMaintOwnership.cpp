// The repair's rule of evidence, branch by branch, on small files the
// engine wrote and the test damaged by hand: which tree a page that two
// trees reach goes to (by the parent's bounds, by a witness, to none in a
// tie, whichever table comes first), a leaf copied over another, an index
// judged against its table before it is heard (agreeing, stale, another's,
// a damaged rowid given back, rows in the tree's gaps left alone), an index
// that shares a page, a tree that reaches a free page or does not read
// whole, the walk's check of a leaf out of its bounds, the first leaf under
// a page, and a leaf no tree reaches that a table's witness contradicts.
#include "maint/FilePages.h"
#include "maint/Ownership.h"
#include "support/EngineFile.h"
#include "support/MaintSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace vrmx::maint;
using vrmx::test::EngineFile;
using vrmx::test::Opened;

namespace {

constexpr int PageSize = 512;

QByteArray bigEndian(qint64 value, int size)
{
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

qint64 be(const QByteArray& bytes, int at, int size)
{
    qint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

// Two tables of one shape (a text key each, with its own unique index), a
// over several leaves, b beside it: "a" is the master table's first entry.
// b's rowids are a's, or from 10001 on.
class Pair {
public:
    explicit Pair(bool sameRowids, const QString& extra = QString())
        : path(dir.path() + QStringLiteral("/pair.db"))
    {
        EngineFile file(path);
        file.exec(QStringLiteral("PRAGMA page_size = %1").arg(PageSize));
        file.exec(QStringLiteral("CREATE TABLE a (x TEXT NOT NULL UNIQUE) STRICT"));
        file.exec(QStringLiteral("CREATE TABLE b (y TEXT NOT NULL UNIQUE) STRICT"));
        file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                 "INSERT INTO a (rowid, x) SELECT i, 'a-' || printf('%05d', i) FROM n"));
        file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                 "INSERT INTO b (rowid, y) SELECT i + %1, 'b-' || printf('%05d', i) FROM n")
                      .arg(sameRowids ? 0 : 10000));
        if (!extra.isEmpty())
            file.exec(extra);
        for (const QList<QVariant>& row : file.rows(QStringLiteral(
                 "SELECT type, name, tbl_name, coalesce(sql, ''), rootpage FROM sqlite_master ORDER BY rowid")))
            entries << SchemaEntry { row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
                row.at(3).toString(), quint32(row.at(4).toLongLong()) };
        const auto pagesOf = [&](const QString& name, const QString& type) {
            QList<qint64> out;
            for (const QList<QVariant>& row : file.rows(
                     QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = '%2' ORDER BY path")
                         .arg(name, type)))
                out << row.at(0).toLongLong();
            return out;
        };
        for (const QString& t : { QStringLiteral("a"), QStringLiteral("b") }) {
            leaves[t] = pagesOf(t, QStringLiteral("leaf"));
            for (const QList<QVariant>& row : file.rows(
                     QStringLiteral("SELECT ncell FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' ORDER BY path")
                         .arg(t)))
                cells[t] << row.at(0).toLongLong();
            indexLeaves[t] = pagesOf(QStringLiteral("sqlite_autoindex_%1_1").arg(t), QStringLiteral("leaf"));
        }
        free = file.number(QStringLiteral("PRAGMA freelist_count"));
    }

    int entryOf(const QString& name) const
    {
        for (qsizetype e = 0; e < entries.size(); ++e)
            if (entries.at(e).name == name)
                return int(e);
        qFatal("no entry %s", qPrintable(name));
    }
    quint32 root(const QString& name) const { return entries.at(entryOf(name)).rootPage; }

    std::vector<Ownership::Table> tables() const
    {
        TableShape shape;
        shape.columns = 1;
        shape.kinds = { TableShape::Kind::Text };
        std::vector<Ownership::Table> out;
        for (const QString& t : { QStringLiteral("a"), QStringLiteral("b") })
            out.push_back(
                { entryOf(t), shape, { { entryOf(QStringLiteral("sqlite_autoindex_%1_1").arg(t)), { 0 } } } });
        return out;
    }

    QByteArray page(qint64 number) const { return vrmx::test::bytesAt(path, (number - 1) * PageSize, PageSize); }
    void write(qint64 number, const QByteArray& bytes) const
    {
        vrmx::test::writeAt(path, (number - 1) * PageSize, bytes);
    }
    // Child `c` of interior page `number` (the right-most where c is its cell count).
    qint64 child(qint64 number, int c) const
    {
        const QByteArray p = page(number);
        const int cells = int(be(p, 3, 2));
        if (c == cells)
            return be(p, 8, 4);
        return be(p, int(be(p, 12 + 2 * c, 2)), 4);
    }
    void setChild(qint64 number, int c, qint64 to) const
    {
        const QByteArray p = page(number);
        const int cells = int(be(p, 3, 2));
        const int at = c == cells ? 8 : int(be(p, 12 + 2 * c, 2));
        vrmx::test::writeAt(path, (number - 1) * PageSize + at, bigEndian(to, 4));
    }
    // An index's leaves zeroed: it reads no more.
    void loseIndex(const QString& table) const
    {
        for (qint64 leaf : indexLeaves.value(table))
            write(leaf, QByteArray(PageSize, '\0'));
    }

    QTemporaryDir dir;
    QString path;
    QList<SchemaEntry> entries;
    QHash<QString, QList<qint64>> leaves;
    QHash<QString, QList<qint64>> indexLeaves;
    QHash<QString, QList<qint64>> cells; // per leaf, its rows
    qint64 free = 0;
};

// The file's pages read and given to their trees.
struct Owned {
    Opened opened;
    FilePages pages;
    Ownership owners;
    explicit Owned(const Pair& pair)
        : opened(pair.path)
        , pages(opened.fd)
        , owners(pages, pair.entries, pair.tables())
    {
    }
};

IndexJudgement judged(std::vector<std::pair<qint64, quint64>> rows, std::vector<std::pair<qint64, quint64>> entries,
    const QList<TableWalk::Gap>& gaps = {})
{
    std::vector<FilePages::IndexKey> keys;
    for (const auto& [rowid, hash] : entries)
        keys.push_back({ rowid, hash });
    std::sort(keys.begin(), keys.end());
    return judgeIndex(rows, keys, gaps);
}

} // namespace

Q_DECLARE_METATYPE(IndexJudgement::Verdict)

class TestMaintOwnership : public QObject {
    Q_OBJECT

private slots:
    // One table's child pointer sent to the other's third leaf: the page
    // goes to the tree whose parent's bounds its rows fit, then to the one
    // whose witness names them; where neither tells, to none.
    void aPageTwoTreesReachGoesToTheOneItFits_data()
    {
        QTest::addColumn<QString>("pointing");
        QTest::addColumn<bool>("sameRowids");
        QTest::addColumn<bool>("witnesses");
        QTest::addColumn<QString>("owner");
        QTest::newRow("bounds, witnesses") << "a" << false << true << "b";
        QTest::newRow("bounds alone") << "a" << false << false << "b";
        QTest::newRow("bounds alone, to the first entry") << "b" << false << false << "a";
        QTest::newRow("a witness") << "a" << true << true << "b";
        QTest::newRow("a witness, to the first entry") << "b" << true << true << "a";
        QTest::newRow("nothing tells") << "a" << true << false << "";
        QTest::newRow("nothing tells, the first entry pointing") << "b" << true << false << "";
    }
    void aPageTwoTreesReachGoesToTheOneItFits()
    {
        QFETCH(QString, pointing);
        QFETCH(bool, sameRowids);
        QFETCH(bool, witnesses);
        QFETCH(QString, owner);
        Pair pair(sameRowids);
        const QString other = pointing == QLatin1String("a") ? QStringLiteral("b") : QStringLiteral("a");
        const qint64 target = pair.leaves[other].at(2);
        pair.setChild(pair.root(pointing), 2, target);
        if (!witnesses) {
            pair.loseIndex(QStringLiteral("a"));
            pair.loseIndex(QStringLiteral("b"));
        }
        Owned owned(pair);
        const int expected = owner.isEmpty() ? FilePages::NoTree : pair.entryOf(owner);
        QCOMPARE(owned.pages.ownerOf(quint32(target)), expected);
        QVERIFY(owned.owners.conflicted(pair.entryOf(pointing)));
        QCOMPARE(owned.owners.conflicted(pair.entryOf(other)), owner.isEmpty());
        // The pointing table's walk takes the slot as a gap; its own leaf is
        // one no tree reaches.
        const TableWalk& walk = owned.owners.walk(pair.entryOf(pointing));
        QVERIFY(!walk.complete);
        QVERIFY(walk.foreign);
        QVERIFY(
            std::none_of(walk.cells.begin(), walk.cells.end(), [&](const TableCell& c) { return c.page == target; }));
        const std::vector<quint32>& orphans = owned.pages.unownedLeaves();
        QVERIFY(std::find(orphans.begin(), orphans.end(), quint32(pair.leaves[pointing].at(2))) != orphans.end());
        // A page given to no tree is sought among the leaves no tree reaches.
        QCOMPARE(std::find(orphans.begin(), orphans.end(), quint32(target)) != orphans.end(), owner.isEmpty());
    }

    // A leaf's bytes written over another table's leaf: the copy is the
    // other table's page reached through a wrong slot.
    void aLeafCopiedOverAnotherIsItsOriginals_data()
    {
        QTest::addColumn<bool>("sameRowids");
        QTest::addColumn<bool>("witnesses");
        QTest::addColumn<bool>("told");
        QTest::newRow("bounds") << false << false << true;
        QTest::newRow("a witness") << true << true << true;
        QTest::newRow("nothing tells") << true << false << false;
    }
    void aLeafCopiedOverAnotherIsItsOriginals()
    {
        QFETCH(bool, sameRowids);
        QFETCH(bool, witnesses);
        QFETCH(bool, told);
        Pair pair(sameRowids);
        const qint64 overwritten = pair.leaves[QStringLiteral("a")].at(1);
        const qint64 original = pair.leaves[QStringLiteral("b")].at(1);
        pair.write(overwritten, pair.page(original));
        if (!witnesses) {
            pair.loseIndex(QStringLiteral("a"));
            pair.loseIndex(QStringLiteral("b"));
        }
        Owned owned(pair);
        const int a = pair.entryOf(QStringLiteral("a"));
        const int b = pair.entryOf(QStringLiteral("b"));
        QCOMPARE(owned.owners.conflicted(a), told);
        QVERIFY(!owned.owners.conflicted(b));
        QCOMPARE(owned.pages.ownerOf(quint32(overwritten)), told ? b : a);
        const TableWalk& walk = owned.owners.walk(a);
        QCOMPARE(walk.complete, !told);
        QCOMPARE(qint64(owned.owners.walk(b).cells.size()), 400);
    }

    // An index is judged against the rows of its table's tree before it is
    // heard: (rowid, key) pairs against its entries.
    void anIndexIsJudgedAgainstItsTable_data()
    {
        using Rows = std::vector<std::pair<qint64, quint64>>;
        using V = IndexJudgement::Verdict;
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Rows>("entries");
        QTest::addColumn<V>("verdict");
        QTest::addColumn<QList<qint64>>("rowsUnmatched");
        QTest::addColumn<QList<qint64>>("entriesUnmatched");
        QTest::addColumn<qint64>("movedFrom");
        QTest::addColumn<qint64>("movedTo");
        const Rows three { { 1, 11 }, { 2, 12 }, { 3, 13 } };
        QTest::newRow("agreeing") << three << three << V::Witness << QList<qint64>() << QList<qint64>() << 0LL << 0LL;
        QTest::newRow("a stale page lacks a row") << three << Rows { { 1, 11 }, { 2, 12 } } << V::Stale
                                                  << QList<qint64> { 3 } << QList<qint64>() << 0LL << 0LL;
        QTest::newRow("a stale page holds a row deleted since") << Rows { { 1, 11 }, { 2, 12 } } << three << V::Stale
                                                                << QList<qint64>() << QList<qint64> { 3 } << 0LL << 0LL;
        QTest::newRow("another index's page") << three << Rows { { 1, 91 }, { 2, 92 } } << V::Other
                                              << QList<qint64> { 1, 2, 3 } << QList<qint64> { 1, 2 } << 0LL << 0LL;
        QTest::newRow("half agreeing is not most")
            << Rows { { 1, 11 }, { 2, 12 } } << Rows { { 1, 11 }, { 2, 99 } } << V::Other << QList<qint64> { 2 }
            << QList<qint64> { 2 } << 0LL << 0LL;
        QTest::newRow("a rowid damaged into a free one")
            << Rows { { 1, 11 }, { 2, 12 }, { 7, 13 } } << three << V::Witness << QList<qint64> { 7 }
            << QList<qint64> { 3 } << 7LL << 3LL;
        QTest::newRow("a rowid damaged into a held one")
            << Rows { { 1, 11 }, { 2, 12 }, { 2, 13 } } << three << V::Witness << QList<qint64> { 2 }
            << QList<qint64> { 3 } << 0LL << 0LL;
        QTest::newRow("entries in the tree's gaps are not judged")
            << Rows { { 1, 11 } } << three << V::Witness << QList<qint64>() << QList<qint64>() << 0LL << 0LL;
        QTest::newRow("a row older than a key column")
            << Rows { { 1, 11 }, { 2, 0 }, { 3, 13 } } << Rows { { 1, 11 }, { 2, 55 }, { 3, 13 } } << V::Witness
            << QList<qint64>() << QList<qint64>() << 0LL << 0LL;
        QTest::newRow("no rows, entries")
            << Rows {} << three << V::Other << QList<qint64>() << QList<qint64> { 1, 2, 3 } << 0LL << 0LL;
    }
    void anIndexIsJudgedAgainstItsTable()
    {
        using Rows = std::vector<std::pair<qint64, quint64>>;
        QFETCH(Rows, rows);
        QFETCH(Rows, entries);
        QFETCH(IndexJudgement::Verdict, verdict);
        QFETCH(QList<qint64>, rowsUnmatched);
        QFETCH(QList<qint64>, entriesUnmatched);
        QFETCH(qint64, movedFrom);
        QFETCH(qint64, movedTo);
        const QList<TableWalk::Gap> gaps
            = QTest::currentDataTag() == QLatin1String("entries in the tree's gaps are not judged")
            ? QList<TableWalk::Gap> { { 1, 3 } }
            : QList<TableWalk::Gap>();
        const IndexJudgement j = judged(rows, entries, gaps);
        QCOMPARE(j.verdict, verdict);
        QCOMPARE(QList<qint64>(j.rowsUnmatched.begin(), j.rowsUnmatched.end()), rowsUnmatched);
        QCOMPARE(QList<qint64>(j.entriesUnmatched.begin(), j.entriesUnmatched.end()), entriesUnmatched);
        QCOMPARE(j.moves.size(), size_t(movedFrom != 0));
        if (movedFrom != 0)
            QCOMPARE(j.moves.at(movedFrom), movedTo);
    }

    // What a table's witnesses say of a row: every witness names its key
    // under its rowid, or under one other, or not at all.
    void aWitnessSaysWhereARowBelongs_data()
    {
        QTest::addColumn<qint64>("rowid");
        QTest::addColumn<QList<quint64>>("keys");
        QTest::addColumn<int>("says");
        QTest::addColumn<qint64>("to");
        using S = Witness::Says;
        QTest::newRow("named") << 2LL << QList<quint64> { 12, 22 } << int(S::Named) << 0LL;
        QTest::newRow("moved") << 9LL << QList<quint64> { 13, 23 } << int(S::Moved) << 3LL;
        QTest::newRow("held nowhere") << 2LL << QList<quint64> { 77, 22 } << int(S::Foreign) << 0LL;
        QTest::newRow("named by one, elsewhere by the other")
            << 2LL << QList<quint64> { 12, 23 } << int(S::Foreign) << 0LL;
        QTest::newRow("no key to ask") << 2LL << QList<quint64> { 0, 0 } << int(S::Unknown) << 0LL;
    }
    void aWitnessSaysWhereARowBelongs()
    {
        QFETCH(qint64, rowid);
        QFETCH(QList<quint64>, keys);
        QFETCH(int, says);
        QFETCH(qint64, to);
        const std::vector<FilePages::IndexKey> first { { 1, 11 }, { 2, 12 }, { 3, 13 } };
        const std::vector<FilePages::IndexKey> second { { 1, 21 }, { 2, 22 }, { 3, 23 } };
        const std::vector<std::pair<qint64, quint64>> rowsFirst { { 1, 11 }, { 2, 12 }, { 3, 13 } };
        const std::vector<std::pair<qint64, quint64>> rowsSecond { { 1, 21 }, { 2, 22 }, { 3, 23 } };
        const Witness witness({ judgeIndex(rowsFirst, first, {}), judgeIndex(rowsSecond, second, {}) },
            { std::make_shared<const std::vector<FilePages::IndexKey>>(first),
                std::make_shared<const std::vector<FilePages::IndexKey>>(second) });
        qint64 where = 0;
        QCOMPARE(int(witness.says({ rowid, { keys.at(0), keys.at(1) } }, &where)), says);
        if (says == int(Witness::Says::Moved))
            QCOMPARE(where, to);
    }

    // An index one of whose pages another index's tree reaches, a tree that
    // reaches a free page, a tree one of whose leaves does not read.
    void aTreeThatIsNotWholeIsConflicted_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("an index sharing a page") << "shared index page";
        QTest::newRow("a free page") << "free page";
        QTest::newRow("a leaf that does not read") << "zeroed leaf";
        QTest::newRow("a leaf out of its bounds") << "out of bounds";
    }
    void aTreeThatIsNotWholeIsConflicted()
    {
        QFETCH(QString, damage);
        Pair pair(false,
            QStringLiteral("CREATE TABLE c (z TEXT); "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "INSERT INTO c SELECT hex(randomblob(20)) FROM n; DROP TABLE c;"));
        QVERIFY(pair.free > 3);
        const int a = pair.entryOf(QStringLiteral("a"));
        const int aIndex = pair.entryOf(QStringLiteral("sqlite_autoindex_a_1"));
        const int bIndex = pair.entryOf(QStringLiteral("sqlite_autoindex_b_1"));
        qint64 freePage = 0;
        if (damage == QLatin1String("shared index page")) {
            pair.setChild(
                pair.root(QStringLiteral("sqlite_autoindex_b_1")), 0, pair.indexLeaves[QStringLiteral("a")].first());
        } else if (damage == QLatin1String("free page")) {
            // The first trunk's first leaf.
            const qint64 trunk = be(pair.page(1), 32, 4);
            freePage = be(pair.page(trunk), 8, 4);
            pair.setChild(pair.root(QStringLiteral("a")), 2, freePage);
        } else if (damage == QLatin1String("zeroed leaf")) {
            pair.write(pair.leaves[QStringLiteral("a")].at(2), QByteArray(PageSize, '\0'));
        } else {
            pair.setChild(pair.root(QStringLiteral("a")), 2, pair.leaves[QStringLiteral("a")].at(5));
        }
        Owned owned(pair);
        if (damage == QLatin1String("shared index page")) {
            QVERIFY(owned.owners.conflicted(aIndex));
            QVERIFY(owned.owners.conflicted(bIndex));
            QVERIFY(!owned.owners.conflicted(a));
            QVERIFY(!owned.owners.witness(a).any());
            QVERIFY(!owned.owners.witness(pair.entryOf(QStringLiteral("b"))).any());
            return;
        }
        QVERIFY(owned.owners.conflicted(a));
        QVERIFY(!owned.owners.conflicted(aIndex));
        const TableWalk& walk = owned.owners.walk(a);
        QVERIFY(!walk.complete);
        QCOMPARE(walk.foreign, damage != QLatin1String("zeroed leaf"));
        if (freePage != 0)
            QCOMPARE(owned.pages.ownerOf(quint32(freePage)), -1);
        // Every row of the tree's other leaves, each once; the gap's leaf
        // is one no tree reaches (or lost), and a's witness stands.
        QCOMPARE(qint64(walk.cells.size()), 400 - pair.cells[QStringLiteral("a")].at(2));
        QVERIFY(owned.owners.witness(a).any());
    }

    // The first leaf under a page: by each inner page's first child.
    void theFirstLeafIsTheLeftmost()
    {
        Pair pair(false);
        Opened opened(pair.path);
        const FilePages pages(opened.fd);
        QCOMPARE(pages.firstLeaf(pair.root(QStringLiteral("a"))),
            std::optional<quint32>(quint32(pair.leaves[QStringLiteral("a")].first())));
        QCOMPARE(pages.firstLeaf(quint32(pair.leaves[QStringLiteral("b")].at(3))),
            std::optional<quint32>(quint32(pair.leaves[QStringLiteral("b")].at(3))));
    }

    // A leaf no tree reaches goes to a table that lost the pages of its
    // rowids only where that table's witness does not contradict its rows.
    void aLeafATablesWitnessContradictsIsNotItsRows_data()
    {
        QTest::addColumn<bool>("ownLeaf");
        QTest::newRow("the table's own leaf") << true;
        QTest::newRow("another table's rows under its rowids") << false;
    }
    void aLeafATablesWitnessContradictsIsNotItsRows()
    {
        QFETCH(bool, ownLeaf);
        Pair pair(true);
        const int a = pair.entryOf(QStringLiteral("a"));
        const qint64 lost = pair.leaves[QStringLiteral("a")].at(3);
        const QByteArray leaf = ownLeaf ? pair.page(lost) : pair.page(pair.leaves[QStringLiteral("b")].at(3));
        // a's pointer to the leaf lost, the leaf's bytes elsewhere: over a
        // page past the file's end of the trees.
        pair.setChild(pair.root(QStringLiteral("a")), 3, 100000);
        const qint64 elsewhere = QFileInfo(pair.path).size() / PageSize + 1;
        pair.write(elsewhere, leaf);
        pair.write(lost, QByteArray(PageSize, '\0'));
        vrmx::test::writeAt(pair.path, 28, bigEndian(elsewhere, 4));
        Owned owned(pair);
        QVERIFY(owned.owners.witness(a).any());
        owned.owners.placeLeaves({ a, pair.entryOf(QStringLiteral("b")) });
        const std::vector<TableCell>& found = owned.owners.found(a);
        QCOMPARE(qint64(found.size()), ownLeaf ? pair.cells[QStringLiteral("a")].at(3) : 0);
        QVERIFY(owned.owners.found(pair.entryOf(QStringLiteral("b"))).empty());
    }
};

QTEST_GUILESS_MAIN(TestMaintOwnership)
#include "TestMaintOwnership.moc"
