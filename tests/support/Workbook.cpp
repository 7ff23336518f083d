#include "support/Workbook.h"

#include "support/ExternalTools.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vrmx::test {

namespace {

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
    if (tailOnly)
        args << QStringLiteral("tail");
    return QJsonDocument::fromJson(runProgram(QStringLiteral("/usr/bin/python3"), args).toUtf8()).object();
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
