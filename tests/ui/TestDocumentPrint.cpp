/*
 * Tests 打印单据 by printing stored documents and reading back the text of the PDFs it writes. init
 * sends report output to a fresh temporary folder and sets the session's company name before each
 * test, so each print lands in a numbered file such as RP出入库单-1.pdf. Each test builds its own
 * TestDb, mostly from documentsFixture, prints with a null parent, and compares pdfText output
 * line by line or by substring. Some tests install a statement hook on the shared Database
 * instance to count or fail statements, and must clear it before asserting so later prints run
 * normally.
 */
#include "core/BusinessKind.h"
#include "core/Session.h"
#include "core/engine/MemoryDocumentWindow.h"
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportPreview.h"
#include "documents/ui/print/PrintDocument.h"
#include "support/ExternalTools.h"
#include "support/PrintedTexts.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx;
using namespace vrmx::test;
using documents::ui::打印单据;

namespace {

// Set as the session's company name in init; every printout is expected to open with it.
const QString kCompany = QStringLiteral("华东五金有限公司");

// The pages as PNGs for looking at, and the PDF beside them, when
// screenshots are wanted.
void pictures(const QString& pdf, const QString& name)
{
    // With the variable unset or empty, nothing is copied and the tests behave the same.
    const QString dir = qEnvironmentVariable("VRMX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // QFile::copy does not overwrite an existing file, so the old copy is removed first or a rerun
    // would keep the stale PDF.
    QFile::remove(QDir(dir).filePath(name + QStringLiteral(".pdf")));
    QFile::copy(pdf, QDir(dir).filePath(name + QStringLiteral(".pdf")));
    pdfPictures(pdf, name, 60);
}

// A type string with no kind stops the whole run through qFatal, so a mistyped data row cannot
// pass unnoticed.
const BusinessKind& kind(const QString& type)
{
    const BusinessKind* k = kinds::byType(type);
    if (!k)
        qFatal("no kind %s", qPrintable(type));
    return *k;
}

void remark(const QString& number, const QString& text)
{
    db::exec(QStringLiteral("UPDATE 库存业务 SET 备注 = ? WHERE 单号 = ?"), {text, number});
}

// The five documents of the printout checks, as saves would store them.
void documentsFixture(TestDb& t)
{
    t.warehouse(QStringLiteral("东仓"));
    t.warehouse(QStringLiteral("西仓"));
    t.goods(QStringLiteral("A01"), QStringLiteral("螺丝 M6×20"), QStringLiteral("个"));
    t.goods(QStringLiteral("A02"), QStringLiteral("螺母 M6"), QStringLiteral("个"));
    t.goods(QStringLiteral("T01"), QStringLiteral("活动扳手 10寸"), QStringLiteral("把"));
    t.goods(QStringLiteral("K01"), QStringLiteral("紧固件套装"), QStringLiteral("套"));
    // Each line is code, price, quantity and amount, e.g. 0.35 × 1200 = 420; the receipt's totals
    // are 1200 + 1500 + 12 = 2,712 and 420 + 180 + 306 = 906.
    t.document(QStringLiteral("CG-2024-05-06-0001"), QDate(2024, 5, 6), QStringLiteral("东仓"),
               QStringLiteral("采购收货"), QStringLiteral("入库"), QStringLiteral("宏达五金厂"),
               {{QStringLiteral("A01"), 0.35, 1200, 420},
                {QStringLiteral("A02"), 0.12, 1500, 180},
                {QStringLiteral("T01"), 25.5, 12, 306}});
    remark(QStringLiteral("CG-2024-05-06-0001"), QStringLiteral("首批到货"));
    // Sales lines add a selling price and sales amount, 0.6 × 200 = 120 and 38 × 2 = 76, so the
    // printed total is 196 and not the cost sum 70 + 51 = 121.
    t.document(QStringLiteral("XS-2024-05-07-0001"), QDate(2024, 5, 7), QStringLiteral("东仓"),
               QStringLiteral("销售出货"), QStringLiteral("出库"), QStringLiteral("明光建材商店"),
               {{QStringLiteral("A01"), 0.35, 200, 70, 0.6, 120}, {QStringLiteral("T01"), 25.5, 2, 51, 38, 76}},
               QStringLiteral("李四"));
    // A shortage is a negative quantity and amount; totals come to 5 − 3 = 2 and 1.75 − 0.36 =
    // 1.39.
    t.document(QStringLiteral("PD-2024-05-08-0001"), QDate(2024, 5, 8), QStringLiteral("西仓"),
               QStringLiteral("库存盘点"), QStringLiteral("入库"), QString(),
               {{QStringLiteral("A01"), 0.35, 5, 1.75}, {QStringLiteral("A02"), 0.12, -3, -0.36}});
    // For a transfer the partner field holds the receiving warehouse, while the document's own
    // warehouse is the sending one.
    t.document(QStringLiteral("JB-2024-05-09-0001"), QDate(2024, 5, 9), QStringLiteral("东仓"),
               QStringLiteral("仓库调拨"), QStringLiteral("出库"), QStringLiteral("西仓"),
               {{QStringLiteral("T01"), 25.5, 4, 102}});
    // The components go out and make 6 + 1.5 = 7.5, matching the product row of 3 × 2.5 = 7.5 that
    // comes in.
    t.document(QStringLiteral("ZZ-2024-05-10-0001"), QDate(2024, 5, 10), QStringLiteral("东仓"),
               QStringLiteral("货品组装"), QStringLiteral("出库"), QString(),
               {{QStringLiteral("A01"), 1, 6, 6}, {QStringLiteral("A02"), 0.5, 3, 1.5}});
    t.productRow(QStringLiteral("ZZ-2024-05-10-0001"), QStringLiteral("K01"), 2.5, 3, 7.5, QStringLiteral("入库"));
    remark(QStringLiteral("ZZ-2024-05-10-0001"), QStringLiteral("样品"));
}

} // namespace

class TestDocumentPrint : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and data row. Replacing the directory deletes the old one,
    // so file numbering restarts at -1 and each test sees only its own PDFs.
    void init()
    {
        m_pdfs = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pdfs->isValid());
        report::setPdfFolder(m_pdfs->path());
        Session::app().GSname = kCompany;
    }

    // Five documents to paper: titles, captions, values in their formats and
    // totals, each line of a printout as one row of text.
    void fiveDocuments_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("pdf");
        // Each expected line must match a whole printed line, in this order, though other lines
        // may come between.
        QTest::addColumn<QStringList>("lines");    // in this order on the page
        // Substrings that must appear nowhere in the printout's text.
        QTest::addColumn<QStringList>("absent");
        // The purchase layout prints "NO:" with an ASCII colon, while the sales layout prints a
        // full-width one; the title comes from the kind, so the generic "入库单" is absent.
        QTest::newRow("purchase receipt")
            << "采购收货" << "CG-2024-05-06-0001" << "RP出入库单-1.pdf"
            << QStringList{kCompany,
                           "采购收货单",
                           "供货单位：宏达五金厂日期：2024/5/6NO:CG-2024-05-06-0001",
                           "货品编码品名规格单位单价数量金额",
                           "A01螺丝M6×20个￥0.351200.00￥420.00",
                           "A02螺母M6个￥0.121500.00￥180.00",
                           "T01活动扳手10寸把￥25.5012.00￥306.00",
                           "合计：2,712.00￥906.00",
                           "仓库：东仓经办人：管理员备注：首批到货"}
            << QStringList{"入库单", "%p"};
        // The cost prices and the cost total must not leak into the sales printout.
        QTest::newRow("sales delivery: selling price and sales amount")
            << "销售出货" << "XS-2024-05-07-0001" << "RP销售单-1.pdf"
            << QStringList{kCompany,
                           "销售提货单",
                           "收货单位：明光建材商店日期：2024/5/7NO：XS-2024-05-07-0001",
                           "货品编码品名规格单位单价数量金额",
                           "A01螺丝M6×20个￥0.60200.00￥120.00",
                           "T01活动扳手10寸把￥38.002.00￥76.00",
                           "合计：202.00￥196.00",
                           "仓库：东仓经办人：李四备注："}
            << QStringList{"0.35", "25.50", "￥121.00", "销售出货单"};
        // With no partner the header row starts at the date, and the negative amount prints its
        // minus before the currency sign.
        QTest::newRow("stock count: no partner caption, a shortage with its minus")
            << "库存盘点" << "PD-2024-05-08-0001" << "RP出入库单-1.pdf"
            << QStringList{kCompany,
                           "盘点单",
                           "日期：2024/5/8NO:PD-2024-05-08-0001",
                           "A01螺丝M6×20个￥0.355.00￥1.75",
                           "A02螺母M6个￥0.12-3.00-￥0.36",
                           "合计：2.00￥1.39",
                           "仓库：西仓经办人：管理员备注："}
            << QStringList{"单位：", "(￥"};
        QTest::newRow("transfer: destination in the header, source in the footer")
            << "仓库调拨" << "JB-2024-05-09-0001" << "RP出入库单-1.pdf"
            << QStringList{kCompany,
                           "调拨单",
                           "调入仓：西仓日期：2024/5/9NO:JB-2024-05-09-0001",
                           "T01活动扳手10寸把￥25.504.00￥102.00",
                           "合计：4.00￥102.00",
                           "调出仓：东仓经办人：管理员备注："}
            << QStringList{"仓库：东仓", "单位："};
        // The assembly layout joins company and title on one line, prints the product's stored
        // values without padding to two decimals (so no "2.50"), and shows no goods code.
        QTest::newRow("assembly: product header from the stored row, plain numbers")
            << "货品组装" << "ZZ-2024-05-10-0001" << "RP组装拆卸-1.pdf"
            << QStringList{kCompany + "组装单",
                           "单号：ZZ-2024-05-10-0001开单日期：2024/5/10组装货品紧固件套装",
                           "组装数量3计量单位：套单价：2.5金额：7.5",
                           "品名规格单位单价数量金额",
                           "螺丝M6×20个￥1.006.00￥6.00",
                           "螺母M6个￥0.503.00￥1.50",
                           "合计9.00￥7.50",
                           "备注样品",
                           "仓库东仓经办人管理员"}
            << QStringList{"A01", "组装货品：", "组装数量：", "Label1", "7.50金额", "2.50"};
    }
    void fiveDocuments()
    {
        QFETCH(QString, type);
        QFETCH(QString, number);
        QFETCH(QString, pdf);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        TestDb t;
        documentsFixture(t);
        ui::MessageRecorder messages;
        // A null parent is accepted; the print must succeed without any message box.
        QVERIFY(打印单据(kind(type), number, nullptr));
        QVERIFY(messages.messages.isEmpty());
        const QString file = QDir(m_pdfs->path()).filePath(pdf);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        pictures(file, type);
        const QString text = pdfText(file);
        // pdfText separates pages with a form feed, so one feed means a single page.
        QCOMPARE(text.count(u'\f'), 1);  // one page
        const QStringList printed = text.split(u'\n', Qt::SkipEmptyParts);
        // Moving the start past each match enforces the order of the expected lines.
        int at = 0;
        for (const QString& line : lines) {
            const int found = printed.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("“%1” not found after line %2 in:\n%3")
                                                .arg(line).arg(at).arg(printed.join(u'\n'))));
            at = found + 1;
        }
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s));
        // After printing, neither grouping dataset is left open.
        QVERIFY(!report::DE1().isOpen(QStringLiteral("入库单_分组")));
        QVERIFY(!report::DE1().isOpen(QStringLiteral("销售单_分组")));
    }

    // Long names in the three document layouts stay on their rows: the
    // partner in the header, the goods code and name in the table, the
    // assembly's product; each whole or its start ending in "…", never a
    // second line cut by the row's rule.
    void longNamesStayOnTheirRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("pdf");
        // Text that identifies the header row; the names must appear on that same row.
        QTest::addColumn<QString>("headerKey");
        QTest::addColumn<QStringList>("headerNames");
        QTest::addColumn<QString>("lineKey");
        QTest::addColumn<QStringList>("lineNames");
        // The sales row is found by its selling price ￥2.50; the other layouts show the cost
        // ￥1.25.
        QTest::newRow("purchase receipt") << "采购收货" << "RP出入库单-1.pdf" << "NO:" << QStringList{kLongCustomer}
                                          << "￥1.25" << QStringList{kLongGoodsCode, kLongGoodsName};
        QTest::newRow("sales delivery") << "销售出货" << "RP销售单-1.pdf" << "NO：" << QStringList{kLongCustomer}
                                        << "￥2.50" << QStringList{kLongGoodsCode, kLongGoodsName};
        QTest::newRow("assembly") << "货品组装" << "RP组装拆卸-1.pdf" << "开单日期" << QStringList{kLongGoodsName}
                                  << "￥1.25" << QStringList{kLongGoodsName};
    }
    void longNamesStayOnTheirRows()
    {
        QFETCH(QString, type);
        QFETCH(QString, pdf);
        QFETCH(QString, headerKey);
        QFETCH(QStringList, headerNames);
        QFETCH(QString, lineKey);
        QFETCH(QStringList, lineNames);
        TestDb t;
        t.warehouse(QStringLiteral("东仓"));
        t.goods(kLongGoodsCode, kLongGoodsName, QStringLiteral("盒"));
        const BusinessKind& k = kind(type);
        // The document number is built from the kind's prefix so each data row gets a number of
        // its own kind.
        const QString number = k.prefix() + QStringLiteral("-2024-06-03-0001");
        // Kinds with a product row get no partner and a product row made from the same long-named
        // goods instead.
        t.document(number, QDate(2024, 6, 3), QStringLiteral("东仓"), type, QStringLiteral("出库"),
                   k.hasProductRow() ? QString() : kLongCustomer, {{kLongGoodsCode, 1.25, 8, 10, 2.5, 20}});
        if (k.hasProductRow())
            t.productRow(number, kLongGoodsCode, 10, 1, 10, QStringLiteral("入库"));
        QVERIFY(打印单据(k, number, nullptr));
        const QString file = QDir(m_pdfs->path()).filePath(pdf);
        pictures(file, type + QStringLiteral("-长名称"));
        const QString text = pdfText(file);
        // namesOnTheirRow returns an empty string when the names sit on the keyed row, else a
        // reason to report.
        QString why = namesOnTheirRow(text, headerKey, headerNames);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        why = namesOnTheirRow(text, lineKey, lineNames);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Every print starts from the layout as designed: a purchase receipt after
    // a transfer has its own captions again, an assembly after a disassembly
    // its own title and product captions.
    void captionsDoNotCarryOver()
    {
        TestDb t;
        documentsFixture(t);
        t.document(QStringLiteral("CX-2024-05-11-0001"), QDate(2024, 5, 11), QStringLiteral("西仓"),
                   QStringLiteral("货品拆卸"), QStringLiteral("入库"), QString(), {{QStringLiteral("A01"), 1, 2, 2}});
        t.productRow(QStringLiteral("CX-2024-05-11-0001"), QStringLiteral("K01"), 2, 1, 2, QStringLiteral("出库"));
        // The order matters: the transfer and the receipt share RP出入库单, so they become -1 and -2,
        // and the disassembly and the assembly become RP组装拆卸 -1 and -2.
        QVERIFY(打印单据(kinds::transfer(), QStringLiteral("JB-2024-05-09-0001"), nullptr));
        QVERIFY(打印单据(kinds::purchaseReceipt(), QStringLiteral("CG-2024-05-06-0001"), nullptr));
        QVERIFY(打印单据(kinds::disassembly(), QStringLiteral("CX-2024-05-11-0001"), nullptr));
        QVERIFY(打印单据(kinds::assembly(), QStringLiteral("ZZ-2024-05-10-0001"), nullptr));
        const QDir dir(m_pdfs->path());
        const QString transfer = pdfText(dir.filePath(QStringLiteral("RP出入库单-1.pdf")));
        const QString receipt = pdfText(dir.filePath(QStringLiteral("RP出入库单-2.pdf")));
        const QString disassembly = pdfText(dir.filePath(QStringLiteral("RP组装拆卸-1.pdf")));
        const QString assembly = pdfText(dir.filePath(QStringLiteral("RP组装拆卸-2.pdf")));
        QVERIFY(transfer.contains(QStringLiteral("调入仓：西仓")) && transfer.contains(QStringLiteral("调出仓：东仓")));
        QVERIFY(receipt.contains(QStringLiteral("供货单位：宏达五金厂")));
        QVERIFY(receipt.contains(QStringLiteral("仓库：东仓经办人：")));
        // No character from the transfer captions may survive into the receipt.
        QVERIFY(!receipt.contains(QStringLiteral("调")));
        QVERIFY(disassembly.contains(kCompany + QStringLiteral("拆卸单")));
        QVERIFY(disassembly.contains(QStringLiteral("拆卸货品紧固件套装")));
        // The disassembly's product row, 1 × 2 = 2, prints as plain numbers.
        QVERIFY(disassembly.contains(QStringLiteral("拆卸数量1计量单位：套单价：2金额：2")));
        QVERIFY(assembly.contains(kCompany + QStringLiteral("组装单")));
        QVERIFY(!assembly.contains(QStringLiteral("拆卸")));
    }

    // The assembly window right after a save: its boxes hold the unrounded
    // cost the save computed, and the print shows them, not the stored row.
    void assemblyPrintsTheWindowsBoxes()
    {
        TestDb t;
        documentsFixture(t);
        // The window's boxes stand in for the stored product row, whose values are 2.5 and 7.5.
        engine::MemoryDocumentWindow w(QStringLiteral("货品组装"));
        w.productName.setText(QStringLiteral("紧固件套装"));
        w.productQuantity.setText(QStringLiteral("3"));
        w.productUnit.setText(QStringLiteral("套"));
        w.productCost.setText(QStringLiteral("2.50333333333333"));
        // The window is passed as the extra argument, so its text takes precedence over the stored
        // row.
        QVERIFY(打印单据(kinds::assembly(), QStringLiteral("ZZ-2024-05-10-0001"), nullptr, &w));
        const QString text = pdfText(QDir(m_pdfs->path()).filePath(QStringLiteral("RP组装拆卸-1.pdf")));
        // The amount is 2.50333333333333 × 3 printed unrounded, 7.50999999999999, rather than the
        // stored 7.5.
        QVERIFY2(text.contains(QStringLiteral("组装数量3计量单位：套单价：2.50333333333333金额：7.50999999999999")),
                 qPrintable(text));
    }

    // A document without lines prints its header, an empty table and totals
    // of zero.
    void documentWithoutLines()
    {
        TestDb t;
        documentsFixture(t);
        t.document(QStringLiteral("JY-2024-05-12-0001"), QDate(2024, 5, 12), QStringLiteral("西仓"),
                   QStringLiteral("借货入库"), QStringLiteral("入库"), QStringLiteral("宏达五金厂"), {},
                   QStringLiteral("张三"));
        remark(QStringLiteral("JY-2024-05-12-0001"), QStringLiteral("待补明细"));
        QVERIFY(打印单据(kind(QStringLiteral("借货入库")), QStringLiteral("JY-2024-05-12-0001"), nullptr));
        const QString file = QDir(m_pdfs->path()).filePath(QStringLiteral("RP出入库单-1.pdf"));
        pictures(file, QStringLiteral("借货入库-无明细"));
        const QStringList printed = pdfText(file).split(u'\n', Qt::SkipEmptyParts);
        // The totals line follows the column captions directly, with zero quantity and amount.
        QCOMPARE(printed.mid(0, 6), QStringList({kCompany, QStringLiteral("借入单"),
                                                 QStringLiteral("借入单位：宏达五金厂日期：2024/5/12NO:JY-2024-05-12-0001"),
                                                 QStringLiteral("货品编码品名规格单位单价数量金额"),
                                                 QStringLiteral("合计：0.00￥0.00"),
                                                 QStringLiteral("仓库：西仓经办人：张三备注：待补明细")}));
    }

    // A document longer than a page: no page numbers and no running heading
    // on the next page; the lines and the totals are all there.
    void longDocument()
    {
        TestDb t;
        documentsFixture(t);
        std::vector<TestDb::Line> lines;
        // Quantities 1 to 60 total 1,830 and amounts 0.35 × 1,830 = 640.50, which the second
        // page's totals must show.
        for (int i = 0; i < 60; ++i)
            lines.push_back({QStringLiteral("A01"), 0.35, double(i + 1), 0.35 * (i + 1)});
        t.document(QStringLiteral("LL-2024-05-13-0001"), QDate(2024, 5, 13), QStringLiteral("东仓"),
                   QStringLiteral("领用出库"), QStringLiteral("出库"), QStringLiteral("装配车间"), lines);
        QVERIFY(打印单据(kind(QStringLiteral("领用出库")), QStringLiteral("LL-2024-05-13-0001"), nullptr));
        const QString file = QDir(m_pdfs->path()).filePath(QStringLiteral("RP出入库单-1.pdf"));
        pictures(file, QStringLiteral("领用出库-两页"));
        // Skipping empty parts drops the empty text after the last form feed, so the count is the
        // page count.
        const QStringList pages = pdfText(file).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].startsWith(kCompany + QStringLiteral("\n领用出库单\n领用部门：装配车间")));
        // The continuation page repeats neither the title nor the column captions.
        QVERIFY(!pages[1].contains(QStringLiteral("领用出库单")) && !pages[1].contains(QStringLiteral("货品编码")));
        QCOMPARE((pages[0] + pages[1]).count(QStringLiteral("A01螺丝")), 60);
        QVERIFY(pages[1].contains(QStringLiteral("合计：1,830.00￥640.50")));
    }

    // An empty number prints nothing, in every kind: no rows opened, no
    // preview, no message.
    void emptyNumberPrintsNothing()
    {
        TestDb t;
        documentsFixture(t);
        ui::MessageRecorder messages;
        int statements = 0;
        // Counts every statement sent to the database; the total must stay zero across all kinds.
        Database::instance().setStatementHook([&](const QString&) { ++statements; });
        for (const BusinessKind& k : kinds::all())
            QVERIFY(!打印单据(k, QString(), nullptr));
        // The hook is cleared before the assertions, so a failing check cannot leave it installed
        // on the shared instance.
        Database::instance().setStatementHook({});
        QCOMPARE(statements, 0);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(QDir(m_pdfs->path()).isEmpty());
    }

    // A failing print shows its description under "错误提示", leaves nothing
    // open, and the next print works.
    void errorShownAndNextPrintWorks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("failing");  // a statement text that fails
        QTest::newRow("reading the lines") << "采购收货" << "CG-2024-05-06-0001" << "库存业务货品明细查询";
        QTest::newRow("reading the sales lines") << "销售出货" << "XS-2024-05-07-0001" << "库存业务货品明细查询";
        QTest::newRow("reading the product row") << "货品组装" << "ZZ-2024-05-10-0001" << "组装货品明细查询";
    }
    void errorShownAndNextPrintWorks()
    {
        QFETCH(QString, type);
        QFETCH(QString, number);
        QFETCH(QString, failing);
        TestDb t;
        documentsFixture(t);
        ui::MessageRecorder messages;
        // Any statement whose text contains the given query name throws, simulating a read failure
        // partway through the print.
        Database::instance().setStatementHook([&](const QString& sql) {
            if (sql.contains(failing))
                throw DbError(QStringLiteral("磁盘读取错误"));
        });
        // The print reports failure by returning false and showing one message, and it writes no
        // PDF.
        QVERIFY(!打印单据(kind(type), number, nullptr));
        Database::instance().setStatementHook({});
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].title, QStringLiteral("错误提示"));
        QVERIFY2(messages.messages[0].text.contains(QStringLiteral("磁盘读取错误")), qPrintable(messages.messages[0].text));
        QVERIFY(!report::DE1().isOpen(QStringLiteral("入库单_分组")));
        QVERIFY(!report::DE1().isOpen(QStringLiteral("销售单_分组")));
        QVERIFY(QDir(m_pdfs->path()).isEmpty());

        // The hook is gone, so the same document now prints, with no new message and exactly one
        // file, which must contain the document number.
        QVERIFY(打印单据(kind(type), number, nullptr));
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(QDir(m_pdfs->path()).entryList(QDir::Files).size(), 1);
        QVERIFY(pdfText(QDir(m_pdfs->path()).filePath(QDir(m_pdfs->path()).entryList(QDir::Files).first()))
                    .contains(number));
    }

    // Without the PDF hook the print opens the modal, maximised preview
    // titled with the layout's caption and returns when it is closed.
    void preview_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        // Data rows are named after the layouts; the title column is the expected window title.
        QTest::newRow("RP出入库单") << "采购收货" << "CG-2024-05-06-0001" << "单据";
        QTest::newRow("RP销售单") << "销售出货" << "XS-2024-05-07-0001" << "销售单";
        QTest::newRow("RP组装拆卸") << "货品组装" << "ZZ-2024-05-10-0001" << "组装拆卸";
    }
    void preview()
    {
        QFETCH(QString, type);
        QFETCH(QString, number);
        TestDb t;
        documentsFixture(t);
        QString title;
        bool modal = false;
        bool open = false;
        // The callback runs while the dialog is showing, so it sees the dialog's state and the
        // datasets while the preview is up.
        const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
            title = preview->windowTitle();
            modal = preview->isModal() && preview->isMaximized();
            // Whichever grouping dataset the layout uses must be open at that moment.
            open = report::DE1().isOpen(report::DE1().isOpen(QStringLiteral("销售单_分组"))
                                            ? QStringLiteral("销售单_分组")
                                            : QStringLiteral("入库单_分组"));
            screenshot(preview, QStringLiteral("预览-") + type);
        });
        QVERIFY(打印单据(kind(type), number, nullptr));
        // QTEST compares the captured title with this row's "title" column.
        QTEST(title, "title");
        QVERIFY(modal);
        QVERIFY(open);  // the rows stay open while the preview shows them
        // Once the dialog has closed and the print has returned, both datasets are closed again.
        QVERIFY(!report::DE1().isOpen(QStringLiteral("入库单_分组")));
        QVERIFY(!report::DE1().isOpen(QStringLiteral("销售单_分组")));
    }

private:
    // Recreated in init for each test; it holds the PDFs written by the prints.
    std::unique_ptr<QTemporaryDir> m_pdfs;
};

// Because QApplication is included, QTEST_MAIN creates a QApplication, which the window and the
// preview dialog need.
QTEST_MAIN(TestDocumentPrint)
#include "TestDocumentPrint.moc"
