// The repair held against a corpus of damaged copies of one small database
// (pages of 512 bytes: tables three levels deep, pictures on overflow
// pages, deleted rows and free pages), each case from a fixed seed: every
// kind of page (a table's root, inner page and leaf, an index's, an
// overflow page, the freelist's, the master table's first and later pages)
// under every kind of damage (bytes 8 to 400, the page zeroed, random
// bytes, one byte), the header's fields, the file cut short, damage in two
// and four places at once, and pages or rowids that stand for others (a
// pointer at another table's leaf, a leaf written over another table's, a
// rowid changed into the next record's); a leaf of the goods records, whose
// lines, stock rows and components stay; definitions damaged (a stored
// query's text, the master table's leaf of index and query definitions
// zeroed, a table's cell lost), which the program's own replace. Against
// the pristine content, each repaired file holds no row the damaged file
// did not nor another table's row, changes no row but one whose own bytes
// were damaged, gives back every row of an intact leaf under its rowid (but
// one whose document was lost), holds every definition as it was, passes
// the engine's checks, and tells what each table lost exactly (some rows
// only where no page of the table tells); the damaged file is kept, the
// user's alone. Only a file whose first page cannot be read is refused, the
// file untouched.
#include "core/Database.h"
#include "core/Session.h"
#include "maint/Repair.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace vrmx;
using namespace vrmx::test;
using maint::RepairOutcome;

namespace {

const QString Lines = QStringLiteral("库存业务货品明细");
const QString Documents = QStringLiteral("库存业务");

const QString UnreadableMaster = QStringLiteral("数据库文件有错误：\n数据库的表目录已损坏，读不出表和索引的定义，"
                                                "数据库没有改动。\n\n请用“数据恢复”从备份中恢复数据。");

// A read-only connection of the test's own on a file.
class Reader {
public:
    explicit Reader(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Reader() { sqlite3_close_v2(m_handle); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Each row of a select, its columns joined by tabs.
    QStringList rows(const QString& sql, const QString& parameter = QString()) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_handle));
        const QByteArray bound = parameter.toUtf8();
        if (!parameter.isNull())
            sqlite3_bind_text(s, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        QStringList out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
            out << columns.join(u'\t');
        }
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* m_handle = nullptr;
};

struct Row {
    QString text;
    qint64 leaf = 0;
    QList<qint64> overflow;
};

struct Reference {
    QStringList from;
    QString table;
    QStringList to;
};

// A table's rows by rowid, each as text, from a file.
QMap<qint64, QString> rowsOf(const Reader& file, const QString& table)
{
    QStringList columns;
    for (const QString& column : file.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), table))
        columns << QStringLiteral("quote(\"%1\")").arg(column);
    QMap<qint64, QString> out;
    for (const QString& row : file.rows(QStringLiteral("SELECT rowid, %1 FROM \"%2\" ORDER BY rowid")
                                            .arg(columns.join(QStringLiteral(" || '|' || ")), table)))
        out.insert(row.section(u'\t', 0, 0).toLongLong(), row.section(u'\t', 1));
    return out;
}

// The pristine database and where each of its rows stands.
struct Pristine {
    QByteArray bytes;
    int pageSize = 0;
    QStringList tables;
    QMap<QString, QMap<qint64, Row>> rows;
    // The table each row's text belongs to; empty where two tables hold it.
    QHash<QString, QString> tableOf;
    QHash<qint64, QString> owner; // page → its tree ("sqlite_schema" for the master table)
    QMap<QString, QStringList> indexes; // table → its indexes
    QMap<QString, QList<Reference>> references;
    QList<qint64> freeTrunks;
    QList<qint64> freeLeaves;

    QList<qint64> pagesOf(const QString& tree) const
    {
        QList<qint64> out;
        for (auto it = owner.cbegin(); it != owner.cend(); ++it)
            if (it.value() == tree)
                out << it.key();
        std::sort(out.begin(), out.end());
        return out;
    }

