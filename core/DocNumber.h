#pragma once

// Document numbers: `Get单号`, the next free number of a kind and day, drawn
// inside the save's transaction so that two programs never take the same one.

#include <QDate>
#include <QString>

namespace vrmx {

// The next free document number of a business kind for a date: the kind's
// prefix, "-", the date as YYYY-MM-DD, "-", and a four-digit running number per
// kind and date (CG-2024-03-07-0012). The empty text for a business type that
// is not one of the fifteen. Reads only; a save draws it inside its own
// transaction so that two programs saving at once cannot get the same number.
// Past 9999 it raises a RefusalError ("当日该类单据已满9999张，不能保存！").
QString Get单号(const QDate& date, const QString& businessType);

} // namespace vrmx
