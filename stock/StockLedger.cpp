#include "stock/StockLedger.h"

#include "core/Database.h"
#include "core/Decimal.h"
#include "core/Format.h"
#include "core/report/Busy.h"
#include "core/report/CellText.h"
#include "core/report/ReportFormat.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include <algorithm>

namespace vrmx::stock::ledger {

using report::ReportGrid;

namespace {

std::optional<double> number(const Query& q, int column)
{
    return q.isNull(column) ? std::nullopt : std::optional<double>(q.real(column));
}

// The flags of one source (document lines or product rows): a flag per kind
// of that source, padded to `flags`, and the condition any of them holds.
std::pair<QString, QString> flagsOf(bool products, const std::vector<MovementKind>& kinds, int flags)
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
    return { flagColumns.join(QStringLiteral(", ")), any.join(QStringLiteral(" OR ")) };
}

// The select of one source within the period: the goods code, the line's
// fields, a flag per kind, the source and the row's place for the order. Its
// parameters are those of the period stock computation (bindScope).
//
// The lines of a goods list are found through the period: the headers of the
// period by the date index, their lines by the document number, kept when
// their goods item is on the list, so that a ledger costs what its period
// holds and not the history of its goods. The ledger of one goods item takes
// that item's lines through the goods-code index instead: its history is a
// small part of any period's lines.
QString sourceSelect(bool products, const std::vector<MovementKind>& kinds, int source, int flags, bool oneItem)
{
    const auto [flagColumns, any] = flagsOf(products, kinds, flags);
    const QString table = products ? QStringLiteral("组装货品明细") : QStringLiteral("库存业务货品明细");
    const QString columns = QStringLiteral("x.货品编码, h.业务类型, h.日期, h.单号, h.对方单位, x.单价, x.数量, "
                                           "x.金额, %1 AS source, x.rowid AS n, %2")
                                .arg(source)
                                .arg(flagColumns);
    if (oneItem)
        return QStringLiteral("SELECT %1\n  FROM %2 AS x JOIN 库存业务 AS h ON h.单号 = x.单号\n"
                              "  WHERE x.货品编码 = ?5 AND h.日期 BETWEEN ?1 AND ?2 AND (%3)")
            .arg(columns, table, any);
    // The unary + keeps the goods code from being used as an index probe:
    // the lines come through the document number.
    return QStringLiteral("SELECT %1\n  FROM 库存业务 AS h CROSS JOIN %2 AS x ON x.单号 = h.单号\n"
                          "  WHERE h.日期 BETWEEN ?1 AND ?2 AND (%3) AND +x.货品编码 IN list")
        .arg(columns, table, any);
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
    const bool oneItem = !s.goods.isNull();
    const QString list = s.allWarehouses()
        ? QStringLiteral("SELECT g.货品编码 AS code FROM 货品资料 AS g WHERE ?5 IS NULL OR g.货品编码 = ?5")
        : QStringLiteral(
            "SELECT t.货品编码 AS code FROM 分仓期初 AS t JOIN 货品资料 AS g ON g.货品编码 = t.货品编码\n"
            "  WHERE t.仓库名称 = ?3 AND (?4 IS NULL OR g.货品类别 = ?4) AND (?5 IS NULL OR t.货品编码 = ?5)");
    const int flags = std::max(kindsOf(kinds, false), kindsOf(kinds, true));
    return QStringLiteral("WITH list AS (%1)\n%2\nUNION ALL\n%3\nORDER BY 3, 4, 9, 10")
        .arg(list, sourceSelect(false, kinds, 0, flags, oneItem), sourceSelect(true, kinds, 1, flags, oneItem));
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

QStringList ledgerStatements(const PeriodScope& scope)
{
    return { periodStatement(scope), linesStatement(scope, movementKinds(scope, scope.productsWithin)) };
}

std::vector<LedgerBlock> ledgerBlocks(const PeriodScope& scope, qint64 offset)
{
    std::vector<LedgerBlock> blocks;
    // The blocks by the goods code as the statement hands it out, looked up
    // by the line's bytes in place.
    struct CodeHash {
        using is_transparent = void;
        size_t operator()(std::string_view code) const { return std::hash<std::string_view>()(code); }
    };
    std::unordered_map<std::string, size_t, CodeHash, std::equal_to<>> blockOf;
    for (GoodsPeriod& g : periodFigures(scope, offset)) {
        blockOf.emplace(g.code.toStdString(), blocks.size());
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
    report::TextCache types, dates, shownDates, numbers, partners, summaries;
    std::string summary;
    while (q.next()) {
        const QByteArrayView codeBytes = q.utf8(0);
        const auto found = blockOf.find(std::string_view(codeBytes.data(), size_t(codeBytes.size())));
        if (found == blockOf.end())
            continue;
        LedgerLine line;
        const QByteArrayView type = q.utf8(1);
        const QByteArrayView partner = q.utf8(4);
        line.type = types.text(type);
        line.date = dates.text(q.utf8(2));
        line.shownDate = shownDates.date(q.utf8(2));
        line.number = numbers.text(q.utf8(3));
        line.partner = partners.text(partner);
        summary.assign(type.data(), size_t(type.size()));
        summary += '(';
        summary.append(partner.data(), size_t(partner.size()));
        summary += ')';
        line.summary = summaries.text(QByteArrayView(summary.data(), qsizetype(summary.size())));
        line.price = number(q, 5);
        line.quantity = number(q, 6);
        line.amount = number(q, 7);
        const std::vector<bool>& in = inOf[q.integer(8) == 0 ? 0 : 1];
        // A line of each kind it is counted under; the last one takes the
        // line's texts rather than a copy.
        std::vector<LedgerLine>& lines = blocks[found->second].lines;
        int counted = -1;
        for (size_t k = 0; k < in.size(); ++k) {
            if (!q.boolean(FirstFlag + int(k)))
                continue;
            if (counted >= 0) {
                line.in = in[size_t(counted)];
                lines.push_back(line);
            }
            counted = int(k);
        }
        if (counted >= 0) {
            line.in = in[size_t(counted)];
            lines.push_back(std::move(line));
        }
        busy::tick();
    }
    return blocks;
}

namespace {

const QString kSeparator = QStringLiteral(" ");

// The value a number cell shows, as the work table keeps it: the decimal
// the double stands for, to cents for a "0.00" cell.
double shownNumber(double v)
{
    return Decimal::of(v).toDouble();
}

Money shownCents(double v)
{
    return Decimal::of(v).roundedTo(2).toMoney();
}

// Builds the rows of the ledger grid and, with a work table, its rows: every
// cell's text made once from the value, repeated texts and numbers shared.
class LedgerBuilder {
public:
    LedgerBuilder(ReportGrid& grid, Form form, WorkTableRows* table)
        : m_grid(grid)
        , m_form(form)
        , m_table(table)
    {
    }

    void block(const LedgerBlock& block, const QString& openingLabel)
    {
        const GoodsPeriod& g = block.figures;
        balance(g, openingLabel, g.openingQuantity, g.openingAmount);
        for (const LedgerLine& l : block.lines) {
            if (m_form == Form::Ordinary)
                ordinaryLine(g, l);
            else
                threeColumnLine(g, l);
        }
        balance(g, QStringLiteral("期未结存"), g.closingQuantity(), g.closingAmount());
    }

    void separator()
    {
        QString* cells = m_grid.appendCells();
        const int r = m_grid.rowCount() - 1;
        for (int c = 0; c < m_grid.columnCount(); ++c) {
            cells[c] = kSeparator;
            m_grid.setBackground(r, c, report::colour::Green);
        }
        m_grid.setMergeRow(r);
    }

private:
    const QString& price(const std::optional<double>& v) { return v ? m_prices.number(*v, 2) : m_empty; }

    // A new row of the goods item: its code, name and unit in the first
    // three cells; `r` receives its number.
    QString* goodsRow(const GoodsPeriod& g, int* r)
    {
        QString* cells = m_grid.appendCells();
        *r = m_grid.rowCount() - 1;
        cells[0] = g.code;
        cells[1] = g.name;
        cells[2] = g.unit;
        return cells;
    }

    // The opening or closing row: the goods item's code, name and unit, the
    // label and the quantity and amount, those three bold. The amount shows in
    // cents from all it has, also what the opening amount holds beyond its four
    // decimals (a cost times a quantity: 0.01499 shows 0.01).
    void balance(const GoodsPeriod& g, const QString& label, double quantity, Money amount)
    {
        const int labelColumn = m_form == Form::Ordinary ? 3 : 5;
        const int quantityColumn = m_grid.columnCount() - 2;
        const double cents = amount.toDouble() + g.openingAmountBeyond;
        int r = 0;
        QString* cells = goodsRow(g, &r);
        cells[labelColumn] = label;
        cells[quantityColumn] = fmt::plain(quantity);
        cells[quantityColumn + 1] = fmt::f2(cents);
        for (int c : { labelColumn, quantityColumn, quantityColumn + 1 })
            m_grid.setBold(r, c);
        if (!m_table)
            return;
        if (m_form == Form::Ordinary)
            m_table->insert({ g.code, g.name, g.unit, label, m_empty, m_empty, m_empty, m_empty, shownNumber(quantity),
                shownCents(cents) });
        else
            m_table->insert({ g.code, g.name, g.unit, SqlValue(), SqlValue(), label, SqlValue(), SqlValue(), SqlValue(),
                SqlValue(), SqlValue(), SqlValue(), SqlValue(), shownNumber(quantity), shownCents(cents).toDouble() });
    }

    void ordinaryLine(const GoodsPeriod& g, const LedgerLine& l)
    {
        // An issue shows its quantity and amount negated.
        const double sign = l.in ? 1 : -1;
        int r = 0;
        QString* cells = goodsRow(g, &r);
        cells[3] = l.type;
        cells[4] = l.shownDate;
        cells[5] = l.number;
        cells[6] = l.partner;
        cells[7] = price(l.price);
        if (l.quantity)
            cells[8] = m_quantities.number(sign * *l.quantity, -1);
        if (l.amount)
            cells[9] = m_amounts.number(sign * *l.amount, 2);
        if (!l.in) {
            m_grid.setRed(r, 8);
            m_grid.setRed(r, 9);
        }
        if (m_table)
            m_table->insert({ g.code, g.name, g.unit, l.type, l.date, l.number, l.partner, cells[7],
                l.quantity ? shownNumber(sign * *l.quantity) : 0.0,
                l.amount ? shownCents(sign * *l.amount) : Money() });
    }

    void threeColumnLine(const GoodsPeriod& g, const LedgerLine& l)
    {
        int r = 0;
        QString* cells = goodsRow(g, &r);
        cells[3] = l.shownDate;
        cells[4] = l.number;
        cells[5] = l.summary;
        const int first = l.in ? 6 : 9;
        cells[first] = price(l.price);
        if (l.quantity)
            cells[first + 1] = m_quantities.number(*l.quantity, -1);
        if (l.amount)
            cells[first + 2] = m_amounts.number(*l.amount, -1);
        if (!l.in)
            for (int c = first; c < first + 3; ++c)
                m_grid.setRed(r, c);
        if (!m_table)
            return;
        // What a cell shows, as the column's type keeps it; an empty cell is Null.
        std::array<SqlValue, 6> figures;
        const int at = l.in ? 0 : 3;
        if (l.price)
            figures[size_t(at)] = cells[first];
        if (l.quantity)
            figures[size_t(at + 1)] = shownNumber(*l.quantity);
        if (l.amount)
            figures[size_t(at + 2)] = shownNumber(*l.amount);
        m_table->insert({ g.code, g.name, g.unit, l.date, l.number, l.summary, figures[0], figures[1], figures[2],
            figures[3], figures[4], figures[5], SqlValue(), SqlValue(), SqlValue() });
    }

    ReportGrid& m_grid;
    Form m_form;
    WorkTableRows* m_table;
    const QString m_empty;
    report::TextCache m_prices, m_quantities, m_amounts;
};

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
        // The business type, the date and the document number show whole,
        // however the fonts run.
        for (int c : { 3, 4, 5 })
            g.column(c).fit = true;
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
    // The date and the document number show whole; the 摘要 (a partner's
    // name in it) widens only as far as keeps 结存 in sight on a screen
    // 1280 pixels wide, a longer one shows its start and "…".
    for (int c : { 3, 4, 5 })
        g.column(c).fit = true;
    g.column(5).fitLimit = 17;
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
    LedgerBuilder(grid, form, nullptr).block(block, openingLabel);
}

qint64 appendLedger(
    ReportGrid& grid, Form form, const PeriodScope& scope, const BlockRules& rules, qint64& JLpos, WorkTableRows* table)
{
    const std::vector<LedgerBlock> blocks = ledgerBlocks(scope, JLpos);
    LedgerBuilder builder(grid, form, table);
    qint64 shown = 0;
    for (const LedgerBlock& b : blocks) {
        const GoodsPeriod& g = b.figures;
        if (rules.skipEmpty && g.openingQuantity == 0 && g.receivedQuantity == 0 && g.issuedQuantity == 0)
            continue;
        builder.block(b, rules.openingLabel);
        if (rules.separators)
            builder.separator();
        ++shown;
    }
    JLpos += qint64(blocks.size());
    return shown;
}

const QString& workTable(Form form)
{
    static const QString ordinary = QStringLiteral("temp库存明细表");
    static const QString threeColumn = QStringLiteral("temp三栏明细表");
    return form == Form::Ordinary ? ordinary : threeColumn;
}

WorkTableRows::WorkTableRows(Form form)
    : m_form(form)
{
    db::exec(QStringLiteral("DELETE FROM ") + db::ident(workTable(form)));
    const int columns = form == Form::Ordinary ? 10 : 15;
    QStringList marks;
    for (int c = 0; c < columns; ++c)
        marks << QStringLiteral("?");
    m_insert = std::make_unique<Query>(
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::ident(workTable(form)), marks.join(u',')));
}

WorkTableRows::~WorkTableRows() = default;

void WorkTableRows::bind(int index, const SqlValue& value)
{
    const QString* text = std::get_if<QString>(&value.storage());
    if (!text) {
        m_insert->bind(index, value);
        return;
    }
    auto found = m_utf8.find(text->constData());
    if (found == m_utf8.end())
        found = m_utf8.emplace(text->constData(), std::pair { *text, text->toUtf8() }).first;
    m_insert->bindText(index, found->second.second);
}

void WorkTableRows::insert(std::span<const SqlValue> values)
{
    // A row's texts stay in the map until it is inserted; the map starts
    // afresh between rows when it has grown large.
    if (m_utf8.size() > 16384)
        m_utf8.clear();
    for (int i = 0; i < int(values.size()); ++i)
        bind(i + 1, values[size_t(i)]);
    m_insert->exec();
    m_insert->reset();
}

void FillTempTab(const ReportGrid& grid, Form form)
{
    Transaction t(Transaction::Begin::Deferred);
    WorkTableRows table(form);
    const int columns = form == Form::Ordinary ? 10 : 15;
    std::vector<SqlValue> row(static_cast<size_t>(columns));
    for (int r = grid.headerRowCount(); r < grid.rowCount(); ++r) {
        if (grid.isMergeRow(r))
            continue; // a separator
        if (form == Form::Ordinary) {
            // Texts as they stand; quantity and amount as the numbers shown (0 for none).
            for (int c = 0; c < 8; ++c)
                row[size_t(c)] = c == 4 ? report::isoOfShortDate(grid.text(r, c)) : grid.text(r, c);
            double quantity = 0;
            fmt::parseNumber(grid.text(r, 8), &quantity);
            double amount = 0;
            fmt::parseNumber(grid.text(r, 9), &amount);
            row[8] = quantity;
            row[9] = Money::fromDouble(amount);
        } else {
            // What a cell shows, the column's type making a number of it; an
            // empty cell stays Null.
            for (int c = 0; c < columns; ++c) {
                const QString& text = grid.text(r, c);
                row[size_t(c)] = text.isEmpty() ? SqlValue() : SqlValue(c == 3 ? report::isoOfShortDate(text) : text);
            }
        }
        table.insert(row);
    }
    t.commit();
}

namespace {

QString goodsLedger(ReportGrid& grid, const PeriodScope& scope, WorkTableRows* table)
{
    const std::vector<LedgerBlock> blocks = ledgerBlocks(scope);
    LedgerBuilder builder(grid, Form::Ordinary, table);
    QString title;
    for (const LedgerBlock& b : blocks) {
        builder.block(b, QStringLiteral("期初库存"));
        title = b.figures.name + QStringLiteral("库存明细表");
    }
    return title;
}

} // namespace

void FillData(ReportGrid& grid, Form form, const QDate& D1, const QDate& D2, const QString& CK, const QString& category,
    qint64& JLpos, WorkTableRows* table)
{
    // Only the goods of a category: an empty category list chooses none.
    const QString chosen = category.isNull() ? QStringLiteral("") : category;
    const BlockRules rules {form == Form::Ordinary ? QStringLiteral("期初结存") : QStringLiteral("期初库存"), true,
                            true};
    appendLedger(grid, form, oneWarehouseScope(D1, D2, CK, chosen), rules, JLpos, table);
}

void FillDataAll(ReportGrid& grid, Form form, const QDate& D1, const QDate& D2, qint64& JLpos, WorkTableRows* table)
{
    appendLedger(grid, form, allWarehousesScope(D1, D2), { QStringLiteral("期初库存"), false, true }, JLpos, table);
}

namespace goods {

QString FillData(
    ReportGrid& grid, const QDate& D1, const QDate& D2, const QString& W, const QString& QHP, WorkTableRows* table)
{
    return goodsLedger(grid, oneWarehouseScope(D1, D2, W, QString(), QHP.isNull() ? QStringLiteral("") : QHP), table);
}

QString FillDataAll(ReportGrid& grid, const QDate& D1, const QDate& D2, const QString& QHP, WorkTableRows* table)
{
    return goodsLedger(grid, allWarehousesScope(D1, D2, QHP.isNull() ? QStringLiteral("") : QHP), table);
}

} // namespace goods

} // namespace vrmx::stock::ledger
