/*
 * Reads exported workbooks back by running python3 with an inline script through runProgram and
 * parsing the JSON it prints. kReader goes through openpyxl; kXmlReader parses the first sheet's
 * XML straight out of the zip. workbookTexts turns the openpyxl result into rows of texts through
 * textOf.
 */
#include "support/Workbook.h"

#include "support/ExternalTools.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vrmx::test {

namespace {

// Dates become {"d"}, ints and floats other than bools become {"n"}, and anything else becomes
// {"s", "t"}. Any second argument keeps only the last row, while "count" still counts every row.
const char* const kReader = R"(
import datetime, json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[0]
def cell(c):
    v = c.value
    if v is None: return None
    if isinstance(v, datetime.datetime): return {"d": v.date().isoformat()}
    if isinstance(v, (int, float)) and not isinstance(v, bool): return {"n": v}
    return {"s": str(v), "t": c.data_type}
rows = [[cell(c) for c in r] for r in ws.iter_rows()]
out = {"sheets": wb.sheetnames, "count": len(rows)}
out["rows"] = rows[-1:] if len(sys.argv) > 2 else rows
print(json.dumps(out))
)";

// column() turns a reference's letters into a zero-based index: "C5" gives 3-1=2 and "AA1" gives
// 26+1-1=26. The row is padded with nulls up to that index, so every cell lands in its column.
const char* const kXmlReader = R"(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
def unescape(t):
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), t)
def column(ref):
    n = 0
    for ch in ref:
        if not ch.isalpha(): break
        n = n * 26 + ord(ch) - 64
    return n - 1
with zipfile.ZipFile(sys.argv[1]) as z:
    root = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
rows = []
for r in root.iter(ns + "row"):
    row = []
    for c in r.findall(ns + "c"):
        i = column(c.get("r"))
        row += [None] * (i + 1 - len(row))
        if c.get("t") == "inlineStr":
            row[i] = {"s": unescape("".join(t.text or "" for t in c.iter(ns + "t")))}
        else:
            v = c.find(ns + "v")
            row[i] = None if v is None else {"n": float(v.text)}
    rows.append(row)
print(json.dumps(rows))
)";

// Numbers are printed with 15 significant digits in 'g' form, so 2.5 gives "2.5" and 4.0 gives
// "4". A null cell becomes an empty object with no keys and so gives an empty text.
QString textOf(const QJsonValue& cell)
{
    const QJsonObject c = cell.toObject();
    if (c.contains(QStringLiteral("n")))
        return QString::number(c[QStringLiteral("n")].toDouble(), 'g', 15);
    if (c.contains(QStringLiteral("d")))
        return c[QStringLiteral("d")].toString();
    return c[QStringLiteral("s")].toString();
}

} // namespace

QJsonObject readWorkbook(const QString& file, bool tailOnly)
{
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(kReader), file};
    // The script checks only how many arguments it gets, so the word "tail" is just a marker.
    if (tailOnly)
        args << QStringLiteral("tail");
    // A failed run or output that is not JSON gives an empty object.
    return QJsonDocument::fromJson(runProgram(QStringLiteral("/usr/bin/python3"), args).toUtf8()).object();
}

QJsonArray readSheetXml(const QString& file)
{
    const QString json
        = runProgram(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromUtf8(kXmlReader), file });
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

QList<QStringList> workbookTexts(const QJsonObject& workbook)
{
    QList<QStringList> rows;
    for (const QJsonValue& row : workbook[QStringLiteral("rows")].toArray()) {
        QStringList texts;
        for (const QJsonValue& cell : row.toArray())
            texts << textOf(cell);
        rows << texts;
    }
    return rows;
}

} // namespace vrmx::test
