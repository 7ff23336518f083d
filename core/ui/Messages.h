#pragma once

// Message boxes, all through one seam that tests record and answer
// (`ui::MessageRecorder`): wide enough for their title, centred on the window
// the user acted in. What stands outside are the boxes Qt's own dialogs show
// from within (the file dialog's question before it replaces a file, the
// print dialog's checks of its page range and options), in Qt's words and
// Chinese translation: no seam reaches into them, and tests answer them as
// the user does, on the screen.

#include "core/Refusal.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace vrmx::ui {

// The application's title, shown by every message box given none of its own.
const QString& appTitle();  // "Velmora库管6.4"

// The width a window needs to show the whole of a title in its title bar.
// A message box is at least this wide.
int titleBarWidth(const QString& title);

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;  // the button Enter presses
};

// The one seam through which every message box of the program goes, so that
// tests can record the exact texts, titles and icons and script the answers.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual Answer show(QWidget* parent, const Message& message) = 0;
};

// Shows a message through the installed implementation (QMessageBox unless a
// test installed a recorder). An empty title becomes appTitle().
Answer show(const Message& message, QWidget* parent = nullptr);
Answer show(const QString& text, const QString& title = QString(), MsgIcon icon = MsgIcon::None,
            Buttons buttons = Buttons::Ok, QWidget* parent = nullptr);
void show(const Refusal& refusal, QWidget* parent = nullptr);

// The description of an error that escaped a handler, under "错误提示".
void showError(const std::exception& error, QWidget* parent = nullptr);

// Runs a handler; any error it throws is shown by showError and swallowed, so
// the program keeps running. Returns false when an error was shown.
bool guarded(QWidget* parent, const std::function<void()>& handler);

// Replaces the implementation (nullptr restores QMessageBox).
void install(MessageBoxes* boxes);

// For tests: records every message and answers from a queue (the first button
// — OK or Yes — when the queue is empty). Installs itself while it lives.
class MessageRecorder : public MessageBoxes {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    Answer show(QWidget* parent, const Message& message) override;

    QList<Message> messages;
    QList<Answer> answers;
    // Called for each message after it is recorded (for tests that act while a box is "open").
    std::function<void(const Message&)> onMessage;

    void clear() { messages.clear(); }
    // The texts recorded so far, in order.
    QStringList texts() const;
};

} // namespace vrmx::ui
