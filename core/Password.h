#pragma once

// Password hashes: what is stored for a password and how an entry is
// compared with it, the plain text of older files included.

#include <QString>
#include <QVariant>

namespace vrmx::password {

// Passwords are kept as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and
// hash in base64): PBKDF2-HMAC-SHA256 with a 16-byte random salt. A value
// without that form is a plain-text password from an older database.
inline constexpr int DefaultIterations = 120000;

QString hash(const QString& plain, int iterations = DefaultIterations);

enum class Result {
    Mismatch,
    Match,
    MatchLegacy,  // matched a plain-text value: store hash(plain) in its place
};

// Compares in constant time. A stored value that is not set never matches here:
// whether a user without a password may enter is the login's decision.
Result verify(const QString& plain, const QString& stored);

// True when the stored value has the hashed form.
bool isHashed(const QString& stored);
// False for Null and the empty text: the user has no password yet.
bool isSet(const QVariant& stored);

// The check of a new password typed twice: the message that refuses it, or
// an empty text when it may be stored. `mayBeEmpty` false refuses the empty
// password.
QString refusalOfNew(const QString& first, const QString& second, bool mayBeEmpty);

} // namespace vrmx::password
