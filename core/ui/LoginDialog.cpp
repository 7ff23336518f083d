/*
 * Builds the login window and turns each outcome of the gate's attempt into a message, a
 * first-password dialog, acceptance or rejection. The constructor lays out the user list, the
 * password box and the buttons in twips. It fills the list from login::userNames with no user
 * selected and connects 确定 to confirm through guarded. Every admission passes through admit, which
 * writes the user into the session before accepting.
 */
#include "core/ui/LoginDialog.h"

#include "core/Login.h"
#include "core/Session.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/Pictures.h"
#include "core/ui/WindowPlacement.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vrmx::ui {

LoginDialog::LoginDialog(login::Gate& gate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_gate(gate)
{
    setObjectName(QStringLiteral("frm登录"));
    centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedClientSize(this, 4440, 2025);

    auto* icon = new QLabel(this);
    icon->setPixmap(pictures::loginIcon(32));
    // The large icon is placed in pixels, not twips.
    icon->setGeometry(10, 14, 32, 32);

    auto* userLabel = new QLabel(QStringLiteral("用户名：(&U)"), this);
    userLabel->setObjectName(QStringLiteral("Label1"));
    userLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_users = new QComboBox(this);
    m_users->setObjectName(QStringLiteral("Combo1"));
    m_users->setEditable(false);
    userLabel->setBuddy(m_users);

    auto* passwordLabel = new QLabel(QStringLiteral("密码：(&P)"), this);
    passwordLabel->setObjectName(QStringLiteral("Label2"));
    passwordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    passwordLabel->setBuddy(m_password);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Frame1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName(QStringLiteral("CMDOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("CMDCancel"));

    place(userLabel, 1005, 240, 990, 180);
    place(m_users, 2025, 150, 2190, 300);
    place(passwordLabel, 1170, 780, 810, 180);
    place(m_password, 2025, 735, 2190, 300);
    place(line, 120, 1185, 4245, 60);
    place(ok, 600, 1410, 1200, 360);
    place(cancel, 2595, 1410, 1200, 360);

    // The two small pictures stand just before the labels' texts.
    const auto smallPicture = [this](const QPixmap& pm, QLabel* label) {
        auto* p = new QLabel(this);
        p->setPixmap(pm);
        // label->text() is a copy, so removing the mnemonic ampersand leaves the caption intact.
        // The labels are aligned right, so their text ends at the geometry's right edge.
        const int textLeft = label->geometry().right() - label->fontMetrics().horizontalAdvance(label->text().remove(u'&'));
        // The 16-pixel picture ends 4 pixels before the text and is centred on the label's middle
        // line.
        p->setGeometry(textLeft - 20, label->geometry().center().y() - 8, 16, 16);
    };
    smallPicture(pictures::userIcon(16), userLabel);
    smallPicture(pictures::keyIcon(16), passwordLabel);

    // 取消 comes before 确定 in the tab order, although it stands right of it on screen.
    chainTabOrder({m_users, m_password, cancel, ok});

    for (const QString& name : login::userNames())
        m_users->addItem(name);
    // With index −1 the list's current text is empty until the user picks a name.
    m_users->setCurrentIndex(-1);
    m_users->setFocus();

    connect(ok, &QPushButton::clicked, this, [this] { guarded(this, [this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LoginDialog::confirm()
{
    const QString user = m_users->currentText();
    // The password is read again on each attempt; a wrong one leaves the box's text as it was and
    // only returns focus to it.
    switch (m_gate.attempt(user, m_password->text())) {
    case login::Outcome::NoUserChosen:
        ui::show(QStringLiteral("请选择用户！"), QStringLiteral("选择用户"), MsgIcon::Information, Buttons::Ok, this);
        return;
    case login::Outcome::Wrong:
        ui::show(QStringLiteral("密码错误！请重新输入。"), QStringLiteral("登录错误"), MsgIcon::Exclamation, Buttons::Ok, this);
        m_password->setFocus();
        return;
    case login::Outcome::TooManyWrong:
        ui::show(QStringLiteral("输入错误超过三次你无权使用本系统！"), QStringLiteral("登录错误！"), MsgIcon::Exclamation,
             Buttons::Ok, this);
        // The dialog closes as rejected once the message has been dismissed.
        reject();
        return;
    case login::Outcome::MustSetPassword: {
        // A user without a password sets one before entering; giving up ends the login.
        PasswordDialog first(user, PasswordDialog::Mode::FirstPassword, this);
        if (runModal(&first) == QDialog::Accepted)
            admit(user);
        else
            reject();
        return;
    }
    case login::Outcome::Admitted:
        admit(user);
        return;
    }
}

void LoginDialog::admit(const QString& user)
{
    // The session must hold the user before accept, because the opener reads it as soon as the
    // modal run ends (MainWindow::changeUser refreshes the caption then).
    Session::app().YHname = user;
    accept();
}

} // namespace vrmx::ui
