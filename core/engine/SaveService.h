#pragma once

// `saveDocument`, the one way a document is written: every check, the
// number, header, lines and stock figures in one transaction, and a result
// that carries the exact message the window shows.

#include "core/BusinessKind.h"
#include "core/Refusal.h"
#include "core/engine/StockEngine.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace vrmx::engine {

// Everything a document window hands to the save: the values it shows, as
// they are. The window neither checks stock nor draws the number; it only
// gathers these values and shows what saveDocument returns.
struct SaveRequest {
    const BusinessKind* kind = nullptr;  // the window's kind (kinds::byType(...))
    QDate date;                          // DT日期
    QString warehouse;                   // Txt仓库; a transfer's source
    // Txt对方单位, the text of Cmb部门, or a transfer's destination Txt仓库2;
    // ignored by the kinds without a partner (count, assembly, disassembly).
    QString partner;
    QString issuer;          // TXT开单人
    QString remark;          // Txt备注
    QString originalNumber;  // Txt原始单号
    // For an edited document, the 单号 under which it is stored (as it was
    // when editing began, whatever number a date change put on screen); empty
    // for a new document. The number on screen while a new document is
    // entered is only a preview and is not handed over.
    QString storedNumber;
    // The grid's rows 1 … rows() − 1 in order, rows without a code included
    // (linesOf(window.MSF()) gathers them).
    std::vector<DocLine> lines;

    // Assembly and disassembly: the product header.
    QString productCode;          // Txt货品编码
    QString productName;          // txt品名规格 (the disassembly's stock message names it)
    double productQuantity = 1;   // txt数量 (NaN when its text is no number)
};

struct SaveResult {
    enum class Outcome {
        Saved,    // stored and committed: `number`, and `productCost` for assembly and disassembly
        Refused,  // a check said no; nothing was written
        Failed,   // an error; everything was rolled back, the entries stay as they are
    };
    Outcome outcome = Outcome::Failed;
    QString number;
    // Assembly and disassembly: the sum of the lines' amounts as stored (two
    // decimals) over the product quantity, unrounded, for txt成本价 (the
    // product row stores it to four decimals): the product moves exactly the
    // value its lines take out, never a cent more or less.
    std::optional<double> productCost;
    // Refused and Failed: the message box to show — exact text, title, icon
    // and, where the window moves the focus, the control's name. A failure
    // carries the error's description under "错误提示".
    Refusal message;

    bool saved() const { return outcome == Outcome::Saved; }
};

// Saves a new or edited document of any of the fifteen kinds in one
// transaction (BEGIN IMMEDIATE): the header and line checks, the stock check,
// the take-back of an edited document's stored version, drawing the number
// (an edited document is renumbered: its header keeps its row and the lines
// and product row follow the new number), the header, the product row, the
// lines and the recomputation of total stock, stock per warehouse and, where
// the kind asks for it, average cost — for the goods and warehouses of the
// new version and of the stored one, a transfer's destinations included.
// Any refusal or error rolls everything back before the result is returned,
// so no lock is held while the window shows its message.
//
// Refused before anything is written: a date outside fmt::isValidDate, a
// transfer into its own warehouse (in any letter case), a header text longer
// than its column, a figure that is no finite number or is beyond
// Money::max() (a price, a line amount, the total, a sales line's cost, the
// product's cost), a negative quantity where the kind takes none, an unknown
// goods code (named with its row) or product.
//
// The stock check compares, per goods code, the running sum of the
// document's quantities (a count's negated differences, a disassembly's
// product) with the stock of the warehouse without the document's stored
// version; it is skipped when negative stock is allowed. The refusal names
// the first line at which the running sum exceeds the stock.
SaveResult saveDocument(const SaveRequest& request);

} // namespace vrmx::engine
