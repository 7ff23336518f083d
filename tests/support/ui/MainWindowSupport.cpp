/*
 * Implements the main-window fixture. Settings are redirected to a temporary folder, openDatabase
 * makes a fresh TestDb with one user, and openMainWindow registers the windows and starts a main
 * window over a new login gate. Teardown destroys the window before the database.
 */
#include "support/ui/MainWindowSupport.h"

#include "core/Session.h"
#include "core/ui/Startup.h"
#include "masterdata/ui/GoodsListWindow.h"
#include "support/ui/UiTestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTableView>
#include <QTest>

namespace vrmx::test {

void MainWindowFixture::startUpMainWindows()
{
    ui::applyAppearance();
    // Both the native and the INI user-scope paths point at the temporary folder, so settings the
    // windows write stay within the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void MainWindowFixture::openDatabase(const QString& user, const QStringList& rights)
{
    m_db = std::make_unique<TestDb>();
    m_db->user(user, rights);
}

void MainWindowFixture::openDatabaseAsTester()
{
    openDatabase(QStringLiteral("tester"));
    Session::app().GSname = QStringLiteral("星河贸易");
    Session::app().YHname = QStringLiteral("tester");
}

void MainWindowFixture::openMainWindow(QSize size)
{
    registerAllWindows();
    m_gate = std::make_unique<login::Gate>();
    m_main = std::make_unique<ui::MainWindow>(*m_gate);
    if (size.isValid())
        m_main->resize(size);
    m_main->start();
}

void MainWindowFixture::closeMainWindow()
{
    m_main.reset();
    m_db.reset();
}

QWidget* MainWindowFixture::openGoodsList(const QString& code)
{
    auto* list = dynamic_cast<masterdata::ui::GoodsListWindow*>(
        m_main->showWindow(QStringLiteral("frm货品列表"), commands::Show::Child));
    if (!list || code.isEmpty())
        return list;
    // The row is found by looking up the code among the model's keys. An unlisted code returns
    // nullptr, though the goods list is left open.
    const int row = int(keysOf(list->model()).indexOf(code));
    if (row < 0)
        return nullptr;
    auto* grid = list->findChild<QTableView*>(QStringLiteral("MSF"));
    // Clicks the centre of the row's column-1 cell in the MSF grid's viewport, as a user would, so
    // the list makes that item current itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(list->model()->index(row, 1)).center());
    return list;
}

QStringList childNames(QMdiArea* area)
{
    QStringList names;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (!sub->isHidden())
            names << sub->widget()->objectName();
    return names;
}

} // namespace vrmx::test
