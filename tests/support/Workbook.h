#pragma once

// Reading an exported workbook back, as a user's spreadsheet program would.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vrmx::test {

// Reads a workbook back with openpyxl: {"sheets": the sheet names, "count":
// the rows of the first sheet, "rows": every row}, each cell null,
// {"n": number}, {"d": "YYYY-MM-DD"} or {"s": text, "t": openpyxl's type}.
// With `tailOnly` "rows" holds only the last row.
QJsonObject readWorkbook(const QString& file, bool tailOnly = false);

// Reads the sheet's XML with a strict XML parser and applies the format's
// own unescape rule (_xHHHH_ is the character HHHH) to its texts, as a
// spreadsheet program does: every row, each cell null, {"n": number} or
// {"s": text}, in the column its reference names.
QJsonArray readSheetXml(const QString& file);

// The rows of a workbook read back as texts: numbers in their shortest form
// ("2.5", "4"), dates as YYYY-MM-DD, empty cells empty.
QList<QStringList> workbookTexts(const QJsonObject& workbook);

} // namespace vrmx::test
