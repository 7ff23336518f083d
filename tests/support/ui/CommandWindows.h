#pragma once

// The windows the main program's commands open, with the dialogs those
// windows open that have fields of their own, each opened on its own as the
// program opens it, for the tests that go through every window.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPushButton;

namespace vrmx::test {

struct OpenedWindow {
    std::unique_ptr<QWidget> owner; // what the window needs open behind it
    QPointer<QWidget> window;
};

// The window of that name, shown and active; editing, where it has 添加 or
// 新增, with that pressed. The test registers the windows first
// (registerAllWindows).
OpenedWindow openWindow(const QString& name, bool editing);

// 添加 of a list, 新增 of a document window; null where the window has neither.
QPushButton* addButton(QWidget* window);

// Every window a command opens (a child window of the main window too, with
// `withChildWindows`), with the dialogs those windows open that have fields
// of their own.
QStringList commandWindows(bool withChildWindows);

} // namespace vrmx::test
