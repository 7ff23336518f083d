#pragma once

// The generated data set of the period report benchmarks: goods, partners,
// departments and documents of every kind the period reports read, spread
// evenly over a number of months that end with December 2024.

#include <QDate>
#include <QString>

namespace vrmx::bench {

struct PeriodData {
    int goods = 5000; // in 10 categories
    int partners = 500; // half suppliers, half customers
    int departments = 20;
    int lines = 250000; // document lines, about ten to a document
    int months = 12;
    quint32 seed = 17;
};

// Fills the open database with the data set; call it inside a transaction
// (GoodsDatabase's fill does). Every month holds about the same number of
// lines, so the 4× set (4 × the lines over 48 months) has the lines of a
// month of the plain one in each of its months.
void fillPeriodData(const PeriodData& data);

// The last month of every generated set.
inline QDate lastGeneratedMonth()
{
    return QDate(2024, 12, 1);
}

// A customer's and a supplier's name of the set (i counted from 0).
QString generatedPartner(int i);

} // namespace vrmx::bench
