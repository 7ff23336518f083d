#include "core/Database.h"
#include "core/Refusal.h"
#include "core/report/Export.h"
#include "core/report/ReportGrid.h"
#include "core/report/Xlsx.h"
#include "support/ExternalTools.h"
#include "support/FileFaults.h"
#include "support/FolderContents.h"
#include "support/TestDb.h"
#include "support/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <limits>

using namespace vrmx;
using namespace vrmx::report;
using namespace vrmx::test;

namespace {

QJsonValue n(double v)
{
    return QJsonObject{{QStringLiteral("n"), v}};
}
QJsonValue s(const QString& v)
{
    return QJsonObject{{QStringLiteral("s"), v}, {QStringLiteral("t"), QStringLiteral("s")}};
}
QJsonValue d(const QString& v)
{
    return QJsonObject{{QStringLiteral("d"), v}};
}

// Every file in a folder, hidden ones (a work file left behind) included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

int modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    // The ledger work table just filled: headings, numbers, texts, dates, Null.
    void cellsOfEveryKind()
    {
        TestDb t;
        db::exec(QStringLiteral("INSERT INTO temp库存明细表 VALUES ('A', '螺丝', '个', '采购收货', '2024-05-03', NULL, "
                                "'=1+2', '2.50', 4, 10),"
                                " ('A', '螺丝', '个', '期未结存', '', '', '供应商', NULL, -1.25, 0)"));
        QTemporaryDir out;
        const ExportResult r = writeWorkbook(out.path(), QStringLiteral("SELECT * FROM temp库存明细表"), {},
                                             QStringLiteral("库存明细表"));
        QCOMPARE(r.rows, qint64(2));
        QCOMPARE(QFileInfo(r.file).fileName(), QStringLiteral("库存明细表.xlsx"));
        QCOMPARE(modeOf(r.file), 0600);
        const QJsonObject book = readWorkbook(r.file);
        QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("库存明细表")});
        const QJsonArray rows = book[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toArray(),
                 (QJsonArray{s("货品编码"), s("品名规格"), s("单位"), s("业务类型"), s("开单日期"), s("单号"), s("对方单位"),
                             s("单价"), s("数量"), s("金额")}));
        QCOMPARE(rows[1].toArray(),
            (QJsonArray { s("A"), s("螺丝"), s("个"), s("采购收货"), d("2024-05-03"), QJsonValue(), s("=1+2"),
                s("2.50"), n(4), n(10) }));
        QCOMPARE(rows[2].toArray(), (QJsonArray{s("A"), s("螺丝"), s("个"), s("期未结存"), QJsonValue(), QJsonValue(),
                                                s("供应商"), QJsonValue(), n(-1.25), n(0)}));
    }

    void aliasesAreHeadings()
    {
        TestDb t;
        db::exec(QStringLiteral("INSERT INTO temp单位汇总表 VALUES ('供应商甲', 12.5)"));
        QTemporaryDir out;
        const ExportResult r = writeWorkbook(
            out.path(), QStringLiteral("SELECT 单位名称 AS 供应商, 金额 AS 采购金额 FROM temp单位汇总表 WHERE 金额 > ?"),
            {10}, QStringLiteral("供应商供货汇总表"));
        const QJsonArray rows = readWorkbook(r.file)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows, (QJsonArray{QJsonArray{s("供应商"), s("采购金额")}, QJsonArray{s("供应商甲"), n(12.5)}}));
    }

    void emptyResultHasTheHeadings()
    {
        TestDb t;
        QTemporaryDir out;
        const ExportResult r =
            writeWorkbook(out.path(), QStringLiteral("SELECT * FROM temp单位汇总表"), {}, QStringLiteral("单位汇总表"));
        QCOMPARE(r.rows, qint64(0));
        const QJsonArray rows = readWorkbook(r.file)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows, (QJsonArray{QJsonArray{s("单位名称"), s("金额")}}));
    }

    // Far beyond the 32 765 records a 16-bit row counter would allow.
    void largeResult()
    {
        TestDb t;
        QTemporaryDir out;
        const ExportResult r = writeWorkbook(
            out.path(),
            QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 40000) "
                           "SELECT i AS 序号, 'G' || i AS 货品编码, i * 0.5 AS 数量, '2024-01-02' AS 日期, "
                           "NULL AS 备注, i % 7 AS c6, i % 11 AS c7, 'x' AS c8, 'y' AS c9, i * 2 AS c10 FROM c"),
            {}, QStringLiteral("大表"));
        QCOMPARE(r.rows, qint64(40000));
        const QJsonObject book = readWorkbook(r.file, true);
        QCOMPARE(book[QStringLiteral("count")].toInt(), 40001);
        QCOMPARE(book[QStringLiteral("rows")].toArray()[0].toArray(),
                 (QJsonArray{n(40000), s("G40000"), n(20000), d("2024-01-02"), QJsonValue(), n(40000 % 7),
                             n(40000 % 11), s("x"), s("y"), n(80000)}));
    }

    // Each value comes back as it went in: texts with what XML must escape,
    // white space at either end and control characters; numbers to 16
    // digits; the dates around the sheet calendar's 29 February 1900.
    void valuesComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QJsonValue>("cell");
        QTest::newRow("markup") << "'a&b<c>\"d''e'" << s("a&b<c>\"d'e");
        QTest::newRow("spaces at the ends") << "'  螺丝 M3 '" << s("  螺丝 M3 ");
        QTest::newRow("tab and line feed") << "'a' || char(9) || 'b' || char(10) || 'c'" << s("a\tb\nc");
        // in the sheet's _xHHHH_ notation, which openpyxl leaves as it is
        QTest::newRow("control character") << "'a' || char(1) || 'b'" << s("a_x0001_b");
        QTest::newRow("zero byte inside") << "CAST(x'6100620a' AS TEXT)" << s("a");
        QTest::newRow("empty text") << "''" << QJsonValue();
        QTest::newRow("one third") << "1.0 / 3" << n(1.0 / 3);
        QTest::newRow("binary noise") << "0.1 + 0.2" << n(0.3);
        QTest::newRow("large") << "1e20" << n(1e20);
        QTest::newRow("large integer") << "9007199254740993" << n(9007199254740992.0);
        QTest::newRow("negative cents") << "-1234567.89" << n(-1234567.89);
        QTest::newRow("1900-01-01") << "'1900-01-01'" << d("1900-01-01");
        QTest::newRow("1900-02-28") << "'1900-02-28'" << d("1900-02-28");
        QTest::newRow("1900-03-01") << "'1900-03-01'" << d("1900-03-01");
        QTest::newRow("before 1900 stays text") << "'1899-12-31'" << s("1899-12-31");
        QTest::newRow("not a date") << "'2024-13-01'" << s("2024-13-01");
    }
    void valuesComeBackAsWritten()
    {
        QFETCH(QString, value);
        QFETCH(QJsonValue, cell);
        TestDb t;
        QTemporaryDir out;
        const ExportResult r =
            writeWorkbook(out.path(), QStringLiteral("SELECT 'x' AS 编码, %1 AS 日期").arg(value), {}, QStringLiteral("值"));
        const QJsonArray rows = readWorkbook(r.file)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].toArray()[1], cell);
    }

    // Texts and values a sheet cannot take as they are, each followed by
    // more rows: the workbook opens in openpyxl (which leaves the sheet's
    // _xHHHH_ notation as it is) and, read with a strict XML parser and the
    // format's unescape rule, gives back each text as a grid of the same
    // statement shows it (an invalid byte as U+FFFD, no byte order mark at
    // the start) and every row after it.
    void charactersEveryReaderOpens_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QJsonValue>("openpyxl");
        QTest::addColumn<QJsonValue>("unescaped");
        const auto u = [](const QString& text) { return QJsonValue(QJsonObject { { QStringLiteral("s"), text } }); };
        const QString fffd(QChar::ReplacementCharacter);
        QTest::newRow("invalid byte") << "CAST(x'41FF42' AS TEXT)" << s("A" + fffd + "B") << u("A" + fffd + "B");
        QTest::newRow("lone surrogate") << "'a' || char(55296) || 'b'" << s("a" + fffd.repeated(3) + "b")
                                        << u("a" + fffd.repeated(3) + "b");
        QTest::newRow("character cut short at the end")
            << "CAST(x'41E688' AS TEXT)" << s("A" + fffd.repeated(2)) << u("A" + fffd.repeated(2));
        QTest::newRow("overlong form") << "CAST(x'C0AF' AS TEXT)" << s(fffd.repeated(2)) << u(fffd.repeated(2));
        QTest::newRow("U+FFFE") << "'a' || char(65534)" << s("a_xFFFE_") << u(QStringLiteral("a") + QChar(0xFFFE));
        QTest::newRow("U+FFFF") << "char(65535) || 'b'" << s("_xFFFF_b") << u(QChar(0xFFFF) + QStringLiteral("b"));
        QTest::newRow("control character") << "'a' || char(1) || 'b'" << s("a_x0001_b")
                                           << u(QStringLiteral("a") + QChar(1) + QStringLiteral("b"));
        QTest::newRow("_x0041_") << "'_x0041_'" << s("_x005F_x0041_") << u("_x0041_");
        QTest::newRow("a_x005F_b") << "'a_x005F_b'" << s("a_x005F_x005F_b") << u("a_x005F_b");
        QTest::newRow("_X0041_") << "'_X0041_'" << s("_x005F_X0041_") << u("_X0041_");
        QTest::newRow("_x in no escape") << "'a_x00G1_ b_x004 _x'" << s("a_x00G1_ b_x004 _x") << u("a_x00G1_ b_x004 _x");
        QTest::newRow("ordinary characters") << "'货品😀 é'" << s("货品😀 é") << u("货品😀 é");
        // A lookup of "G001" finds the cell.
        QTest::newRow("byte order mark at the start") << "CAST(x'EFBBBF47303031' AS TEXT)" << s("G001") << u("G001");
        QTest::newRow("byte order mark alone") << "CAST(x'EFBBBF' AS TEXT)" << QJsonValue() << QJsonValue();
        const QString bom(QChar(0xFEFF));
        QTest::newRow("second byte order mark") << "CAST(x'EFBBBFEFBBBF47' AS TEXT)" << s(bom + "G") << u(bom + "G");
        QTest::newRow("byte order mark inside") << "CAST(x'41EFBBBF42' AS TEXT)" << s("A" + bom + "B")
                                                << u("A" + bom + "B");
        QTest::newRow("infinity") << "1e999" << QJsonValue() << QJsonValue();
        QTest::newRow("minus infinity") << "-1e999" << QJsonValue() << QJsonValue();
    }
    void charactersEveryReaderOpens()
    {
        QFETCH(QString, value);
        QFETCH(QJsonValue, openpyxl);
        QFETCH(QJsonValue, unescaped);
        TestDb t;
        QTemporaryDir out;
        const QString sql =
            QStringLiteral("SELECT 'x' AS 编码, %1 AS 说明 UNION ALL SELECT 'y', 'after' UNION ALL SELECT 'z', 12.5")
                .arg(value);
        const ExportResult r = writeWorkbook(out.path(), sql, {}, QStringLiteral("值"));
        const QJsonArray rows = readWorkbook(r.file)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].toArray()[1], openpyxl);
        QCOMPARE(rows[2].toArray(), (QJsonArray { s("y"), s("after") }));
        QCOMPARE(rows[3].toArray(), (QJsonArray { s("z"), n(12.5) }));

        const QJsonArray xml = readSheetXml(r.file);
        QCOMPARE(xml.size(), 4);
        const auto u = [](const char* text) { return QJsonObject { { QStringLiteral("s"), QString::fromUtf8(text) } }; };
        // A row ends with its last cell written.
        QJsonArray written { u("x") };
        if (!unescaped.isNull())
            written.append(unescaped);
        QCOMPARE(xml[1].toArray(), written);
        QCOMPARE(xml[2].toArray(), (QJsonArray { u("y"), u("after") }));
        QCOMPARE(xml[3].toArray(), (QJsonArray { u("z"), QJsonObject { { QStringLiteral("n"), 12.5 } } }));

        // The screen shows what the sheet holds.
        ReportGrid grid(2);
        QCOMPARE(appendQueryRows(grid, sql), 3);
        QCOMPARE(grid.text(1, 1), unescaped.toObject()[QStringLiteral("s")].toString());
    }

    // A cell holds at most 32767 characters as a spreadsheet counts them,
    // in UTF-16 units: a character past U+FFFF (𠀋) counts two, a byte order
    // mark at the start, which the grid does not show, none. A longer text
    // is refused with a message and leaves no file.
    void longestText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept"); // null: refused
        const QString wide = QString::fromUtf8("𠀋");
        const auto wides = [](int n) { return QStringLiteral("replace(hex(zeroblob(%1)), '00', '𠀋')").arg(n); };
        QTest::newRow("32767 characters") << "hex(zeroblob(16383)) || 'x'" << QString(32766, u'0') + u'x';
        QTest::newRow("32768 characters") << "hex(zeroblob(16384))" << QString();
        QTest::newRow("16383 𠀋 and one more") << wides(16383) + " || 'x'" << wide.repeated(16383) + u'x';
        QTest::newRow("16384 𠀋") << wides(16384) << QString();
        QTest::newRow("16383 𠀋 and two more") << wides(16383) + " || 'xy'" << QString();
        QTest::newRow("32767 after a byte order mark")
            << "CAST(x'EFBBBF' AS TEXT) || hex(zeroblob(16383)) || 'x'" << QString(32766, u'0') + u'x';
    }
    void longestText()
    {
        QFETCH(QString, value);
        QFETCH(QString, kept);
        TestDb t;
        QTemporaryDir out;
        const QString sql = QStringLiteral("SELECT 'a' AS 编码, %1 AS 说明").arg(value);
        if (kept.isNull()) {
            try {
                writeWorkbook(out.path(), sql, {}, QStringLiteral("明细"));
                QFAIL("the export was not refused");
            } catch (const RefusalError& e) {
                QVERIFY2(e.refusal().text.contains(QStringLiteral("第1条记录“说明”列的文字超过32767个字符")),
                    qPrintable(e.refusal().text));
            }
            QCOMPARE(filesIn(out.path()), QStringList());
            return;
        }
        QCOMPARE(kept.size(), 32767);
        const ExportResult r = writeWorkbook(out.path(), sql, {}, QStringLiteral("明细"));
        const QJsonArray rows = readWorkbook(r.file)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].toArray()[1], s(kept));
    }

    // NaN, which the database never hands out, leaves its cell empty as an
    // infinity does.
    void numbersASheetCannotHold()
    {
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("n.xlsx"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadWrite | QIODevice::NewOnly));
        SheetWriter book(written.handle(), "n", 3, {});
        book.beginRow(0);
        book.number(0, std::numeric_limits<double>::quiet_NaN());
        book.number(1, -std::numeric_limits<double>::infinity());
        book.number(2, 1);
        book.beginRow(1);
        book.number(0, 2);
        book.finish();
        written.close();
        const QJsonArray rows = readWorkbook(file)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows, (QJsonArray { QJsonArray { QJsonValue(), QJsonValue(), n(1) }, QJsonArray { n(2), QJsonValue(), QJsonValue() } }));
    }

    // Sizes and offsets past 32 bits go into the zip's 64-bit fields. A test
    // cannot write 4 GiB: it lowers the size from which they are used, to
    // none (every part, offset and the directory's end in 64 bits) or to one
    // that only the sheet's XML passes (its local header then grows by the
    // 64-bit sizes after the sheet was written). Every reader opens both.
    void zip64_data()
    {
        QTest::addColumn<qint64>("zip64From");
        QTest::addColumn<QStringList>("zip64Parts");
        const QStringList all { QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
            QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/styles.xml"),
            QStringLiteral("xl/worksheets/sheet1.xml") };
        QTest::newRow("everything") << qint64(0) << all;
        QTest::newRow("the sheet's XML") << qint64(200000) << QStringList { all.last() };
        QTest::newRow("none") << SheetWriter::kZip64From << QStringList();
    }
    void zip64()
    {
        QFETCH(qint64, zip64From);
        QFETCH(QStringList, zip64Parts);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("z.xlsx"));
        constexpr int Rows = 5000;
        {
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadWrite | QIODevice::NewOnly));
            SheetWriter book(written.handle(), "z", 3, { false, false, true }, zip64From);
            for (int r = 0; r < Rows; ++r) {
                book.beginRow(r);
                book.text(0, "G" + std::to_string(r));
                book.number(1, r * 0.25);
                book.date(2, QDate(2024, 1, 1).addDays(r % 366));
            }
            book.finish();
        }
        // Every part read whole and its checksum checked, by two readers;
        // the parts with ZIP64 fields listed.
        runProgram(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-tq"), file });
        const char* const check = R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([i.filename for i in z.infolist() if i.extra[:2] == b"\x01\x00" or i.extract_version >= 45]))
)";
        const QJsonArray parts = QJsonDocument::fromJson(
            runProgram(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromUtf8(check), file }).toUtf8())
                                     .array();
        QCOMPARE(parts.toVariantList(), QVariant(zip64Parts).toList());
        const QJsonObject book = readWorkbook(file, true);
        QCOMPARE(book[QStringLiteral("count")].toInt(), Rows);
        QCOMPARE(book[QStringLiteral("rows")].toArray()[0].toArray(),
            (QJsonArray { s("G4999"), n(4999 * 0.25), d(QDate(2024, 1, 1).addDays(4999 % 366).toString(Qt::ISODate)) }));
    }

    // More date columns than one deflate block of the sheet's head can hold.
    void manyDateColumns()
    {
        TestDb t;
        QTemporaryDir out;
        QStringList columns;
        for (int i = 0; i < 1200; ++i)
            columns << QStringLiteral("'2024-05-0%1' AS 日期").arg(i % 9 + 1);
        const ExportResult r = writeWorkbook(
            out.path(), QStringLiteral("SELECT %1, 'end' AS 备注").arg(columns.join(u',')), {}, QStringLiteral("日期"));
        const QJsonArray rows = readWorkbook(r.file)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 2);
        const QJsonArray record = rows[1].toArray();
        QCOMPARE(record.size(), 1201);
        QCOMPARE(record[1198], d("2024-05-02"));
        QCOMPARE(record[1200], s("end"));
    }

    // What a workbook cannot hold is refused with a message and leaves no file.
    void refusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("message");
        const QString one = QStringLiteral("SELECT 1 AS a");
        QTest::newRow("sheet name over 31") << one << QString(32, u'表') << "超过31个字符";
        QTest::newRow("sheet name with /") << one << "库存/明细" << "不能用在工作表名称中的字符";
        QTest::newRow("sheet name with [ ]") << one << "[明细]" << "不能用在工作表名称中的字符";
        QTest::newRow("sheet name with quote at the end") << one << "明细'" << "单引号";
        QTest::newRow("text over 32767") << "SELECT 'a' AS 编码, hex(zeroblob(16384)) || 'x' AS 说明"
                                         << "明细" << "第1条记录“说明”列的文字超过32767个字符";
        QTest::newRow("over 1048575 records")
            << "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1048576) SELECT i FROM c"
            << "明细" << "超过1048575行";
    }
    void refusals()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sheet);
        QFETCH(QString, message);
        TestDb t;
        QTemporaryDir out;
        try {
            writeWorkbook(out.path(), sql, {}, sheet);
            QFAIL("the export was not refused");
        } catch (const RefusalError& e) {
            QVERIFY2(e.refusal().text.contains(message), qPrintable(e.refusal().text));
            QCOMPARE(e.refusal().title, QStringLiteral("导出到Excel"));
        }
        QCOMPARE(filesIn(out.path()), QStringList());
    }

    // A workbook the system does not let be written is refused with the
    // reason in Chinese, and leaves no file.
    void aFailedWriteIsToldInChinese_data()
    {
        QTest::addColumn<FolderFault::Kind>("fault");
        QTest::addColumn<qint64>("bytes"); // of the disk or the limit
        QTest::addColumn<QString>("why");
        QTest::newRow("ENOSPC: a full disk")
            << FolderFault::Kind::FullDisk << qint64(64 << 10) << QStringLiteral("磁盘空间不足");
        QTest::newRow("EFBIG: a file-size limit")
            << FolderFault::Kind::SizeLimit << qint64(1000) << QStringLiteral("文件超过允许的大小");
        QTest::newRow("EACCES: a read-only folder")
            << FolderFault::Kind::ReadOnlyFolder << qint64(0) << QStringLiteral("没有写入权限");
    }
    void aFailedWriteIsToldInChinese()
    {
        QFETCH(FolderFault::Kind, fault);
        QFETCH(qint64, bytes);
        QFETCH(QString, why);
        TestDb t;
        QTemporaryDir out;
        FolderFault faulty(fault, out.path(), bytes);
        if (!faulty.unavailable().isEmpty())
            QSKIP(qPrintable(faulty.unavailable()));
        QVERIFY(faulty.arm());
        const QStringList before = filesIn(out.path());
        QString refused;
        try {
            writeWorkbook(out.path(), QStringLiteral("SELECT 1 AS a"), {}, QStringLiteral("表"));
        } catch (const RefusalError& e) {
            refused = e.refusal().text;
        }
        faulty.disarm();
        QCOMPARE(refused, QStringLiteral("写入工作簿时出错（%1），未能导出。").arg(why));
        QCOMPARE(filesIn(out.path()), before);
    }

    // A size limit that cuts short the workbook's last write, one byte
    // before its end: nothing follows that write to fail, so only a writer
    // that goes on with the rest of a short write finds the limit.
    void aLastWriteCutShort()
    {
        TestDb t;
        QTemporaryDir whole;
        const QString sql = QStringLiteral("SELECT 1 AS a");
        const qint64 size = QFileInfo(writeWorkbook(whole.path(), sql, {}, QStringLiteral("表")).file).size();
        QVERIFY(size > 1);
        QTemporaryDir out;
        QString refused;
        {
            FolderFault limit(FolderFault::Kind::SizeLimit, out.path(), size - 1);
            QVERIFY(limit.arm());
            try {
                writeWorkbook(out.path(), sql, {}, QStringLiteral("表"));
            } catch (const RefusalError& e) {
                refused = e.refusal().text;
            }
        }
        QCOMPARE(refused, QStringLiteral("写入工作簿时出错（文件超过允许的大小），未能导出。"));
        QCOMPARE(filesIn(out.path()), QStringList());
    }

    void databaseErrorLeavesNoFile()
    {
        TestDb t;
        QTemporaryDir out;
        QVERIFY_THROWS_EXCEPTION(DbError, writeWorkbook(out.path(), QStringLiteral("SELECT * FROM 没有的表"), {},
                                                        QStringLiteral("x")));
        QCOMPARE(filesIn(out.path()), QStringList());
    }

    void secondExportOfASheetGetsItsOwnFile()
    {
        TestDb t;
        QTemporaryDir out;
        const QString sql = QStringLiteral("SELECT 1 AS a");
        writeWorkbook(out.path(), sql, {}, QStringLiteral("表"));
        const ExportResult second = writeWorkbook(out.path(), sql, {}, QStringLiteral("表"));
        QCOMPARE(QFileInfo(second.file).fileName(), QStringLiteral("表(2).xlsx"));
    }

    // Links in a shared folder that exports go to (every user may write in
    // it and it is sticky, as /tmp), another user's or the user's own, to
    // the user's file elsewhere or to no file yet: at the workbook's name, or
    // at the names its partial file had in earlier releases, the process id
    // and a count of the exports (".export-PID-N.part"). The workbook
    // appears whole under a name nothing had, and the links, the user's file
    // and its folder stay as they were. The folder is a third user's, and the
    // user is held to permissions as a plain user, who may not remove
    // another user's link there.
    void plantedLinksChangeNoOtherFile_data()
    {
        QTest::addColumn<bool>("othersLinks");
        QTest::addColumn<bool>("atTheWorkbooksName"); // else at the partial names
        QTest::addColumn<bool>("toNoFileYet"); // else to the user's notes
        for (const bool others : { true, false }) {
            const QString whose = others ? QStringLiteral("another user's") : QStringLiteral("the user's own");
            QTest::newRow(qPrintable(whose + QStringLiteral(" links at the partial names")))
                << others << false << false;
            QTest::newRow(qPrintable(whose + QStringLiteral(" link at the workbook's name")))
                << others << true << false;
            QTest::newRow(qPrintable(whose + QStringLiteral(" link at the workbook's name, to no file yet")))
                << others << true << true;
        }
    }
    void plantedLinksChangeNoOtherFile()
    {
        QFETCH(bool, othersLinks);
        QFETCH(bool, atTheWorkbooksName);
        QFETCH(bool, toNoFileYet);
        if (::geteuid() != 0)
            QSKIP("another user's link needs root to be made");
        constexpr uid_t otherUser = 1234;
        constexpr uid_t foldersOwner = 1236;
        TestDb t;
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("共享"));
        const QString own = dir.filePath(QStringLiteral("我的"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("共享")) && QDir(dir.path()).mkdir(QStringLiteral("我的")));
        QVERIFY(::chown(QFile::encodeName(shared).constData(), foldersOwner, gid_t(-1)) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString notes = own + QStringLiteral("/笔记.txt");
        QFile written(notes);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write("用户的笔记") > 0);
        written.close();
        QStringList links;
        if (atTheWorkbooksName) {
            links << QStringLiteral("表.xlsx");
        } else {
            for (int n = 1; n <= 1000; ++n)
                links << QStringLiteral(".export-%1-%2.part").arg(QCoreApplication::applicationPid()).arg(n);
        }
        const QString named = toNoFileYet ? own + QStringLiteral("/新的.xlsx") : notes;
        for (const QString& link : std::as_const(links)) {
            const QByteArray path = QFile::encodeName(shared + u'/' + link);
            QVERIFY(QFile::link(named, shared + u'/' + link));
            QVERIFY(::lchown(path.constData(), othersLinks ? otherUser : ::geteuid(), gid_t(-1)) == 0);
        }
        const QStringList before = treeOf(dir.path());

        ExportResult r;
        QString refused;
        {
            HeldToPermissions held;
            QVERIFY(held.isHeld());
            try {
                r = writeWorkbook(
                    shared, QStringLiteral("SELECT 'G1' AS 货品编码, 2.5 AS 数量"), {}, QStringLiteral("表"));
            } catch (const RefusalError& e) {
                refused = e.refusal().text;
            }
        }
        QCOMPARE(refused, QString());
        const QString workbook = atTheWorkbooksName ? QStringLiteral("表(2).xlsx") : QStringLiteral("表.xlsx");
        QCOMPARE(r.file, shared + u'/' + workbook);
        QCOMPARE(modeOf(r.file), 0600);
        QCOMPARE(readWorkbook(r.file)[QStringLiteral("rows")].toArray(),
            (QJsonArray { QJsonArray { s("货品编码"), s("数量") }, QJsonArray { s("G1"), n(2.5) } }));
        QStringList after = treeOf(dir.path());
        QCOMPARE(after.removeIf(
                     [&](const QString& entry) { return entry.startsWith(QStringLiteral("共享/") + workbook + u' '); }),
            qsizetype(1));
        QCOMPARE(after, before);
    }

    // A group folder exports go to, where another member may make and
    // remove names (no sticky bit: the system follows his links there): what
    // he puts under the workbook's name while the export runs, after the name
    // was found free, is passed over, the workbook made under the next name;
    // his link, the user's own file it names and his file stay as they were.
    void aNameTakenWhileTheExportRunsIsPassedOver_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("his link to the user's file") << QStringLiteral("link");
        QTest::newRow("his link to no file yet") << QStringLiteral("link to no file");
        QTest::newRow("his file") << QStringLiteral("file");
    }
    void aNameTakenWhileTheExportRunsIsPassedOver()
    {
        QFETCH(QString, planted);
        if (::geteuid() != 0)
            QSKIP("another member's link needs root to be made");
        constexpr uid_t member = 1234;
        constexpr gid_t group = 1235;
        TestDb t;
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("组"));
        const QString own = dir.filePath(QStringLiteral("我的"));
        QVERIFY(QDir().mkdir(folder) && QDir().mkdir(own));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), ::geteuid(), group) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0770) == 0);
        const QString notes = own + QStringLiteral("/笔记.txt");
        QFile written(notes);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write("用户的笔记") > 0);
        written.close();
        const QString name = folder + QStringLiteral("/表.xlsx");
        static std::function<void()> plant;
        plant = [&] {
            if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
                return;
            if (planted == QLatin1String("file")) {
                QFile his(name);
                if (!his.open(QIODevice::WriteOnly) || his.write("他的") < 0)
                    return;
            } else if (!QFile::link(
                           planted == QLatin1String("link") ? notes : own + QStringLiteral("/新的.xlsx"), name)) {
                return;
            }
            ::lchown(QFile::encodeName(name).constData(), member, group);
        };
        const auto cleared = qScopeGuard([] { plant = {}; });
        // Called by the select for each row: after the name was chosen.
        QCOMPARE(sqlite3_create_function(
                     Database::instance().handle(), "plant", 0, SQLITE_UTF8, nullptr,
                     [](sqlite3_context* context, int, sqlite3_value**) {
                         if (plant)
                             plant();
                         sqlite3_result_int(context, 1);
                     },
                     nullptr, nullptr),
            SQLITE_OK);
        ExportResult r;
        try {
            r = writeWorkbook(
                folder, QStringLiteral("SELECT 'G1' AS 货品编码, plant() AS 数量"), {}, QStringLiteral("表"));
        } catch (const RefusalError& e) {
            QFAIL(qPrintable(e.refusal().text));
        }
        QCOMPARE(r.file, folder + QStringLiteral("/表(2).xlsx"));
        QCOMPARE(readWorkbook(r.file)[QStringLiteral("rows")].toArray(),
            (QJsonArray { QJsonArray { s("货品编码"), s("数量") }, QJsonArray { s("G1"), n(1) } }));
        struct stat standing { };
        QVERIFY(::lstat(QFile::encodeName(name).constData(), &standing) == 0);
        QCOMPARE(standing.st_uid, member);
        if (planted == QLatin1String("file")) {
            QVERIFY(S_ISREG(standing.st_mode));
            QFile his(name);
            QVERIFY(his.open(QIODevice::ReadOnly));
            QCOMPARE(his.readAll(), QByteArray("他的"));
        } else {
            QVERIFY(S_ISLNK(standing.st_mode));
        }
        QFile mine(notes);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("用户的笔记"));
        QCOMPARE(filesIn(own), QStringList { QStringLiteral("笔记.txt") });
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);
    }

    // An export killed while it writes leaves nothing in its folder, hidden
    // or not; the next one there makes its workbook and nothing else.
    void aKilledExportLeavesNothing()
    {
        TestDb t;
        QTemporaryDir out;
        const QString sheet = QStringLiteral("表");
        const pid_t child = ::fork();
        if (child == 0) {
            // The export alone, far from done when the test ends it.
            try {
                writeWorkbook(out.path(),
                    QStringLiteral(
                        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1048575) "
                        "SELECT i AS 序号, 'G' || i AS 货品编码, i / 7.0 AS 数量, hex(randomblob(16)) AS 备注 "
                        "FROM c"),
                    {}, sheet);
            } catch (...) {
            }
            ::_exit(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        bool ended = false;
        const auto end = qScopeGuard([&] {
            if (!ended) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(writtenBy(child, out.path()) > 0, 120000);
        QCOMPARE(::kill(child, SIGKILL), 0);
        QCOMPARE(::waitpid(child, &status, 0), child);
        ended = true;
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(filesIn(out.path()), QStringList());

        const ExportResult r = writeWorkbook(out.path(), QStringLiteral("SELECT 1 AS a"), {}, sheet);
        QCOMPARE(filesIn(out.path()), QStringList { QStringLiteral("表.xlsx") });
        QCOMPARE(readWorkbook(r.file)[QStringLiteral("rows")].toArray(),
            (QJsonArray { QJsonArray { s("a") }, QJsonArray { n(1) } }));
    }

    // The setting for tests: written into the folder given, never opened.
    void exportFolderSetting()
    {
        TestDb t;
        QTemporaryDir out;
        const QString folder = out.filePath(QStringLiteral("exports"));
        qputenv("VRMX_EXPORT_DIR", folder.toUtf8());
        const ExportResult r = exportToExcel(QStringLiteral("SELECT ? AS a"), QStringLiteral("表"), {QStringLiteral("v")});
        qunsetenv("VRMX_EXPORT_DIR");
        QCOMPARE(QFileInfo(r.file).absolutePath(), folder);
        QVERIFY(!r.opened);
    }

    // Without the setting: a private folder per run under the user's cache;
    // folders of runs that have ended go, this run's workbooks stay.
    void privateFolder()
    {
        // The run's folder holds its lock until the program ends: the cache
        // folder must outlive this test function.
        static QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        const QString base = cache.filePath(QStringLiteral("vrmx6.4/exports"));
        QDir().mkpath(base + QStringLiteral("/run-4194303"));
        QFile ended(base + QStringLiteral("/run-4194303.lock"));
        QVERIFY(ended.open(QIODevice::WriteOnly));
        ended.write("4194303\nvrmx6.4\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        ended.close();

        const QString folder = exportFolder();
        QCOMPARE(QFileInfo(folder).absolutePath(), base);
        QCOMPARE(modeOf(base), 0700);
        QCOMPARE(modeOf(cache.filePath(QStringLiteral("vrmx6.4"))), 0700);
        QCOMPARE(modeOf(folder), 0700);
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/run-4194303")));
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/run-4194303.lock")));

        TestDb t;
        const ExportResult r = writeWorkbook(folder, QStringLiteral("SELECT 1 AS a"), {}, QStringLiteral("表"));
        QCOMPARE(exportFolder(), folder);
        QVERIFY(QFileInfo::exists(r.file));
        qunsetenv("XDG_CACHE_HOME");
    }

    // The desktop is asked for its .xlsx program before the opener runs.
    void openingThroughTheDesktop_data()
    {
        QTest::addColumn<QString>("defaultProgram");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no program for .xlsx") << "" << false;
        QTest::newRow("a spreadsheet program") << "calc.desktop" << true;
    }
    void openingThroughTheDesktop()
    {
        QFETCH(QString, defaultProgram);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("opened.txt"));
        auto script = [&](const QString& name, const QString& body) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        };
        script(QStringLiteral("xdg-mime"), QStringLiteral("echo '%1'").arg(defaultProgram));
        script(QStringLiteral("xdg-open"), QStringLiteral("printf '%s' \"$1\" > '%1'").arg(log));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ":" + path);
        const bool result = openWithDesktop(QStringLiteral("/tmp/库存汇总表.xlsx"));
        qputenv("PATH", path);
        QCOMPARE(result, opened);
        if (opened) {
            QTRY_VERIFY(QFileInfo(log).size() > 0);
            QFile f(log);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("/tmp/库存汇总表.xlsx"));
        } else {
            QVERIFY(!QFileInfo::exists(log));
        }
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "TestExport.moc"
