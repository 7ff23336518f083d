/*
 * Looks a typed name up by exact match in the partner or department table, inserts a row holding
 * only the name (and a partner's category), and lists the departments in table order.
 */
#include "documents/PartnerEntry.h"

#include "core/Database.h"

namespace vrmx::documents {

bool partnerKnown(const QString& name)
{
    return db::exists(QStringLiteral("SELECT 1 FROM 来往单位资料 WHERE 单位名称 = ?"), {name});
}

void addPartner(const QString& name, const QString& category)
{
    db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称, 单位类别) VALUES (?, ?)"), {name, category});
}

bool departmentKnown(const QString& name)
{
    return db::exists(QStringLiteral("SELECT 1 FROM 部门资料 WHERE 部门名称 = ?"), {name});
}

void addDepartment(const QString& name)
{
    db::exec(QStringLiteral("INSERT INTO 部门资料 (部门名称) VALUES (?)"), {name});
}

QStringList departments()
{
    return db::texts(QStringLiteral("SELECT 部门名称 FROM 部门资料 ORDER BY rowid"));
}

} // namespace vrmx::documents
