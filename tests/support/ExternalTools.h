#pragma once

// Programs a test runs: any program to its end, and the PDF tools that read
// printouts back.

#include <QString>
#include <QStringList>

namespace vrmx::test {

// Runs a program to its end and returns what it printed. A program that
// fails, or does not end within two minutes (reading a large workbook back
// on a busy machine takes most of one), ends the test program with its error
// output.
QString runProgram(const QString& program, const QStringList& args);

// The text of a PDF (pages apart by "\f"), or of its page `page` (counted
// from 1), every line with its blanks taken out, so that a caption and its
// value read as one word: "供货单位：宏达五金厂".
QString pdfText(const QString& pdf, int page = 0);
// The number of pages of a PDF.
int pdfPages(const QString& pdf);
// The pages of a PDF as PNGs at `resolution` dots an inch for looking at,
// <name>-N.png (or <name>.png of the first page alone) in the folder named by
// VRMX_SCREENSHOT_DIR; nothing when it is not set.
void pdfPictures(const QString& pdf, const QString& name, int resolution, bool firstPageOnly = false);

} // namespace vrmx::test
