// Test helper: saves N document headers of one kind and date, drawing each
// number inside the save's transaction (see TestDocNumber::concurrentSavers).
#include "core/Database.h"
#include "core/DocNumber.h"
#include "support/SaverProgram.h"

using namespace vrmx;

int main(int argc, char* argv[])
{
    return test::runSaves(argc, argv, [](const QStringList&) {
        Transaction t;
        const QString number = Get单号(QDate(2024, 3, 7), QStringLiteral("销售出货"));
        db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 业务类型, 出入库类型) VALUES (?, ?, ?, '出库')"),
                 {number, QDate(2024, 3, 7), QStringLiteral("销售出货")});
        t.commit();
        return true;
    });
}
