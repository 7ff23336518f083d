#pragma once

// The text layer of a PDF from Qt's writer mended, so that its text reads
// back as the characters printed.

#include <QByteArray>
#include <QHash>
#include <QList>

namespace vrmx::report {

// What the text layer of a PDF from Qt's writer is to name beyond what the
// writer's ToUnicode maps name. The writer names each glyph of a font by the
// lowest code point of the Basic Multilingual Plane that the face maps to
// it, and a glyph reached only from beyond that plane by nothing.
struct TextLayerRepair {
    // Code points the maps name in place of the characters printed (a
    // Kangxi radical for the ideograph sharing its glyph), and what to name
    // instead.
    QHash<char16_t, char16_t> instead;
    // Per face, by its PostScript name (the font's BaseFont in the file):
    // the characters outside the Basic Multilingual Plane printed in it, in
    // the order their glyphs were first drawn. The writer numbers a face's
    // glyphs in that order, so these name its glyphs the maps leave unnamed,
    // from the lowest number up.
    QHash<QByteArray, QList<char32_t>> unnamed;
};

// Mends the ToUnicode maps of a PDF written by Qt (an uncompressed map per
// font, one classic cross-reference table): targets in `instead` are
// renamed in place, and entries naming the `unnamed` characters are added,
// the stream lengths, the object offsets of the cross-reference table and
// its own offset moved to match. Returns whether it changed anything; a
// file not laid out so stays as it is.
bool repairTextLayer(QByteArray& pdf, const TextLayerRepair& repair);

// Whether a PDF is whole as Qt's writer lays it out: one classic
// cross-reference table found through startxref, every object in use
// beginning "N 0 obj" where the table says, the file ending in %%EOF. A file
// the writer could not finish (a full disk, a file-size limit) is not.
bool pdfIsWhole(const QByteArray& pdf);

} // namespace vrmx::report
