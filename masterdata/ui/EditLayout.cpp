/*
 * Switches a master-data window between editing, where the field panels and edit buttons are
 * active and the list is disabled, and browsing, which is the reverse. When leaving editing, the
 * focus is first moved to the list if it sat in a panel or on an edit button.
 */
#include "masterdata/ui/EditLayout.h"

#include <QApplication>
#include <QWidget>

namespace vrmx::masterdata::ui {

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
    // The focus is moved only if it is about to be lost, that is, if it lies in a panel or among
    // the edit buttons that this call disables or hides.
    QWidget* focus = QApplication::focusWidget();
    bool focusGoes = focus && layout.editButtons->isAncestorOf(focus);
    for (QWidget* panel : layout.fields)
        focusGoes = focusGoes || (focus && panel->isAncestorOf(focus));
    // The list is enabled before it takes the focus, and the panels are disabled only after that.
    // Disabling the focused widget first would pass the focus to some other control.
    layout.list->setEnabled(true);
    if (focusGoes)
        layout.list->setFocus(Qt::TabFocusReason);
    layout.browseButtons->setVisible(true);
    layout.editButtons->setVisible(false);
    for (QWidget* panel : layout.fields)
        panel->setEnabled(false);
}

} // namespace vrmx::masterdata::ui
