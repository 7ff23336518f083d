#include "core/ui/report/PrintToFile.h"

#include "core/FileErrors.h"
#include "core/report/PdfFile.h"
#include "core/ui/Messages.h"

#include <QChildEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cerrno>

namespace vrmx::report {

namespace {

// The file the dialog prints to: a relative name from the home folder, as
// the dialog hands it to the printer.
QString chosenFile(const QLineEdit& name)
{
    const QString text = name.text();
    return QDir::isRelativePath(text) ? QDir::homePath() + u'/' + text : text;
}

// Qt's own check of the dialog's fields, the slot its header declares and its
// print button is connected to: it checks a printer's options, then accepts
// the dialog. A Qt without that slot gets the dialog accepted as it is, so
// that the print button still prints.
void qtCheck(QPrintDialog& dialog)
{
    if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields"))
        dialog.accept();
}

// What Qt's check tells and asks of a file to print to, said in our words
// through the program's message boxes, over the dialog, which stays open
// where Qt's check would leave it; true where it would go on to print. Qt's
// check learns it by opening the name to append and removing by the name
// what that made; this looks at the file alone. A new file in a folder that
// takes none the writer has refused already.
bool mayPrintTo(QPrintDialog& dialog, const QString& file)
{
    const QFileInfo found(file);
    if (!found.exists())
        return true;
    const QString shown = QDir::toNativeSeparators(file);
    const QString title = QStringLiteral("打印");
    const auto refuse = [&](int error) {
        ui::show(QStringLiteral("不能打印到“%1”（%2），请另选文件名。").arg(shown, fileErrorText(error)), title,
            MsgIcon::Exclamation, ui::Buttons::Ok, &dialog);
        return false;
    };
    if (found.isDir())
        return refuse(EISDIR);
    if (!found.isWritable())
        return refuse(EACCES);
    ui::Message question;
    question.text = QStringLiteral("文件“%1”已存在，要替换它吗？").arg(shown);
    question.title = title;
    question.icon = MsgIcon::Question;
    question.buttons = ui::Buttons::YesNo;
    question.defaultAnswer = ui::Answer::No;
    return ui::show(question, &dialog) == ui::Answer::Yes;
}

// Makes the writer's check the first thing the print button of `dialog`
// does: the button box's only connection to the dialog (hooked twice, it is
// still one).
void checkFirst(QPrintDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!buttons || !name)
        return;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, name] {
        if (dialog.printer()->outputFormat() != QPrinter::PdfFormat) {
            qtCheck(dialog);
            return;
        }
        const QString file = chosenFile(*name);
        try {
            // The writer refuses as it starts, before it makes anything, and
            // a writer that is never used leaves nothing behind.
            const PdfFile writer(file);
        } catch (const RefusalError& e) {
            dialog.reject();
            ui::show(e.refusal(), dialog.parentWidget());
            return;
        }
        if (mayPrintTo(dialog, file))
            dialog.accept();
    });
}

// Hooks the print dialog as it is first shown: the preview makes it when
// the user first prints.
class PrintDialogWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished)
            if (auto* dialog = qobject_cast<QPrintDialog*>(static_cast<QChildEvent*>(event)->child()))
                checkFirst(*dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void checkPrintToFile(QPrintPreviewDialog& preview)
{
    preview.installEventFilter(new PrintDialogWatch(&preview));
}

} // namespace vrmx::report
