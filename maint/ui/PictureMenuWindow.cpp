/*
 * Builds the tool's two three-picture menu windows, the launcher and the data-path window, from a
 * two-row table. Each row supplies the window's name, caption, button captions, an optional second
 * line, a picture source and a click handler, so one window class serves both. The constructor
 * lays out the buttons and captions in twips and installs itself as an event filter on each
 * button, so that hovering over or pressing a button highlights that button's caption. A click
 * passes the button's index to the row's handler: the launcher starts the main program or opens
 * the administrator login, and the data-path window writes the chosen path and then ends the tool.
 */
#include "maint/ui/PictureMenuWindow.h"

#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/Pictures.h"
#include "core/ui/WindowPlacement.h"
#include "maint/DataPath.h"
#include "maint/MainProgram.h"
#include "maint/ui/MaintenanceWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QToolButton>

namespace vrmx::maint::ui {

using vrmx::ui::Buttons;

namespace {

// Pixel size of both the icon area and the picture that form.picture is asked to produce.
constexpr int kPictureSize = 64;

// All messages in this file carry toolTitle() and offer only an OK button.
void say(const QString& text, MsgIcon icon, QWidget* parent)
{
    vrmx::ui::show(text, toolTitle(), icon, Buttons::Ok, parent);
}

void launcherClick(PictureMenuWindow& w, int index)
{
    // Index 0 starts the main program with this process's arguments, 1 opens the administrator
    // login, and any other index simply closes the window.
    switch (index) {
    case 0:
        // If the start fails, the message shows the main program's path with native separators and
        // the window stays open so another choice can be made.
        if (!startMainProgram(QCoreApplication::arguments())) {
            say(QStringLiteral("不能启动主程序“%1”。").arg(QDir::toNativeSeparators(mainProgramPath())),
                MsgIcon::Exclamation, &w);
            return;
        }
        w.close();
        return;
    case 1:
        showModeless(QStringLiteral("frm登录系统"));
        w.close();
        return;
    default:
        w.close();
        return;
    }
}

// The client's choice of the server's database file; empty when none was made.
QString chooseServerDatabase(QWidget* parent)
{
    // Accepts only an existing .mdb file; a cancelled dialog yields an empty string, and otherwise
    // the first selected file is returned.
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CD"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("数据文件 (*.mdb)"));
    if (vrmx::ui::runModal(&dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void dataPathClick(PictureMenuWindow& w, int index)
{
    // value and done are filled in by the chosen case; the shared tail writes value and reports
    // done.
    QString value;
    QString done;
    switch (index) {
    case 0:
        value = datapath::serverValue();
        done = QStringLiteral("设置为服务器端成功！请重新启动！");
        break;
    case 1:
        say(QStringLiteral("请选择服务器端的路径！"), MsgIcon::Information, &w);
        value = chooseServerDatabase(&w);
        // The chosen file must pass isServerDatabase; otherwise nothing is written and the window
        // stays open for another try.
        if (!datapath::isServerDatabase(value)) {
            say(QStringLiteral("服务器的路径是错误的，请重新选择！"), MsgIcon::Information, &w);
            return;
        }
        done = QStringLiteral("设置为客户端成功！请重新启动");
        break;
    default:
        // The third button ends the tool without writing any path.
        endTool();
        return;
    }
    datapath::write(value);
    say(done, MsgIcon::Information, &w);
    // The tool ends right after a successful write, which is why both messages ask for a restart.
    endTool();
}

// The launcher row has no second line (nullptr), while the data-path row adds one under its first
// caption. The table has static storage because the windows and the registry keep references to
// its rows.
const std::array<PictureMenuForm, 2> kForms { {
    { u"frm启动", u"欢迎使用Velmora软件", { u"业务管理", u"vrmxmaint", u"关闭退出" }, nullptr,
        &vrmx::ui::pictures::launcherButton, &launcherClick },
    { u"frm网络设置", u"网络设置", { u"本机设为服务器端", u"本机设为客户端", u"关闭退出" }, u"或设为单机版",
        &vrmx::ui::pictures::dataPathButton, &dataPathClick },
} };

// Positions in twips: the three buttons in a row, their captions under them.
constexpr int kColumn = 1620;
// Worked layout: client width is 2 * 300 + 3 * 1620 = 5460 twips; button 1 sits at 300 + 1620 +
// (1620 - 1200) / 2 = 2130, centred in its column.
constexpr int kFirstLeft = 300;

} // namespace

const std::array<PictureMenuForm, 2>& pictureMenuForms()
{
    return kForms;
}

PictureMenuWindow::PictureMenuWindow(const PictureMenuForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_form(form)
{
    // Using the form's name as the object name lets showModeless find an open copy of this window.
    setObjectName(form.formName());
    vrmx::ui::centreFrameOnScreen(this);
    setWindowTitle(QString::fromUtf16(form.caption));
    vrmx::ui::setFixedClientSize(this, 2 * kFirstLeft + 3 * kColumn, 2400);

    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Picture1(%1)").arg(i));
        button->setAutoRaise(true);
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        button->setIcon(QIcon(form.picture(i, kPictureSize)));
        // The window filters its own buttons' events, which is how eventFilter learns which button
        // the mouse is over.
        button->installEventFilter(this);
        vrmx::ui::place(button, kFirstLeft + i * kColumn + (kColumn - 1200) / 2, 300, 1200, 1200);
        // i is captured by value, so each button passes its own index through vrmx::ui::guarded to
        // Picture1_Click.
        connect(button, &QToolButton::clicked, this,
            [this, i] { vrmx::ui::guarded(this, [this, i] { Picture1_Click(i); }); });
        m_pictures[i] = button;

        auto* label = new QLabel(QString::fromUtf16(form.captions[i]), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setAlignment(Qt::AlignCenter);
        vrmx::ui::place(label, kFirstLeft + i * kColumn, 1620, kColumn, 255);
        m_captions[i] = label;
    }
    // Placed in the first column at 1920 twips, below that column's caption at 1620.
    if (form.secondLine) {
        auto* label = new QLabel(QString::fromUtf16(form.secondLine), this);
        label->setObjectName(QStringLiteral("Label1(3)"));
        label->setAlignment(Qt::AlignCenter);
        vrmx::ui::place(label, kFirstLeft, 1920, kColumn, 255);
    }
    // -1 matches no index, so every caption starts black and plain.
    highlight(-1);
}

void PictureMenuWindow::Picture1_Click(int index)
{
    m_form.click(*this, index);
}

void PictureMenuWindow::highlight(int index)
{
    for (int i = 0; i < 3; ++i) {
        QLabel* label = m_captions[i];
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, i == index ? QColor(0, 0, 255) : QColor(0, 0, 0));
        label->setPalette(palette);
        QFont font = label->font();
        font.setBold(i == index);
        label->setFont(font);
    }
}

bool PictureMenuWindow::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // Entering, moving over or pressing a button highlights its caption; nothing clears the
    // highlight when the mouse leaves, so the last button touched stays marked.
    if (type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        for (int i = 0; i < 3; ++i)
            if (watched == m_pictures[i])
                highlight(i);
    }
    // The base result is returned, so the buttons still receive every event they are sent.
    return QDialog::eventFilter(watched, event);
}

} // namespace vrmx::maint::ui
