#pragma once

// Every goods list query: what a user may see, the category filter and the
// literal search, in pinyin order.

#include "masterdata/KeyedListModel.h"

#include <QString>

namespace vrmx::masterdata::goods {

// The first entry of the goods list's category box: no category filter.
const QString& allCategories();  // "所有类别"

// The goods list as loaded on opening and after the editor saved: every goods
// item the logged-in user may see (a user other than the administrator sees
// the goods whose default warehouse is one of that user's warehouses), with
// average cost and stock value as "0.00" texts, ordered by category and code.
ListQuery baseQuery();
// The same limited to one category (empty: no limit; "所有类别" is a category of that name).
ListQuery categoryQuery(const QString& category);
// After a delete: all visible goods, the average cost unformatted as 库存均价.
ListQuery afterDeleteQuery();

// What the goods printout lists: every goods item the user may see, whatever
// the grid shows, with average cost, stock and value as numbers.
ListQuery printQuery();

// The search dialog's query: each non-empty text must be contained in its
// column (code, name, category; taken literally), and a category chosen in
// the goods list is required exactly.
struct Search {
    QString code;
    QString name;
    QString category;
    QString listCategory; // the goods list's category; empty: every category
};
ListQuery searchQuery(const Search& search);

// The categories in table order, as both category boxes offer them.
QStringList categories();

} // namespace vrmx::masterdata::goods
