#include "stock/StockLedger.h"

#include "core/Database.h"
#include "core/Format.h"
#include "core/report/Busy.h"
#include "core/report/ReportFormat.h"

#include <QHash>

#include <algorithm>

namespace vrmx::stock::ledger {

using report::ReportGrid;

namespace {

std::optional<double> number(const Query& q, int column)
{
    return q.isNull(column) ? std::nullopt : std::optional<double>(q.real(column));
}

// The select of one source (document lines or product rows) within the
// period: the goods code of the list, the line's fields, a flag per kind of
// that source (padded to `flags`), the source and the row's place for the
// order. Its parameters are those of the period stock computation (bindScope).
QString sourceSelect(bool products, const std::vector<MovementKind>& kinds, int source, int flags)
{
    QStringList flagColumns;
    QStringList any;
    for (const MovementKind& k : kinds) {
        if (k.products != products)
            continue;
        flagColumns << QStringLiteral("(%1)").arg(k.condition);
        any << QStringLiteral("(%1)").arg(k.condition);
    }
    while (flagColumns.size() < flags)
        flagColumns << QStringLiteral("0");
    const QString table = products ? QStringLiteral("组装货品明细") : QStringLiteral("库存业务货品明细");
    return QStringLiteral(
               "SELECT list.code, h.业务类型, h.日期, h.单号, h.对方单位, x.单价, x.数量, x.金额, %1 AS source,"
               " x.rowid AS n, %2\n"
               "  FROM list JOIN %3 AS x ON x.货品编码 = list.code JOIN 库存业务 AS h ON h.单号 = x.单号\n"
               "  WHERE h.日期 BETWEEN ?1 AND ?2 AND (%4)")
        .arg(source)
        .arg(flagColumns.join(QStringLiteral(", ")), table, any.join(QStringLiteral(" OR ")));
}

int kindsOf(const std::vector<MovementKind>& kinds, bool products)
{
    return int(std::count_if(kinds.begin(), kinds.end(),
                             [products](const MovementKind& k) { return k.products == products; }));
}

// Every line of the period of the scope's goods, in date order, then 单号,
// the document lines before the product row of the same document.
QString linesStatement(const PeriodScope& s, const std::vector<MovementKind>& kinds)
{
    const QString list = s.allWarehouses()
        ? QStringLiteral("SELECT g.货品编码 AS code FROM 货品资料 AS g WHERE ?5 IS NULL OR g.货品编码 = ?5")
        : QStringLiteral(
            "SELECT t.货品编码 AS code FROM 分仓期初 AS t JOIN 货品资料 AS g ON g.货品编码 = t.货品编码\n"
            "  WHERE t.仓库名称 = ?3 AND (?4 IS NULL OR g.货品类别 = ?4) AND (?5 IS NULL OR t.货品编码 = ?5)");
    const int flags = std::max(kindsOf(kinds, false), kindsOf(kinds, true));
    return QStringLiteral("WITH list AS (%1)\n%2\nUNION ALL\n%3\nORDER BY 3, 4, 9, 10")
        .arg(list, sourceSelect(false, kinds, 0, flags), sourceSelect(true, kinds, 1, flags));
}

} // namespace

PeriodScope oneWarehouseScope(const QDate& D1, const QDate& D2, const QString& warehouse, const QString& category,
                              const QString& goods)
{
    PeriodScope s;
    s.from = D1;
    s.to = D2;
    s.warehouse = warehouse.isNull() ? QStringLiteral("") : warehouse;
    s.category = category;
    s.goods = goods;
    s.productsBefore = ProductsBy::Direction;
    s.productsWithin = ProductsBy::Direction;
    return s;
}

PeriodScope allWarehousesScope(const QDate& D1, const QDate& D2, const QString& goods)
{
    PeriodScope s;
    s.from = D1;
    s.to = D2;
    s.goods = goods;
    s.productsBefore = ProductsBy::BusinessType;
    s.productsWithin = ProductsBy::Direction;
    return s;
}

std::vector<LedgerBlock> ledgerBlocks(const PeriodScope& scope, qint64 offset)
{
    std::vector<LedgerBlock> blocks;
    QHash<QString, qsizetype> blockOf;
    for (GoodsPeriod& g : periodFigures(scope, offset)) {
        blockOf.insert(g.code, qsizetype(blocks.size()));
        blocks.push_back({std::move(g), {}});
    }
    if (blocks.empty())
        return blocks;

    const std::vector<MovementKind> kinds = movementKinds(scope, scope.productsWithin);
    std::vector<bool> inOf[2];
    for (const MovementKind& k : kinds)
        inOf[k.products ? 1 : 0].push_back(k.in);

    Query q(linesStatement(scope, kinds));
    bindScope(q, scope);
    constexpr int FirstFlag = 10;
    while (q.next()) {
        const auto found = blockOf.constFind(q.text(0));
        if (found == blockOf.constEnd())
            continue;
        LedgerLine line;
        line.type = q.text(1);
        line.date = q.date(2);
        line.number = q.text(3);
        line.partner = q.text(4);
        line.price = number(q, 5);
        line.quantity = number(q, 6);
        line.amount = number(q, 7);
        const std::vector<bool>& in = inOf[q.integer(8) == 0 ? 0 : 1];
        std::vector<LedgerLine>& lines = blocks[size_t(*found)].lines;
        for (size_t k = 0; k < in.size(); ++k) {
            if (!q.boolean(FirstFlag + int(k)))
                continue;
            line.in = in[k];
            lines.push_back(line);
        }
        busy::tick();
    }
    return blocks;
}

namespace {

const QString kSeparator = QStringLiteral(" ");

QString price(const std::optional<double>& v)
{
    return v ? fmt::f2(*v) : QString();
}

QString plain(const std::optional<double>& v)
{
    return v ? fmt::plain(*v) : QString();
}

void appendSeparator(ReportGrid& grid)
{
    const int r = grid.appendRow(kSeparator);
    for (int c = 0; c < grid.columnCount(); ++c) {
        grid.setText(r, c, kSeparator);
        grid.setBackground(r, c, report::colour::Green);
    }
    grid.setMergeRow(r);
}

// The opening or closing row: the goods item's code, name and unit, the
// label and the quantity and amount, those three bold. The amount shows in
// cents from all it has, also what the opening amount holds beyond its four
// decimals (a cost times a quantity: 0.01499 shows 0.01).
void appendBalance(ReportGrid& grid, const GoodsPeriod& g, int labelColumn, const QString& label, double quantity,
                   Money amount)
{
    const int r = grid.appendRow(g.code);
    const int quantityColumn = grid.columnCount() - 2;
    grid.setText(r, 1, g.name);
    grid.setText(r, 2, g.unit);
    grid.setText(r, labelColumn, label);
    grid.setText(r, quantityColumn, fmt::plain(quantity));
    grid.setText(r, quantityColumn + 1, fmt::f2(amount.toDouble() + g.openingAmountBeyond));
    for (int c : {labelColumn, quantityColumn, quantityColumn + 1})
        grid.setBold(r, c);
}

void appendOrdinaryLine(ReportGrid& grid, const GoodsPeriod& g, const LedgerLine& l)
{
    QString quantity = plain(l.quantity);
    QString amount = price(l.amount);
    if (!l.in) {
        if (l.quantity)
            quantity = fmt::plain(-*l.quantity);
        if (l.amount)
            amount = fmt::f2(-*l.amount);
    }
    const int r = grid.appendRow(QStringList {g.code, g.name, g.unit, l.type, report::shortDate(l.date), l.number,
                                              l.partner, price(l.price), quantity, amount});
    if (!l.in) {
        grid.setRed(r, 8);
        grid.setRed(r, 9);
    }
}

void appendThreeColumnLine(ReportGrid& grid, const GoodsPeriod& g, const LedgerLine& l)
{
    QStringList cells {g.code,   g.name,
                       g.unit,   report::shortDate(l.date),
                       l.number, l.type + QLatin1Char('(') + l.partner + QLatin1Char(')')};
    const int first = l.in ? 6 : 9;
    cells.resize(15);
    cells[first] = price(l.price);
    cells[first + 1] = plain(l.quantity);
    cells[first + 2] = plain(l.amount);
    const int r = grid.appendRow(cells);
    if (!l.in)
        for (int c = first; c < first + 3; ++c)
            grid.setRed(r, c);
}

} // namespace

report::ReportGrid emptyGrid(Form form)
{
    if (form == Form::Ordinary) {
        ReportGrid g(10, 1);
        const struct {
            const char16_t* header;
            int width;
        } columns[] = {{u" 货品编码", 900},         {u"    品名规格", 1700}, {u"单位", 500},
                       {u"业务类型", 850},          {u" 开单日期", 1000},    {u"      单号", 1700},
                       {u"  对方单位或部门", 1800}, {u" 单价", 700},         {u"   数量", 1000},
                       {u"     金额", 1400}};
        for (int c = 0; c < 10; ++c)
            g.setColumn(c, columns[c].width, {QString::fromUtf16(columns[c].header)}, c < 3);
        return g;
    }
    ReportGrid g(15, 2);
    const struct {
        const char16_t* header;
        int width;
    } columns[] = {{u" 货品编码", 1000}, {u"    品名规格", 1700}, {u"单位", 500},
                   {u" 开单日期", 1000}, {u"      单号", 1700},   {u"          摘要", 2200}};
    for (int c = 0; c < 6; ++c) {
        const QString h = QString::fromUtf16(columns[c].header);
        g.setColumn(c, columns[c].width, {h, h}, true);
    }
    const QString groups[] = {QStringLiteral("              收入"), QStringLiteral("              发出"),
                              QStringLiteral("              结存")};
    for (int i = 0; i < 3; ++i) {
        g.setColumn(6 + 3 * i, 700, {groups[i], QStringLiteral(" 单价")});
        g.setColumn(7 + 3 * i, 1000, {groups[i], QStringLiteral("   数量")});
        g.setColumn(8 + 3 * i, 1400, {groups[i], QStringLiteral("     金额")});
    }
    g.setMergeRow(0);
    return g;
}

void appendBlock(ReportGrid& grid, Form form, const LedgerBlock& block, const QString& openingLabel)
{
    const GoodsPeriod& g = block.figures;
    const int labelColumn = form == Form::Ordinary ? 3 : 5;
    appendBalance(grid, g, labelColumn, openingLabel, g.openingQuantity, g.openingAmount);
    for (const LedgerLine& l : block.lines) {
        if (form == Form::Ordinary)
            appendOrdinaryLine(grid, g, l);
        else
            appendThreeColumnLine(grid, g, l);
    }
    appendBalance(grid, g, labelColumn, QStringLiteral("期未结存"), g.closingQuantity(), g.closingAmount());
}

qint64 appendLedger(ReportGrid& grid, Form form, const PeriodScope& scope, const BlockRules& rules, qint64& JLpos)
{
    const std::vector<LedgerBlock> blocks = ledgerBlocks(scope, JLpos);
    qint64 shown = 0;
    for (const LedgerBlock& b : blocks) {
        const GoodsPeriod& g = b.figures;
        if (rules.skipEmpty && g.openingQuantity == 0 && g.receivedQuantity == 0 && g.issuedQuantity == 0)
            continue;
        appendBlock(grid, form, b, rules.openingLabel);
        if (rules.separators)
            appendSeparator(grid);
        ++shown;
    }
    JLpos += qint64(blocks.size());
    return shown;
}

namespace {

// The work tables keep a date as the database does ('YYYY-MM-DD'), so that
// prints and exports take it for a date; the grid shows it short.
QString storedDate(const QString& shown)
{
    const QDate d = QDate::fromString(shown, QStringLiteral("yyyy/M/d"));
    return d.isValid() ? fmt::isoDate(d) : shown;
}

} // namespace

const QString& workTable(Form form)
{
    static const QString ordinary = QStringLiteral("temp库存明细表");
    static const QString threeColumn = QStringLiteral("temp三栏明细表");
    return form == Form::Ordinary ? ordinary : threeColumn;
}

void FillTempTab(const ReportGrid& grid, Form form)
{
    Transaction t(Transaction::Begin::Deferred);
    db::exec(QStringLiteral("DELETE FROM ") + db::ident(workTable(form)));
    const int columns = form == Form::Ordinary ? 10 : 15;
    QStringList marks;
    for (int c = 0; c < columns; ++c)
        marks << QStringLiteral("?");
    Query insert(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::ident(workTable(form)), marks.join(u',')));
    for (int r = grid.headerRowCount(); r < grid.rowCount(); ++r) {
        if (grid.isMergeRow(r))
            continue; // a separator
        if (form == Form::Ordinary) {
            // Texts as they stand; quantity and amount as the numbers shown (0 for none).
            for (int c = 0; c < 8; ++c)
                insert.bind(c + 1, c == 4 ? storedDate(grid.text(r, c)) : grid.text(r, c));
            double quantity = 0;
            fmt::parseNumber(grid.text(r, 8), &quantity);
            Money amount;
            Money::parse(grid.text(r, 9), &amount);
            insert.bind(9, quantity);
            insert.bind(10, amount);
        } else {
            // What a cell shows, the column's type making a number of it; an
            // empty cell stays Null.
            for (int c = 0; c < columns; ++c) {
                const QString& text = grid.text(r, c);
                insert.bind(c + 1, text.isEmpty() ? SqlValue() : SqlValue(c == 3 ? storedDate(text) : text));
            }
        }
        insert.exec();
        insert.reset();
    }
    t.commit();
}

