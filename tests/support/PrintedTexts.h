#pragma once

// A printout read back as the user reads the paper: its lines with their
// blanks, where its words stand, and whether a long name stays on its row.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace vrmx::test {

// Names as long as real ones get: a customer of 38 characters, a goods name
// of 30, a goods code of 22.
inline const QString kLongCustomer = QStringLiteral("上海浦东新区张江高科技园区华信电子元器件进出口贸易有限公司第一分公司营业一部");
inline const QString kLongGoodsName = QStringLiteral("不锈钢内六角圆柱头螺钉 M6×20 A2-70 100只盒装");
inline const QString kLongGoodsCode = QStringLiteral("GB70-M6X20-A2-70-SS304");

// The text of a PDF's page as `pdftotext -layout` gives it, blanks kept.
QString pdfLayoutText(const QString& pdf, int page = 1);

// A word of a PDF's page and its box, in points from the page's top left.
struct PdfWord {
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString& pdf, int page = 1);

// Whether a PDF's cross-reference table holds: its offset after
// "startxref" points at "xref", and each object in use it lists at
// "N 0 obj". Empty when so, else the first fault.
QString crossReferenceFaults(const QString& pdf);

// Whether each of `names` stands on the one line of `text` (as pdfText gives
// it, blanks taken out) that holds `key`: whole, or its start ending in "…"
// with the rest of it on no other line (but one with the whole name). Empty
// when so, else what is wrong, with the text.
QString namesOnTheirRow(const QString& text, const QString& key, const QStringList& names);

} // namespace vrmx::test
