/*
 * Groups the rows of a result by the values of chosen columns. groupRows turns each key field into
 * a column position, builds one text key per row with appendKeyPart, and uses a hash from that key
 * to the group's position, so groups keep the order in which their keys first appear.
 */
#include "core/report/Grouping.h"

#include "core/report/ReportFormat.h"

#include <QHash>

#include <stdexcept>

namespace vrmx::report {

int Rowset::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// A text that two key values share exactly when they are equal.
void appendKeyPart(QString& key, const QVariant& v)
{
    // Each part starts with \x01 and a type letter, so a null, a number and a text that yield the
    // same characters never give the same key part.
    if (!v.isValid() || v.isNull()) {
        key += QStringLiteral("\x01N");
        return;
    }
    double n = 0;
    // A QString is kept out of this branch, so the text "1" and the number 1 stay apart; 'g' with
    // 17 digits writes both 1 and 1.0 as "1", so they share a key.
    if (v.typeId() != QMetaType::QString && numberOf(v, &n)) {
        key += QStringLiteral("\x01D") + QString::number(n, 'g', 17);
        return;
    }
    key += QStringLiteral("\x01T") + v.toString();
}

} // namespace

std::vector<Group> groupRows(const Rowset& rowset, const QStringList& keyFields)
{
    std::vector<int> positions;
    for (const QString& field : keyFields) {
        const int c = rowset.columnIndex(field);
        if (c < 0)
            throw std::invalid_argument(
                QStringLiteral("分组字段“%1”不在查询结果中").arg(field).toStdString());
        positions.push_back(c);
    }
    std::vector<Group> groups;
    QHash<QString, int> index;
    QString key;
    for (int r = 0; r < int(rowset.rows.size()); ++r) {
        const QVariantList& row = rowset.rows[r];
        key.clear();
        for (int c : positions)
            appendKeyPart(key, row.at(c));
        // A key not seen before opens a new group, which keeps the raw key values of its first
        // row.
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            Group g;
            for (int c : positions)
                g.key << row.at(c);
            it = index.insert(key, int(groups.size()));
            groups.push_back(std::move(g));
        }
        groups[*it].rows.push_back(r);
    }
    return groups;
}

} // namespace vrmx::report
