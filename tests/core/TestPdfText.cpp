// The text layer of a PDF as Qt's writer lays it out, mended: a face's
// ToUnicode map renamed in place, entries added for the glyphs it leaves
// unnamed, the file's offsets moved to match, and a map not as expected left
// alone.
#include "core/report/PdfText.h"
#include "support/PrintedTexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestPdfText)
#include "TestPdfText.moc"
