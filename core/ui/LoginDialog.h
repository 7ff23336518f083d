#pragma once

// frm登录, the login window over the widget-free decision of core/Login.h.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vrmx::login {
class Gate;
}

namespace vrmx::ui {

// frm登录: the login, at start-up and for a change of operator. Accepted once
// a user has been admitted (YHname is then that user); rejected by 取消, Esc,
// the third wrong password of the run, or a user without a password who does
// not set one.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(login::Gate& gate, QWidget* parent = nullptr);

    QComboBox* userList() const { return m_users; }
    QLineEdit* passwordBox() const { return m_password; }

    // CMDOK's Click.
    void confirm();

private:
    void admit(const QString& user);

    login::Gate& m_gate;
    QComboBox* m_users;
    QLineEdit* m_password;
};

} // namespace vrmx::ui
