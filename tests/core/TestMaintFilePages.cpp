// The repair's reader of a database file's pages, held against the engine
// that wrote them: every row under its rowid with its values, whatever the
// page size, records longer than a page or just as long as a leaf holds
// whole, rows older than a column; the page size found where the header's
// is damaged; a walk that ends where damaged pointers lead in a loop;
// values past a lost overflow page marked lost.
#include "maint/FilePages.h"
#include "support/EngineFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

using namespace vrmx::maint;
using vrmx::test::EngineFile;
using vrmx::test::Opened;

namespace {

// A value read from the pages as the engine's column gives it: a column
// the record does not hold takes the column's default (here Null).
QVariant asEngine(const RecordValue* value, bool real)
{
    if (!value)
        return QVariant();
    switch (value->type) {
    case RecordValue::Type::Integer:
        return real ? QVariant(double(value->integer)) : QVariant(value->integer);
    case RecordValue::Type::Real:
        return QVariant(value->real);
    case RecordValue::Type::Text:
        return QVariant(QString::fromUtf8(value->bytes));
    case RecordValue::Type::Blob:
        return QVariant(value->bytes);
    case RecordValue::Type::Null:
        break;
    }
    return QVariant();
}

TableShape shapeOf(int columns)
{
    TableShape shape;
    shape.columns = columns;
    return shape;
}

void writeAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
        qFatal("cannot write");
}

QByteArray bigEndian(qint64 value, int size)
{
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

// A table of many rows of every kind of value over several levels of
// pages, some rows older than its last column, some too long for a page.
void fill(EngineFile& file, int pageSize)
{
    file.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
    file.exec(QStringLiteral("CREATE TABLE t (a INTEGER, b REAL, c TEXT, d BLOB)"));
    file.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO t (rowid, a, b, c, d) SELECT i * 3 - 4000, i * 1000003 - 1500000000, i / 7.0, "
        "'文字' || i, CASE WHEN i % 97 = 0 THEN zeroblob(i * 3) WHEN i % 5 = 0 THEN NULL ELSE x'00ff' END FROM n"));
    file.exec(QStringLiteral("ALTER TABLE t ADD COLUMN e TEXT"));
    file.exec(QStringLiteral("INSERT INTO t (rowid, a, e) VALUES (99999, 1, 'later')"));
    file.exec(QStringLiteral("DELETE FROM t WHERE rowid % 11 = 0 OR rowid BETWEEN 1000 AND 3000"));
    file.exec(QStringLiteral("CREATE INDEX t_c ON t (c, a)"));
}

} // namespace

