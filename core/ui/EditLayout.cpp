/*
 * Switches a list window between editing and browsing. Each branch enables what the new layout
 * uses before it hides or disables what the old one used.
 */
#include "core/ui/EditLayout.h"

#include "core/ui/PanelFocus.h"

#include <QWidget>

namespace vrmx::ui {

void showEditLayout(const EditLayout& layout, bool editing)
{
    if (editing) {
        for (QWidget* panel : layout.fields)
            panel->setEnabled(true);
        layout.editButtons->setVisible(true);
        layout.browseButtons->setVisible(false);
        layout.list->setEnabled(false);
        return;
    }
    layout.list->setEnabled(true);
    // This runs after the list is enabled and before the edit buttons and fields go away, so a
    // focus there still has somewhere to move.
    moveFocusOutOf(QList<QWidget*> { layout.editButtons } + layout.fields, layout.list);
    layout.browseButtons->setVisible(true);
    layout.editButtons->setVisible(false);
    for (QWidget* panel : layout.fields)
        panel->setEnabled(false);
}

} // namespace vrmx::ui
