/*
 * Prints one stored document through the modal report preview: the product header when the kind
 * has one, the document's lines, and a layout carrying the company name, with the print job named
 * after the document number; any std::exception along the way is shown to the user and turns into
 * false.
 */
#include "documents/ui/print/PrintDocument.h"

#include "core/Session.h"
#include "core/engine/DocumentWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportPreview.h"
#include "documents/report/DocumentPrint.h"

namespace vrmx::documents::ui {

namespace {

ProductBoxes productOf(engine::DocumentWindow* window, const QString& number)
{
    // All four product boxes must exist; if any one is missing, the header falls back to the
    // stored product row.
    if (window && window->txt品名规格() && window->txt数量() && window->txt单位() && window->txt成本价())
        return ProductBoxes{window->txt品名规格()->text(), window->txt数量()->text(), window->txt单位()->text(),
                            window->txt成本价()->text()};
    return storedProductBoxes(number);
}

} // namespace

bool 打印单据(const BusinessKind& kind, const QString& number, QWidget* parent, engine::DocumentWindow* window)
{
    if (number.isEmpty())
        return false;
    try {
        const ProductBoxes product = kind.hasProductRow() ? productOf(window, number) : ProductBoxes{};
        const report::Recordset lines = openDocument(kind, number);
        report::Layout rp = documentLayout(kind, Session::app().GSname, product);
        rp.setJobName(rp.jobName() + u' ' + number);
        report::Show报表(rp, documentData(lines, number), parent);
        return true;
    } catch (const std::exception& e) {
        vrmx::ui::showError(e, parent);
        return false;
    }
}

} // namespace vrmx::documents::ui
