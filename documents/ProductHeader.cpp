/*
 * Holds the two product-header rows, assembly then disassembly, and the path the product quantity
 * box takes: checkQuantity() on Enter or on leaving, then quantityAfterLeaving() for what the box
 * shows, and quantityValue() for the number the components use. storedProduct() reads a stored
 * document's product back as text.
 */
#include "documents/ProductHeader.h"

#include "core/Database.h"
#include "core/Format.h"

#include <array>

namespace vrmx::documents {

namespace {

std::array<ProductForm, 2> makeForms()
{
    // kind, product label, quantity label, a bad quantity becomes "1",
    // product before goods, date locked while editing.
    return {{
        {&kinds::assembly(), u"组装货品：", u"组装数量：", false, true, false},
        {&kinds::disassembly(), u"拆卸货品：", u"拆卸数量：", true, false, true},
    }};
}

const std::array<ProductForm, 2>& forms()
{
    // Built once, on the first call; productFormOf() hands out pointers into it, and these stay
    // valid for the whole run.
    static const std::array<ProductForm, 2> table = makeForms();
    return table;
}

QString plainOf(const Query& q, int column)
{
    // A null column shows as an empty box rather than as 0.
    return q.isNull(column) ? QString() : fmt::plain(q.real(column));
}

} // namespace

std::span<const ProductForm> productForms()
{
    return forms();
}

const ProductForm* productFormOf(const BusinessKind& kind)
{
    for (const ProductForm& f : forms())
        if (f.kind == &kind)
            return &f;
    return nullptr;
}

Refusal productFirst()
{
    return {QStringLiteral("请先选择组装货品"), QStringLiteral("提示"), MsgIcon::Information, QString()};
}

QuantityCheck checkQuantity(const QString& text, const ProductForm& form)
{
    QuantityCheck c;
    if (text.isEmpty())
        return c;
    double v = 0;
    if (!fmt::parseNumber(text, &v)) {
        c.pass = false;
        c.message = Refusal{QStringLiteral("请输入正确的数值！"), QStringLiteral("错误提示"), MsgIcon::Information,
                            QString()};
        // Only the disassembly sets this, so "abc" there comes back as "1", while the assembly
        // leaves "abc" for the user to correct.
        if (form.badQuantityBecomesOne)
            c.replacement = QStringLiteral("1");
        c.selectAll = true;
        return c;
    }
    // A negative number keeps its text and is not selected, unlike a text that is no number.
    if (v < 0) {
        c.pass = false;
        c.message = negativeRefusal();
    }
    return c;
}

QString quantityAfterLeaving(const QString& text)
{
    double v = 0;
    // "", "0" and "abc" all give "1"; "2.50" stays exactly as typed and is not reformatted.
    if (!fmt::parseNumber(text, &v) || v == 0)
        return QStringLiteral("1");
    return text;
}

double quantityValue(const QString& text)
{
    double v = 0;
    return fmt::parseNumber(text, &v) ? v : 0;
}

std::optional<StoredProduct> storedProduct(const QString& number)
{
    Query q = db::query(
        QStringLiteral("SELECT 货品编码, 品名规格, 计量单位, 单价, 数量 FROM 组装货品明细查询 WHERE 单号 = ?"), {number});
    // Only the first matching row is read.
    if (!q.next())
        return std::nullopt;
    return StoredProduct{q.text(0), q.text(1), q.text(2), plainOf(q, 3), plainOf(q, 4)};
}

} // namespace vrmx::documents
