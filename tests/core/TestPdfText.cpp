// The text layer of a PDF as Qt's writer lays it out, mended: a face's
// ToUnicode map renamed in place, entries added for the glyphs it leaves
// unnamed, the file's offsets moved to match, and a map not as expected left
// alone; a PDF file put in its target's place only when whole.
#include "core/Refusal.h"
#include "core/report/PdfFile.h"
#include "core/report/PdfText.h"
#include "support/PrintedTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx;
using namespace vrmx::report;

namespace {

// A PDF of one Type0 font "Face" as Qt writes it: its CID font with the
// widths `widths`, its ToUnicode map with the entries `entries`, and an
// object after them whose offset moves when the map grows.
QByteArray pdfWith(const QByteArray& entries, const QByteArray& widths)
{
    const QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                           + entries + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const QList<QByteArray> objects{
        "<< /Type /Font\n/Subtype /Type0\n/BaseFont /Face\n/Encoding /Identity-H\n/DescendantFonts [2 0 R]\n"
        "/ToUnicode 3 0 R>>",
        "<< /Type /Font\n/Subtype /CIDFontType2\n/BaseFont /Face\n/CIDToGIDMap /Identity\n" + widths + ">>",
        "<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map + "\nendstream",
        "<< /Type /Catalog >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype at : offsets)
        pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(objects.size() + 1) + "\n/Root 4 0 R\n>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

class TestPdfText : public QObject {
    Q_OBJECT
private slots:
    void mended_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QByteArray>("widths");
        QTest::addColumn<QList<char32_t>>("unnamed"); // of the face "Face"
        QTest::addColumn<QByteArray>("expected");      // what the map then holds, or empty for unchanged
        const QByteArray five = "/W [0 [1000 1000 1000 1000 1000 ]\n]\n";
        QTest::newRow("radicals renamed in place")
            << QByteArray("2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<2FA6> <989D> <2EDA> <0009> ]\n"
                          "endbfrange\n")
            << five << QList<char32_t>{} << QByteArray("<0001> <0004> [<91D1> <989D> <9875> <0020> ]");
        QTest::newRow("a glyph outside the plane named")
            << QByteArray("3 beginbfrange\n<0000> <0000> <0000>\n<0001> <0002> [<8D27> <54C1> ]\n"
                          "<0004> <0004> <53F7>\nendbfrange\n")
            << five << QList<char32_t>{0x2000B} << QByteArray("1 beginbfchar\n<0003> <D840DC0B>\nendbfchar\nendcmap");
        QTest::newRow("two, in the order first drawn")
            << QByteArray("2 beginbfrange\n<0000> <0000> <0000>\n<0002> <0002> <7532>\nendbfrange\n")
            << QByteArray("/W [0 [1000 1000 1000 ]\n3 3 1000\n]\n") << QList<char32_t>{0x20001, 0x1F600}
            << QByteArray("2 beginbfchar\n<0001> <D840DC01>\n<0003> <D83DDE00>\nendbfchar\n");
        QTest::newRow("one width for all: no count to check")
            << QByteArray("1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n") << QByteArray("/DW 1000\n")
            << QList<char32_t>{0x2000B} << QByteArray("<0001> <D840DC0B>");
        QTest::newRow("more glyphs unnamed than characters: left alone")
            << QByteArray("2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0001> <7532>\nendbfrange\n") << five
            << QList<char32_t>{0x2000B} << QByteArray();
    }
    void mended()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QByteArray, widths);
        QFETCH(QList<char32_t>, unnamed);
        QFETCH(QByteArray, expected);
        TextLayerRepair repair;
        repair.instead = {{u'\u2FA6', u'金'}, {u'\u2EDA', u'页'}, {u'\t', u' '}};
        repair.unnamed.insert("Face", unnamed);
        repair.unnamed.insert("Other", {0x20000});
        const QByteArray before = pdfWith(entries, widths);
        QByteArray pdf = before;
        QCOMPARE(repairTextLayer(pdf, repair), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(pdf, before);
            return;
        }
        QVERIFY2(pdf.contains(expected), pdf.constData());
        QVERIFY(!pdf.contains("D840DC00"));  // another face's
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("t.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        const QString faults = vrmx::test::crossReferenceFaults(file.fileName());
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // A file not laid out with one classic cross-reference table is left as
    // it is.
    void otherFilesLeftAlone()
    {
        TextLayerRepair repair;
        repair.unnamed.insert("Face", {0x2000B});
        QByteArray pdf = pdfWith("1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n", "/DW 1000\n");
        pdf.replace("startxref\n", "startxref\n9");
        const QByteArray before = pdf;
        QVERIFY(!repairTextLayer(pdf, repair));
        QCOMPARE(pdf, before);
    }

    // A file is whole as the writer finishes it, and not when cut short or
    // when an object is not where the cross-reference table says.
    void whole_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("whole");
        const QByteArray pdf = pdfWith("1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n", "/DW 1000\n");
        QTest::newRow("as written") << pdf << true;
        QTest::newRow("without its last line break") << pdf.chopped(1) << true;
        QTest::newRow("cut before %%EOF") << pdf.chopped(6) << false;
        QTest::newRow("cut in its cross-reference table") << pdf.first(pdf.indexOf("trailer")) << false;
        QTest::newRow("cut in its objects") << pdf.first(pdf.size() / 2) << false;
        QTest::newRow("an object not where the table says") << QByteArray(pdf).replace("3 0 obj", "9 0 obj") << false;
        QTest::newRow("more after %%EOF") << pdf + "1 0 obj\n" << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void whole()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, whole);
        QCOMPARE(pdfIsWhole(pdf), whole);
    }

