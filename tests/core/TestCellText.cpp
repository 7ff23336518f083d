// Grid cells written through a column's text cache show what each value makes
// on its own, whether the cache keeps its texts or, for a column of ever new
// texts, makes them straight into the cells.
#include "core/Format.h"
#include "core/report/CellText.h"
#include "core/report/ReportFormat.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

using namespace vrmx;
using namespace vrmx::report;

class TestCellText : public QObject {
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<QStringList>("values");
        QStringList names;
        for (int i = 0; i < 3000; ++i)
            names << QStringLiteral("客户%1").arg(i % 7);
        QTest::newRow("a few names again and again") << names;
        QStringList codes;
        for (int i = 0; i < 3000; ++i)
            codes << QStringLiteral("G%1").arg(i / 2, 5, 10, QLatin1Char('0'));
        QTest::newRow("ever new codes, each on two lines") << codes;
        QStringList emptyAfterNew = codes.mid(0, 1200);
        emptyAfterNew << QString() << QString() << QStringLiteral("x") << QString() << QStringLiteral("货品 规格")
                      << QStringLiteral("货品 规格") << QString();
        QTest::newRow("empty texts among ever new ones") << emptyAfterNew;
        QTest::newRow("empty first") << QStringList { QString(), QStringLiteral("a"), QString(), QString() };
        // The cache stops keeping texts after 512 distinct ones in a row.
        QStringList flip;
        for (int i = 0; i < 512; ++i)
            flip << QStringLiteral("G%1").arg(i);
        flip << QString() << QStringLiteral("G9") << QStringLiteral("G9");
        QTest::newRow("an empty text as the cache stops keeping") << flip;
    }
    void texts()
    {
        QFETCH(QStringList, values);
        TextCache cache;
        std::vector<QString> cells(size_t(values.size()));
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray utf8 = values.at(i).toUtf8();
            cache.putText(cells[size_t(i)], utf8);
        }
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(cells[size_t(i)], values.at(i));
    }

    // The cache keeps no hold on a cell: cells written one after the other
    // into a string that then moves (into a list that grows) still share
    // the texts they should, repeats included.
    void cellsMayMove()
    {
        TextCache cache;
        std::vector<QString> cells;
        QStringList values;
        for (int i = 0; i < 3000; ++i)
            values << QStringLiteral("G%1").arg(i / 2, 5, 10, QLatin1Char('0'));
        for (const QString& v : values) {
            QString cell;
            cache.putText(cell, v.toUtf8());
            cells.push_back(std::move(cell));
        }
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(cells[size_t(i)], values.at(i));
    }

    // Cells written as slices of a shared block of text, changed as any
    // string is: the changed cell holds what was done to it and every other
    // cell its own text, before and after more cells are written into the
    // same block; also when the changed cell is the block's last owner.
    void slicesChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("lastOwner");
        for (const char* change : { "append", "prepend", "resize shorter", "resize longer", "data", "insert" }) {
            QTest::newRow(change) << QString::fromLatin1(change) << false;
            QTest::newRow(QByteArray(change).append(", last owner").constData())
                << QString::fromLatin1(change) << true;
        }
    }
    void slicesChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, lastOwner);
        const auto apply = [&](QString& text) {
            if (change == u"append")
                text.append(QStringLiteral("追加的文字"));
            else if (change == u"prepend")
                text.prepend(QStringLiteral("前"));
            else if (change == u"resize shorter")
                text.resize(2);
            else if (change == u"resize longer")
                text.resize(text.size() + 40, u'#');
            else if (change == u"data")
                text.data()[1] = u'Z';
            else if (change == u"insert")
                text.insert(2, QStringLiteral("--"));
        };
        auto cache = std::make_unique<TextCache>();
        // Ever new codes: past the first 512 they are written as slices.
        std::vector<QString> cells(1200);
        std::vector<QString> expected(cells.size() + 100);
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0'));
        for (size_t i = 0; i < cells.size(); ++i)
            cache->putText(cells[i], expected[i].toUtf8());
        const size_t target = cells.size() - 3;
#if QT_VERSION < QT_VERSION_CHECK(7, 0, 0)
        // Under Qt 6 the last cells lie one after the other in one block.
        QCOMPARE(cells[target].constData() + cells[target].size() + 1, cells[target + 1].constData());
