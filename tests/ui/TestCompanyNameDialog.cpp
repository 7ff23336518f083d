/*
 * Checks the company-name dialog against the 公司资料 table and Session::app().GSname. The dialog
 * opens on the first stored name. Command1 leaves the typed name, trimmed, as the table's only row
 * and in GSname. Command2 closes the dialog and changes neither. When the insert throws, the error
 * is shown, the dialog stays open and both keep the old name. init gives each test a fresh TestDb,
 * and cleanup clears any statement hook before dropping it.
 */
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/CompanyNameDialog.h"
#include "core/ui/Startup.h"
#include "support/ui/UiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vrmx;

namespace {

// Every company name now stored, read straight from the table and not through the dialog.
QStringList names()
{
    return db::texts(QStringLiteral("SELECT 公司名称 FROM 公司资料"));
}

} // namespace

class TestCompanyNameDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::applyAppearance(); }
    void init() { m_db = std::make_unique<test::TestDb>(); }
    void cleanup()
    {
        // Database::instance() outlives each test, so a hook left by a test that failed early
        // would throw into the next test's inserts; it is cleared before the database goes.
        Database::instance().setStatementHook(nullptr);
        m_db.reset();
    }

    void save_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks around") << QStringList{QStringLiteral("旧公司")} << QStringLiteral("  星河 贸易  ")
                                       << QStringLiteral("星河 贸易");
        QTest::newRow("quote in the name") << QStringList{} << QStringLiteral("O'Neil & Co.") << QStringLiteral("O'Neil & Co.");
        QTest::newRow("several rows before") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("c")
                                             << QStringLiteral("c");
        // An empty box is still accepted: the table ends with one empty name and GSname is empty.
        QTest::newRow("empty name") << QStringList{QStringLiteral("a")} << QString() << QString();
    }
    void save()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        for (const QString& b : before)
            db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES (?)"), {b});
        ui::CompanyNameDialog dialog;
        // before.value(0) gives an empty string for an empty list, which is what the box shows
        // when no name is stored yet.
        QCOMPARE(dialog.nameBox()->text(), before.value(0));
        dialog.nameBox()->setText(typed);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // With rows a and b stored before, only c remains, so the save replaces the rows rather
        // than adding one.
        QCOMPARE(names(), QStringList{stored});
        QCOMPARE(Session::app().GSname, stored);
    }

    void cancelChangesNothing()
    {
        db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES ('旧公司')"));
        Session::app().GSname = QStringLiteral("旧公司");
        ui::CompanyNameDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("公司名称"));
        test::screenshot(&dialog, QStringLiteral("company-name"));
        dialog.nameBox()->setText(QStringLiteral("新"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(names(), QStringList{QStringLiteral("旧公司")});
        QCOMPARE(Session::app().GSname, QStringLiteral("旧公司"));
    }

    void failingInsertKeepsTheOldName()
    {
        db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES ('旧公司')"));
        Session::app().GSname = QStringLiteral("旧公司");
        // Only the insert into 公司资料 throws. The table still holding 旧公司 afterwards shows that
        // whatever else the save ran before it was not kept.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO 公司资料")))
                throw DbError(QStringLiteral("数据库文件是只读的"));
        });
        ui::CompanyNameDialog dialog;
        dialog.show();
        dialog.nameBox()->setText(QStringLiteral("新"));
        ui::MessageRecorder messages;
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("数据库文件是只读的")});
        QCOMPARE(messages.messages.first().title, QStringLiteral("错误提示"));
        // A failed save leaves the dialog open with the typed text, so the user can try again.
        QVERIFY(dialog.isVisible());
        QCOMPARE(names(), QStringList{QStringLiteral("旧公司")});
        QCOMPARE(Session::app().GSname, QStringLiteral("旧公司"));
    }

private:
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_MAIN(TestCompanyNameDialog)
#include "TestCompanyNameDialog.moc"
