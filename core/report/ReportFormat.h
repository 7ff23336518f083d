#pragma once

// The printouts' number formats and short dates, with the one display
// rounding, and what counts as a figure.

#include <QDate>
#include <QString>
#include <QVariant>

namespace vrmx::report {

// A number in a display format of the printouts: "0.00", "#,##0.00",
// "\"￥\"#,##0.00", "\"￥\"#,##0.00;(\"￥\"#,##0.00)" and their kin.
//   0   a digit always shown          #   a digit shown only when significant
//   ,   thousands grouping            .   the decimal point
//   "…" or \c  printed unchanged      ;   separates the sections for
//   positive, negative and zero values; a negative value in a section of its
//   own prints without a minus sign, with a single section it gets a leading
//   minus ("-￥3.00"). Rounding is half away from zero on the value's
//   15-significant-digit decimal form, like fmt::f2; a value that rounds to
//   zero never shows a minus. A format without digit placeholders prints the
//   value's plain text.
QString formatNumber(double value, const QString& format);

// Whether a printed text is a figure: a number as the formats write it,
// digits with grouping commas and one decimal point, an optional leading
// minus or surrounding parentheses, an optional "￥" before the digits and
// "%" after them ("1,450.00", "-30", "(￥3.00)", "12.5%"). A figure too wide
// for its box is set as small as it needs, never cut.
bool isFigure(QStringView text);

// A date in the short form of the printouts and captions: "2024/3/5".
QString shortDate(const QDate& date);

// Whether a column holds dates ("日期", "开单日期"). SQLite hands dates back
// as 'YYYY-MM-DD' texts, so printouts and exports recognise them by name.
bool isDateColumn(const QString& name);

// The text a bound field or a sum shows: Null → empty; a date column's
// 'YYYY-MM-DD' text, or a QDate, in the short date form; a number (or a text
// holding one) in the format when there is one, else as plain number text;
// any other text as it is.
QString displayText(const QVariant& value, const QString& format, bool dateColumn);

// A value read as a number for sums and formats: numbers as they are, texts
// that hold a number ("12.50") as that number. False for Null and other text.
bool numberOf(const QVariant& value, double* out);

} // namespace vrmx::report
