#pragma once

// `打印单据`: the print of every document window in one call.

#include "core/BusinessKind.h"

#include <QString>

class QWidget;

namespace vrmx::engine {
class DocumentWindow;
}

namespace vrmx::documents::ui {

// 打印 of every document window: prints the stored document `number` of
// `kind` through its layout (RP出入库单, RP销售单 or RP组装拆卸) in the modal
// preview, with the company name, the kind's title and captions, and returns
// when the preview is closed. An empty number prints nothing. Assembly and
// disassembly print the product header as `window`'s product boxes show it
// (txt品名规格, txt数量, txt单位, txt成本价: right after a save the unrounded
// cost the save computed); without a window, or one without those boxes, the
// stored product row. An error is shown under "错误提示" and leaves nothing
// open, so the next print works. True when the printout was shown.
//
//     void DocumentWindow::CMD打印_Click() { documents::ui::打印单据(m_kind, Txt单号->text(), this, this); }
bool 打印单据(const BusinessKind& kind, const QString& number, QWidget* parent,
             engine::DocumentWindow* window = nullptr);

} // namespace vrmx::documents::ui
