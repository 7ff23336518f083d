#pragma once

// A generated year of business for the benchmarks of the stock reports:
// warehouses, goods in categories with their opening stock, partners, and a
// year of documents (purchases, sales, transfers, counts, assemblies) with a
// fixed seed, so every run sees the same file.

#include <QString>
#include <QStringList>

namespace vrmx::bench {

struct YearSpec {
    int warehouses = 2;
    int goods = 2000;
    int categories = 10;
    int lines = 100'000; // document lines; assembly product rows come on top
    int year = 2024;
    quint32 seed = 20240101;
};

// What the generated year holds, for the benchmarks to pick from. The lines
// are not spread evenly: half of them are of the goods of the busy category,
// and one goods item of it (the hot one) has a twentieth of all lines.
struct GeneratedYear {
    QStringList warehouses; // 一号仓, 二号仓 …
    QStringList categories; // 类别00 …, the busy one first
    QString busyCategory;
    QString hotGoods;
    QStringList suppliers;
    QStringList customers;
    int documents = 0;
    int lines = 0;
    int productRows = 0;
};

// Writes the year into the open database (a delivered, empty one), within the
// caller's transaction. Every goods item has a stock row in every warehouse;
// the current stock per warehouse and each goods item's total stock are those
// the documents leave; every seventh goods item has stock limits.
GeneratedYear generateYear(const YearSpec& spec = YearSpec());

// One line on what the year holds: documents, lines, product rows and the
// lines of the busy category.
QString describeYear(const GeneratedYear& year);

} // namespace vrmx::bench
