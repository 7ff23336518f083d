#pragma once

// Another family's window opened with a value (the goods ledger of one
// item, one partner's business), set as its property before it shows.

#include <QString>
#include <QVariant>

class QWidget;

namespace vrmx::masterdata::ui {

// Opens a window of another family by its name, through the window registry
// (a stand-in until that family exists), as a child window of the main
// window. The window's public variable (QHP, DFDW …) is set as
// the Qt property `variable` before it is shown, and its caption is set when
// one is given. Without a main window (tests) it is shown as a window of its own.
QWidget* openChildWindow(const QString& name, const char* variable, const QVariant& value,
                         const QString& caption = QString());

// Opens a window that has one instance: when a child window of that name is
// open already, it takes the new value of its variable and becomes the
// active child window instead of a second one opening beside it; else as
// openChildWindow (a caption given replaces the window's in both cases).
QWidget* openSingleChildWindow(
    const QString& name, const char* variable, const QVariant& value, const QString& caption = QString());

// Closes the main window's current child window unless it is the navigation panel.
void closeCurrentChildUnlessPanel();

// The child window (or, without a main window, the window) holding `widget` closes.
void closeChildOf(QWidget* widget);

} // namespace vrmx::masterdata::ui
