/*
 * Tests how passwords are stored and checked. hash turns a password into a salted PBKDF2-SHA256
 * string of four '$'-separated parts: name, iteration count, salt and hash. verify compares a
 * typed password with a stored value, either such a hash or older plain text, and answers Match,
 * MatchLegacy or Mismatch. isSet tells whether a stored value holds a password at all.
 */
#include "core/Password.h"

#include <QTest>

using namespace vrmx;

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        // 1000 iterations keeps these rows quick. The count is read back from the stored string,
        // while hashForm shows the default is far higher.
        const QString h = password::hash(QStringLiteral("秘密 pass"), 1000);
        QTest::newRow("hash, right") << h << "秘密 pass" << int(password::Result::Match);
        QTest::newRow("hash, wrong") << h << "秘密 pas" << int(password::Result::Mismatch);
        QTest::newRow("hash, empty entry") << h << "" << int(password::Result::Mismatch);
        // A stored value not in hash form is compared as plain text and reported as MatchLegacy.
        QTest::newRow("legacy plain, right") << "abc" << "abc" << int(password::Result::MatchLegacy);
        QTest::newRow("legacy plain, wrong") << "abc" << "abd" << int(password::Result::Mismatch);
        // An empty stored value matches nothing, not even an empty entry.
        QTest::newRow("not set") << "" << "" << int(password::Result::Mismatch);
        // A hash string with missing parts or an out-of-range iteration count gives Mismatch in
        // the result checked below.
        QTest::newRow("damaged hash") << "pbkdf2-sha256$1000$xx" << "abc" << int(password::Result::Mismatch);
        QTest::newRow("absurd iteration count") << "pbkdf2-sha256$999999999$AAAA$AAAA" << "abc" << int(password::Result::Mismatch);
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QCOMPARE(int(password::verify(typed, stored)), result);
    }

    void hashForm()
    {
        const QString a = password::hash(QStringLiteral("secret"));
        const QString b = password::hash(QStringLiteral("secret"));
        QVERIFY(password::isHashed(a));
        QVERIFY(!password::isHashed(QStringLiteral("secret")));
        // Two hashes of one password differ because each gets a fresh salt.
        QVERIFY(a != b);  // salted
        QVERIFY(!a.contains(QStringLiteral("secret")));
        const QStringList parts = a.split(QLatin1Char('$'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QStringLiteral("pbkdf2-sha256"));
        QVERIFY(parts.at(1).toInt() >= 100000);
        // The third part is the salt in Base64, which decodes to 16 bytes.
        QCOMPARE(QByteArray::fromBase64(parts.at(2).toLatin1()).size(), 16);
        QCOMPARE(password::verify(QStringLiteral("secret"), a), password::Result::Match);
    }

    void isSet()
    {
        QVERIFY(!password::isSet(QVariant()));
        QVERIFY(!password::isSet(QVariant(QString())));
        QVERIFY(password::isSet(QVariant(QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "TestPassword.moc"