    void read(const QString& path)
    {
        bytes = bytesOf(path);
        pageSize = pageSizeOf(path);
        Reader file(path);
        tables = file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
        for (const QString& row : file.rows(QStringLiteral("SELECT pageno, name FROM dbstat")))
            owner.insert(row.section(u'\t', 0, 0).toLongLong(), row.section(u'\t', 1));
        for (const QString& table : std::as_const(tables)) {
            indexes[table] = file.rows(QStringLiteral("SELECT name FROM pragma_index_list(?)"), table);
            QMap<qint64, QString> texts = rowsOf(file, table);
            // The rows of the leaves in key order, and the overflow pages of
            // each cell by its leaf's path.
            QMap<QString, QList<qint64>> overflow;
            QList<std::pair<qint64, QString>> leaves;
            for (const QString& row : file.rows(
                     QStringLiteral("SELECT pageno, pagetype, path FROM dbstat WHERE name = ? ORDER BY path"), table)) {
                const QStringList parts = row.split(u'\t');
                if (parts[1] == QLatin1String("leaf"))
                    leaves << std::pair { parts[0].toLongLong(), parts[2] };
                else if (parts[1] == QLatin1String("overflow"))
                    overflow[parts[2].section(u'+', 0, 0)] << parts[0].toLongLong();
            }
            auto text = texts.cbegin();
            for (const auto& [leaf, path] : leaves) {
                const int cells = file.rows(QStringLiteral("SELECT ncell FROM dbstat WHERE pageno = %1").arg(leaf))
                                      .value(0)
                                      .toInt();
                for (int c = 0; c < cells && text != texts.cend(); ++c, ++text)
                    rows[table].insert(text.key(),
                        Row { text.value(), leaf,
                            overflow.value(path + QStringLiteral("%1").arg(c, 3, 16, QLatin1Char('0'))) });
            }
            if (rows[table].size() != texts.size())
                qFatal("the rows of %s do not match their leaves", qPrintable(table));
            for (const QString& text : std::as_const(texts)) {
                const auto known = tableOf.constFind(text);
                tableOf.insert(text, known == tableOf.constEnd() || *known == table ? table : QString());
            }
            QMap<int, Reference> byId;
            for (const QString& row : file.rows(
                     QStringLiteral("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?)"), table)) {
                const QStringList parts = row.split(u'\t');
                Reference& r = byId[parts[0].toInt()];
                r.table = parts[1];
                r.from << parts[2];
                r.to << parts[3];
            }
            references[table] = byId.values();
        }
        // The freelist, from the header on.
        const auto be32 = [&](qint64 at) {
            return qint64(quint8(bytes[at]) << 24 | quint8(bytes[at + 1]) << 16 | quint8(bytes[at + 2]) << 8
                | quint8(bytes[at + 3]));
        };
        for (qint64 trunk = be32(32); trunk != 0;) {
            freeTrunks << trunk;
            const qint64 base = (trunk - 1) * pageSize;
            for (qint64 l = 0; l < be32(base + 4); ++l)
                freeLeaves << be32(base + 8 + 4 * l);
            trunk = be32(base);
        }
    }
};

