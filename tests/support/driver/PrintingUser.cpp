// A user loaded into the running main program as a Qt generic plugin
// (QT_QPA_GENERIC_PLUGINS=vrmxprintinguser, QT_PLUGIN_PATH naming the folder
// that holds generic/): logs in as the administrator, opens the stock alarm
// list by its menu command, prints it through the preview and Qt's print
// dialog to a file, answers every message box and writes down what it said,
// closes the preview where a failed print left it open, and closes the main
// window, which ends the program. It waits while the program works (its busy
// window is up, shown or closed), as what is done then is dropped. It knows
// the program only as a user does: its windows, controls and menu commands
// by name.
//
// From the environment:
//   VRMX_PRINTING_USER_PASSWORD  the administrator's password
//   VRMX_PRINTING_USER_PDF       the file to print to
//   VRMX_PRINTING_USER_TOLD      the message boxes so far, as a JSON array of
//                                {"title", "text"}, written as each one opens
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class PrintingUser : public QObject {
    Q_OBJECT
public:
    PrintingUser()
        : m_password(qEnvironmentVariable("VRMX_PRINTING_USER_PASSWORD"))
        , m_pdf(qEnvironmentVariable("VRMX_PRINTING_USER_PDF"))
        , m_told(qEnvironmentVariable("VRMX_PRINTING_USER_TOLD"))
    {
        connect(&m_look, &QTimer::timeout, this, &PrintingUser::look);
        m_look.start(20);
    }

private:
    // How far the user has come, in the order of the steps.
    enum class Done { Nothing, LoggedIn, ListOpened, PrintPressed, PreviewPrinting, PrintedToFile, Closing };

    // What the user does next, from what the screen shows: a message box is
    // answered and the splash clicked away whenever they show.
    void look()
    {
        if (m_pending || working())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            return act(box, [this, box] { answer(box); });
        if (modal && modal->objectName() == QStringLiteral("frm关于"))
            return act(modal, [modal] { QTest::mouseClick(modal, Qt::LeftButton); });
        if (modal && modal->objectName() == QStringLiteral("frm登录")) {
            // Back after a refused password: the user gives up.
            if (m_done == Done::Nothing)
                advance(Done::LoggedIn, modal, [this, modal] { logIn(modal); });
            else
                act(modal, [modal] { click(modal, QStringLiteral("CMDCancel")); });
            return;
        }
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
            // Ctrl+P, as its print button.
            if (m_done == Done::PrintPressed)
                advance(Done::PreviewPrinting, preview, [preview] {
                    QTest::keyClick(
                        preview->focusWidget() ? preview->focusWidget() : preview, Qt::Key_P, Qt::ControlModifier);
                });
            // Still open after a print that failed: closed.
            else if (m_done == Done::PrintedToFile)
                act(preview, [preview] { preview->close(); });
            return;
        }
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            if (m_done == Done::PreviewPrinting)
                advance(Done::PrintedToFile, dialog, [this, dialog] { printToFile(dialog); });
            return;
        }
        QMainWindow* main = mainWindow();
        if (modal || !main || !main->isVisible())
            return;
        if (m_done == Done::LoggedIn)
            return advance(Done::ListOpened, main,
                [main] { main->findChild<QAction*>(QStringLiteral("menu报警明细表"))->trigger(); });
        QWidget* list = main->findChild<QWidget*>(QStringLiteral("frm库存报警表"));
        if (m_done == Done::ListOpened && list && list->isVisible())
            return advance(Done::PrintPressed, list, [list] { click(list, QStringLiteral("Command1")); });
        if (m_done == Done::PrintedToFile)
            advance(Done::Closing, main, [main] { main->close(); });
    }

    // Takes `step` once the look is over: a step that opens a modal window
    // returns only when that window closes, and the user looks on meanwhile.
    void act(QWidget* on, std::function<void()> step)
    {
        m_pending = true;
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(on), step = std::move(step)] {
            if (working() && window)
                return act(window, step);
            m_pending = false;
            if (window)
                step();
        });
    }

    // The program works: its busy window is there, shown or closed by its box.
    static bool working()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frm汇总数据"))
                return true;
        return false;
    }

    // A step taken once, on the way to `next`.
    void advance(Done next, QWidget* on, std::function<void()> step)
    {
        m_done = next;
        act(on, std::move(step));
    }

    void logIn(QWidget* login)
    {
        auto* users = login->findChild<QComboBox*>(QStringLiteral("Combo1"));
        users->setCurrentIndex(users->findText(QStringLiteral("管理员")));
        auto* password = login->findChild<QLineEdit*>(QStringLiteral("Text1"));
        password->setFocus();
        type(password, m_password);
        click(login, QStringLiteral("CMDOK"));
    }

    // "Print to file", the last of the printers; the file's name typed over
    // the one there, and the print button pressed.
    void printToFile(QPrintDialog* dialog)
    {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        printers->setCurrentIndex(printers->count() - 1);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        name->setFocus();
        name->selectAll();
        type(name, m_pdf);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    // Writes down what the box says and takes what it offers: Yes, else OK.
    void answer(QMessageBox* box)
    {
        m_messages.append(
            QJsonObject { { QStringLiteral("title"), box->windowTitle() }, { QStringLiteral("text"), box->text() } });
        QFile told(m_told);
        if (told.open(QIODevice::WriteOnly | QIODevice::Truncate))
            told.write(QJsonDocument(m_messages).toJson());
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QTest::mouseClick(yes ? yes : box->button(QMessageBox::Ok), Qt::LeftButton);
    }

    static void click(QWidget* window, const QString& button)
    {
        QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    }

    // Each character as the key event the control gets, a Chinese one as an
    // input method hands it over (QTest::keyClicks takes Latin-1 only).
    static void type(QWidget* control, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, control,
                c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    static QMainWindow* mainWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmMain"))
                return qobject_cast<QMainWindow*>(w);
        return nullptr;
    }

    const QString m_password;
    const QString m_pdf;
    const QString m_told;
    QTimer m_look;
    QJsonArray m_messages;
    Done m_done = Done::Nothing;
    bool m_pending = false;
};

} // namespace

class PrintingUserPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "PrintingUser.json")
public:
    QObject* create(const QString&, const QString&) override { return new PrintingUser; }
};

#include "PrintingUser.moc"
