/*
 * Checks the report's cell formatting: formatNumber applies spreadsheet-style number formats,
 * displayText turns a cell value into its shown text, isFigure tells numeric text from other text,
 * and isDateColumn picks date columns by name. A format may have up to three sections split by
 * ';', for positive, negative and zero values. It may also hold quoted or backslash-escaped
 * literals, 0 and # placeholders, comma grouping and a percent sign. Rounding goes half away from
 * zero on the value's decimal digits. A value that rounds to zero is shown with no minus sign and
 * without the negative section.
 */
#include "core/report/ReportFormat.h"

#include <QTest>

using namespace vrmx::report;

namespace {
// With only one section, a negative value gets its minus placed before the quoted ￥; the second
// format gives negatives parentheses instead.
const QString kYen = QStringLiteral("\"￥\"#,##0.00");
const QString kYenParen = QStringLiteral("\"￥\"#,##0.00;(\"￥\"#,##0.00)");
} // namespace

class TestReportFormat : public QObject {
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QString f2 = QStringLiteral("0.00");
        const QString grouped = QStringLiteral("#,##0.00");
        QTest::newRow("0.00 positive") << 1234.5 << f2 << "1234.50";
        QTest::newRow("0.00 negative") << -1234.5 << f2 << "-1234.50";
        QTest::newRow("0.00 zero") << 0.0 << f2 << "0.00";
        // As a double, 2.675 sits just below 2.675, yet it shows 2.68: rounding works from the
        // decimal digits, not from the binary value.
        QTest::newRow("0.00 half away from zero") << 2.675 << f2 << "2.68";
        QTest::newRow("0.00 negative half") << -0.125 << f2 << "-0.13";
        // The value rounds to 0.00, so no minus sign is shown.
        QTest::newRow("0.00 tiny negative is no minus") << -0.001 << f2 << "0.00";
        QTest::newRow("grouped positive") << 1234567.891 << grouped << "1,234,567.89";
        QTest::newRow("grouped negative") << -1234.5 << grouped << "-1,234.50";
        QTest::newRow("grouped zero") << 0.0 << grouped << "0.00";
        // Grouping comes after rounding: 999.999 becomes 1000.00 and is then shown as 1,000.00.
        QTest::newRow("grouped below a thousand") << 999.999 << grouped << "1,000.00";
        QTest::newRow("grouped fraction") << 0.5 << grouped << "0.50";
        QTest::newRow("yen positive") << 1234.5 << kYen << "￥1,234.50";
        QTest::newRow("yen negative gets a leading minus") << -3.0 << kYen << "-￥3.00";
        QTest::newRow("yen zero") << 0.0 << kYen << "￥0.00";
        QTest::newRow("yen two sections positive") << 1234.5 << kYenParen << "￥1,234.50";
        QTest::newRow("yen two sections negative in parentheses") << -3.0 << kYenParen << "(￥3.00)";
        QTest::newRow("yen two sections zero") << 0.0 << kYenParen << "￥0.00";
        // The value rounds to zero, so the first section is used and not the parenthesised one.
        QTest::newRow("yen two sections rounds to zero") << -0.001 << kYenParen << "￥0.00";
        QTest::newRow("third section for zero") << 0.0 << QStringLiteral("0.00;(0.00);\"-\"") << "-";
        QTest::newRow("optional decimals") << 7.5 << QStringLiteral("0.##") << "7.5";
        // A leading # shows no digit for a zero integer part.
        QTest::newRow("no digits before the point") << 0.5 << QStringLiteral("#.00") << ".50";
        QTest::newRow("escaped literal") << 5.0 << QStringLiteral("0\\件") << "5件";
        // The percent sign scales the value by 100: 0.256 shows as 25.6%.
        QTest::newRow("percent") << 0.256 << QStringLiteral("0.0%") << "25.6%";
        QTest::newRow("large") << 123456789012.345 << grouped << "123,456,789,012.35";
        // Rounded once, straight to five decimals, this gives 0.00000. Rounding first to six
        // decimals (0.000005) and then to five would wrongly give 0.00001.
        QTest::newRow("tiny value rounded once, from its digits") << 0.0000049999 << QStringLiteral("0.00000")
                                                                  << "0.00000";
        QTest::newRow("no placeholders: plain number") << 12.5 << QString() << "12.5";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(value, format), expected);
    }

    void displayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("dateColumn");
        QTest::addColumn<QString>("expected");
        // A null value shows as empty text, whatever the format.
        QTest::newRow("null") << QVariant() << "0.00" << false << "";
        QTest::newRow("number without format") << QVariant(12.5) << "" << false << "12.5";
        QTest::newRow("integer without format") << QVariant(qint64(3)) << "" << false << "3";
        // A number held as text is still formatted.
        QTest::newRow("number text formatted") << QVariant(QStringLiteral("1234.5")) << "#,##0.00" << false
                                               << "1,234.50";
        QTest::newRow("text stays text") << QVariant(QStringLiteral("螺丝 M3")) << "0.00" << false << "螺丝 M3";
        // In a date column, ISO date text is shown as year/month/day without leading zeros.
        QTest::newRow("date column in short form") << QVariant(QStringLiteral("2024-03-05")) << "" << true
                                                   << "2024/3/5";
        QTest::newRow("date text elsewhere stays") << QVariant(QStringLiteral("2024-03-05")) << "" << false
                                                   << "2024-03-05";
        QTest::newRow("empty date") << QVariant(QString()) << "" << true << "";
        // A QDate value is shown in the short form even outside a date column.
        QTest::newRow("QDate") << QVariant(QDate(2024, 12, 31)) << "" << false << "2024/12/31";
    }
    void displayText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(bool, dateColumn);
        QFETCH(QString, expected);
        QCOMPARE(vrmx::report::displayText(value, format, dateColumn), expected);
    }

    // What every format writes is a figure; dates, codes with letters or
    // dashes, and names are not.
    void figures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("figure");
        // Every text formatNumber produces for these formats and values must count as a figure;
        // each row is named after its output and its format.
        for (const QString& format : {QStringLiteral("0.00"), QStringLiteral("#,##0.00"), kYen, kYenParen,
                                      QStringLiteral("0.0%")})
            for (double v : {0.0, 1.5, -1450.0, 12345678.9})
                QTest::addRow("%s of %s", qPrintable(formatNumber(v, format)), qPrintable(format))
                    << formatNumber(v, format) << true;
        QTest::newRow("a quantity") << "30" << true;
        QTest::newRow("a negative quantity") << "-2.5" << true;
        // A run of digits alone counts as a figure, even when it could be a phone number.
        QTest::newRow("digits alone") << "13800138000" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("a sign alone") << "-" << false;
        QTest::newRow("a date") << "2024/3/5" << false;
        // Dashes inside the text make it something other than a figure.
        QTest::newRow("a document number") << "CG-2024-11-19-0028" << false;
        QTest::newRow("a phone number") << "0571-88886666" << false;
        QTest::newRow("a leading comma") << ",123" << false;
        QTest::newRow("a comma after the point") << "1.234,5" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("a name with digits") << "螺丝 M4" << false;
        QTest::newRow("a caption and a figure") << "合计：1,234.50" << false;
    }
    void figures()
    {
        QFETCH(QString, text);
        QFETCH(bool, figure);
        QCOMPARE(isFigure(text), figure);
    }

    void dateColumnsByName()
    {
        // Both names ending in 日期 count as date columns; 单号 does not.
        QVERIFY(isDateColumn(QStringLiteral("日期")));
        QVERIFY(isDateColumn(QStringLiteral("开单日期")));
        QVERIFY(!isDateColumn(QStringLiteral("单号")));
    }
};

QTEST_GUILESS_MAIN(TestReportFormat)
#include "TestReportFormat.moc"
