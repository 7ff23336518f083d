// Texts shown and printed on one line: line breaks, tabs and control
// characters (as a name pasted from a spreadsheet brings them) stand as one
// blank each, CR LF as one.
#include "core/OneLine.h"

#include <QTest>

using namespace vrmx;

class TestOneLine : public QObject {
    Q_OBJECT
private slots:
    void blanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("电阻 10kΩ 1/4W") << QStringLiteral("电阻 10kΩ 1/4W");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("LF") << QStringLiteral("第一行\n第二行\n第三行") << QStringLiteral("第一行 第二行 第三行");
        QTest::newRow("CR LF") << QStringLiteral("CR\r\nLF") << QStringLiteral("CR LF");
        QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a  b");
        QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a  b");
        QTest::newRow("CR at the end") << QStringLiteral("货品\r") << QStringLiteral("货品 ");
        QTest::newRow("LF first") << QStringLiteral("\n货品") << QStringLiteral(" 货品");
        QTest::newRow("tab") << QStringLiteral("螺栓\tM8") << QStringLiteral("螺栓 M8");
        QTest::newRow("controls") << QStringLiteral("A\u0001B\u001FC\u007FD\u0085E\u009FF")
                                  << QStringLiteral("A B C D E F");
        QTest::newRow("NUL") << QString(QStringLiteral("x\0y").data(), 3) << QStringLiteral("x y");
        QTest::newRow("separators") << QStringLiteral("甲方\u2028乙方\u2029丙方") << QStringLiteral("甲方 乙方 丙方");
        QTest::newRow("VT FF") << QStringLiteral("a\vb\fc") << QStringLiteral("a b c");
        QTest::newRow("surrogates kept") << QStringLiteral("𠀋\t😀") << QStringLiteral("𠀋 😀");
        QTest::newRow("no-break space kept") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    }
    void blanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(oneLine(text), shown);
    }

    // A text with nothing to change is the same string, not a copy.
    void plainTextShared()
    {
        const QString name = QStringLiteral("北京客户");
        QCOMPARE(oneLine(name).constData(), name.constData());
    }
};

QTEST_GUILESS_MAIN(TestOneLine)
#include "TestOneLine.moc"