    // The painted work file takes the target's place, mended, only when it
    // is whole; otherwise the earlier target stays as it was and the refusal
    // names it. No work file is left either way.
    void replacesTheTargetOnlyWhenWhole_data()
    {
        QTest::addColumn<QByteArray>("painted");
        QTest::addColumn<QByteArray>("expected"); // the target afterwards, or empty for the earlier one
        TextLayerRepair repair;
        repair.unnamed.insert("Face", { 0x2000B });
        const QByteArray unnamed = pdfWith("1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n", "/DW 1000\n");
        QByteArray mended = unnamed;
        QVERIFY(repairTextLayer(mended, repair));
        // Every glyph of the five named already.
        const QByteArray named
            = pdfWith("1 beginbfrange\n<0000> <0004> <0041>\nendbfrange\n", "/W [0 [1000 1000 1000 1000 1000 ]\n]\n");
        QTest::newRow("mended, grown") << unnamed << mended;
        QTest::newRow("nothing to mend") << named << named;
        QTest::newRow("cut short") << unnamed.first(unnamed.size() - 20) << QByteArray();
    }
    void replacesTheTargetOnlyWhenWhole()
    {
        QFETCH(QByteArray, painted);
        QFETCH(QByteArray, expected);
        TextLayerRepair repair;
        repair.unnamed.insert("Face", { 0x2000B });
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        const QByteArray earlier = "%PDF-1.4 earlier";
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(earlier) == earlier.size());
        old.close();
        QString refused;
        {
            PdfFile file(target);
            QFile work(file.path());
            QVERIFY(work.open(QIODevice::WriteOnly) && work.write(painted) == painted.size());
            work.close();
            // Painted, the work file has no name yet: the folder shows the
            // earlier file alone.
            QCOMPARE(
                QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("报表.pdf") });
            try {
                file.replaceTarget(repair);
            } catch (const RefusalError& e) {
                refused = e.refusal().text;
            }
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), expected.isEmpty() ? earlier : expected);
        QCOMPARE(refused,
            expected.isEmpty() ? QStringLiteral("PDF文件“%1”未能写成（文件没有写完整），原有的文件没有改动。")
                                     .arg(QDir::toNativeSeparators(target))
                               : QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("报表.pdf") });
    }

    // A folder that takes no file is refused before anything is painted.
    void aMissingFolderIsRefused()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("没有的文件夹/报表.pdf"));
        try {
            PdfFile file(target);
            QFAIL("made a work file in a missing folder");
        } catch (const RefusalError& e) {
            QVERIFY2(e.refusal().text.startsWith(QStringLiteral("PDF文件“%1”未能写成（").arg(target)),
                qPrintable(e.refusal().text));
            QVERIFY2(e.refusal().text.endsWith(QStringLiteral("）。")), qPrintable(e.refusal().text));
        }
    }
};

QTEST_GUILESS_MAIN(TestPdfText)
#include "TestPdfText.moc"
