/*
 * Opens any window a test names as the program would. opener maps a name to a lambda that builds
 * that window, puts a parent window behind it in the owner where the window is a dialog of another
 * window, and falls back to WindowRegistry for every other name. openWindow then shows the window,
 * activates it and waits until it is active. commandWindows lists the names a test goes through:
 * six dialogs first, then each window an OpenWindow command opens, with no name twice.
 */
#include "support/ui/CommandWindows.h"

#include "core/Commands.h"
#include "core/Login.h"
#include "core/ui/CompanyNameDialog.h"
#include "core/ui/LedgerChoiceDialog.h"
#include "core/ui/LoginDialog.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/WindowRegistry.h"
#include "masterdata/ui/GoodsEditor.h"
#include "masterdata/ui/GoodsListWindow.h"
#include "masterdata/ui/GoodsSearchDialog.h"
#include "masterdata/ui/PartnerDialogs.h"
#include "masterdata/ui/PartnerWindow.h"

#include <QPushButton>
#include <QTest>

#include <functional>

namespace vrmx::test {

namespace {

using Opener = std::function<OpenedWindow(bool editing)>;

// The window is its own owner, so destroying the OpenedWindow deletes it, while the QPointer turns
// null once it is gone.
OpenedWindow alone(QWidget* w)
{
    return OpenedWindow { std::unique_ptr<QWidget>(w), w };
}

// The windows, editing (with 添加 or 新增 pressed where the window has one) or browsing.
Opener opener(const QString& name)
{
    if (name == QStringLiteral("frm来往单位"))
        return [](bool editing) {
            auto* w = new masterdata::ui::PartnerWindow;
            w->show();
            if (editing)
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdAdd")), Qt::LeftButton);
            return alone(w);
        };
    if (name == QStringLiteral("Frm来往单位查询"))
        return [](bool) {
            auto* partners = new masterdata::ui::PartnerWindow;
            // The partner window is kept in the owner and not shown; the query dialog is built
            // over it, as the program opens it from that window.
            return OpenedWindow { std::unique_ptr<QWidget>(partners),
                new masterdata::ui::PartnerQueryDialog(partners) };
        };
    if (name == QStringLiteral("frm打印询问"))
        return [](bool) {
            auto* partners = new masterdata::ui::PartnerWindow;
            return OpenedWindow { std::unique_ptr<QWidget>(partners), new masterdata::ui::PrintAskDialog(partners) };
        };
    if (name == QStringLiteral("frm货品查找"))
        return [](bool) {
            auto* list = new masterdata::ui::GoodsListWindow;
            return OpenedWindow { std::unique_ptr<QWidget>(list), new masterdata::ui::GoodsSearchDialog(list) };
        };
    if (name == QStringLiteral("frm货品编辑"))
        return [](bool) {
            return alone(new masterdata::ui::GoodsEditor(masterdata::ui::GoodsEditor::Mode::Add, QString()));
        };
    if (name == QStringLiteral("frm登录"))
        return [](bool) {
            // One static gate serves every login dialog made here and outlives them all.
            static login::Gate gate;
            return alone(new vrmx::ui::LoginDialog(gate));
        };
    if (name == QStringLiteral("frm修改密码"))
        return [](bool) { return alone(new vrmx::ui::PasswordDialog); };
    if (name == QStringLiteral("frm公司名称"))
        return [](bool) { return alone(new vrmx::ui::CompanyNameDialog); };
    if (name == QStringLiteral("frm选择明细表"))
        return [](bool) { return alone(new vrmx::ui::LedgerChoiceDialog); };
    // Any other name comes from the registry. 添加 or 新增 is pressed only when editing and only where
    // addButton finds one.
    return [name](bool editing) {
        QWidget* w = vrmx::ui::WindowRegistry::instance().create(name, nullptr, true);
        w->show();
        if (QPushButton* add = addButton(w); add && editing)
            QTest::mouseClick(add, Qt::LeftButton);
        return alone(w);
    };
}

} // namespace

OpenedWindow openWindow(const QString& name, bool editing)
{
    OpenedWindow o = opener(name)(editing);
    // The window is shown and activated even where the opener already did so. A window that never
    // becomes active only logs a warning, and the test goes on.
    o.window->show();
    o.window->activateWindow();
    if (!QTest::qWaitForWindowActive(o.window))
        qWarning("window not active");
    return o;
}

QPushButton* addButton(QWidget* window)
{
    // CmdAdd is tried before CMD新增, and the first one found is returned.
    for (const char* name : { "CmdAdd", "CMD新增" })
        if (auto* add = window->findChild<QPushButton*>(QString::fromUtf8(name)))
            return add;
    return nullptr;
}

QStringList commandWindows(bool withChildWindows)
{
    QStringList windows { QStringLiteral("frm登录"), QStringLiteral("frm货品编辑"), QStringLiteral("Frm来往单位查询"),
        QStringLiteral("frm打印询问"), QStringLiteral("frm货品查找"), QStringLiteral("frm选择明细表") };
    // Child windows of the main window are left out unless asked for, and a name already in the
    // list is not added again.
    for (const commands::Command& c : commands::all())
        if (c.action == commands::Action::OpenWindow && (withChildWindows || c.show != commands::Show::Child)
            && !windows.contains(c.window))
            windows << c.window;
    return windows;
}

} // namespace vrmx::test
