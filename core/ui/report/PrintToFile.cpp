#include "core/ui/report/PrintToFile.h"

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
// print button is connected to: it asks before an existing file is
// overwritten and checks a printer's options, then accepts the dialog. A Qt
// without that slot gets the dialog accepted as it is, so that the print
// button still prints.
void qtCheck(QPrintDialog& dialog)
{
    if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields"))
        dialog.accept();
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
        // No file to ask about: Qt's check would only make one (through a
        // link, where it points) and remove it (the link).
        if (!QFileInfo::exists(file)) {
            dialog.accept();
            return;
        }
        // Qt's check opens the name in the box, from the working folder.
        name->setText(file);
        qtCheck(dialog);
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
