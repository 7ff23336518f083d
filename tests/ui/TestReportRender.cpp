#include "core/OneLine.h"
#include "core/report/ReportSource.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportPreview.h"
#include "core/ui/report/ReportPrinter.h"
#include "masterdata/report/MasterDataLayouts.h"
#include "support/ExternalTools.h"
#include "support/PrintedTexts.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vrmx;
using namespace vrmx::report;
using namespace vrmx::test;

namespace {

QString grouped2(double v)
{
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

// 300 goods in five categories; goods i holds i % 10 + 1 units at 1.5.
void goodsFixture(TestDb& t)
{
    const QStringList categories{QStringLiteral("五金"), QStringLiteral("电器"), QStringLiteral("包装"),
                                 QStringLiteral("原料"), QStringLiteral("成品")};
    Transaction tx;
    for (int i = 1; i <= 300; ++i) {
        const QString code = QStringLiteral("G%1").arg(i, 4, 10, QChar(u'0'));
        t.goods(code, QStringLiteral("货品%1号 规格%2").arg(i).arg(i % 7), QStringLiteral("个"), 0, 0,
                categories.at(i % 5));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 1.5, 总库存量 = ? WHERE 货品编码 = ?"), {i % 10 + 1, code});
    }
    tx.commit();
}

void partnerFixture(TestDb& t)
{
    const QString sql = QStringLiteral(
        "INSERT INTO 来往单位资料 (单位名称, 单位类别, 联系人, 电话, \"手机号码 \", 传呼机, 传真, 邮编, 地址, 开户银行, "
        "银行帐号, 纳税号, Email, 网址) VALUES (?, ?, '王明', '010-6543210', '13800138000', '191', '010-6543211', "
        "'100080', ?, '工商银行', '6222000011112222', '91110108', 'sales@example.cn', 'www.example.cn')");
    const QStringList kinds{QStringLiteral("供应商"), QStringLiteral("客户"), QStringLiteral("其它")};
    for (int i = 1; i <= 9; ++i)
        db::exec(sql, {QStringLiteral("来往单位%1").arg(i), kinds.at(i % 3), QStringLiteral("北京市海淀区中关村大街%1号").arg(i)});
}

const QString kGoodsPrint = QStringLiteral(
    "SELECT 货品编码, 品名规格, 货品类别, 计量单位, 库存均价, 总库存量, 库存均价 * 总库存量 AS 库存总金额 "
    "FROM 货品资料 ORDER BY 货品类别, 货品编码");

} // namespace

class TestReportRender : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_pdfs.isValid());
        setPdfFolder(m_pdfs.path());
    }

    // The goods list over several pages: page n of m on every page, the column
    // titles repeated, every goods item once, each category's totals.
    void goodsListPaginatedAndTotalled()
    {
        TestDb t;
        goodsFixture(t);
        Recordset rs = DE1().open(QStringLiteral("货品类别分组"), kGoodsPrint);
        const QString pdf = Show报表(masterdata::RP货品清单());
        QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("RP货品清单-1.pdf"));
        pdfPictures(pdf, QStringLiteral("RP货品清单"), 90, true);
        const int pages = pdfPages(pdf);
        QVERIFY(pages >= 5);
        QString all;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(pdf, p);
            QVERIFY2(text.contains(QStringLiteral("第%1页共%2页").arg(p).arg(pages)), qPrintable(text.right(200)));
            QVERIFY(text.contains(QStringLiteral("货品编码品名规格货品类别计量单位库存均价库存量总金额")));
            all += text;
        }
        QVERIFY(all.startsWith(QStringLiteral("货品清单")) || all.contains(QStringLiteral("\n货品清单")));
        for (int i = 1; i <= 300; ++i)
            QCOMPARE(all.count(QStringLiteral("G%1").arg(i, 4, 10, QChar(u'0'))), 1);
        for (int c = 0; c < 5; ++c) {
            double quantity = 0;
            for (int i = 1; i <= 300; ++i)
                if (i % 5 == c)
                    quantity += i % 10 + 1;
            const QString totals = QStringLiteral("合计数量：%1合计金额：￥%2").arg(grouped2(quantity), grouped2(quantity * 1.5));
            QVERIFY2(all.contains(totals), qPrintable(totals));
        }
        QVERIFY(all.contains(QStringLiteral("G0003货品3号规格3原料个1.504.006.00")));
    }

    // The partner cards: every field with its caption, the address as "地址：".
    void partnerCards()
    {
        TestDb t;
        partnerFixture(t);
        const QString pdf = Show报表(masterdata::RP来往单位());
        pdfPictures(pdf, QStringLiteral("RP来往单位"), 90, true);
        const int pages = pdfPages(pdf);
        QString all;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(pdf, p);
            QVERIFY(text.contains(QStringLiteral("第%1页共%2页").arg(p).arg(pages)));
            all += text;
        }
        QVERIFY(all.contains(QStringLiteral("来往单位资料")));
        for (const QString& kind : {QStringLiteral("供应商"), QStringLiteral("客户"), QStringLiteral("其它")})
            QCOMPARE(all.count(QStringLiteral("单位类别：") + kind), 1);
        QCOMPARE(all.count(QStringLiteral("地址：北京市海淀区")), 9);
        QVERIFY(!all.contains(QStringLiteral("单位编号")));
        QVERIFY(all.contains(QStringLiteral("单位名称：来往单位4联系人：王明")));
        QVERIFY(all.contains(QStringLiteral("手机：13800138000")));
        QVERIFY(all.contains(QStringLiteral("E-mail：sales@example.cn网址：www.example.cn")));

        // "打印当前单位": one card.
        Recordset one = DE1().open(QStringLiteral("CMB来往单位_分组"),
                                   QStringLiteral("SELECT * FROM 来往单位资料 WHERE 单位名称 = ?"), {QStringLiteral("来往单位4")});
        const QString single = pdfText(Show报表(masterdata::RP来往单位()), 1);
        QCOMPARE(single.count(QStringLiteral("单位名称：")), 1);
        QVERIFY(single.contains(QStringLiteral("单位类别：客户")));
    }

    // A phone number longer than its box is set smaller instead of running
    // into "手机："; a long address prints on its line as its start ending in
    // "…", nothing of it below.
    void partnerCardWithLongTexts()
    {
        TestDb t;
        db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称, 单位类别, 电话, \"手机号码 \", 地址) VALUES "
                                "('长信息公司', '客户', '0571-88886666', '13800138000', "
                                "'浙江省杭州市西湖区文三路478号华星时代广场A座12楼')"));
        const QString pdf = Show报表(masterdata::RP来往单位());
        pdfPictures(pdf, QStringLiteral("RP来往单位-长"), 120, true);
        const QString text = pdfText(pdf, 1);
        QVERIFY2(text.contains(QStringLiteral("电话：0571-88886666手机：13800138000")), qPrintable(text));
        const QString why = namesOnTheirRow(text, QStringLiteral("地址："),
                                            {QStringLiteral("浙江省杭州市西湖区文三路478号华星时代广场A座12楼")});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(text.contains(QStringLiteral("地址：浙江省杭州市西湖区")), qPrintable(text));
    }

    // A text wider than its box prints on one line inside it, never over the
    // rules at its sides or out of its row. A name is set smaller, down to
    // about 70 % of its font, and beyond that prints its start ending in
    // "…"; a figure is never cut: set smaller, without its grouping commas
    // once it would go below 70 %, as small as it needs. A text that fits
    // stands where its measured width puts it, a character outside the
    // Basic Multilingual Plane (𠀋, an emoji) measured as one, a tab and a
    // control character as the blank they print as; one aligned to a side
    // stands at that side whether set smaller or not.
    void textInItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");      // of the box, in twips
        QTest::addColumn<int>("align");      // Align
        QTest::addColumn<QString>("shown");  // what it reads as, blanks out, or its start when ending in "…"
        QTest::addColumn<double>("smallest"); // the size it is set in, as a part of its font's,
        QTest::addColumn<double>("largest");  // lies between these
        const int left = int(Align::Left), centre = int(Align::Center), right = int(Align::Right);
        const QString cut = QStringLiteral("…");
        QTest::newRow("fits, right-aligned, 𠀋") << QStringLiteral("货品𠀋号") << 3000 << right << QString() << 1.0 << 1.0;
        QTest::newRow("fits, centred, 𠀋") << QStringLiteral("货品𠀋号") << 3000 << centre << QString() << 1.0 << 1.0;
        QTest::newRow("fits, left-aligned, 𠀋") << QStringLiteral("货品𠀋号") << 3000 << left << QString() << 1.0 << 1.0;
        QTest::newRow("fits, right-aligned, emoji") << QStringLiteral("客户😀甲") << 3000 << right << QString() << 1.0 << 1.0;
        QTest::newRow("fits, centred, emoji") << QStringLiteral("客户😀甲") << 3000 << centre << QString() << 1.0 << 1.0;
        QTest::newRow("a code a little too wide: smaller, whole")
            << kLongGoodsCode << 1704 << centre << QString() << 0.69 << 0.99;
        QTest::newRow("right-aligned, a little too wide: smaller, whole")
            << QStringLiteral("华信电子元器件贸易公司") << 1701 << right << QString() << 0.69 << 0.99;
        QTest::newRow("left-aligned, a little too wide: smaller, whole")
            << QStringLiteral("华信电子元器件贸易公司") << 1701 << left << QString() << 0.69 << 0.99;
        QTest::newRow("a name far too wide: its start and …") << kLongCustomer << 3402 << left << cut << 0.69 << 0.71;
        QTest::newRow("right-aligned, far too wide") << kLongCustomer << 3402 << right << cut << 0.69 << 0.71;
        QTest::newRow("centred, far too wide") << kLongGoodsName << 2268 << centre << cut << 0.69 << 0.71;
        QTest::newRow("far too wide, 𠀋 throughout: never cut inside one")
            << QStringLiteral("𠀋").repeated(20) << 1134 << centre << cut << 0.69 << 0.71;
        QTest::newRow("tab and control characters, fits")
            << QStringLiteral("螺丝\tM4\u0001不锈钢\u001F盒装") << 3000 << left << QString() << 1.0 << 1.0;
        // Measured with its tab it would be set smaller in this box.
        QTest::newRow("tab and control characters, a box just wide enough")
            << QStringLiteral("螺丝\tM4\u0001不锈钢\u001F盒装") << 1720 << right << QString() << 1.0 << 1.0;
        QTest::newRow("tab and control characters, too wide: smaller, whole")
            << QStringLiteral("螺丝\tM4\u0001不锈钢\u001F盒装") << 1400 << left << QString() << 0.69 << 0.99;
        QTest::newRow("a figure a little too wide: smaller, its commas kept")
            << QStringLiteral("1,234,567.89") << 1000 << right << QString() << 0.69 << 0.99;
        QTest::newRow("a figure far too wide: without commas, smaller than a name")
            << QStringLiteral("12,345,678.90") << 522 << right << QStringLiteral("12345678.90") << 0.3 << 0.69;
        QTest::newRow("a figure too wide without its commas at 70 %, left-aligned")
            << QStringLiteral("-12,345,678.90") << 522 << left << QStringLiteral("-12345678.90") << 0.3 << 0.69;
        QTest::newRow("a money figure in parentheses, centred")
            << QStringLiteral("(￥1,234,567.89)") << 600 << centre << QStringLiteral("(￥1234567.89)") << 0.3 << 0.69;
        QTest::newRow("a figure without commas far too wide") << QStringLiteral("123456789012") << 400 << right
                                                               << QString() << 0.2 << 0.69;
    }
    void textInItsBox()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, align);
        QFETCH(QString, shown);
        QFETCH(double, smallest);
        QFETCH(double, largest);
        // The text's box between two rules in a ruled row at the top of the
        // page, a short text of the same font below it to measure against.
        constexpr int Left = 3000;
        Layout rp(QStringLiteral("RP框"), QStringLiteral("框"), false, 9000);
        Section& header = rp.section(1).setHeight(700);
        header.hline(0, 0, 9000);
        header.hline(0, 300, 9000);
        header.vline(Left, 0, 300);
        header.vline(Left + width, 0, 300);
        header.label(Left, 50, width, 200, text).setAlign(Align(align));
        header.label(0, 400, 2000, 200, QStringLiteral("参考文字"));
        Rowset none;
        const QString pdf = Show报表(rp, makeData(QStringLiteral("x"), none));
        pdfPictures(pdf, QStringLiteral("RP框-") + QTest::currentDataTag(), 150, true);
        QVERIFY2(crossReferenceFaults(pdf).isEmpty(), qPrintable(crossReferenceFaults(pdf)));

        // The layout's top left corner on the page, in points; twips are
        // 1/20 pt.
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, rp);
        const QRectF paper = printer.pageLayout().paintRectPoints();
        const double x0 = paper.left(), y0 = paper.top();
        const QRectF box(x0 + Left / 20.0, y0, width / 20.0, 300 / 20.0);
        QRectF inked, reference;
        QString printed;
        for (const PdfWord& w : pdfWords(pdf)) {
            if (w.box.center().y() < y0 + 300 / 20.0) {
                inked = inked.isNull() ? w.box : inked.united(w.box);
                printed += w.text;
            } else {
                reference = w.box;
            }
        }
        const QString detail = QStringLiteral("“%1” at %2–%3, %4–%5 in the box %6–%7, %8–%9")
                                   .arg(printed).arg(inked.left()).arg(inked.right()).arg(inked.top())
                                   .arg(inked.bottom()).arg(box.left()).arg(box.right()).arg(box.top())
                                   .arg(box.bottom());
        // The words come without the blanks between them.
        const QString readable = oneLine(text).remove(u' ');
        if (shown == QStringLiteral("…")) {
            QVERIFY2(printed.endsWith(u'…') && readable.startsWith(printed.chopped(1)), qPrintable(detail));
            QVERIFY2(inked.right() > box.left() + box.width() * 0.9, qPrintable(detail)); // "…" near the end
        } else {
            QVERIFY2(printed == (shown.isEmpty() ? readable : shown), qPrintable(detail));
        }
        QVERIFY2(inked.left() >= box.left() - 0.05 && inked.right() <= box.right() + 0.05, qPrintable(detail));
        QVERIFY2(inked.top() >= box.top() && inked.bottom() <= box.bottom(), qPrintable(detail));
        // Placed by its measured width: at its side, or centred.
        const double at = align == int(Align::Left)    ? inked.left() - box.left()
            : align == int(Align::Right)                ? box.right() - inked.right()
                                                        : inked.center().x() - box.center().x();
        QVERIFY2(std::abs(at) < 0.25, qPrintable(detail));
        const double scale = inked.height() / reference.height();
        QVERIFY2(scale >= smallest - 0.01 && scale <= largest + 0.01,
                 qPrintable(QStringLiteral("%1 of its font: ").arg(scale) + detail));
    }

    // A column of right-aligned figures in narrow boxes, one above the
    // other: each whole, the ones set smaller ending where the ones that fit
    // end.
    void figuresInAColumnEndAlike()
    {
        const QStringList figures{QStringLiteral("1.50"), QStringLiteral("1,450.00"), QStringLiteral("12,345.67"),
                                  QStringLiteral("1,234,567.89"), QStringLiteral("12,345,678.90")};
        constexpr int Left = 3000, Width = 780;
        Layout rp(QStringLiteral("RP数列"), QStringLiteral("数列"), false, 9000);
        Section& header = rp.section(1).setHeight(300 * int(figures.size()));
        for (int i = 0; i < figures.size(); ++i) {
            header.vline(Left - 45, 300 * i, 300);
            header.vline(Left + Width + 45, 300 * i, 300);
            header.label(Left, 300 * i + 50, Width, 200, figures.at(i)).setAlign(Align::Right);
        }
        Rowset none;
        const QString pdf = Show报表(rp, makeData(QStringLiteral("x"), none));
        pdfPictures(pdf, QStringLiteral("RP数列"), 200, true);
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, rp);
        const QRectF paper = printer.pageLayout().paintRectPoints();
        const double right = paper.left() + (Left + Width) / 20.0;
        QMap<double, PdfWord> byRow;
        for (const PdfWord& w : pdfWords(pdf))
            byRow.insert(w.box.center().y(), w);
        QCOMPARE(byRow.size(), figures.size());
        int i = 0;
        for (const PdfWord& w : std::as_const(byRow)) {
            const QString figure = figures.at(i++);
            const QString detail = QStringLiteral("“%1” ends at %2, the boxes at %3").arg(w.text).arg(w.box.right()).arg(right);
            QVERIFY2(w.text == figure || w.text == QString(figure).remove(u','), qPrintable(detail));
            QVERIFY2(std::abs(w.box.right() - right) < 0.25, qPrintable(detail));
        }
    }

    // A box narrower than "…" prints "…", on the box's middle.
    void aTinyBoxPrintsAnEllipsis()
    {
        Layout rp(QStringLiteral("RP小框"), QStringLiteral("小框"), false, 9000);
        rp.section(1).setHeight(300).label(3000, 50, 60, 200, QStringLiteral("上海浦东"));
        Rowset none;
        const QString pdf = Show报表(rp, makeData(QStringLiteral("x"), none));
        const QList<PdfWord> words = pdfWords(pdf);
        QCOMPARE(words.size(), 1);
        QCOMPARE(words.first().text, QStringLiteral("…"));
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, rp);
        const double middle = printer.pageLayout().paintRectPoints().left() + 3030 / 20.0;
        QVERIFY2(std::abs(words.first().box.center().x() - middle) < 0.25, qPrintable(QString::number(words.first().box.center().x())));
    }

    // A PDF names what it prints, written straight to a file or through the
    // preview's print with the print dialog's "print to file": ideographs
    // whose glyphs radicals share (金, 日, 页, 户), characters outside the
    // Basic Multilingual Plane (𠀋, 𠮟, 𠜎, an emoji) in plain texts, bold
    // ones, ones set smaller and ones in a fallback face.
    void pdfTextIsThePrintedText()
    {
        const QStringList texts{QStringLiteral("总金额：1,234.50"), QStringLiteral("日期 2024/3/5"),
                                QStringLiteral("第 1 页"), QStringLiteral("北京客户"), QStringLiteral("货品𠀋号"),
                                QStringLiteral("规格𠮟型"), QStringLiteral("名称𠜎甲乙丙丁戊己庚辛"),
                                QStringLiteral("客户😀甲"), QStringLiteral("日期 𠀋 户")};
        Layout rp(QStringLiteral("RP文字层"), QStringLiteral("文字层"), false, 9000);
        Section& header = rp.section(1).setHeight(300 * int(texts.size()));
        for (int i = 0; i < texts.size(); ++i) {
            // The seventh is set smaller (drawn at once, before the plain
            // texts of the page); the sixth is bold.
            Control& c = header.label(0, 300 * i + 50, i == 6 ? 2000 : 6000, 200, texts.at(i)).setAlign(Align::Left);
            if (i == 5)
                c.bold();
        }
        Rowset none;
        const auto data = makeData(QStringLiteral("x"), none);
        const QString direct = Show报表(rp, data);

        const QString fromDialog = m_pdfs.filePath(QStringLiteral("打印到文件.pdf"));
        {
            const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
                // As the print dialog leaves the printer when the user
                // prints to a file, then the preview's print.
                preview->printer()->setPrinterName(QString());
                preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                preview->printer()->setOutputFileName(fromDialog);
                preview->findChild<QPrintPreviewWidget*>()->print();
            });
            QCOMPARE(Show报表(rp, data), QString());
        }
        for (const QString& pdf : {direct, fromDialog}) {
            QVERIFY2(crossReferenceFaults(pdf).isEmpty(), qPrintable(pdf + u' ' + crossReferenceFaults(pdf)));
            const QStringList lines = pdfText(pdf).split(u'\n');
            for (const QString& text : texts)
                QVERIFY2(lines.contains(QString(text).remove(u' ')), qPrintable(pdf + u' ' + text + u'\n' + lines.join(u'\n')));
        }
    }

    // A line break in a text prints as a blank between its lines.
    void lineBreaksPrintAsBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::newRow("LF") << QStringLiteral("第一行\n第二行") << QStringLiteral("第一行 第二行");
        QTest::newRow("CR LF") << QStringLiteral("CR\r\nLF") << QStringLiteral("CR LF");
        QTest::newRow("CR") << QStringLiteral("货品\r规格") << QStringLiteral("货品 规格");
        QTest::newRow("line separator") << QStringLiteral("甲方\u2028乙方") << QStringLiteral("甲方 乙方");
    }
    void lineBreaksPrintAsBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        Layout rp(QStringLiteral("RP换行"), QStringLiteral("换行"), false, 9000);
        rp.section(1).setHeight(300).label(0, 50, 9000, 200, text);
        Rowset none;
        const QString pdf = Show报表(rp, makeData(QStringLiteral("x"), none));
        QStringList lines = pdfLayoutText(pdf).split(u'\n');
        for (QString& line : lines)
            line = line.trimmed();
        QVERIFY2(lines.contains(printed), qPrintable(lines.join(u'\n')));
    }

    // The goods list with a long code and name, and a name with a line break:
    // each on its row's line.
    void goodsListWithLongNames()
    {
        TestDb t;
        t.goods(kLongGoodsCode, kLongGoodsName, QStringLiteral("盒"), 0, 0, QStringLiteral("五金"));
        t.goods(QStringLiteral("G0001"), QStringLiteral("第一行\n第二行"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
        t.goods(QStringLiteral("G0002"), QStringLiteral("垫圈"), QStringLiteral("片"), 0, 0, QStringLiteral("五金"));
        Recordset rs = DE1().open(QStringLiteral("货品类别分组"), kGoodsPrint);
        const QString pdf = Show报表(masterdata::RP货品清单());
        pdfPictures(pdf, QStringLiteral("RP货品清单-长"), 120, true);
        const QString text = pdfText(pdf);
        const QString why = namesOnTheirRow(text, QStringLiteral("五金盒"), {kLongGoodsCode, kLongGoodsName});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(text.contains(QStringLiteral("G0002垫圈五金片")), qPrintable(text));
        QVERIFY2(pdfLayoutText(pdf).contains(QStringLiteral("第一行 第二行")), qPrintable(pdfLayoutText(pdf)));
    }

    // A summary window fills its work table on the one connection; the print
    // of a plain command reads it, and the report footer adds it up.
    void printReadsTheWorkTableJustFilled()
    {
        TestDb t;
        db::exec(QStringLiteral("INSERT INTO temp单位汇总表 VALUES ('供应商甲', 1234.5), ('供应商乙', -3)"));
        Layout rp(QStringLiteral("RP单位汇总表"), QStringLiteral("单位汇总表"), Source::DE2, QStringLiteral("单位汇总表"),
                  9000);
        rp.section(1).setHeight(400).label(0, 0, 9000, 400, QStringLiteral("单位汇总表")).points(15).bold().underline();
        Section& detail = rp.section(3).setHeight(300);
        detail.field(0, 50, 4000, 200, QStringLiteral("单位名称"));
        detail.field(4000, 50, 4000, 200, QStringLiteral("金额")).setFormat(QStringLiteral("\"￥\"#,##0.00;(\"￥\"#,##0.00)"));
        rp.section(5).setHeight(300).sum(4000, 50, 4000, 200, QStringLiteral("金额")).setFormat(QStringLiteral("\"￥\"#,##0.00"));
        rp.section(1).control(1).setCaption(QStringLiteral("某公司供应商供货汇总表"));
        const QString text = pdfText(Show报表(rp), 1);
        QVERIFY(text.contains(QStringLiteral("某公司供应商供货汇总表")));
        QVERIFY(text.contains(QStringLiteral("供应商甲￥1,234.50")));
        QVERIFY(text.contains(QStringLiteral("供应商乙(￥3.00)")));
        QVERIFY(text.contains(QStringLiteral("￥1,231.50")));
    }

    void runningNumbersOfTheHook()
    {
        TestDb t;
        QTemporaryDir own;
        setPdfFolder(own.path());
        const QString first = Show报表(masterdata::RP来往单位());
        const QString second = Show报表(masterdata::RP来往单位());
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("RP来往单位-1.pdf"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("RP来往单位-2.pdf"));
        // An empty report still has its title and page numbers.
        QVERIFY(pdfText(second, 1).contains(QStringLiteral("第1页共1页")));
    }

    void fontsMapToInstalledFaces()
    {
        QCOMPARE(mapFont(FontSpec{}).family(), QStringLiteral("Noto Serif CJK SC"));
        QCOMPARE(mapFont(FontSpec{QStringLiteral("楷体_GB2312"), 15.75, true}).family(), QStringLiteral("AR PL UKai CN"));
        Layout rp(QStringLiteral("RP字体"), QStringLiteral("字体"), false, 9000);
        rp.section(1).setHeight(600).label(0, 0, 9000, 600, QStringLiteral("库存货品列表")).family(QStringLiteral("楷体_GB2312"));
        rp.section(1).label(0, 0, 9000, 300, QStringLiteral("宋体正文"));
        Rowset none;
        const QString pdf = Show报表(rp, makeData(QStringLiteral("x"), none));
        const QString fonts = runProgram(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("NotoSerifCJK")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("UKai")), qPrintable(fonts));
    }

    // Texts with a character the printing face lacks still print whole (in
    // another face), beside plain, bold and Kai texts on the same page.
    void textsOfEveryFacePrintWhole()
    {
        Layout rp(QStringLiteral("RP字面"), QStringLiteral("字面"), false, 9000);
        Section& header = rp.section(1).setHeight(1500);
        header.label(0, 0, 4000, 300, QStringLiteral("货品ა号"));
        header.label(4000, 0, 4000, 300, QStringLiteral("螺丝M3×8"));
        header.label(0, 400, 4000, 300, QStringLiteral("合计金额")).bold();
        header.label(4000, 400, 4000, 300, QStringLiteral("库存货品列表")).family(QStringLiteral("楷体_GB2312"));
        header.label(0, 800, 9000, 300, QStringLiteral("CG-2024-11-19-0028"));
        Rowset none;
        QStringList lines = pdfText(Show报表(rp, makeData(QStringLiteral("x"), none)), 1).split(u'\n');
        for (QString& line : lines)
            line = line.simplified().remove(u' ');
        for (const QString& text : { QStringLiteral("货品ა号螺丝M3×8"), QStringLiteral("合计金额库存货品列表"),
                 QStringLiteral("CG-2024-11-19-0028") })
            QVERIFY2(lines.contains(text), qPrintable(lines.join(u'\n')));
    }

    void orientationByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("partner cards") << 7370 << false;
        QTest::newRow("goods list") << 11339 << false;
        QTest::newRow("widest portrait") << 11340 << false;
        QTest::newRow("wider than portrait A4") << 11500 << true;
    }
    void orientationByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, landscape);
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, Layout(QStringLiteral("RP"), QString(), false, width));
        QCOMPARE(printer.pageLayout().orientation() == QPageLayout::Landscape, landscape);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        const double paintWidthMm = printer.pageLayout().paintRect(QPageLayout::Millimeter).width();
        QVERIFY(paintWidthMm + 0.01 >= width * 25.4 / 1440);
    }

    // Without the hook: a modal, maximised preview titled with the caption.
    void previewIsModalAndMaximised()
    {
        TestDb t;
        partnerFixture(t);
        QString title;
        bool maximised = false;
        bool modal = false;
        const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
            title = preview->windowTitle();
            maximised = preview->isMaximized();
            modal = preview->isModal();
            screenshot(preview, QStringLiteral("报表预览"));
        });
        QCOMPARE(Show报表(masterdata::RP来往单位()), QString());
        QCOMPARE(title, QStringLiteral("来往单位资料"));
        QVERIFY(maximised);
        QVERIFY(modal);
    }

    // Ctrl+P in the preview prints as its print button does: the print
    // dialog, and once the user confirms it (printing to a file here) the
    // print, the user told where the file went, and the preview closed.
    void ctrlPPrints()
    {
        TestDb t;
        partnerFixture(t);
        ui::MessageRecorder told;
        const QString file = m_pdfs.filePath(QStringLiteral("Ctrl+P.pdf"));
        QStringList dialogs;
        QTimer confirm;
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                dialogs << dialog->windowTitle();
                screenshot(dialog, QStringLiteral("Ctrl+P-打印"));
                dialog->accept();
            }
        });
        bool closed = false;
        {
            const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
                // What the print dialog keeps of a print to a file.
                preview->printer()->setPrinterName(QString());
                preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                preview->printer()->setOutputFileName(file);
                confirm.start(50);
                preview->activateWindow(); // as the desktop shows it
                QVERIFY(QTest::qWaitForWindowActive(preview));
                QTest::keyClick(
                    preview->focusWidget() ? preview->focusWidget() : preview, Qt::Key_P, Qt::ControlModifier);
                closed = !preview->isVisible() && preview->result() == QDialog::Accepted;
            });
            QCOMPARE(Show报表(masterdata::RP来往单位()), QString());
        }
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(closed);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(told.texts(), QStringList { QStringLiteral("已打印到文件“%1”。").arg(file) });
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("来往单位资料")), qPrintable(text));
        for (int i = 1; i <= 9; ++i)
            QVERIFY2(text.contains(QStringLiteral("来往单位%1").arg(i)), qPrintable(text));
    }

    void layoutErrorsComeBeforeThePreview()
    {
        TestDb t;
        setPdfFolder(QString());
        Layout rp = masterdata::RP货品清单();
        rp.section(4).control(1).setDataField(QStringLiteral("货品条码"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Show报表(rp));
        QVERIFY(!QApplication::activeModalWidget());
    }

private:
    QTemporaryDir m_pdfs;
};

QTEST_MAIN(TestReportRender)
#include "TestReportRender.moc"
