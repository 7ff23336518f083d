#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vrmx::ui {

// frm修改密码: sets a new password for a user (normally the logged-in one).
// In FirstPassword mode — a user without a password logging in — an empty
// password is refused, since it would leave the user without one again.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Change, FirstPassword };
    PasswordDialog(const QString& user, Mode mode, QWidget* parent = nullptr);
    // The dialog of the menu: the logged-in user, Change mode.
    explicit PasswordDialog(QWidget* parent = nullptr);

    QLineEdit* entry(int index) const { return m_text[index]; }

    // Command1's Click.
    void confirm();

protected:
    // Stores the new password (hashed) of `user`.
    virtual void store(const QString& user, const QString& plain);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_user;
    Mode m_mode;
    QLineEdit* m_text[2];
};

} // namespace vrmx::ui