class TestMaintFilePages : public QObject {
    Q_OBJECT

private slots:
    void readsEveryRowAsTheEngineWroteIt_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("512") << 512;
        QTest::newRow("4096") << 4096;
        QTest::newRow("65536") << 65536;
    }
    void readsEveryRowAsTheEngineWroteIt()
    {
        QFETCH(int, pageSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        EngineFile file(path);
        fill(file, pageSize);
        const quint32 root
            = quint32(file.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't'")));
        const quint32 indexRoot
            = quint32(file.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't_c'")));
        const QList<QList<QVariant>> expected = file.rows(QStringLiteral("SELECT rowid, * FROM t ORDER BY rowid"));
        const qint64 free = file.number(QStringLiteral("PRAGMA freelist_count"));

        Opened opened(path);
        FilePages pages(opened.fd);
        QCOMPARE(pages.pageSize(), pageSize);
        QCOMPARE(pages.header(), pages.mendedHeader());
        const TableWalk walk = pages.walkTable(root, shapeOf(5));
        QVERIFY(walk.complete);
        QCOMPARE(walk.held, qint64(expected.size()));
        QCOMPARE(qint64(walk.cells.size()), qint64(expected.size()));
        for (size_t i = 0; i < walk.cells.size(); ++i) {
            const std::optional<FilePages::Row> row = pages.row(walk.cells[i]);
            QVERIFY(row && !row->anyLost);
            QList<QVariant> read { row->rowid };
            for (int c = 0; c < 5; ++c)
                read << asEngine(c < row->values.size() ? &row->values.at(c) : nullptr, c == 1);
            QCOMPARE(read, expected.at(qsizetype(i)));
        }
        QCOMPARE(
            pages.indexKeys(indexRoot).value_or(std::vector<FilePages::IndexKey>()).size(), size_t(expected.size()));
        const std::optional<std::vector<quint32>> freePages = pages.freePages();
        QVERIFY(freePages);
        QCOMPARE(qint64(freePages->size()), free);
    }

    // Records whose payload is 36, 35 and 34 bytes short of a page's usable
    // size: the first two stand whole on their leaf, the last spills its
    // end onto an overflow page; each reads as the engine wrote it.
    void payloadsAtTheLeafsLimitRead_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("512") << 512;
        QTest::newRow("4096") << 4096;
        QTest::newRow("65536") << 65536;
    }
    void payloadsAtTheLeafsLimitRead()
    {
        QFETCH(int, pageSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        EngineFile filled(path);
        filled.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        filled.exec(QStringLiteral("CREATE TABLE p (b BLOB)"));
        const int usable = pageSize;
        // A payload of one blob: the header's size, the blob's serial type, the blob.
        const auto varintLength = [](qint64 v) { return v < 128 ? 1 : v < 16384 ? 2 : 3; };
        QList<qint64> sizes;
        for (int shortBy : { 36, 35, 34 }) {
            const qint64 payload = usable - shortBy;
            qint64 blob = payload - 2;
            while (1 + varintLength(blob * 2 + 12) + blob != payload)
                --blob;
            sizes << blob;
            filled.exec(QStringLiteral("INSERT INTO p VALUES (randomblob(%1))").arg(blob));
        }
        const QList<QList<QVariant>> spills
            = filled.rows(QStringLiteral("SELECT count(*) FROM dbstat WHERE name = 'p' AND pagetype = 'overflow'"));
        QCOMPARE(spills.value(0).value(0).toInt(), 1);
        const quint32 root
            = quint32(filled.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'p'")));
        const QList<QList<QVariant>> expected = filled.rows(QStringLiteral("SELECT rowid, b FROM p ORDER BY rowid"));
        filled.close();

        Opened opened(path);
        FilePages pages(opened.fd);
        QCOMPARE(pages.usableSize(), usable);
        const TableWalk walk = pages.walkTable(root, shapeOf(1));
        QVERIFY(walk.complete);
        QCOMPARE(walk.cells.size(), size_t(3));
        for (size_t i = 0; i < walk.cells.size(); ++i) {
            const std::optional<FilePages::Row> row = pages.row(walk.cells[i]);
            QVERIFY(row && !row->anyLost && row->values.size() == 1);
            QCOMPARE(row->values.at(0).bytes.size(), sizes.at(qsizetype(i)));
            QCOMPARE(QVariant(row->values.at(0).bytes), expected.at(qsizetype(i)).at(1));
        }
    }

    // A damaged page size field: the size under which the master table
    // reads is found, the header mended with it.
    void thePageSizeIsFoundFromThePages_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("field");
        QTest::newRow("4096 as 1024") << 4096 << 1024;
        QTest::newRow("4096 as 768") << 4096 << 768;
        QTest::newRow("1024 as 8192") << 1024 << 8192;
        QTest::newRow("65536 as 0") << 65536 << 0;
        QTest::newRow("512 as 65536") << 512 << 1;
    }
    void thePageSizeIsFoundFromThePages()
    {
        QFETCH(int, pageSize);
        QFETCH(int, field);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        EngineFile file(path);
        fill(file, pageSize);
        for (int t = 0; t < 30; ++t)
            file.exec(
                QStringLiteral("CREATE TABLE t%1 (a TEXT, b INTEGER, c BLOB, d TEXT, e TEXT, f TEXT, g TEXT)").arg(t));
        file.close();
        QByteArray pristine;
        {
            Opened opened(path);
            pristine = FilePages(opened.fd).header();
        }
        writeAt(path, 16, bigEndian(field, 2));
        Opened opened(path);
        FilePages pages(opened.fd);
        QCOMPARE(pages.pageSize(), pageSize);
        QCOMPARE(pages.mendedHeader(), pristine);
    }

    // An index reads where its entries stand in its order, whichever the
    // collation (texts that differ in the case of their letters stand apart
    // in the two), and not where two of them stand the wrong way round.
    void anIndexReadsInItsOrder_data()
    {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<bool>("swapped");
        QTest::addColumn<bool>("reads");
        QTest::newRow("by bytes") << "BINARY" << false << true;
        QTest::newRow("letters alike in either case") << "NOCASE" << false << true;
        QTest::newRow("two entries swapped") << "NOCASE" << true << false;
    }
    void anIndexReadsInItsOrder()
    {
        QFETCH(QString, collation);
        QFETCH(bool, swapped);
        QFETCH(bool, reads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("order.db"));
        qint64 root = 0;
        {
            EngineFile file(path);
            file.exec(QStringLiteral("PRAGMA page_size = 1024"));
            file.exec(QStringLiteral("CREATE TABLE t (c TEXT)"));
            file.exec(QStringLiteral("INSERT INTO t VALUES ('alpha'), ('Beta'), ('gamma'), ('Delta'), ('epsilon')"));
            file.exec(QStringLiteral("CREATE INDEX i ON t (c COLLATE %1)").arg(collation));
            root = file.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'i'"));
        }
        if (swapped) {
            // The first and the last cell pointer of the index's one page
            // exchanged: "gamma" before "Beta" in either order.
            const qint64 at = (root - 1) * 1024 + 8;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(at));
            const QByteArray pointers = f.read(10);
            QVERIFY(f.seek(at));
            f.write(pointers.mid(8, 2) + pointers.mid(2, 6) + pointers.mid(0, 2));
        }
        Opened opened(path);
        const FilePages pages(opened.fd);
        QCOMPARE(pages.indexKeys(quint32(root)).has_value(), reads);
        if (reads)
            QCOMPARE(pages.indexKeys(quint32(root))->size(), size_t(5));
    }

    // Pointers damaged into a loop (an inner page's child that is the root
    // itself): every walk ends, and says it did not read the tree whole.
    void aLoopOfPagesEndsTheWalk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        EngineFile file(path);
        fill(file, 1024);
        const qint64 root = file.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't'"));
        const qint64 indexRoot = file.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't_c'"));
        file.close();
        // Each root's last child: the root itself.
        for (const qint64 page : { root, indexRoot })
            writeAt(path, (page - 1) * 1024 + 8, bigEndian(page, 4));

        Opened opened(path);
        FilePages pages(opened.fd);
        const TableWalk walk = pages.walkTable(quint32(root), shapeOf(5));
        QVERIFY(!walk.complete);
        QVERIFY(!walk.cells.empty());
        QVERIFY(!pages.treePages(quint32(root)).complete);
        QCOMPARE(pages.indexKeys(quint32(indexRoot)), std::nullopt);
    }

    // An overflow page lost: the values whose bytes lay on it or after are
    // marked lost, the others read.
    void valuesPastALostOverflowPageAreLost()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        EngineFile file(path);
        file.exec(QStringLiteral("PRAGMA page_size = 1024"));
        file.exec(QStringLiteral("CREATE TABLE p (a TEXT, b BLOB, c TEXT, d INTEGER)"));
        file.exec(QStringLiteral("INSERT INTO p VALUES ('前', randomblob(5000), 'after', 7)"));
        const qint64 root = file.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'p'"));
        const QList<QList<QVariant>> overflow = file.rows(
            QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'p' AND pagetype = 'overflow' ORDER BY path"));
        QVERIFY(overflow.size() > 3);
        file.close();
        writeAt(path, (overflow.at(2).at(0).toLongLong() - 1) * 1024, QByteArray(1024, '\0'));

        Opened opened(path);
        FilePages pages(opened.fd);
        const TableWalk walk = pages.walkTable(quint32(root), shapeOf(4));
        QVERIFY(walk.complete);
        QCOMPARE(walk.cells.size(), size_t(1));
        const std::optional<FilePages::Row> row = pages.row(walk.cells.front());
        QVERIFY(row && row->anyLost);
        QCOMPARE(row->values.size(), 4);
        QCOMPARE(row->values.at(0).bytes, QByteArray("前"));
        QVERIFY(!row->values.at(0).lost);
        QVERIFY(row->values.at(1).lost && row->values.at(1).type == RecordValue::Type::Blob);
        QVERIFY(row->values.at(2).lost && row->values.at(2).type == RecordValue::Type::Text);
        QVERIFY(row->values.at(3).lost);
    }

    // The root of a table lost: its leaves are found by the pass over the
    // pages that no tree reaches.
    void leavesUnderALostRootAreFound()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        EngineFile file(path);
        fill(file, 1024);
        const qint64 root = file.number(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't'"));
        const qint64 rows = file.number(QStringLiteral("SELECT count(*) FROM t"));
        const QList<QList<QVariant>> indexPages
            = file.rows(QStringLiteral("SELECT pageno FROM dbstat WHERE name IN ('t_c', 'sqlite_schema')"));
        file.close();
        writeAt(path, (root - 1) * 1024, QByteArray(1024, '\0'));

        Opened opened(path);
        FilePages pages(opened.fd);
        const TableWalk walk = pages.walkTable(quint32(root), shapeOf(5));
        QVERIFY(!walk.complete);
        QVERIFY(walk.cells.empty());
        QCOMPARE(walk.gaps.size(), 1);
        for (const QList<QVariant>& page : indexPages)
            pages.markOwned(quint32(page.at(0).toLongLong()));
        pages.markFree(*pages.freePages());
        qint64 found = 0;
        for (quint32 leaf : pages.unownedLeaves())
            found += qint64(pages.leafCells(leaf, shapeOf(5)).size());
        QCOMPARE(found, rows);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestMaintFilePages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestMaintFilePages.moc"
