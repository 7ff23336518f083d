#pragma once

// Modal windows, all through `ui::runModal`, which gives the activation and
// the focus back to the opener and lets tests act in the user's place
// (`ui::ModalRecorder`). What stands outside are the dialogs Qt's own
// dialogs open from within (the print dialog's properties, the preview's
// page set-up) and the message boxes (core/ui/Messages.h): Qt runs the
// first itself, and the seam of messages records the others.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vrmx::ui {

// Shows a window modally and returns when it has closed: a dialog through
// its exec(), any other window in a local event loop. Returns the dialog's
// result (QDialog::Accepted or Rejected; Rejected for other windows).
// Every modal window of the program goes through here, so that tests can
// take the place of the user.
// When the window has closed, the window that was active before it is
// active again, with the focus in the control that had it.
int runModal(QWidget* window);

// Gives the activation back, when it ends, to the window that was active
// when it began, and the focus to the control that had it, unless that
// window has gone or is hidden. Without it a window manager may leave no
// window active when a modal window closes (after a question of its own
// above all), and Alt with a letter would reach no menu.
class ActivationReturn {
public:
    ActivationReturn();
    ~ActivationReturn();
    ActivationReturn(const ActivationReturn&) = delete;
    ActivationReturn& operator=(const ActivationReturn&) = delete;

private:
    struct Saved;
    Saved* m_saved;
};

// For tests: takes the place of every modal show while it lives. Records the
// name and caption of each window and calls `onModal` with it instead of
// showing it; whatever the handler does to the window (fill a field, press a
// button) is what the user did.
class ModalRecorder {
public:
    ModalRecorder();
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    struct Shown {
        QString name;     // objectName
        QString caption;  // windowTitle
    };
    QList<Shown> shown;
    std::function<void(QWidget*)> onModal;

    QStringList names() const;
};

} // namespace vrmx::ui
