/*
 * Helpers for window tests that deliver input as real events and read back what a user would see.
 * Wheel and key events go to the widget under the pointer or the one with the focus, tooltips are
 * asked for with help events, and list contents are read from their widgets and models.
 * registerAllWindows fills the registry once per process. While a PreviewWatch lives, PDF output
 * is off and it polls every 50 ms for a modal print preview, which it passes to its callback and
 * then rejects.
 */
#include "support/ui/UiTestSupport.h"

#include "app/windows/WindowCatalog.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/KeyedListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QToolTip>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWidget>

namespace vrmx::test {

void registerAllWindows()
{
    // The function-local static makes the registration run once per process, however many tests
    // call this.
    static const bool registered = [] {
        app::registerMainProgramWindows(ui::WindowRegistry::instance());
        return true;
    }();
    Q_UNUSED(registered);
}

void screenshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VRMX_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void turnWheelOver(QWidget* w, int notches)
{
    const QPoint centre = w->rect().center();
    // The deepest child at the centre receives the event, with the position mapped into it, so a
    // scroll area's viewport gets it first.
    QWidget* under = w->childAt(centre);
    QWidget* receiver = under ? under : w;
    const QPointF at = receiver->mapFrom(w, QPointF(centre));
    // One notch of a wheel is 120 eighths of a degree.
    QWheelEvent wheel(at, QPointF(w->mapToGlobal(centre)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // As QTest delivers its mouse events: spontaneous, through the application.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(receiver, &wheel);
}

void typeCharacter(QWidget* target, QChar c)
{
    // ASCII characters send their upper-case key code, so 'a' gives Key_A with the text "a". Other
    // characters send Key_unknown and carry only the text.
    QTest::sendKeyEvent(QTest::Click, target, c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
        QString(c), Qt::NoModifier);
}

void typeCharacters(QWidget* window, const QString& text)
{
    for (const QChar c : text)
        typeCharacter(window->focusWidget(), c);
}

QString last(const ui::MessageRecorder& r)
{
    return r.messages.isEmpty() ? QString() : r.messages.last().title + u'|' + r.messages.last().text;
}

PreviewWatch::PreviewWatch(std::function<void(QPrintPreviewDialog* preview)> seen)
{
    report::setPdfFolder(QString());
    qunsetenv("VRMX_REPORT_PDF_DIR");
    QObject::connect(&m_poll, &QTimer::timeout, [seen = std::move(seen)] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        seen(preview);
        preview->reject();
    });
    m_poll.start(50);
}

QStringList listedIn(QWidget* treeWidget)
{
    QStringList texts;
    auto* list = qobject_cast<QTreeWidget*>(treeWidget);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

void selectIn(QWidget* treeWidget, int row)
{
    auto* list = qobject_cast<QTreeWidget*>(treeWidget);
    list->setCurrentItem(list->topLevelItem(row));
}

QStringList keysOf(const masterdata::KeyedListModel* model)
{
    QStringList keys;
    for (int r = 0; r < model->rowCount(); ++r)
        keys << model->keyAt(r);
    return keys;
}

namespace {

QString toolTipFrom(QWidget* receiver, const QPoint& pos)
{
    QHelpEvent help(QEvent::ToolTip, pos, receiver->mapToGlobal(pos));
    QApplication::sendEvent(receiver, &help);
    // An unaccepted help event means there is no tooltip at that point, so an empty string is
    // returned in place of whatever QToolTip last held.
    return help.isAccepted() ? QToolTip::text() : QString();
}

} // namespace

QString toolTipOf(QWidget* control)
{
    return toolTipFrom(control, control->rect().center());
}

QString toolTipAt(QAbstractItemView* view, const QModelIndex& index)
{
    return toolTipFrom(view->viewport(), view->visualRect(index).center());
}

bool figureShowsWhole(const QString& text, const QString& shown)
{
    if (shown == text)
        return true;
    const qsizetype point = text.indexOf(u'.');
    // "3.333" shown as "3.33…" passes because the point is at 1 and four characters are kept.
    // "3.33" passes only when shown unchanged, since it is no longer than point + 3.
    return point >= 0 && text.size() > point + 3 && shown == text.first(point + 3) + QStringLiteral("…");
}

QString longName(const QString& start, int length)
{
    // The filler count makes the total exactly length: a start of 9 characters with length 30 gets
    // 20 fillers and one final character.
    return start + QString(length - start.size() - 1, QChar(0x957F)) + QChar(0x5C3E); // 长…尾
}

QStringList tabAndBackTwice()
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = { { Qt::Key_Tab, Qt::NoModifier },
        { Qt::Key_Backtab, Qt::ShiftModifier }, { Qt::Key_Backtab, Qt::ShiftModifier } };
    QStringList reached;
    for (const auto& [key, modifiers] : keys) {
        // Each key goes to the widget that has the focus at that moment. When no widget has it,
        // the key is skipped and an empty name is recorded.
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, key, modifiers);
        const QWidget* now = QApplication::focusWidget();
        reached << (now ? now->objectName() : QString());
    }
    return reached;
}

} // namespace vrmx::test
