#pragma once

// frm登录系统, the administrator's login that guards the tool's main window.

#include <QDialog>

class QLineEdit;

namespace vrmx::maint::ui {

// frm登录系统: the administrator's login that guards the tool's main window.
// A matching password opens frmMain and closes the login; a wrong one is
// told and may be tried again, without limit; a database that cannot be
// read is described, and the data-path window opens beside the login.
class AdminLoginDialog : public QDialog {
public:
    explicit AdminLoginDialog(QWidget* parent = nullptr);

    QLineEdit* passwordBox() const { return m_password; }

    void Command1_Click();

private:
    QLineEdit* m_password;
};

} // namespace vrmx::maint::ui
