#pragma once

// The line routines of the document windows: `Init表格`, `Fill明细`,
// `getBJhpMX` and `linesOf`, each on the window it is handed.

#include "core/engine/DocumentWindow.h"
#include "core/engine/StockEngine.h"

#include <QString>

#include <vector>

namespace vrmx::engine {

// The line routines of the document windows. Each works on the window it is
// handed.

// Empties the grid to its heading row, sets its six columns with headings and
// widths ("货品编码" 1800, "品名规格" 3500, "单位" 800, "单价" 1000, "数量" 1000,
// "金额" 1500 twips) and makes the issuer read-only.
void Init表格(DocumentWindow& window);

// Appends the stored lines of document `number`, in the order they were
// saved, and shows their total in Txt金额 ("0" without lines, else "0.00").
// Columns 3 to 5 show "0.00" and keep the exact stored numbers behind them; a
// sales document ("XS", "XT") shows its selling price and selling amount.
void Fill明细(DocumentWindow& window, const QString& number);

// Appends one line per component of product `code` for `quantity` products:
// the component's code, 品名规格, unit, 库存均价 (as stored), quantity ×
// 组成数量 and that times 库存均价 formatted "0.00". Does not empty the grid.
void getBJhpMX(DocumentWindow& window, const QString& code, double quantity);

// The grid's rows 1 to rows() − 1 as the save takes them: code, name and the
// numbers of columns 3 to 5 (exact stored numbers where a cell is unchanged).
std::vector<DocLine> linesOf(const LineGrid& grid);

} // namespace vrmx::engine
