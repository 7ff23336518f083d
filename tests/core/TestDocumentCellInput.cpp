// The checks of the line grid's cell editor: what Enter and leaving do with
// a typed price or quantity, and the line amount.
#include "core/Format.h"
#include "core/Money.h"
#include "documents/CellInput.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::documents;
using namespace Qt::StringLiterals;

namespace {

// This is the expected refusal text for input that is no number, as with "abc".
const QString NotNumber = u"请输入正确的数值！"_s;
// This is the expected refusal text for a negative value where negatives are not allowed.
const QString Negative = u"不能输入负值！"_s;

// Joins the refusal texts with '|' so a whole list of messages compares as one string; no messages
// give an empty string.
QString texts(const std::vector<Refusal>& messages)
{
    QStringList t;
    for (const Refusal& m : messages)
        t << m.text;
    return t.join(u'|');
}

} // namespace

class TestDocumentCellInput : public QObject {
    Q_OBJECT
private slots:
    void enter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negatives");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("selectAll");
        using S = cell::EnterOutcome::Step;
        // Empty input stays in the cell as zero, with no message.
        QTest::newRow("empty") << QString() << false << int(S::StayWithZero) << QString() << false;
        // Only text that is no number gets selected for retyping; a negative is refused without
        // selecting.
        QTest::newRow("abc") << u"abc"_s << false << int(S::Refuse) << NotNumber << true;
        QTest::newRow("-5") << u"-5"_s << false << int(S::Refuse) << Negative << false;
        // Enter shows one message only, and "no number" wins over the minus.
        QTest::newRow("-3x") << u"-3x"_s << false << int(S::Refuse) << NotNumber << true;
        QTest::newRow("5") << u"5"_s << false << int(S::Leave) << QString() << false;
        QTest::newRow("0.1") << u"0.1"_s << false << int(S::Leave) << QString() << false;
        // Blanks around the number do not stop it from counting as a number.
        QTest::newRow("blanks") << u" 5 "_s << false << int(S::Leave) << QString() << false;
        // With negatives allowed, a minus passes.
        QTest::newRow("count -2.5") << u"-2.5"_s << true << int(S::Leave) << QString() << false;
        QTest::newRow("count abc") << u"abc"_s << true << int(S::Refuse) << NotNumber << true;
        QTest::newRow("count empty") << QString() << true << int(S::StayWithZero) << QString() << false;
    }

    void enter()
    {
        QFETCH(QString, text);
        QFETCH(bool, negatives);
        QFETCH(int, step);
        QFETCH(QString, message);
        QFETCH(bool, selectAll);
        const cell::EnterOutcome o = cell::onEnter(text, negatives);
        QCOMPARE(int(o.step), step);
        QCOMPARE(o.message ? o.message->text : QString(), message);
        QCOMPARE(o.selectAll, selectAll);
        // Title and icon are checked only when Enter produces a message.
        if (o.message) {
            QCOMPARE(o.message->title, u"输入错误"_s);
            QCOMPARE(o.message->icon, MsgIcon::Exclamation);
        }
    }

    void leave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negatives");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<bool>("cancel");
        // Leaving keeps the text as typed, blanks included, except that empty text becomes "0".
        QTest::newRow("empty") << QString() << false << u"0"_s << QString() << false;
        QTest::newRow("abc") << u"abc"_s << false << u"abc"_s << NotNumber << true;
        QTest::newRow("-5") << u"-5"_s << false << u"-5"_s << Negative << true;
        // Unlike Enter, leaving reports every fault, "no number" first, and cancels the move
        // whenever there is any message.
        QTest::newRow("-3x draws both") << u"-3x"_s << false << u"-3x"_s << NotNumber + u'|' + Negative << true;
        QTest::newRow("5") << u"5"_s << false << u"5"_s << QString() << false;
        QTest::newRow("0.1") << u"0.1"_s << false << u"0.1"_s << QString() << false;
        QTest::newRow("as typed") << u" 5"_s << false << u" 5"_s << QString() << false;
        QTest::newRow("count -11") << u"-11"_s << true << u"-11"_s << QString() << false;
        // Negatives are allowed here, so only the "no number" message remains.
        QTest::newRow("count -3x") << u"-3x"_s << true << u"-3x"_s << NotNumber << true;
        QTest::newRow("count empty") << QString() << true << u"0"_s << QString() << false;
    }

    void leave()
    {
        QFETCH(QString, text);
        QFETCH(bool, negatives);
        QFETCH(QString, kept);
        QFETCH(QString, messages);
        QFETCH(bool, cancel);
        const cell::LeaveOutcome o = cell::onLeave(text, negatives);
        QCOMPARE(o.text, kept);
        QCOMPARE(texts(o.messages), messages);
        QCOMPARE(o.cancel, cancel);
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // leadingNumber reads the number at the start of the text after blanks and ignores the
        // rest.
        QTest::newRow("-3x") << u"-3x"_s << -3.0;
        QTest::newRow("blanks and sign") << u"  -0.5abc"_s << -0.5;
        QTest::newRow("exponent") << u"-1e2x"_s << -100.0;
        // An "e" with no digits after it is not part of the number, so -2 is read.
        QTest::newRow("exponent without digits") << u"-2e"_s << -2.0;
        QTest::newRow("no number") << u"abc"_s << 0.0;
        QTest::newRow("sign alone") << u"-"_s << 0.0;
        // A sign or point with no digit after it gives 0.
        QTest::newRow("point alone") << u"-."_s << 0.0;
    }

    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(fmt::leadingNumber(text), value);
    }

    // One reading of a number everywhere: the minus "−" (U+2212) that text
    // pasted from other programs carries is "-" in every place a sign stands,
    // for the readers of fmt, the cell editor's Enter and leaving (with and
    // without negatives) and Money; the dashes that look like it are no sign.
    void oneReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number"); // the whole text
        QTest::addColumn<double>("value"); // the whole text's, or the number it begins with
        const auto row = [](const char* name, const QString& text, bool number, double value) {
            QTest::newRow(name) << text << number << value;
        };
        // U+2212 is read as a minus before the digits, before a leading point and in the exponent.
        row("−5", u"−5"_s, true, -5);
        row("−.5", u"−.5"_s, true, -0.5);
        row("5e−2", u"5e−2"_s, true, 0.05);
        row("−5e2", u"−5e2"_s, true, -500);
        row("−5e−2", u"−5e−2"_s, true, -0.05);
        // An ideographic space and a no-break space around the number count as blanks.
        row("blanks around −5", u"\u3000−5\u00A0"_s, true, -5);
        row("−0", u"−0"_s, true, 0);
        row("-5", u"-5"_s, true, -5);
        row("5", u"5"_s, true, 5);
        // The whole text is not a number, but its leading value is -3, so leaving without
        // negatives draws both messages.
        row("−3x", u"−3x"_s, false, -3);
        row("−2e", u"−2e"_s, false, -2);
        row("5e−", u"5e−"_s, false, 5);
        row("5−", u"5−"_s, false, 5);
        row("− alone", u"−"_s, false, 0);
        // A doubled sign, of either kind, makes no number and has no leading value.
        row("−−5", u"−−5"_s, false, 0);
        row("-−5", u"-−5"_s, false, 0);
        // Infinity and NaN spellings are refused, as are exponents that overflow or underflow a
        // double, and all of them have a leading value of 0.
        row("−inf", u"−inf"_s, false, 0);
        row("inf", u"inf"_s, false, 0);
        row("nan", u"nan"_s, false, 0);
        row("−1e500", u"−1e500"_s, false, 0);
        row("1e−500", u"1e−500"_s, false, 0);
        // Look-alikes: fullwidth, hyphen, en and em dash, small and superscript minus.
        row("－５", u"－５"_s, false, 0);
        row("－5", u"－5"_s, false, 0);
        row("‐5", u"‐5"_s, false, 0);
        row("–5", u"–5"_s, false, 0);
        row("—5", u"—5"_s, false, 0);
        row("﹣5", u"﹣5"_s, false, 0);
        row("⁻5", u"⁻5"_s, false, 0);
        // A fullwidth minus in the exponent ends the number, so 5 is read.
        row("5e－2", u"5e－2"_s, false, 5);
    }

    void oneReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        double parsed = 0;
        // parseNumber, isNumberText, cell::isNumber and Money::parse must all agree on whether the
        // whole text is a number.
        QCOMPARE(fmt::parseNumber(text, &parsed), number);
        if (number)
            QCOMPARE(parsed, value);
        QCOMPARE(fmt::isNumberText(text), number);
        QCOMPARE(fmt::leadingNumber(text), value);
        QCOMPARE(cell::isNumber(text), number);
        Money m;
        QCOMPARE(Money::parse(text, &m), number);
        // Money parsed from the text must equal Money made from the same double.
        if (number)
            QCOMPARE(m, Money::fromDouble(value));

        using S = cell::EnterOutcome::Step;
        for (const bool negatives : { false, true }) {
            const QString where = negatives ? u"with negatives"_s : u"without negatives"_s;
            const cell::EnterOutcome enter = cell::onEnter(text, negatives);
            // On Enter a negative is refused only when negatives are off, while text that is no
            // number is refused either way with the "no number" text.
            const bool refusedAsNegative = number && value < 0 && !negatives;
            QVERIFY2(int(enter.step) == int(number && !refusedAsNegative ? S::Leave : S::Refuse), qPrintable(where));
            QCOMPARE(enter.message ? enter.message->text : QString(),
                !number                 ? NotNumber
                    : refusedAsNegative ? Negative
                                        : QString());
            // Leaving says what is wrong: no number, negative, or both ("−3x").
            QStringList messages;
            if (!number)
                messages << NotNumber;
            // For text that is no number, value holds its leading number, so "−3x" adds Negative
            // after NotNumber.
            if (value < 0 && !negatives)
                messages << Negative;
            const cell::LeaveOutcome leave = cell::onLeave(text, negatives);
            QCOMPARE(texts(leave.messages), messages.join(u'|'));
            QCOMPARE(leave.cancel, !messages.isEmpty());
            // Leaving must hand back every one of these texts unchanged, since none of them is
            // empty.
            QCOMPARE(leave.text, text);
        }
    }

    void lineAmount_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QString>("amount");  // "-": the amount cell keeps its text
        // 0.1 × 3 shows as "0.3", without the binary product's residue.
        QTest::newRow("0.1 x 3") << QVariant(0.1) << QVariant(3.0) << u"0.3"_s;
        QTest::newRow("2.5 x 3") << QVariant(2.5) << QVariant(3.0) << u"7.5"_s;
        QTest::newRow("12.5 x 5") << QVariant(12.5) << QVariant(5.0) << u"62.5"_s;
        QTest::newRow("shortage") << QVariant(3.0) << QVariant(-2.0) << u"-6"_s;
        QTest::newRow("no quantity") << QVariant(12.5) << QVariant() << u"-"_s;
        QTest::newRow("no price") << QVariant() << QVariant(5.0) << u"-"_s;
        // A NaN price is passed as a present value, yet no amount results.
        QTest::newRow("no number") << QVariant(qQNaN()) << QVariant(5.0) << u"-"_s;
    }

    void lineAmount()
    {
        QFETCH(QVariant, price);
        QFETCH(QVariant, quantity);
        QFETCH(QString, amount);
        // An invalid QVariant means an absent cell and becomes nullopt.
        const auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
        };
        // An amount text comes back only when both price and quantity are present numbers.
        const auto a = cell::lineAmount(opt(price), opt(quantity));
        QCOMPARE(a.value_or(u"-"_s), amount);
    }
};

QTEST_GUILESS_MAIN(TestDocumentCellInput)
#include "TestDocumentCellInput.moc"
