// ui::windowActiveBefore, which the conventions set up for every window: the
// window of the program that was active before the one activated, the time
// the user spends in another program left out, and a window gone since (a
// dialog deleted once closed) standing in by the window it was opened over.
#include "core/ui/ActivationHistory.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shows the window, the first time, and activates it. (QWindow's own
// activity counts a dialog active while the window it was opened over is.)
void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

// The desktop's activation leaves the program's windows for another
// program's window, which is none of them.
void toAnotherProgram()
{
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!QApplication::activeWindow());
}

} // namespace

class TestActivationHistory : public QObject {
    Q_OBJECT
private slots:
    // The windows A and B of the program and what the user does, a step at a
    // time: "A" or "B" activates that window (shown the first time), "another program" goes to
    // another program's window, "dialog" opens a dialog over the active
    // window and deletes it once it is active. Then the window that was
    // active before B, as B comes to be the active one by the last step.
    void windowActiveBefore_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("before");
        QTest::newRow("A then B") << QStringList { u"A"_s, u"B"_s } << u"A"_s;
        QTest::newRow("B, another program, B again") << QStringList { u"B"_s, u"another program"_s, u"B"_s } << u"B"_s;
        QTest::newRow("a dialog over B deleted, then B") << QStringList { u"B"_s, u"dialog"_s, u"B"_s } << u"B"_s;
    }
    void windowActiveBefore()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, before);
        QWidget a;
        QWidget b;
        a.setObjectName(u"A"_s);
        b.setObjectName(u"B"_s);
        for (const QString& step : steps) {
            if (step == u"another program"_s) {
                toAnotherProgram();
            } else if (step == u"dialog"_s) {
                auto dialog = std::make_unique<QDialog>(QApplication::activeWindow());
                activate(dialog.get());
            } else {
                activate(step == u"A"_s ? &a : &b);
            }
            if (QTest::currentTestFailed())
                return;
        }
        const QWidget* found = vrmx::ui::windowActiveBefore(&b);
        QCOMPARE(found ? found->objectName() : u"none"_s, before);
    }
};

QTEST_MAIN(TestActivationHistory)
#include "TestActivationHistory.moc"
