// The checks of the line grid's cell editor: what Enter and leaving do with
// a typed price or quantity, and the line amount.
#include "documents/CellInput.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::documents;
using namespace Qt::StringLiterals;

namespace {

const QString NotNumber = u"请输入正确的数值！"_s;
const QString Negative = u"不能输入负值！"_s;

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
        QTest::newRow("empty") << QString() << false << int(S::StayWithZero) << QString() << false;
        QTest::newRow("abc") << u"abc"_s << false << int(S::Refuse) << NotNumber << true;
        QTest::newRow("-5") << u"-5"_s << false << int(S::Refuse) << Negative << false;
        QTest::newRow("-3x") << u"-3x"_s << false << int(S::Refuse) << NotNumber << true;
        QTest::newRow("5") << u"5"_s << false << int(S::Leave) << QString() << false;
        QTest::newRow("0.1") << u"0.1"_s << false << int(S::Leave) << QString() << false;
        QTest::newRow("blanks") << u" 5 "_s << false << int(S::Leave) << QString() << false;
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
        QTest::newRow("empty") << QString() << false << u"0"_s << QString() << false;
        QTest::newRow("abc") << u"abc"_s << false << u"abc"_s << NotNumber << true;
        QTest::newRow("-5") << u"-5"_s << false << u"-5"_s << Negative << true;
        QTest::newRow("-3x draws both") << u"-3x"_s << false << u"-3x"_s << NotNumber + u'|' + Negative << true;
        QTest::newRow("5") << u"5"_s << false << u"5"_s << QString() << false;
        QTest::newRow("0.1") << u"0.1"_s << false << u"0.1"_s << QString() << false;
        QTest::newRow("as typed") << u" 5"_s << false << u" 5"_s << QString() << false;
        QTest::newRow("count -11") << u"-11"_s << true << u"-11"_s << QString() << false;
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
        QTest::newRow("-3x") << u"-3x"_s << -3.0;
        QTest::newRow("blanks and sign") << u"  -0.5abc"_s << -0.5;
        QTest::newRow("exponent") << u"-1e2x"_s << -100.0;
        QTest::newRow("exponent without digits") << u"-2e"_s << -2.0;
        QTest::newRow("no number") << u"abc"_s << 0.0;
        QTest::newRow("sign alone") << u"-"_s << 0.0;
        QTest::newRow("point alone") << u"-."_s << 0.0;
    }

    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(cell::leadingNumber(text), value);
    }

    void lineAmount_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QString>("amount");  // "-": the amount cell keeps its text
        QTest::newRow("0.1 x 3") << QVariant(0.1) << QVariant(3.0) << u"0.3"_s;
        QTest::newRow("2.5 x 3") << QVariant(2.5) << QVariant(3.0) << u"7.5"_s;
        QTest::newRow("12.5 x 5") << QVariant(12.5) << QVariant(5.0) << u"62.5"_s;
        QTest::newRow("shortage") << QVariant(3.0) << QVariant(-2.0) << u"-6"_s;
        QTest::newRow("no quantity") << QVariant(12.5) << QVariant() << u"-"_s;
        QTest::newRow("no price") << QVariant() << QVariant(5.0) << u"-"_s;
        QTest::newRow("no number") << QVariant(qQNaN()) << QVariant(5.0) << u"-"_s;
    }

    void lineAmount()
    {
        QFETCH(QVariant, price);
        QFETCH(QVariant, quantity);
        QFETCH(QString, amount);
        const auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
        };
        const auto a = cell::lineAmount(opt(price), opt(quantity));
        QCOMPARE(a.value_or(u"-"_s), amount);
    }
};

QTEST_GUILESS_MAIN(TestDocumentCellInput)
#include "TestDocumentCellInput.moc"
