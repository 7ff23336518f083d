#include "core/ui/Messages.h"

#include "core/Database.h"
#include "core/ui/Modal.h"
#include "core/ui/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace vrmx::ui {

namespace {

// Widens a message box, whose own width follows its text, until its title
// bar holds the whole title.
void fitTitle(QMessageBox& box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

class QtMessageBoxes : public MessageBoxes {
public:
    Answer show(QWidget* parent, const Message& m) override
    {
        // Owned by the window the message is about where that stands on the
        // screen, else by the nearest of its owners that does (a refusal of
        // a window not shown yet stands over the window the user acted in),
        // and centred on it by its frame, as every window opened from
        // another is.
        QMessageBox box(windowOnScreen(parent ? parent : QApplication::activeWindow()));
        box.setObjectName(QStringLiteral("MsgBox"));
        centreFrameOnOwner(&box);
        box.setWindowTitle(m.title);
        box.setText(m.text);
        switch (m.icon) {
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        struct B {
            Answer answer;
            QMessageBox::StandardButton button;
            const char16_t* text;
        };
        QList<B> buttons;
        switch (m.buttons) {
        case Buttons::Ok:
            buttons = {{Answer::Ok, QMessageBox::Ok, u"确定"}};
            break;
        case Buttons::OkCancel:
            buttons = {{Answer::Ok, QMessageBox::Ok, u"确定"}, {Answer::Cancel, QMessageBox::Cancel, u"取消"}};
            break;
        case Buttons::YesNo:
            buttons = {{Answer::Yes, QMessageBox::Yes, u"是(&Y)"}, {Answer::No, QMessageBox::No, u"否(&N)"}};
            break;
        case Buttons::YesNoCancel:
            buttons = {{Answer::Yes, QMessageBox::Yes, u"是(&Y)"},
                       {Answer::No, QMessageBox::No, u"否(&N)"},
                       {Answer::Cancel, QMessageBox::Cancel, u"取消"}};
            break;
        }
        for (const B& b : buttons) {
            QPushButton* p = box.addButton(b.button);
            p->setText(QString::fromUtf16(b.text));
            if (b.answer == m.defaultAnswer)
                box.setDefaultButton(p);
        }
        fitTitle(box);
        // Of fixed size before it shows, as it makes itself as it shows: it
        // is placed by the frame a window manager draws for a window of
        // fixed size (no handles).
        box.adjustSize();
        box.setFixedSize(box.size());
        const ActivationReturn activation;
        const auto clicked = QMessageBox::StandardButton(box.exec());
        for (const B& b : buttons)
            if (b.button == clicked)
                return b.answer;
        // Closed without a button: the cancelling answer.
        if (m.buttons == Buttons::YesNo)
            return Answer::No;
        return m.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
};

MessageBoxes*& installed()
{
    static MessageBoxes* boxes = nullptr;
    return boxes;
}

MessageBoxes& current()
{
    static QtMessageBoxes qtBoxes;
    return installed() ? *installed() : qtBoxes;
}

} // namespace

int titleBarWidth(const QString& title)
{
    // The window manager draws the title, in a face of its own, often bold
    // and larger than the windows' text, beside a window icon and the close
    // button; some centre it between them.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPointSizeF(std::max(font.pointSizeF(), 11.0));
    constexpr int IconAndButtons = 160;
    return QFontMetrics(font).horizontalAdvance(title) + IconAndButtons;
}

const QString& appTitle()
{
    static const QString title = QStringLiteral("Velmora库管6.4");
    return title;
}

Answer show(const Message& message, QWidget* parent)
{
    Message m = message;
    if (m.title.isEmpty())
        m.title = appTitle();
    return current().show(parent, m);
}

Answer show(const QString& text, const QString& title, MsgIcon icon, Buttons buttons, QWidget* parent)
{
    Message m;
    m.text = text;
    m.title = title;
    m.icon = icon;
    m.buttons = buttons;
    m.defaultAnswer = (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
    return show(m, parent);
}

void show(const Refusal& refusal, QWidget* parent)
{
    show(refusal.text, refusal.title, refusal.icon, Buttons::Ok, parent);
}

void showError(const std::exception& error, QWidget* parent)
{
    if (const auto* r = dynamic_cast<const RefusalError*>(&error)) {
        show(r->refusal(), parent);
        return;
    }
    QString text;
    if (const auto* d = dynamic_cast<const DbError*>(&error))
        text = d->message();
    else
        text = QString::fromUtf8(error.what());
    show(text, QStringLiteral("错误提示"), MsgIcon::Exclamation, Buttons::Ok, parent);
}

bool guarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showError(e, parent);
    }
    return false;
}

void install(MessageBoxes* boxes)
{
    installed() = boxes;
}

MessageRecorder::MessageRecorder()
{
    install(this);
}

MessageRecorder::~MessageRecorder()
{
    if (installed() == this)
        install(nullptr);
}

Answer MessageRecorder::show(QWidget*, const Message& message)
{
    messages << message;
    if (onMessage)
        onMessage(message);
    if (!answers.isEmpty())
        return answers.takeFirst();
    switch (message.buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    default:
        return Answer::Ok;
    }
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const Message& m : messages)
        t << m.text;
    return t;
}

} // namespace vrmx::ui
