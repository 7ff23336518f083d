// Qt's own texts and formats are Chinese, whatever the environment's locale:
// the date picker's month and day names, standard buttons, the text boxes'
// context menu.
#include "core/ui/Conventions.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Counts a text as Chinese when any character lies in the CJK Unified Ideographs block, U+4E00 to
// U+9FFF; an empty text gives false.
bool hasChinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

class TestQtTexts : public QObject {
    Q_OBJECT

private slots:
    void translationIsInstalled()
    {
        QVERIFY(QFile::exists(vrmx::ui::qtTranslationsFolder() + QStringLiteral("/qtbase_zh_CN.qm")));
        // QLocale() with no argument is the application's default locale, which must already be
        // zh_CN when the test runs.
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
    }

    void datePicker()
    {
        QCalendarWidget calendar;
        // December is chosen so the month button must read 十二月.
        calendar.setCurrentPage(2026, 12);
        calendar.show();
        // These object names are Qt's own names for the calendar's child widgets; findChild
        // returns null if none matches, which the QVERIFY catches.
        auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("十二月"));
        auto* days = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        // Row 0 holds the day names, after the column of week numbers.
        for (int column = 1; column <= 7; ++column) {
            const QString day = days->model()->index(0, column).data().toString();
            // On failure the day text is printed.
            QVERIFY2(hasChinese(day), qPrintable(day));
        }
    }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << "确定";
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "取消";
    }
    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // The box is built holding that one standard button only.
        QDialogButtonBox box{QDialogButtonBox::StandardButton(button)};
        // Ampersands marking a shortcut key are removed before comparing.
        QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text().remove(QLatin1Char('&')), text);
    }

    void textBoxContextMenu()
    {
        QLineEdit box(QStringLiteral("五金"));
        // createStandardContextMenu hands the menu to the caller, so the unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        int texts = 0;
        for (QAction* a : menu->actions()) {
            // Separators carry no text, so they neither fail the check nor count.
            if (a->isSeparator())
                continue;
            ++texts;
            QVERIFY2(hasChinese(a->text()), qPrintable(a->text()));
        }
        // The count keeps an empty or near-empty menu from passing the loop with nothing checked.
        QVERIFY(texts >= 4); // undo, redo, cut, copy, paste, delete, select all
    }
};

// QTEST_MAIN creates the QApplication that the widgets need, then runs each private slot as a
// test.
QTEST_MAIN(TestQtTexts)
#include "TestQtTexts.moc"
