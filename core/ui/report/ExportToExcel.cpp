#include "core/ui/report/ExportToExcel.h"

#include "core/ui/Messages.h"
#include "core/ui/report/BusyWindow.h"

namespace vrmx::report {

ExportResult Export到Excel(const QString& sql, const QString& sheet, const Params& params, QWidget* parent)
{
    ExportResult result;
    {
        BusyScope busy;
        result = exportToExcel(sql, sheet, params);
    }
    if (opensExports() && !result.opened)
        ui::show(QStringLiteral("没有找到打开Excel工作簿（.xlsx）的程序。\n工作簿已保存为：%1").arg(result.file),
                 QStringLiteral("导出到Excel"), MsgIcon::Information, ui::Buttons::Ok, parent);
    return result;
}

} // namespace vrmx::report
