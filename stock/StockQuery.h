#pragma once

// The per-warehouse stock query: exact warehouse, literal text, the user's
// warehouses.

#include "core/report/ReportGrid.h"
#include "masterdata/KeyedListModel.h"

#include <QString>

namespace vrmx::stock {

// The criteria of the per-warehouse stock query: a warehouse named exactly,
// text found anywhere in the goods code and in 品名规格 (every character
// taken literally); an empty criterion does not narrow.
struct StockQueryCriteria {
    QString warehouse;
    QString code;
    QString name;
};

// Every column of 分仓期初查询 for the rows that meet the criteria, by
// warehouse and goods code; all rows when no criterion is given. A user other
// than the administrator gets only the rows of their own warehouses.
masterdata::ListQuery stockQuery(const StockQueryCriteria& criteria);

// A grid of the query's rows under its column names, each column wide
// enough for its name.
report::ReportGrid gridOf(const masterdata::ListQuery& query);

// The condition "`column` is one of the user's warehouses" with its value,
// added for a user other than the administrator.
void addUserWarehouses(masterdata::ListQuery& q, const QString& column);

} // namespace vrmx::stock
