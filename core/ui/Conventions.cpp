#include "core/ui/Conventions.h"

#include "core/ui/EnterKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

namespace vrmx::ui {

namespace {

// Enter on a focused push button presses it. Qt does this only for a
// dialog's auto-default buttons; the windows switch that off so that Enter in
// a field never presses a button.
class ButtonEnter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEnter(event))
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled())
            return false;
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void setUpConventions()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* qt = new QTranslator(qApp);
    if (qt->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder()))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    qApp->installEventFilter(new ButtonEnter(qApp));
}

} // namespace vrmx::ui
