/*
 * Fills and reads the MSF grid of the window each routine is given. Init表格 resets it to its
 * headings, Fill明细 loads a saved document's lines from the database, getBJhpMX appends a product's
 * components, and linesOf turns the rows back into DocLine values, taking kept exact numbers where
 * cells are unchanged.
 */
#include "core/engine/LineRoutines.h"

#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/Format.h"

namespace vrmx::engine {

namespace {

struct Column {
    const char16_t* heading;
    int twips;
};
// Init表格 indexes this by column number, so this order fixes each column's position.
constexpr Column kColumns[] = {
    {u"货品编码", 1800}, {u"品名规格", 3500}, {u"单位", 800}, {u"单价", 1000}, {u"数量", 1000}, {u"金额", 1500},
};

} // namespace

void Init表格(DocumentWindow& window)
{
    LineGrid& g = window.MSF();
    g.setRows(1);
    g.setCols(6);
    for (int c = 0; c < 6; ++c) {
        g.setText(0, c, QString::fromUtf16(kColumns[c].heading));
        g.setColWidth(c, kColumns[c].twips);
    }
    window.TXT开单人().setReadOnly(true);
}

void Fill明细(DocumentWindow& window, const QString& number)
{
    const BusinessKind* kind = kinds::byNumber(number);
    // A number with no kind is read as non-sales.
    const bool sales = kind && kind->isSales();
    LineGrid& g = window.MSF();
    Query q(QStringLiteral("SELECT l.货品编码, g.品名规格, g.计量单位, l.单价, l.数量, l.金额, l.售价, l.销售金额 "
                           "FROM 库存业务货品明细 AS l JOIN 库存业务 AS h ON h.单号 = l.单号 "
                           "JOIN 货品资料 AS g ON g.货品编码 = l.货品编码 WHERE l.单号 = ? ORDER BY l.rowid"),
            {number});
    Money total;
    bool any = false;
    while (q.next()) {
        g.addRow();
        const int r = g.rows() - 1;
        g.setText(r, 0, q.text(0));
        g.setText(r, 1, q.text(1));
        g.setText(r, 2, q.text(2));
        // Query columns 6 and 7 are 售价 and 销售金额; columns 3 and 5 are 单价 and 金额.
        const double amount = q.real(sales ? 7 : 5);
        g.setStoredNumber(r, 3, q.real(sales ? 6 : 3));
        g.setStoredNumber(r, 4, q.real(4));
        g.setStoredNumber(r, 5, amount);
        // The total adds the same amount that column 5 shows.
        total += Money::fromDouble(amount);
        any = true;
    }
    window.Txt金额().setText(any ? total.toString2() : QStringLiteral("0"));
}

void getBJhpMX(DocumentWindow& window, const QString& code, double quantity)
{
    LineGrid& g = window.MSF();
    Query q(QStringLiteral("SELECT b.组成货品, g.品名规格, g.计量单位, g.库存均价, b.组成数量 FROM 货品组成 AS b "
                           "JOIN 货品资料 AS g ON g.货品编码 = b.组成货品 WHERE b.组装货品 = ? ORDER BY b.rowid"),
            {code});
    while (q.next()) {
        g.addRow();
        const int r = g.rows() - 1;
        const double cost = q.real(3);
        // For example, 2 products needing 3 of a component give 6.
        const double count = quantity * q.real(4);
        g.setText(r, 0, q.text(0));
        g.setText(r, 1, q.text(1));
        g.setText(r, 2, q.text(2));
        g.setStoredValue(r, 3, cost, fmt::plain(cost));
        g.setStoredValue(r, 4, count, fmt::plain(count));
        // Column 5 holds text only, so linesOf reads it back parsed from this two-decimal text.
        g.setText(r, 5, fmt::f2(count * cost));
    }
}

std::vector<DocLine> linesOf(const LineGrid& grid)
{
    std::vector<DocLine> lines;
    // Starts at 1 to skip the heading row.
    for (int r = 1; r < grid.rows(); ++r)
        lines.push_back({grid.text(r, 0), grid.text(r, 1), grid.value(r, 3), grid.value(r, 4), grid.value(r, 5)});
    return lines;
}

} // namespace vrmx::engine
