#pragma once

// What each kind's document window and printout does differently: one row
// per business kind (documentForms()); the rest is the one template.

#include "core/BusinessKind.h"
#include "core/Refusal.h"

#include <QString>
#include <QStringList>

#include <span>

namespace vrmx::documents {

// Where the goods of a new line come from when the grid's code or name cell
// is double-clicked: every goods item, or the goods with stock in the
// document's warehouse (which must be chosen first).
enum class GoodsSource { AllGoods, WarehouseGoods };

// A colour as red, green and blue (0 to 255); the windows turn it into theirs.
struct Rgb {
    int red;
    int green;
    int blue;
};

// What the printout of a kind writes into its layout (RP出入库单, RP销售单 or
// RP组装拆卸, as the kind decides). A null text leaves the control as designed.
struct PrintTexts {
    const char16_t* title;             // (1, 2); for assembly and disassembly what follows the company name in (1, 1)
    const char16_t* partnerCaption;    // (3, 21) of RP出入库单
    const char16_t* warehouseCaption;  // (5, 14) of RP出入库单
    const char16_t* productCaption;    // (3, 6) of RP组装拆卸
    const char16_t* quantityCaption;   // (3, 7) of RP组装拆卸
};

// What the window of one business kind shows and does differently from the
// others, and what its printout writes; everything else is the one
// document-window template. A new kind is a row of this table, of the
// business-kind table and of more (docs/common-changes.md).
struct DocumentForm {
    const BusinessKind* kind;
    const char16_t* warehouseLabelText;   // "进货仓："
    const char16_t* partnerLabelText;     // "供应商："; nullptr: no partner field
    // A typed partner not yet known is added with this category ("供应商",
    // "客户", "其它"); nullptr for the department kinds, which add a department.
    const char16_t* newPartnerCategory;
    const char16_t* newPartnerQuestion;   // follows "没有找到" & the name
    GoodsSource goods;
    bool priceEditable;                   // the cell editor opens on 单价 as well as on 数量
    const char16_t* quantityHeadingText;  // heading of column 4 in place of "数量"; nullptr: none
    const char* exitButton;               // control name of "退出&X"
    MsgIcon editFailureIcon;              // a failure to open the document for editing
    bool sortedByNumber;                  // the documents page in number order
    // The header's own tab order (control names), where it is not the template's.
    const char* const* tabOrder;
    // Titles are the printouts' own texts, not the business types: "借货入库"
    // prints "借入单", "库存盘点" "盘点单".
    PrintTexts print;

    const BusinessKind& businessKind() const { return *kind; }
    QString warehouseLabel() const { return QString::fromUtf16(warehouseLabelText); }
    QString partnerLabel() const { return partnerLabelText ? QString::fromUtf16(partnerLabelText) : QString(); }
    bool hasPartnerBox() const;        // Txt对方单位 with its list button
    bool hasDepartment() const;        // Cmb部门
    bool hasDestination() const;       // Txt仓库2 with its list button
    bool priceOpens() const { return priceEditable; }
    // The cell editor takes a negative quantity (the kind's, the count's).
    bool negativeQuantities() const { return kind->takesNegativeQuantities(); }
    QString quantityHeading() const;   // empty: keep "数量"
    QString exitButtonName() const { return QString::fromUtf8(exitButton); }
    QStringList headerTabOrder() const;

    // The header colour of the kind's group: light red for goods in, light
    // magenta for goods out, light orange for the special kinds.
    Rgb headerColour() const;
    // "没有找到" & name & the kind's question, for a typed unknown partner or department.
    QString unknownPartnerQuestion(const QString& name) const;
};

// The fifteen, in the order of the business-kind table.
std::span<const DocumentForm> documentForms();
const DocumentForm& formOf(const BusinessKind& kind);

// The public members of a document window that outlive it: one window per
// kind for the whole run, so the document search's SDH (and EditMode, which
// openers set) keep their values from one opening to the next.
struct FormMembers {
    QString SDH;
    QString EditMode;
};
FormMembers& membersOf(const BusinessKind& kind);

} // namespace vrmx::documents
