#pragma once

// Windows created by name: the registry every command's window comes from,
// with a stand-in for a name nobody registered.

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace vrmx::ui {

// Creates one window by its name (the window's objectName, e.g. "frm采购收货").
// `parent` is the main window for dialogs and nullptr for child windows,
// which the main window adopts. The window comes back unshown; the command
// that opens it decides how it is shown.
using WindowFactory = std::function<QWidget*(QWidget* parent)>;

// The windows the main window's commands can open, by name. The program fills
// it before its first window shows (app/windows/WindowCatalog.h); a name
// without a factory opens a stand-in.
class WindowRegistry {
public:
    static WindowRegistry& instance();

    void add(const QString& name, WindowFactory factory);
    // A new window of that name: the registered one, else an empty stand-in
    // (a dialog when `dialog` is true) with the window's caption.
    QWidget* create(const QString& name, QWidget* parent, bool dialog) const;

private:
    QHash<QString, WindowFactory> m_factories;
};

// A window that stays open beside the main window (the assembly window).
// Whoever asks to show it while it is open, the main window brings it to the
// front instead of opening a second one; when it is asked modally (as the
// document search asks, having set the document to show), the main window
// calls reshown() first. Its own command brings it to the front unchanged.
class ReshownWindow {
public:
    virtual ~ReshownWindow() = default;
    virtual void reshown() = 0;
};

} // namespace vrmx::ui