namespace {

QString goodsLedger(ReportGrid& grid, const PeriodScope& scope)
{
    const std::vector<LedgerBlock> blocks = ledgerBlocks(scope);
    QString title;
    for (const LedgerBlock& b : blocks) {
        appendBlock(grid, Form::Ordinary, b, QStringLiteral("期初库存"));
        title = b.figures.name + QStringLiteral("库存明细表");
    }
    return title;
}

} // namespace

void FillData(ReportGrid& grid, Form form, const QDate& D1, const QDate& D2, const QString& CK, const QString& category,
              qint64& JLpos)
{
    // Only the goods of a category: an empty category list chooses none.
    const QString chosen = category.isNull() ? QStringLiteral("") : category;
    const BlockRules rules {form == Form::Ordinary ? QStringLiteral("期初结存") : QStringLiteral("期初库存"), true,
                            true};
    appendLedger(grid, form, oneWarehouseScope(D1, D2, CK, chosen), rules, JLpos);
}

void FillDataAll(ReportGrid& grid, Form form, const QDate& D1, const QDate& D2, qint64& JLpos)
{
    appendLedger(grid, form, allWarehousesScope(D1, D2), {QStringLiteral("期初库存"), false, true}, JLpos);
}

namespace goods {

QString FillData(ReportGrid& grid, const QDate& D1, const QDate& D2, const QString& W, const QString& QHP)
{
    return goodsLedger(grid, oneWarehouseScope(D1, D2, W, QString(), QHP.isNull() ? QStringLiteral("") : QHP));
}

QString FillDataAll(ReportGrid& grid, const QDate& D1, const QDate& D2, const QString& QHP)
{
    return goodsLedger(grid, allWarehousesScope(D1, D2, QHP.isNull() ? QStringLiteral("") : QHP));
}

} // namespace goods

} // namespace vrmx::stock::ledger
