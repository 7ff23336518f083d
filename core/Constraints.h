#pragma once

// The Chinese sentences for what the schema's constraints refuse: the
// services check before they write and say these, and the database layer
// words a constraint failure that still reaches it the same way, so no
// English description of the engine ever reaches the user.

#include <QString>

#include <optional>

namespace vrmx::constraints {

// "备注不能超过255个字符！"
QString tooLongText(const QString& column, int size);
// "仓库名称不能重复！"
QString duplicateText(const QString& column);
// "仓库名称不能为空！"
QString emptyText(const QString& column);
// "货品编码“Z9”不存在！"
QString unknownText(const QString& what, const QString& value);

// The characters of a text as the database counts them (code points).
qsizetype length(const QString& text);
// tooLongText when `text` is longer than table.column holds (schema::textSize).
std::optional<QString> tooLong(const QString& table, const QString& column, const QString& text);

// A constraint failure as SQLite reports it (its extended result code and
// English text, e.g. "UNIQUE constraint failed: 仓库资料.仓库名称"), as one of
// the sentences above or, where the text names nothing, a general one.
QString describe(int extendedCode, const QString& engineText);

} // namespace vrmx::constraints
