#pragma once

// The main window under test: a fixture that test classes of the main window
// inherit (with their QObject), and what they read off its MDI area.

#include "core/Login.h"
#include "core/ui/MainWindow.h"
#include "support/TestDb.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QMdiArea;

namespace vrmx::test {

class MainWindowFixture {
protected:
    // Once per test program (initTestCase): the program's look, and settings
    // in a temporary folder of their own.
    void startUpMainWindows();
    // A fresh database with one user holding the given rights.
    void openDatabase(const QString& user, const QStringList& rights = {});
    // A fresh database with the user "tester" (no rights) logged in to the
    // company "星河贸易".
    void openDatabaseAsTester();
    // A new login gate and main window over it, given a size when `size` is
    // valid, started.
    void openMainWindow(QSize size = QSize());
    // After each test (cleanup): the window first, then the database.
    void closeMainWindow();
    // The goods list among the main window's child windows, the item of
    // `code`, when one is given, made current by a click on its row; nullptr
    // where the item is not listed.
    QWidget* openGoodsList(const QString& code = QString());

    QTemporaryDir m_settings;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<login::Gate> m_gate;
    std::unique_ptr<ui::MainWindow> m_main;
};

// The object names of the MDI area's visible child windows, in its order.
QStringList childNames(QMdiArea* area);

// A text of a table of UTF-16 literals; null stands for no text.
inline QString textOf(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace vrmx::test
