/*
 * Searches the stock documents of one business kind. searchQuery turns a DocumentSearch into a
 * list query, and findDocuments and appendDocuments run it to fill records or grid rows. A
 * criterion is tested on the document row or, for the goods columns, on any one of its lines, and
 * the documents visible for the kind restrict the result.
 */
#include "stock/DocumentSearch.h"

#include "core/Format.h"
#include "core/RightsCheck.h"
#include "core/report/CellText.h"
#include "documents/DocumentList.h"

namespace vrmx::stock {

namespace {

// Each criterion holds its caption, the column it compares and whether it is tested on the lines.
// The index of an entry is also the index of its text in the search criteria.
constexpr SearchCriterion kCriteria[CriterionCount] = {
    {u"单号：", u"单号", false},
    {u"经办人：", u"开单人", false},
    {u"货品编码：", u"l.货品编码", true},
    {u"品名规格：", u"g.品名规格", true},
    {u"相关仓库：", u"仓库名称", false},
    {u"对方单位：", u"对方单位", false},
    {u"备注：", u"备注", false},
    {u"原始单号：", u"原始单号", false},
};

} // namespace

std::span<const SearchCriterion> searchCriteria()
{
    return kCriteria;
}

std::vector<const BusinessKind*> searchableKinds()
{
    std::vector<const BusinessKind*> held;
    // Only kinds whose right the user holds can be searched.
    for (const BusinessKind& k : kinds::all())
        if (Check权限(k.right()))
            held.push_back(&k);
    return held;
}

masterdata::ListQuery searchQuery(const DocumentSearch& search)
{
    masterdata::ListQuery q;
    q.columns = QStringLiteral("单号, 日期, 开单人, 仓库名称, 对方单位, 备注");
    q.table = QStringLiteral("库存业务");
    q.key = QStringLiteral("单号");
    q.orderBy = QStringLiteral("日期, 单号");
    // Without a kind the condition 0 matches no document, so the list comes back empty.
    if (!search.kind) {
        q.addCondition(QStringLiteral("0"));
        return q;
    }
    q.addCondition(QStringLiteral("业务类型 = ?"), {search.kind->type()});

    // A document is found through its lines (one that has none is not), the
    // goods criteria test any one of its lines.
    QString lines = QStringLiteral("EXISTS (SELECT 1 FROM 库存业务货品明细 AS l "
                                   "JOIN 货品资料 AS g ON g.货品编码 = l.货品编码 WHERE l.单号 = 库存业务.单号");
    // Each filled goods criterion adds an exact match to the subquery; for example, code A1 adds
    // AND l.货品编码 = ? with the value A1.
    std::vector<SqlValue> lineValues;
    if (search.criteria)
        for (int i = 0; i < CriterionCount; ++i) {
            const SearchCriterion& c = kCriteria[i];
            if (c.onLines && !search.criteria->texts[size_t(i)].isEmpty()) {
                lines += QStringLiteral(" AND %1 = ?").arg(c.column());
                lineValues.push_back(search.criteria->texts[size_t(i)]);
            }
        }
    q.addCondition(lines + QLatin1Char(')'), lineValues);

    if (search.criteria) {
        for (int i = 0; i < CriterionCount; ++i) {
            const SearchCriterion& c = kCriteria[i];
            if (!c.onLines && !search.criteria->texts[size_t(i)].isEmpty())
                q.addCondition(c.column() + QStringLiteral(" = ?"), {search.criteria->texts[size_t(i)]});
        }
        // Both dates are included. Without criteria, no date or text condition applies.
        q.addCondition(QStringLiteral("日期 BETWEEN ? AND ?"), {search.criteria->from, search.criteria->to});
    }

    const documents::VisibleDocuments visible = documents::visibleDocuments(*search.kind);
    if (!visible.condition.isEmpty())
        q.addCondition(visible.condition, visible.params);
    return q;
}

std::vector<FoundDocument> findDocuments(const DocumentSearch& search)
{
    std::vector<FoundDocument> found;
    Query q = searchQuery(search).run();
    while (q.next())
        found.push_back({q.text(0), q.date(1), q.text(2), q.text(3), q.text(4), q.text(5)});
    return found;
}

int appendDocuments(report::ReportGrid& grid, const DocumentSearch& search)
{
    Query q = searchQuery(search).run();
    report::TextCache caches[6];
    // Only the first six columns are written, so a narrower grid drops the rest, and a null value
    // leaves its cell as appended.
    const int columns = std::min(6, grid.columnCount());
    int appended = 0;
    while (q.next()) {
        QString* cells = grid.appendCells();
        for (int c = 0; c < columns; ++c) {
            if (q.isNull(c))
                continue;
            if (c != 1)
                cells[c] = caches[c].text(q.utf8(c));
            else if (fmt::parseIsoDate(q.utf8(c)).isValid()) // a stored text that is no date shows nothing
                cells[c] = caches[c].date(q.utf8(c));
        }
        // Every row counts, including one whose cells all stay empty.
        ++appended;
    }
    return appended;
}

} // namespace vrmx::stock