QByteArray bigEndian(qint64 value, int size)
{
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

int modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestMaintRepairCorpus : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_pristinePath;
    Pristine m_pristine;

    // A page of each kind the corpus damages.
    QHash<QString, qint64> m_pages;
    // The page of each table's cell in the master table, and the master
    // table's inner pages.
    QHash<QString, qint64> m_masterCellPage;
    QSet<qint64> m_masterInner;

    // The leaf pages of a table or index of the pristine file in key order, and its root.
    QList<qint64> leavesOf(const QString& name) const
    {
        QList<qint64> out;
        for (const QString& page :
            Reader(m_pristinePath)
                .rows(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"),
                    name))
            out << page.toLongLong();
        return out;
    }
    qint64 rootOf(const QString& name) const
    {
        return Reader(m_pristinePath)
            .rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), name)
            .value(0)
            .toLongLong();
    }

    // The damage of `kind` to page `page` of the file, from `random`.
    void damage(QByteArray& bytes, qint64 page, const QString& kind, QRandomGenerator& random) const
    {
        const int size = m_pristine.pageSize;
        const qint64 base = (page - 1) * size;
        if (kind == QLatin1String("bytes 8-400")) {
            bytes.replace(base + 8, 393, QByteArray(393, '\x5a'));
        } else if (kind == QLatin1String("zeroed")) {
            bytes.replace(base, size, QByteArray(size, '\0'));
        } else if (kind == QLatin1String("random bytes")) {
            const int from = int(random.bounded(size));
            const int length = 1 + int(random.bounded(size - from));
            for (int i = 0; i < length; ++i)
                bytes[base + from + i] = char(random.bounded(256));
        } else {
            const int at = int(random.bounded(size));
            bytes[base + at] = char(quint8(bytes[base + at]) ^ (1 + random.bounded(255)));
        }
    }

    // The master table's cells on page `page` (one of its leaves): where
    // each one's record header starts, and the kind and name it defines.
    struct MasterCell {
        qint64 typesAt = 0;
        QString type;
        QString name;
    };
    QList<MasterCell> masterCells(qint64 page) const
    {
        const QByteArray& bytes = m_pristine.bytes;
        const qint64 base = (page - 1) * m_pristine.pageSize;
        qint64 at = 0;
        const auto varint = [&] {
            quint64 value = 0;
            for (int i = 0; i < 9; ++i) {
                const quint8 b = quint8(bytes[at++]);
                if (i == 8)
                    return value << 8 | b;
                value = value << 7 | (b & 0x7f);
                if (!(b & 0x80))
                    break;
            }
            return value;
        };
        QList<MasterCell> out;
        const int cells = quint8(bytes[base + 3]) << 8 | quint8(bytes[base + 4]);
        for (int c = 0; c < cells; ++c) {
            at = base + (quint8(bytes[base + 8 + 2 * c]) << 8 | quint8(bytes[base + 9 + 2 * c]));
            varint(); // the payload's size
            varint(); // the rowid
            const qint64 record = at;
            const qint64 header = qint64(varint());
            const qint64 types = at;
            const qint64 typeBytes = qint64(varint() - 13) / 2;
            const qint64 nameBytes = qint64(varint() - 13) / 2;
            const qint64 values = record + header;
            out << MasterCell { types, QString::fromUtf8(bytes.mid(values, typeBytes)),
                QString::fromUtf8(bytes.mid(values + typeBytes, nameBytes)) };
        }
        return out;
    }

    // A definition damaged: "SELECT" of a stored query made "SELEKT"; the
    // master table's leaf that defines indexes and queries alone zeroed;
    // the goods table's cell given a serial type the format keeps for itself.
    void damageDefinition(QByteArray& bytes, const QString& damage) const
    {
        if (damage == QLatin1String("stored query text")) {
            const QByteArray text = QStringLiteral("CREATE VIEW 采购退货金额查询 AS\nSELECT").toUtf8();
            const qsizetype at = bytes.indexOf(text);
            QVERIFY(at > 0);
            bytes.replace(at + text.size() - 6, 6, "SELEKT");
            return;
        }
        for (qint64 page : m_pristine.pagesOf(QStringLiteral("sqlite_schema"))) {
            if (page == 1 || quint8(bytes[(page - 1) * m_pristine.pageSize]) != 0x0d)
                continue;
            const QList<MasterCell> cells = masterCells(page);
            QSet<QString> types;
            for (const MasterCell& cell : cells) {
                types << cell.type;
                if (damage == QLatin1String("table cell") && cell.name == QStringLiteral("货品资料")) {
                    bytes[cell.typesAt] = '\x0a';
                    return;
                }
            }
            if (damage == QLatin1String("index and query leaf")
                && types == QSet<QString> { QStringLiteral("index"), QStringLiteral("view") }) {
                bytes.replace(
                    (page - 1) * m_pristine.pageSize, m_pristine.pageSize, QByteArray(m_pristine.pageSize, '\0'));
                return;
            }
        }
        QFAIL("no such definition");
    }

