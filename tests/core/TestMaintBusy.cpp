// The maintenance tool's operations while another program writes to the file:
// each gives up after its wait saying that the operation did not complete,
// with no word of typed input, which an operation of the tool has none of;
// the main program's statements still say that what was typed is kept.
#include "core/Database.h"
#include "maint/Clearing.h"
#include "maint/DatabaseFile.h"
#include "maint/Upgrade.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QDir>
#include <QTest>

#include <functional>

using namespace vrmx;
using namespace vrmx::test;
using namespace Qt::StringLiterals;

namespace {

const QString OperationBusy = u"其他程序正在写入数据库，已等候1秒仍未结束，本次操作没有完成，请稍后再试！"_s;
const QString InputKeptBusy
    = u"其他程序正在写入数据库，已等候1秒仍未结束，本次操作没有完成（输入的内容仍然保留），请稍后再试！"_s;

using Operation = std::function<void(const QString& backup)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestMaintBusy : public QObject {
    Q_OBJECT
private slots:
    void operationsSpeakOfTheOperation_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("compact") << Operation([](const QString&) { maint::compact(); });
        QTest::newRow("restore") << Operation([](const QString& backup) { maint::restore(backup); });
        QTest::newRow("upgrade") << Operation([](const QString&) { maint::upgrade(); });
        QTest::newRow("clear documents") << Operation([](const QString&) { maint::clearDocuments(); });
        QTest::newRow("clear goods") << Operation([](const QString&) { maint::clearGoods(); });
    }
    void operationsSpeakOfTheOperation()
    {
        QFETCH(Operation, operation);
        TestDb t;
        t.warehouse(u"东仓"_s);
        t.goods(u"A"_s, u"甲"_s);
        const QString backup = QDir(t.folder()).filePath(maint::backupFileName());
        maint::backup(backup);
        const QString before = snapshot();
        shortBusyWait();
        OtherConnection other(t.path());
        other.holdWriteLock();
        Failure f;
        {
            // As the tool runs each of its operations (maint/ui/Operation.h).
            const Database::OperationWithoutInput nothingTyped;
            f = failureOf([&] { operation(backup); });
        }
        QVERIFY(f.busy);
        QCOMPARE(f.message, OperationBusy);

        // A save of the main program's windows, once the operation is over.
        QCOMPARE(failureOf([] { db::exec(u"INSERT INTO 计量单位 VALUES ('箱')"_s); }).message, InputKeptBusy);
        other.release();
        QCOMPARE(snapshot(), before);
    }
};

QTEST_GUILESS_MAIN(TestMaintBusy)
#include "TestMaintBusy.moc"
