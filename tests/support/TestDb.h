#pragma once

// A fresh delivered database for a test, open as the program's connection;
// the other fixtures are beside it, each telling what it holds.

#include "core/Database.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace vrmx::test {

// A fresh delivered database in a temporary folder, open as the program's one
// connection for the lifetime of the object. The administrator's password is
// "admin". Creating it copies a template made once per test program, so a
// test may create as many as it likes.
class TestDb {
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // Closes and reopens the file (fresh connection, fresh work tables).
    void reopen();

    static QString adminPassword() { return QStringLiteral("admin"); }

    // Small builders for fixtures; raw inserts, no business rules.
    void warehouse(const QString& name, const QString& place = QString());
    void goods(const QString& code, const QString& name, const QString& unit = QStringLiteral("个"),
               double purchasePrice = 0, double sellingPrice = 0, const QString& category = QString());
    // The stock row of a goods item in a warehouse (opening stock, cost, current stock).
    void stock(const QString& warehouse, const QString& code, double opening, double openingCost,
               double current);
    void partner(const QString& name, const QString& category);
    void user(const QString& name, const QStringList& rights = {}, const QStringList& warehouses = {});

    struct Line {
        QString code;
        double price = 0;
        double quantity = 0;
        double amount = 0;
        double salePrice = 0;
        double saleAmount = 0;
    };
    // A header and its lines, as a save would store them.
    void document(const QString& number, const QDate& date, const QString& warehouse,
                  const QString& businessType, const QString& direction, const QString& counterparty,
                  const std::vector<Line>& lines, const QString& issuer = QStringLiteral("管理员"));
    // The product row of an assembly or disassembly.
    void productRow(const QString& number, const QString& code, double price, double quantity,
                    double amount, const QString& direction);

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Counts the rows of a table or view.
qint64 rowCount(const QString& table);
// The rows a query yields, each as its columns' texts joined by "|".
QStringList rows(const QString& sql);

} // namespace vrmx::test
