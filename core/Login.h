#pragma once

// The login's decision without widgets: a user and password admitted or
// refused, and the count of wrong passwords the whole run keeps.

#include <QString>
#include <QStringList>

namespace vrmx::login {

// What one press of the login's OK button comes to.
enum class Outcome {
    NoUserChosen,     // "请选择用户！"
    Admitted,         // the password matched
    MustSetPassword,  // a user without a password, empty entry: admitted once a password is set
    Wrong,            // "密码错误！请重新输入。"
    TooManyWrong,     // the third (or later) wrong password of this run: the login closes
};

// The password decision of the login and its count of wrong passwords, which
// lives as long as the program: wrong passwords at start-up and at later
// changes of operator add up and are never forgotten.
class Gate {
public:
    // Checks `typed` against the stored password of `user`. A plain-text
    // password of an older database is accepted and stored hashed in its
    // place. A user without a password passes only with an empty entry.
    Outcome attempt(const QString& user, const QString& typed);
    int wrongCount() const { return m_wrong; }

private:
    Outcome wrong();
    int m_wrong = 0;
};

// The user names of 用户, in the order the table yields its rows.
QStringList userNames();

// Stores the password of `user` hashed; the empty text becomes a password
// that matches only an empty entry.
void setPassword(const QString& user, const QString& plain);
// Stores a plain-text password of an older file hashed, unless another
// program holds the file: the user is admitted without waiting for it, and a
// later login tries again (so does one on a read-only file).
void rehashIfFree(const QString& user, const QString& plain);

} // namespace vrmx::login
