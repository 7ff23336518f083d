/*
 * Turns SQLite constraint errors into user messages from the extended result code and the text
 * after "constraint failed: ", and builds the same message texts for checks made before a write.
 * tooLong compares a text's length in characters with the column size the schema reports, and both
 * it and a failed length CHECK word their message through tooLongText.
 */
#include "core/Constraints.h"

#include "core/Schema.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

namespace vrmx::constraints {

namespace {

// The column names of "T.C, T.D" (the list after "constraint failed: ").
QStringList columnsOf(const QString& list)
{
    // Drops each item's table prefix: "库存业务货品明细.单价, T.数量" gives 单价 and 数量; an item without a dot
    // keeps its whole text, since indexOf returns -1 and mid(0) takes everything.
    QStringList columns;
    for (const QString& item : list.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const qsizetype dot = item.indexOf(QLatin1Char('.'));
        columns << item.mid(dot + 1);
    }
    return columns;
}

QString afterFailed(const QString& engineText)
{
    const QString marker = QStringLiteral("constraint failed: ");
    const qsizetype at = engineText.indexOf(marker);
    // Trimmed remainder, or empty when the marker is absent, in which case describe falls back to
    // its general messages.
    return at < 0 ? QString() : engineText.mid(at + marker.size()).trimmed();
}

QString checkText(const QString& expression)
{
    // length(备注) <= 255, length("手机号码 ") <= 50
    static const QRegularExpression lengthCheck(QString::fromUtf16(uR"re(^length\((?:"([^"]+)"|([^)\s]+))\) <= (\d+)$)re"));
    // Captures the column, quoted or bare, and its limit: length("手机号码 ") <= 50 gives column "手机号码
    // " with its trailing space kept, and 50.
    const auto m = lengthCheck.match(expression);
    if (m.hasMatch())
        return tooLongText(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1), m.captured(3).toInt());
    // 出入库类型 IN ('入库', '出库'), 日期 IS NULL OR (…): the column comes first.
    static const QRegularExpression firstName(QString::fromUtf16(uR"re(^(?:"([^"]+)"|([^\s(]+)))re"));
    const auto n = firstName.match(expression);
    if (n.hasMatch())
        return (n.captured(1).isEmpty() ? n.captured(2) : n.captured(1)) + QStringLiteral("的内容不符合要求！");
    return QStringLiteral("数据不符合要求！");
}

} // namespace

QString tooLongText(const QString& column, int size)
{
    return QStringLiteral("%1不能超过%2个字符！").arg(column).arg(size);
}

QString duplicateText(const QString& column)
{
    return column + QStringLiteral("不能重复！");
}

QString emptyText(const QString& column)
{
    return column + QStringLiteral("不能为空！");
}

QString unknownText(const QString& what, const QString& value)
{
    return QStringLiteral("%1“%2”不存在！").arg(what, value);
}

qsizetype length(const QString& text)
{
    // Counts code points: a surrogate pair counts once because its low half adds nothing, matching
    // SQLite's length() on text.
    qsizetype n = 0;
    for (const QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

std::optional<QString> tooLong(const QString& table, const QString& column, const QString& text)
{
    const int size = schema::textSize(table, column);
    // Only a positive size is checked.
    if (size > 0 && length(text) > size)
        return tooLongText(column, size);
    return std::nullopt;
}

QString describe(int extendedCode, const QString& engineText)
{
    const QString what = afterFailed(engineText);
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        // All columns of a composite key are joined: "T.编码, T.名称" gives 编码、名称不能重复！
        if (!what.isEmpty())
            return duplicateText(columnsOf(what).join(QStringLiteral("、")));
        return QStringLiteral("数据重复，已有相同的记录！");
    case SQLITE_CONSTRAINT_NOTNULL:
        if (!what.isEmpty())
            return emptyText(columnsOf(what).join(QStringLiteral("、")));
        break;
    case SQLITE_CONSTRAINT_CHECK:
        return checkText(what);
    case SQLITE_CONSTRAINT_TRIGGER:
        // RAISE(ABORT, '…') of a trigger: its own words.
        if (!engineText.isEmpty())
            return engineText;
        break;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("所用的编码或名称在相关资料中不存在，或该记录仍被其它记录使用，不能进行此操作！");
    case SQLITE_CONSTRAINT_DATATYPE: {
        // "cannot store TEXT value in REAL column 库存业务货品明细.单价"
        const qsizetype at = engineText.lastIndexOf(QStringLiteral(" column "));
        // at + 8 skips " column " (eight characters), leaving "库存业务货品明细.单价", which columnsOf cuts
        // to 单价.
        if (at >= 0)
            return columnsOf(engineText.mid(at + 8).trimmed()).join(QString()) + QStringLiteral("的内容不符合要求！");
        break;
    }
    default:
        break;
    }
    return QStringLiteral("数据不符合要求！");
}

} // namespace vrmx::constraints
