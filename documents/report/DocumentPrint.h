#pragma once

// What each kind writes into its printout's layout, and the command its rows
// come from.

#include "core/BusinessKind.h"
#include "core/report/Layout.h"
#include "core/report/ReportSource.h"

#include <QString>

#include <memory>

namespace vrmx::documents {

// RP出入库单, RP销售单, RP组装拆卸 (enumerators in ASCII: moc reads this header).
enum class PrintLayout { InOut, Sales, Assembly };

// The command of DE1 a layout reads: 入库单_分组 or 销售单_分组.
QString printCommand(PrintLayout layout);

// The product header of an assembly or disassembly as its window's boxes show
// it: txt品名规格, txt数量, txt单位, txt成本价.
struct ProductBoxes {
    QString name;
    QString quantity;
    QString unit;
    QString cost;
};

// The stored product row of a document as the window shows it while the
// document is browsed: the stored numbers as plain text. Empty texts when the
// document has none.
ProductBoxes storedProductBoxes(const QString& number);

// The product amount: cost times quantity, both read as numbers, as a plain
// number ("2.5" × "3" → "7.5"); empty when either is no number.
QString productAmount(const QString& cost, const QString& quantity);

// A fresh layout of the kind with its captions written: company name, title,
// partner and warehouse captions, and for assembly and disassembly the product
// header; the job named by the title ("采购收货单"). Nothing of an earlier
// print carries over.
report::Layout documentLayout(const BusinessKind& kind, const QString& companyName,
                              const ProductBoxes& product = {});

// Opens the kind's grouped command of DE1 on the lines of one document (the
// number bound, never spliced into the text). Keep the result for as long as
// the print runs; it closes when it goes out of scope.
[[nodiscard]] report::Recordset openDocument(const BusinessKind& kind, const QString& number);

// What the print shows of the lines that openDocument opened: those rows;
// for a stored document without lines, one group made of its header with no
// detail rows, so that number, date, partner, warehouse, issuer and remark
// still print, with totals of zero.
std::shared_ptr<const report::ReportData> documentData(const report::Recordset& lines, const QString& number);

} // namespace vrmx::documents
