/*
 * Reads the row ids of one kind's documents once, narrowed to what the user may see and put in the
 * form's order, and keeps only those ids. header() rereads a single row by id and kind on every
 * call, and indexOf() turns a number back into a position in that fixed list. visibleDocuments()
 * supplies the SQL fragment and values that read() binds after the kind's type, and mayChange()
 * defers to the session.
 */
#include "documents/DocumentList.h"

#include "core/Database.h"
#include "core/Session.h"
#include "documents/DocumentForms.h"

#include <algorithm>

namespace vrmx::documents {

DocumentList DocumentList::read(const BusinessKind& kind)
{
    const VisibleDocuments visible = visibleDocuments(kind);
    QString sql = QStringLiteral("SELECT rowid FROM 库存业务 WHERE 业务类型 = ?");
    if (!visible.condition.isEmpty())
        sql += QStringLiteral(" AND ") + visible.condition;
    // rowid breaks ties between equal numbers, so the order is the same on every read.
    sql += formOf(kind).sortedByNumber ? QStringLiteral(" ORDER BY 单号, rowid") : QStringLiteral(" ORDER BY rowid");
    DocumentList list;
    list.m_kind = &kind;
    Query q(sql);
    q.bind(1, kind.type());
    // Placeholder 1 holds the type, so the visibility values bind from 2 on, in the order the
    // condition lists them.
    int i = 2;
    for (const SqlValue& v : visible.params)
        q.bind(i++, v);
    while (q.next())
        list.m_rows.push_back(q.integer(0));
    return list;
}

std::optional<DocumentHeader> DocumentList::header(int index) const
{
    if (index < 0 || index >= size())
        return std::nullopt;
    Query q(QStringLiteral("SELECT 单号, 日期, 仓库名称, 对方单位, 开单人, 备注, 原始单号 FROM 库存业务 "
                           "WHERE rowid = ? AND 业务类型 = ?"),
            {m_rows[size_t(index)], m_kind->type()});
    if (!q.next())
        return std::nullopt;
    DocumentHeader h;
    h.row = m_rows[size_t(index)];
    h.number = q.text(0);
    h.date = q.date(1);
    h.warehouse = q.text(2);
    h.partner = q.text(3);
    h.issuer = q.text(4);
    h.remark = q.text(5);
    h.originalNumber = q.text(6);
    return h;
}

int DocumentList::indexOf(const QString& number) const
{
    // A number that is stored but not in the list, such as one outside the user's warehouses or
    // one added after read(), finds its row here and still gives -1.
    const QVariant row = db::scalar(QStringLiteral("SELECT rowid FROM 库存业务 WHERE 单号 = ? AND 业务类型 = ?"),
                                    {number, m_kind->type()});
    if (!row.isValid())
        return -1;
    const auto it = std::find(m_rows.begin(), m_rows.end(), row.toLongLong());
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

VisibleDocuments visibleDocuments(const BusinessKind& kind)
{
    const Session& s = Session::app();
    if (s.isAdmin())
        return {};
    const QString mine = QStringLiteral("(SELECT 仓库名 FROM 用户仓库 WHERE 用户名 = ?)");
    VisibleDocuments v;
    // The parenthesis closed below keeps a transfer's OR inside the AND that read() puts in front,
    // e.g. "业务类型 = ? AND (仓库名称 IN … OR 对方单位 IN …)" with the user name bound twice.
    v.condition = QStringLiteral("(仓库名称 IN %1").arg(mine);
    v.params.push_back(s.YHname);
    if (kind.counterparty == Counterparty::DestinationWarehouse) {
        v.condition += QStringLiteral(" OR 对方单位 IN %1").arg(mine);
        v.params.push_back(s.YHname);
    }
    v.condition += QLatin1Char(')');
    return v;
}

bool mayChange(const QString& warehouse)
{
    return Session::app().maySee(warehouse);
}

} // namespace vrmx::documents
