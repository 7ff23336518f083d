#pragma once

// The stock ledgers: per goods item a block of an opening row, the movement
// lines of the period in date order (then 单号) and a closing row, in one of
// two forms. The figures are those of the period stock computation; the
// lines are listed kind by kind of movement, every line once per kind it is
// (a transfer within one warehouse goes out and comes in), so the signed
// lines of every block add up: opening + received − issued = closing.

#include "core/Database.h"
#include "core/report/ReportGrid.h"
#include "stock/PeriodStock.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vrmx::stock::ledger {

// A movement line of a goods item: a document line or the product row of an
// assembly or disassembly.
// Its texts are shared with the other lines that hold the same text.
struct LedgerLine {
    QString type; // 业务类型
    QString date; // 日期 as stored, 'YYYY-MM-DD'
    QString shownDate; // in the short form ("2024/3/5")
    QString number; // 单号
    QString partner; // 对方单位
    QString summary; // 摘要: 业务类型(对方单位)
    std::optional<double> price; // Null stays empty
    std::optional<double> quantity;
    std::optional<double> amount;
    bool in = true; // a receipt of the ledger (else an issue)
};

struct LedgerBlock {
    GoodsPeriod figures;
    std::vector<LedgerLine> lines;
};

// The scopes of the ledgers: the product rows of assembly and disassembly are
// told by their own direction, except before the period over all warehouses
// (by business type).
PeriodScope oneWarehouseScope(const QDate& D1, const QDate& D2, const QString& warehouse, const QString& category,
                              const QString& goods = QString());
PeriodScope allWarehousesScope(const QDate& D1, const QDate& D2, const QString& goods = QString());

// The blocks of a scope's goods list from `offset` rows on: the figures, and
// the lines within the period. Two statements, whatever the number of goods.
std::vector<LedgerBlock> ledgerBlocks(const PeriodScope& scope, qint64 offset = 0);

// The two forms of a ledger grid.
enum class Form {
    Ordinary, // 业务类型 … 单价, 数量, 金额; issues negated in red
    ThreeColumn, // 摘要, then 收入, 发出 and 结存 with 单价, 数量, 金额 each; issues in red
};

// Where the windows' blocks differ.
struct BlockRules {
    QString openingLabel = QStringLiteral("期初库存"); // or "期初结存"
    bool skipEmpty = false; // no rows for an item whose opening, received and issued quantities are all 0
    bool separators = true; // a green merged row after each block
};

// The empty grid of a form: its header rows, widths and merges.
report::ReportGrid emptyGrid(Form form);

// The work table of a form being written as its grid is built: emptied when
// made, then one row per grid row but the separators, made from the values
// the cells show (FillTempTab's rows, without reading the texts back). Use
// it within the run's transaction.
class WorkTableRows {
public:
    explicit WorkTableRows(Form form);
    ~WorkTableRows();
    WorkTableRows(const WorkTableRows&) = delete;
    WorkTableRows& operator=(const WorkTableRows&) = delete;

    Form form() const { return m_form; }
    // Inserts a row, its values in column order.
    void insert(std::span<const SqlValue> values);
    void insert(std::initializer_list<SqlValue> values) { insert(std::span(values.begin(), values.size())); }

private:
    void bind(int index, const SqlValue& value);

    Form m_form;
    std::unique_ptr<Query> m_insert;
    // The UTF-8 of the texts met so far, by the text's data: a ledger's rows
    // share their codes, names, types, dates and numbers, each encoded once.
    std::unordered_map<const QChar*, std::pair<QString, QByteArray>> m_utf8;
};

// Appends the blocks of a scope from JLpos on and advances JLpos by the goods
// rows read, shown or skipped; with `table`, each grid row but the
// separators also goes into the work table. Returns the number of blocks shown.
qint64 appendLedger(report::ReportGrid& grid, Form form, const PeriodScope& scope, const BlockRules& rules,
    qint64& JLpos, WorkTableRows* table = nullptr);

// The block of one goods item, without a separator.
void appendBlock(report::ReportGrid& grid, Form form, const LedgerBlock& block, const QString& openingLabel);

// The statements a scope's ledger reads (its figures and its lines), with
// parameters ?1 … ?6 as bindScope and periodFigures bind them (for query
// plans and the benchmarks' floors).
QStringList ledgerStatements(const PeriodScope& scope);

// FillTempTab: the grid's rows but its separators into the work table of its
// form (temp库存明细表 / temp三栏明细表), which it empties first.
void FillTempTab(const report::ReportGrid& grid, Form form);
const QString& workTable(Form form);

// The fill routines of the ledger windows, each appending to a grid set up
// with emptyGrid().

// frm库存明细表 (Form::Ordinary) and frm库存明细表三栏式 (Form::ThreeColumn):
// the goods of a category with a stock row in warehouse CK from JLpos on,
// items without quantities left out, separators; the opening row "期初结存"
// in the ordinary form, "期初库存" in the three-column one.
void FillData(report::ReportGrid& grid, Form form, const QDate& D1, const QDate& D2, const QString& CK,
    const QString& category, qint64& JLpos, WorkTableRows* table = nullptr);
// The same over all warehouses: every goods item, none left out, "期初库存".
// No window calls it (the two ledger windows work on one warehouse); the
// tests and the benchmark do.
void FillDataAll(report::ReportGrid& grid, Form form, const QDate& D1, const QDate& D2, qint64& JLpos,
    WorkTableRows* table = nullptr);

namespace goods {
// frm货品库存明细表: the block of goods item QHP, without separator, none
// left out; in warehouse W (nothing when the item has no stock row there) or
// over all warehouses. Returns the window's new title (its name followed by
// "库存明细表"), null when no block was shown.
QString FillData(report::ReportGrid& grid, const QDate& D1, const QDate& D2, const QString& W, const QString& QHP,
    WorkTableRows* table = nullptr);
QString FillDataAll(
    report::ReportGrid& grid, const QDate& D1, const QDate& D2, const QString& QHP, WorkTableRows* table = nullptr);
} // namespace goods

} // namespace vrmx::stock::ledger
