#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace vrmx::report {

// The rows of a result in their order, with its column names.
struct Rowset {
    QStringList columns;
    std::vector<QVariantList> rows;  // each holds one value per column; Null is an invalid QVariant

    // Position of a column, without regard to letter case; -1 if there is none.
    int columnIndex(const QString& name) const;
};

// One parent row of a grouped command: the values of the key fields and the
// positions of its child rows in the rowset, in the rowset's order.
struct Group {
    QVariantList key;
    std::vector<int> rows;
};

// The grouping step of the shaped commands: one group per distinct
// combination of the key fields, in order of first appearance, each with its
// rows in their order. Null equals Null and differs from the empty text;
// numbers compare by value (1 equals 1.0). Throws std::invalid_argument when
// a key field is not a column of the rowset.
std::vector<Group> groupRows(const Rowset& rowset, const QStringList& keyFields);

} // namespace vrmx::report
