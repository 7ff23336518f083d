#pragma once

// The document search without widgets: every criterion an exact bound value,
// the user's warehouses as the document windows show them.

#include "core/report/ReportGrid.h"

#include "core/BusinessKind.h"
#include "masterdata/KeyedListModel.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vrmx::stock {

// One of the eight criteria boxes of the document search: its label and the
// column it must equal, of the document's header or of one of its lines
// (l. the line, g. its goods item).
struct SearchCriterion {
    const char16_t* labelText; // "单号："
    const char16_t* columnName; // "单号", "l.货品编码"
    bool onLines;

    QString label() const { return QString::fromUtf16(labelText); }
    QString column() const { return QString::fromUtf16(columnName); }
};

inline constexpr int CriterionCount = 8;
// The eight boxes in index order (Text1(0) … Text1(7)).
std::span<const SearchCriterion> searchCriteria();

// The business kinds the logged-in user may search: those whose right (the
// column of 用户 named like the type) the user holds, in the kinds' order.
std::vector<const BusinessKind*> searchableKinds();

// What 查找 narrows by: a box that is not empty must equal its column
// exactly (the text as typed, never trimmed), and the document's date lies
// in from … to, both ends included.
struct SearchCriteria {
    std::array<QString, CriterionCount> texts;
    QDate from;
    QDate to;
};

// The search a fill runs: every document of the kind, or those that meet
// the criteria. Without a kind (the user holds no type) it finds nothing.
struct DocumentSearch {
    const BusinessKind* kind = nullptr;
    std::optional<SearchCriteria> criteria;
};

// One found document as the grid shows it.
struct FoundDocument {
    QString number;
    QDate date;
    QString issuer;
    QString warehouse; // a transfer's source warehouse
    QString partner; // partner, department or a transfer's destination
    QString remark;
};

// The select of a search: one row per document that has at least one line,
// a user other than the administrator seeing only the documents of their
// warehouses (as the document windows show them); in date and number order.
// Every typed text is a bound value.
masterdata::ListQuery searchQuery(const DocumentSearch& search);
// Runs it. A database failure is raised as a DbError.
std::vector<FoundDocument> findDocuments(const DocumentSearch& search);
// The same as rows of the search grid (单号, the date in the short form,
// 开单人, 仓库名称, 对方单位, 备注), each cell made once from its value.
// Returns the number of rows appended.
int appendDocuments(report::ReportGrid& grid, const DocumentSearch& search);

} // namespace vrmx::stock
