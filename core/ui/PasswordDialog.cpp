/*
 * Builds a dialog with two masked entries and OK/Cancel buttons. On OK it checks the entries
 * through password::refusalOfNew, shows any refusal, and otherwise stores the password through
 * login::setPassword and accepts. The default constructor uses the session's current user in
 * Change mode. The dialog filters each entry's events and selects its whole text whenever it gains
 * the focus.
 */
#include "core/ui/PasswordDialog.h"

#include "core/Login.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vrmx::ui {

namespace {

const QString kTitle = QStringLiteral("Velmora库管");

} // namespace

PasswordDialog::PasswordDialog(QWidget* parent) : PasswordDialog(Session::app().YHname, Mode::Change, parent) {}

PasswordDialog::PasswordDialog(const QString& user, Mode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_user(user)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("frm修改密码"));
    centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("修改密码"));
    setFixedClientSize(this, 4680, 1980);

    const char16_t* labels[] = {u"输入新密码：", u"确认新密码："};
    const int tops[] = {210, 735};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromUtf16(labels[i]), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        place(label, 285, tops[i] + 60, 1080, 180);
        m_text[i] = new QLineEdit(this);
        m_text[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        m_text[i]->setEchoMode(QLineEdit::Password);
        m_text[i]->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        m_text[i]->installEventFilter(this);
        place(m_text[i], 1485, tops[i], 2925, 270);
    }
    auto* ok = new QPushButton(QStringLiteral("确定 [&Y]"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("取消 [&C]"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    place(ok, 2235, 1500, 1035, 345);
    place(cancel, 3435, 1500, 1035, 345);
    chainTabOrder({m_text[0], m_text[1], ok, cancel});
    m_text[0]->setFocus();

    // guarded shows any exception that confirm() throws and leaves the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { guarded(this, [this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordDialog::confirm()
{
    const QString entered = m_text[0]->text();
    // The third argument is true except in FirstPassword mode; an empty result means both entries
    // pass.
    const QString refusal = password::refusalOfNew(entered, m_text[1]->text(), m_mode != Mode::FirstPassword);
    if (!refusal.isEmpty()) {
        ui::show(refusal, kTitle, MsgIcon::Exclamation, Buttons::Ok, this);
        // Sends the user back to the first entry with its text selected, ready to type again.
        m_text[0]->setFocus();
        m_text[0]->selectAll();
        return;
    }
    // Virtual, so a subclass can replace how the password is kept; the dialog accepts only after
    // this returns.
    store(m_user, entered);
    ui::show(QStringLiteral("密码更新完成！"), kTitle, MsgIcon::Information, Buttons::Ok, this);
    accept();
}

void PasswordDialog::store(const QString& user, const QString& plain)
{
    login::setPassword(user, plain);
}

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    // The event always goes on to the base filter and is never consumed here.
    return QDialog::eventFilter(watched, event);
}

} // namespace vrmx::ui
