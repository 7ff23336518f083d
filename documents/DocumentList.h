#pragma once

// The documents a window pages through and who sees and changes which: the
// header rows of a kind in order, limited to the user's warehouses.

#include "core/BusinessKind.h"
#include "core/Database.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace vrmx::documents {

// One header row of 库存业务 as a document window shows it.
struct DocumentHeader {
    qint64 row = 0;  // the row's identity; it survives the renumbering of an edit
    QString number;  // 单号
    QDate date;
    QString warehouse;
    QString partner;  // 对方单位: partner, department or a transfer's destination
    QString issuer;
    QString remark;
    QString originalNumber;
};

// The documents a window pages through: the header rows of its kind, in the
// kind's order (采购收货 by number, the others as the table holds them),
// fixed when the list is read. A user other than the administrator gets
// only the documents of their own warehouses, and of a transfer also those
// that go into one of them.
class DocumentList {
public:
    static DocumentList read(const BusinessKind& kind);

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The header of the document at a position, read afresh; nullopt when
    // another program has deleted it since the list was read.
    std::optional<DocumentHeader> header(int index) const;
    // The position of the document stored under `number`; -1 when the list
    // does not hold it.
    int indexOf(const QString& number) const;

private:
    const BusinessKind* m_kind = nullptr;
    std::vector<qint64> m_rows;
};

// The condition, over the columns of 库存业务, under which the logged-in user
// sees a document of the kind, with the values of its "?" placeholders: none
// for the administrator; anybody else sees the documents of their own
// warehouses, and of a transfer also those that go into one of them.
struct VisibleDocuments {
    QString condition;  // empty: every document
    std::vector<SqlValue> params;
};
VisibleDocuments visibleDocuments(const BusinessKind& kind);

// Whether the user may change a document of that warehouse: the
// administrator always, others only in their own warehouses (a transfer that
// a user sees only through its destination is read-only for them).
bool mayChange(const QString& warehouse);

} // namespace vrmx::documents
