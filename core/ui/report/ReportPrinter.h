#pragma once

#include "core/report/Layout.h"
#include "core/report/ReportSource.h"

#include <QFont>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace vrmx::report {

// The installed face for a layout's font: "宋体" prints in Noto Serif CJK,
// "楷体_GB2312" in AR PL UKai; other names are taken as they are.
QFont mapFont(const FontSpec& spec);

// A4, portrait unless the layout is wider than portrait A4 takes with 4 mm
// side margins, then landscape; the layout centred across the page.
void setUpPrinter(QPrinter& printer, const Layout& layout);

// Prints a layout with its rows onto the printer's pages in two passes: the
// first lays the bands out on pages (so "%P" knows the number of pages), the
// second paints them. Returns the number of pages. Throws
// std::invalid_argument for a field naming a column the rows lack. A PDF
// file it writes (the printer's output file, as writePdf and the print
// dialog's "print to file" set it) is written whole or not at all
// (PdfFile): painted into a work file, its text layer mended to name the
// characters printed (repairTextLayer), and put in the place of the file
// (the one a link names) once whole and on the disk; the printer keeps its
// output file name. When it cannot be written, a file of that name stays as
// it was and a RefusalError tells the user which file and why.
int printReport(QPrinter& printer, const Layout& layout, const std::shared_ptr<const ReportData>& data);

// The same print written to a PDF file, whole or not at all, as above.
int writePdf(const Layout& layout, const std::shared_ptr<const ReportData>& data, const QString& path);

} // namespace vrmx::report