private slots:
    void initTestCase()
    {
        m_pristinePath = m_dir.filePath(QStringLiteral("pristine.mdb"));
        {
            TestDb t;
            manyDocuments(300);
            // Pictures of some goods items, each on a chain of overflow pages.
            for (int g = 0; g < 50; g += 6) {
                QByteArray picture(900 + 150 * g, Qt::Uninitialized);
                for (qsizetype i = 0; i < picture.size(); ++i)
                    picture[i] = char((i * (g + 3)) % 251);
                db::exec(QStringLiteral("UPDATE 货品资料 SET 图片 = ? WHERE 货品编码 = ?"),
                    { picture, QStringLiteral("M%1").arg(g, 3, 10, QLatin1Char('0')) });
            }
            db::exec(QStringLiteral("INSERT INTO 公司资料 (rowid, 公司名称) VALUES (5, '某公司')"));
            // Units and categories: two tables whose records are of one
            // shape, over several leaves each.
            db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                    "INSERT INTO 计量单位 SELECT printf('U%05d', i) FROM n"));
            db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                                    "INSERT INTO 货品类别 SELECT printf('C%05d', i) FROM n"));
            Database::instance().execScript(QStringLiteral("PRAGMA page_size = 512; VACUUM;"));
            // Gaps in the rowids, and pages made free with the rows they held.
            db::exec(QStringLiteral("DELETE FROM 库存业务货品明细 WHERE rowid % 7 = 0"));
            db::exec(QStringLiteral("DELETE FROM 库存业务 WHERE 单号 BETWEEN 'CG-2024-000200' AND 'CG-2024-000229'"));
            QVERIFY(sound());
            Database::instance().close();
            QVERIFY(QFile::copy(t.path(), m_pristinePath));
        }
        m_pristine.read(m_pristinePath);
        QCOMPARE(m_pristine.pageSize, 512);
        const QList<qint64> inner = [&] {
            Reader file(m_pristinePath);
            QList<qint64> out;
            for (const QString& p : file.rows(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = "
                                                             "'internal' AND path <> '/' ORDER BY path"),
                     Lines))
                out << p.toLongLong();
            return out;
        }();
        QVERIFY2(!inner.isEmpty(), "the lines are not three levels deep");
        const auto middleLeaf = [&](const QString& name) {
            const QList<qint64> leaves = leavesOf(name);
            return leaves.value(leaves.size() / 2);
        };
        QList<qint64> pictures;
        for (const Row& row : std::as_const(m_pristine.rows[QStringLiteral("货品资料")]))
            if (row.overflow.size() > 1)
                pictures << row.overflow.at(1);
        QVERIFY(!pictures.isEmpty() && !m_pristine.freeTrunks.isEmpty() && !m_pristine.freeLeaves.isEmpty());
        const QList<qint64> master = m_pristine.pagesOf(QStringLiteral("sqlite_schema"));
        QVERIFY(master.size() > 1);
        for (qint64 page : master) {
            const quint8 kind = quint8(m_pristine.bytes[(page - 1) * m_pristine.pageSize + (page == 1 ? 100 : 0)]);
            if (kind == 0x05)
                m_masterInner.insert(page);
            else if (page != 1 && kind == 0x0d)
                for (const MasterCell& cell : masterCells(page))
                    m_masterCellPage.insert(cell.name, page);
        }
        QVERIFY(m_masterCellPage.contains(Lines));
        m_pages = {
            { QStringLiteral("table root"), rootOf(Lines) },
            { QStringLiteral("table inner page"), inner.value(inner.size() / 2) },
            { QStringLiteral("table leaf"), middleLeaf(Lines) },
            { QStringLiteral("document leaf"), middleLeaf(Documents) },
            { QStringLiteral("goods leaf"), middleLeaf(QStringLiteral("货品资料")) },
            { QStringLiteral("index root"), rootOf(QStringLiteral("库存业务货品明细_单号")) },
            { QStringLiteral("index leaf"), middleLeaf(QStringLiteral("库存业务货品明细_货品编码")) },
            { QStringLiteral("overflow page"), pictures.value(pictures.size() / 2) },
            { QStringLiteral("free trunk"), m_pristine.freeTrunks.first() },
            { QStringLiteral("free leaf"), m_pristine.freeLeaves.value(m_pristine.freeLeaves.size() / 2) },
            { QStringLiteral("master first page"), 1 },
            { QStringLiteral("master later page"), master.last() },
        };
    }

    void damagedCopies_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("seed");
        int seed = 1;
        const QStringList damages { QStringLiteral("bytes 8-400"), QStringLiteral("zeroed"),
            QStringLiteral("random bytes"), QStringLiteral("one byte") };
        QStringList kinds = m_pages.keys();
        kinds.sort();
        for (const QString& kind : std::as_const(kinds))
            for (const QString& damage : damages)
                QTest::addRow("%s, %s", qPrintable(kind), qPrintable(damage)) << kind << damage << seed++;
        for (const char* field : { "magic", "page size not allowed", "page size allowed", "page count too large",
                 "page count too small", "versions", "payload fractions", "free trunk", "free count", "schema format",
                 "text encoding", "user version" })
            QTest::addRow("header: %s", field) << QStringLiteral("header") << QString::fromLatin1(field) << seed++;
        for (const char* cut : { "mid-page", "page boundary", "a tenth" })
            QTest::addRow("cut: %s", cut) << QStringLiteral("cut") << QString::fromLatin1(cut) << seed++;
        // Rows of deleted lines stand on free pages: with the freelist lost
        // too, they must not come back as the lost root's leaves.
        QTest::addRow("free trunk and table root, zeroed")
            << QStringLiteral("pair") << QStringLiteral("zeroed") << seed++;
        for (const char* definition : { "stored query text", "index and query leaf", "table cell" })
            QTest::addRow("definitions: %s", definition)
                << QStringLiteral("definitions") << QString::fromLatin1(definition) << seed++;
        for (int regions : { 2, 4 })
            for (int n = 0; n < 6; ++n)
                QTest::addRow("%d regions, %d", regions, n)
                    << QStringLiteral("regions") << QString::number(regions) << seed++;
        // A page or a rowid that another page or row also stands for: the
        // units' root pointing at the categories' first leaf, a leaf of the
        // categories written over one of the units' (a write that landed on
        // the wrong page), a goods record's rowid changed into the next
        // one's, which stands first on the next leaf.
        for (const char* kind : { "units root names a categories leaf", "categories leaf written over the units'",
                 "goods rowid claims the next leaf's first" })
            QTest::addRow("misplaced: %s", kind) << QStringLiteral("misplaced") << QString::fromLatin1(kind) << seed++;
    }
    void damagedCopies()
    {
        QFETCH(QString, where);
        QFETCH(QString, damage);
        QFETCH(int, seed);
        QRandomGenerator random(quint32(seed) * 7919u);
        const int size = m_pristine.pageSize;
        const qint64 pageCount = m_pristine.bytes.size() / size;
        QByteArray bytes = m_pristine.bytes;
        bool headerCase = false;
        if (where == QLatin1String("header")) {
            headerCase = true;
            const auto put = [&](int at, const QByteArray& value) { bytes.replace(at, value.size(), value); };
            if (damage == QLatin1String("magic"))
                put(7, "F");
            else if (damage == QLatin1String("page size not allowed"))
                put(16, bigEndian(0x0300, 2));
            else if (damage == QLatin1String("page size allowed"))
                put(16, bigEndian(1024, 2));
            else if (damage == QLatin1String("page count too large"))
                put(28, bigEndian(pageCount + 50, 4));
            else if (damage == QLatin1String("page count too small"))
                put(28, bigEndian(pageCount - 10, 4));
            else if (damage == QLatin1String("versions"))
                put(18, bigEndian(0x0303, 2));
            else if (damage == QLatin1String("payload fractions"))
                put(21, QByteArray("\x20\x40\x20", 3));
            else if (damage == QLatin1String("free trunk"))
                put(32, bigEndian(m_pages.value(QStringLiteral("table leaf")), 4));
            else if (damage == QLatin1String("free count"))
                put(36, bigEndian(m_pristine.freeLeaves.size() + m_pristine.freeTrunks.size() + 5, 4));
            else if (damage == QLatin1String("schema format"))
                put(44, bigEndian(7, 4));
            else if (damage == QLatin1String("text encoding"))
                put(56, bigEndian(2, 4));
            else
                put(60, bigEndian(77, 4));
        } else if (where == QLatin1String("cut")) {
            if (damage == QLatin1String("mid-page"))
                bytes.truncate(bytes.size() - size / 2);
            else if (damage == QLatin1String("page boundary"))
                bytes.truncate(bytes.size() - 3 * size);
            else
                bytes.truncate(bytes.size() - bytes.size() / 10 / size * size);
        } else if (where == QLatin1String("regions")) {
            const QStringList kinds { QStringLiteral("bytes 8-400"), QStringLiteral("zeroed"),
                QStringLiteral("random bytes"), QStringLiteral("one byte") };
            for (int r = 0; r < damage.toInt(); ++r)
                this->damage(bytes, 2 + random.bounded(pageCount - 1), kinds.at(random.bounded(kinds.size())), random);
        } else if (where == QLatin1String("definitions")) {
            damageDefinition(bytes, damage);
            if (QTest::currentTestFailed())
                return;
        } else if (where == QLatin1String("pair")) {
            this->damage(bytes, m_pages.value(QStringLiteral("free trunk")), damage, random);
            this->damage(bytes, m_pages.value(QStringLiteral("table root")), damage, random);
        } else if (where == QLatin1String("misplaced")) {
            const QList<qint64> units = leavesOf(QStringLiteral("计量单位"));
            const QList<qint64> categories = leavesOf(QStringLiteral("货品类别"));
            QVERIFY(units.size() > 1 && categories.size() > 1);
            if (damage.startsWith(QLatin1String("units root"))) {
                // The child pointer of the root's first cell.
                const qint64 base = (rootOf(QStringLiteral("计量单位")) - 1) * size;
                const qint64 cell = base + (quint8(bytes[base + 12]) << 8 | quint8(bytes[base + 13]));
                bytes.replace(cell, 4, bigEndian(categories.first(), 4));
            } else if (damage.startsWith(QLatin1String("categories leaf"))) {
                bytes.replace((units.first() - 1) * size, size, bytes.mid((categories.first() - 1) * size, size));
            } else {
                // A leaf of several goods from the middle on, its last one
                // claiming the first rowid of the next leaf.
                const QList<qint64> goods = leavesOf(QStringLiteral("货品资料"));
                qsizetype n = goods.size() / 2;
                const auto cellsOn = [&](qint64 leaf) {
                    return quint8(bytes[(leaf - 1) * size + 3]) << 8 | quint8(bytes[(leaf - 1) * size + 4]);
                };
                while (n + 2 < goods.size() && cellsOn(goods.at(n)) < 3)
                    ++n;
                const qint64 leaf = goods.value(n);
                const qint64 next = goods.value(n + 1);
                const QByteArray page = bytes.mid((leaf - 1) * size, size);
                const int cells = cellsOn(leaf);
                QVERIFY(cells >= 3);
                const CellBytes last = cellIn(page, cells - 1);
                const CellBytes first = cellIn(bytes.mid((next - 1) * size, size), 0);
                QVERIFY(last.rowidLength == 1 && first.rowidLength == 1);
                bytes[(leaf - 1) * size + last.rowidAt] = char(first.rowid);
            }
        } else {
            this->damage(bytes, m_pages.value(where), damage, random);
        }

        // The pages whose bytes changed or are gone, the header apart.
        QSet<qint64> damaged;
        for (qint64 p = 1; p <= pageCount; ++p) {
            const qint64 from = (p - 1) * size + (p == 1 ? 100 : 0);
            const qint64 to = p * size;
            if (to > bytes.size() || bytes.mid(from, to - from) != m_pristine.bytes.mid(from, to - from))
                damaged << p;
        }
        const bool masterDamaged = std::any_of(damaged.begin(), damaged.end(),
            [&](qint64 p) { return m_pristine.owner.value(p) == QLatin1String("sqlite_schema"); });

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("仓库管理.mdb"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Session::app().DBpath = path;

        std::optional<RepairOutcome> outcome;
        QString refusal;
        try {
            outcome = maint::repair();
        } catch (const DbError& e) {
            refusal = e.message();
        }
        QVERIFY(!Database::instance().isOpen());
        if (!outcome) {
            QVERIFY2(masterDamaged, qPrintable(refusal));
            QCOMPARE(refusal, UnreadableMaster);
            QCOMPARE(bytesOf(path), bytes);
            QCOMPARE(filesIn(folder.path()), QStringList { QFileInfo(path).fileName() });
            return;
        }
        const QString message = outcome->message();
        // No English: the words are Chinese, but for the names quoted (a
        // goods code, the damaged file's) and the codes of goods put back.
        QVERIFY2(!QString(message)
                      .remove(QRegularExpression(QStringLiteral("“[^”]*”")))
                      .remove(QRegularExpression(QStringLiteral("已按编码补回：[^，]*，")))
                      .contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
            qPrintable(message));
        if (outcome->damagedCopy.isEmpty()) {
            // Found sound: untouched.
            QCOMPARE(message, QStringLiteral("修复完成！"));
            QCOMPARE(bytesOf(path), bytes);
        } else {
            QCOMPARE(bytesOf(outcome->damagedCopy), bytes);
            QCOMPARE(modeOf(outcome->damagedCopy), 0600);
        }

        Reader repaired(path);
        QCOMPARE(repaired.rows(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
        QCOMPARE(repaired.rows(QStringLiteral("PRAGMA foreign_key_check")), QStringList());
        // Every definition as it was: the file's, or the program's where
        // the file's was damaged, the same text.
        const QString definitions = QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
        QCOMPARE(repaired.rows(definitions), Reader(m_pristinePath).rows(definitions));

        Reader pristine(m_pristinePath);
        for (const QString& table : std::as_const(m_pristine.tables)) {
            const QMap<qint64, Row>& before = m_pristine.rows[table];
            const QMap<qint64, QString> after = rowsOf(repaired, table);
            const auto intact = [&](const Row& row) {
                return !damaged.contains(row.leaf)
                    && std::none_of(
                        row.overflow.begin(), row.overflow.end(), [&](qint64 p) { return damaged.contains(p); });
            };
            // A row left out as the row it refers to is not there; a lost
            // goods record is put back for the rows that name it.
            const auto referenceLost = [&](qint64 rowid) {
                for (const Reference& r : m_pristine.references.value(table)) {
                    if (r.table == QStringLiteral("货品资料"))
                        continue;
                    QStringList values;
                    for (const QString& column : r.from)
                        values << QStringLiteral("quote(\"%1\")").arg(column);
                    const QString value = pristine
                                              .rows(QStringLiteral("SELECT %1 FROM \"%2\" WHERE rowid = %3")
                                                        .arg(values.join(QStringLiteral(", ")), table)
                                                        .arg(rowid))
                                              .value(0);
                    if (value == QLatin1String("NULL"))
                        continue;
                    if (repaired
                            .rows(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = %3")
                                      .arg(r.table, r.to.value(0), value))
                            .isEmpty())
                        return true;
                }
                return false;
            };
            // The count told.
            qint64 told = 0;
            bool some = false;
            using Kind = RepairOutcome::Loss::Kind;
            for (const RepairOutcome::Loss& loss : outcome->losses) {
                if (loss.table != table || (loss.kind != Kind::Unreadable && loss.kind != Kind::LostReference))
                    continue;
                if (loss.rows < 0)
                    some = true;
                else
                    told += loss.rows;
            }
            // A table whose cell in the master table was lost (its page
            // damaged, or a page of the master table above it) has a tree
            // that no cell names: its rows are found by their shape alone,
            // where no other table whose cell was lost has that shape, and
            // what its pages tell is no one's.
            const bool cellLost = damaged.contains(m_masterCellPage.value(table))
                || std::any_of(damaged.begin(), damaged.end(), [&](qint64 p) { return m_masterInner.contains(p); });
            int exact = 0;
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const bool there = after.contains(it.key());
                if (there && after.value(it.key()) == it->text) {
                    ++exact;
                    continue;
                }
                if (!damaged.contains(it->leaf) && !there)
                    QVERIFY2(referenceLost(it.key()) || (cellLost && some),
                        qPrintable(QStringLiteral("%1: row %2 of an intact leaf is missing").arg(table).arg(it.key())));
                if (intact(*it) && there)
                    QFAIL(qPrintable(QStringLiteral("%1: row %2 of an intact leaf changed").arg(table).arg(it.key())));
            }
            // Every other row stands for a row whose own bytes were damaged.
            QSet<qint64> spent;
            int unexplained = 0;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                if (before.contains(it.key()) && before.value(it.key()).text == it.value())
                    continue;
                // A row of another table taken as this table's.
                const QString from = m_pristine.tableOf.value(it.value());
                if (!from.isEmpty() && from != table)
                    QFAIL(qPrintable(QStringLiteral("%1: row %2 is a row of %3").arg(table).arg(it.key()).arg(from)));
                if (before.contains(it.key()) && !intact(before.value(it.key())) && !spent.contains(it.key())) {
                    spent << it.key();
                    continue;
                }
                const auto moved = std::find_if(before.cbegin(), before.cend(),
                    [&](const Row& row) { return row.text == it.value() && !intact(row); });
                if (moved != before.cend() && !spent.contains(moved.key())) {
                    spent << moved.key();
                    continue;
                }
                ++unexplained;
            }
            qint64 damagedRows = 0;
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (!intact(*it) && !spent.contains(it.key()) && after.value(it.key()) != it->text)
                    ++damagedRows;
            QVERIFY2(unexplained <= damagedRows,
                qPrintable(QStringLiteral("%1: %2 rows invented").arg(table).arg(unexplained - damagedRows)));

            const qint64 lost = before.size() - after.size();
            if (some) {
                if (cellLost)
                    continue;
                const QList<qint64> tree = m_pristine.pagesOf(table);
                const bool treeDamaged
                    = std::any_of(tree.begin(), tree.end(), [&](qint64 p) { return damaged.contains(p); });
                const bool indexWhole = std::any_of(
                    m_pristine.indexes[table].begin(), m_pristine.indexes[table].end(), [&](const QString& index) {
                        const QList<qint64> pages = m_pristine.pagesOf(index);
                        return std::none_of(pages.begin(), pages.end(), [&](qint64 p) { return damaged.contains(p); });
                    });
                QVERIFY2(treeDamaged && !indexWhole,
                    qPrintable(QStringLiteral("%1: some rows told lost where a page tells how many").arg(table)));
            } else {
                QVERIFY2(told == lost,
                    qPrintable(QStringLiteral("%1: %2 rows told lost, %3 lost\n%4")
                                   .arg(table)
                                   .arg(told)
                                   .arg(lost)
                                   .arg(message)));
            }
        }
        if (headerCase)
            QVERIFY2(!outcome->rowsLost(), qPrintable(message));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestMaintRepairCorpus test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestMaintRepairCorpus.moc"
