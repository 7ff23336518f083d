#pragma once

// The running program's session: its database file, company name and user.

#include <QString>
#include <QStringList>

namespace vrmx {

// The program-wide values of a running program: where the database is, the
// company name and the logged-in user.
struct Session {
    static Session& app();

    QString DBpath;   // the database file
    QString GSname;   // company name: field 0 of the first row of 公司资料
    QString YHname;   // 用户名 of the logged-in user; empty until a login succeeds

    static const QString& adminName();  // "管理员"
    bool isAdmin() const { return YHname == adminName(); }

    // The warehouses this user may see: every warehouse for the administrator,
    // the rows of 用户仓库 for anybody else.
    QStringList warehouses() const;
    bool maySee(const QString& warehouse) const;
    // Reads GSname from 公司资料 (empty when the table has no row).
    void loadCompanyName();
};

} // namespace vrmx
