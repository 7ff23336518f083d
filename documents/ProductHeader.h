#pragma once

// What assembly and disassembly do differently around their product header:
// one row each of productForms().

#include "core/BusinessKind.h"
#include "core/Refusal.h"

#include <QString>

#include <optional>
#include <span>

namespace vrmx::documents {

// What the assembly and the disassembly window do differently around their
// product header (the product, its quantity and unit cost above the lines).
// Everything else of the two windows is the document-window template with
// the kind's row of documentForms().
struct ProductForm {
    const BusinessKind* kind;
    const char16_t* productLabelText;   // "组装货品："
    const char16_t* quantityLabelText;  // "组装数量："
    // A quantity that is no number becomes "1" (the disassembly) instead of
    // staying as typed for the user to correct.
    bool badQuantityBecomesOne;
    // A goods line is picked only once the product is chosen (the assembly,
    // whose lines come out of the warehouse the product goes into).
    bool productBeforeGoods;
    // 修改 locks the date, and with it the number drawn from it, until the
    // next 新增 (the disassembly).
    bool dateLockedWhileEditing;

    QString productLabel() const { return QString::fromUtf16(productLabelText); }
    QString quantityLabel() const { return QString::fromUtf16(quantityLabelText); }
};

// The two rows: assembly, disassembly.
std::span<const ProductForm> productForms();
// The kind's row; nullptr for the kinds without a product.
const ProductForm* productFormOf(const BusinessKind& kind);

// "请先选择组装货品", title "提示": a goods line asked for before the product.
Refusal productFirst();

// The check of the product quantity box on Enter and when the focus leaves
// it. An empty box passes (leaving makes it "1"); a negative number and a
// text that is no number are refused and the box keeps the focus.
struct QuantityCheck {
    bool pass = true;
    std::optional<Refusal> message;
    // What the box shows after the message, when the form replaces a bad text.
    std::optional<QString> replacement;
    bool selectAll = false;  // the box's whole text is selected after the message
};
QuantityCheck checkQuantity(const QString& text, const ProductForm& form);

// What the quantity box shows once the focus has left it: an empty box, one
// whose value is 0 and one that is no number (which the checks never let
// go, so only code can move the focus from it) show "1"; anything else stays
// as it is.
QString quantityAfterLeaving(const QString& text);
// The box's value for the components' quantities; 0 for a text that is no number.
double quantityValue(const QString& text);

// The product row of a stored document as the window shows it: the stored
// numbers as plain text.
struct StoredProduct {
    QString code;      // Txt货品编码
    QString name;      // txt品名规格
    QString unit;      // txt单位
    QString cost;      // txt成本价: 单价
    QString quantity;  // txt数量: 数量
};
// nullopt when the document has no product row.
std::optional<StoredProduct> storedProduct(const QString& number);

} // namespace vrmx::documents
