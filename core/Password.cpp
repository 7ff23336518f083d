/*
 * Hashes passwords with salted PBKDF2-SHA256 into a '$'-joined text, and checks an entry against
 * such a text or a plain-text stored value. hash and verify share derive, the scheme tag and the
 * key length, so a text made by hash parses back in verify.
 */
#include "core/Password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace vrmx::password {

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    // Unequal sizes return at once; for equal sizes every byte is XORed into diff, so the loop
    // runs the full length wherever they differ.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QByteArray derive(const QString& plain, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                              iterations, KeyBytes);
}

} // namespace

QString hash(const QString& plain, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // Fills the 16 salt bytes as four 32-bit words from the system generator.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + SaltBytes));
    const QByteArray key = derive(plain, salt, iterations);
    return QStringList{Scheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(key.toBase64())}
        .join(QLatin1Char('$'));
}

bool isHashed(const QString& stored)
{
    return stored.startsWith(Scheme + QLatin1Char('$'));
}

bool isSet(const QVariant& stored)
{
    return stored.isValid() && !stored.isNull() && !stored.toString().isEmpty();
}

Result verify(const QString& plain, const QString& stored)
{
    if (stored.isEmpty())
        return Result::Mismatch;
    // A value without the scheme prefix is compared as UTF-8 text; a match reports MatchLegacy so
    // the caller can store a hash instead.
    if (!isHashed(stored))
        return equalConstantTime(plain.toUtf8(), stored.toUtf8()) ? Result::MatchLegacy : Result::Mismatch;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return Result::Mismatch;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A non-number, a count below one or one above ten million is refused before any derivation
    // runs.
    if (!ok || iterations < 1 || iterations > 10000000)
        return Result::Mismatch;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != KeyBytes)
        return Result::Mismatch;
    return equalConstantTime(derive(plain, salt, iterations), expected) ? Result::Match : Result::Mismatch;
}

QString refusalOfNew(const QString& first, const QString& second, bool mayBeEmpty)
{
    // The mismatch is checked first, so two different entries get that message even when one is
    // empty.
    if (second != first)
        return QStringLiteral("您输入的密码不一致，请重新输入");
    if (!mayBeEmpty && first.isEmpty())
        return QStringLiteral("密码不能为空！");
    return QString();
}

} // namespace vrmx::password