#endif
        if (lastOwner) {
            cache.reset();
            for (size_t i = 0; i < cells.size(); ++i) {
                if (i != target) {
                    cells[i] = QString();
                    expected[i] = QString();
                }
            }
        }
        apply(cells[target]);
        apply(expected[target]);
        if (!lastOwner) {
            // More slices into the same block.
            cells.resize(expected.size());
            for (size_t i = target + 3; i < cells.size(); ++i)
                cache->putText(cells[i], expected[i].toUtf8());
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            QCOMPARE(cells[i], expected[i]);
            QCOMPARE(cells[i].utf16()[cells[i].size()], ushort(0));
        }
        // The changed cell changes on as an ordinary string.
        cells[target].append(u'!');
        expected[target].append(u'!');
        QCOMPARE(cells[target], expected[target]);
    }

    // Texts of every kind of bytes, well-formed UTF-8 or not, in a column
    // past the point where the cache keeps texts: each cell holds what the
    // UTF-8 decoder makes of its bytes.
    void decodedLikeTheDecoder()
    {
        QList<QByteArray> values;
        for (int i = 0; i < 600; ++i)
            values << QByteArray("G") + QByteArray::number(i);
        const QList<QByteArray> pieces { "A", "z9 ", QString::fromUtf16(u"货品").toUtf8(),
            QString::fromUtf16(u"é").toUtf8(), QString::fromUtf16(u"😀").toUtf8(), QByteArray("\xEF\xBB\xBF"),
            QByteArray("\xC0\xAF"), QByteArray("\xED\xA0\x80"), QByteArray("\xF4\x90\x80\x80"), QByteArray("\xE6\x88"),
            QByteArray("\x80"), QByteArray("\xFF"), QByteArray(1, '\0') };
        QRandomGenerator r(20241215);
        for (int i = 0; i < 20000; ++i) {
            QByteArray v;
            const int n = 1 + int(r.bounded(30));
            for (int k = 0; k < n; ++k)
                v += pieces.at(int(r.bounded(qsizetype(pieces.size()))));
            values << v;
        }
        TextCache cache;
        std::vector<QString> cells(size_t(values.size()));
        for (int i = 0; i < values.size(); ++i)
            cache.putText(cells[size_t(i)], values.at(i));
        for (int i = 0; i < values.size(); ++i) {
            const QString expected = QString::fromUtf8(values.at(i));
            QCOMPARE(cells[size_t(i)], expected);
            QCOMPARE(cells[size_t(i)].size(), expected.size());
            // Ended by a 0 as every text is.
            QCOMPARE(cells[size_t(i)].utf16()[expected.size()], ushort(0));
        }
    }

    void dates()
    {
        QStringList stored;
        // Ever new days, each on two lines, then a few again and again.
        for (int i = 0; i < 1500; ++i)
            stored << fmt::isoDate(QDate(2020, 1, 1).addDays(i / 2));
        stored << QStringLiteral("2024-03-05 10:30:00") << QStringLiteral("not a date") << QString();
        for (int i = 0; i < 1500; ++i)
            stored << fmt::isoDate(QDate(2024, 3, 1 + i % 9));
        TextCache cache;
        std::vector<QString> cells(size_t(stored.size()));
        for (int i = 0; i < stored.size(); ++i)
            cache.putDate(cells[size_t(i)], stored.at(i).toUtf8());
        for (int i = 0; i < stored.size(); ++i) {
            const QString& s = stored.at(i);
            const QDate d = fmt::parseIsoDate(s);
            QCOMPARE(cells[size_t(i)], s.size() >= 10 && d.isValid() ? shortDate(d) : s);
        }
    }

    // Figures as f2 and plain show them, and figures already rounded to
    // hundredths: never repeating (amounts) or repeating (prices, quantities).
    void numbers_data()
    {
        QTest::addColumn<bool>("repeating");
        QTest::newRow("ever new, each on two lines") << false;
        QTest::newRow("a few again and again") << true;
    }
    void numbers()
    {
        QFETCH(bool, repeating);
        std::vector<double> values;
        std::vector<std::int64_t> cents;
        for (int i = 0; i < 4000; ++i) {
            const int k = repeating ? i % 11 : i / 2;
            values.push_back(double(k * 7919 % 100003) / 100 - 300);
            cents.push_back(k % 5 == 0 ? 0 : (k % 2 ? 1 : -1) * std::int64_t(k) * 104729);
        }
        for (const int decimals : { 2, -1 }) {
            TextCache cache;
            std::vector<QString> cells(values.size());
            for (size_t i = 0; i < values.size(); ++i)
                cache.putNumber(cells[i], values[i], decimals);
            for (size_t i = 0; i < values.size(); ++i)
                QCOMPARE(cells[i], decimals == 2 ? fmt::f2(values[i]) : fmt::plain(values[i]));
        }
        TextCache cache;
        std::vector<QString> cells(cents.size());
        for (size_t i = 0; i < cents.size(); ++i)
            cache.putHundredths(cells[i], cents[i]);
        for (size_t i = 0; i < cents.size(); ++i)
            QCOMPARE(cells[i], fmt::f2(double(cents[i]) / 100));
    }
};

QTEST_GUILESS_MAIN(TestCellText)
#include "TestCellText.moc"
