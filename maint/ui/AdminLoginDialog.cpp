/*
 * Builds the fixed-size administrator login dialog and checks the typed password when OK is
 * clicked. Command1_Click has three outcomes. A DbError from checkAdminPassword is shown and opens
 * frm网络设置 while the login stays open. A wrong password is reported and focus goes back to the box.
 * A right one opens frmMain modelessly and closes the login.
 */
#include "maint/ui/AdminLoginDialog.h"

#include "core/Database.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Pictures.h"
#include "core/ui/WindowPlacement.h"
#include "maint/AdminLogin.h"
#include "maint/ui/MaintenanceWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vrmx::maint::ui {

using vrmx::ui::place;

AdminLoginDialog::AdminLoginDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm登录系统"));
    vrmx::ui::centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("登录vrmxmaint"));
    vrmx::ui::setFixedClientSize(this, 4500, 1710);

    auto* icon = new QLabel(this);
    icon->setPixmap(vrmx::ui::pictures::loginIcon(32));
    place(icon, 240, 240, 480, 480);

    auto* label = new QLabel(QStringLiteral("请输入管理员密码："), this);
    label->setObjectName(QStringLiteral("Label1"));
    place(label, 900, 255, 2400, 210);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    place(m_password, 900, 570, 3360, 300);

    auto* ok = new QPushButton(QStringLiteral("确定 [&Y]"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消 [&C]"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    place(ok, 1770, 1140, 1155, 375);
    place(cancel, 3105, 1140, 1155, 375);

    // Tab moves from the password box to OK and then Cancel; OK is the default button, so Enter
    // submits.
    vrmx::ui::chainTabOrder({ m_password, ok, cancel });
    m_password->setFocus();

    connect(ok, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { Command1_Click(); }); });
    // Cancel closes only the login; frmMain is not opened.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void AdminLoginDialog::Command1_Click()
{
    bool admitted = false;
    // Only DbError is handled here; any other exception leaves through the guarded wrapper the
    // click runs in.
    try {
        admitted = checkAdminPassword(m_password->text());
    } catch (const DbError& e) {
        vrmx::ui::show(e.message(), toolTitle(), MsgIcon::None, vrmx::ui::Buttons::Ok, this);
        // The login stays open next to the settings window, so the password can be tried again
        // once the data path is set.
        showModeless(QStringLiteral("frm网络设置"));
        return;
    }
    if (!admitted) {
        vrmx::ui::show(QStringLiteral("密码输入错误！"), QStringLiteral("Velmora库管"), MsgIcon::Exclamation,
            vrmx::ui::Buttons::Ok, this);
        m_password->setFocus();
        return;
    }
    // frmMain is shown before the login closes.
    showModeless(QStringLiteral("frmMain"));
    close();
}

} // namespace vrmx::maint::ui
