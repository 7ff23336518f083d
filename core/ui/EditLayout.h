#pragma once

// The browse and edit layouts of the list windows, switched with the focus
// kept where the keys expect it.

#include <QList>

class QWidget;

namespace vrmx::ui {

// The two layouts of a list window (the simple lists, the partners, the
// maintenance tool's users): browsing, the list and the browse buttons
// (添加 修改 删除 …); editing, the record's fields and the edit buttons
// (保存 取消), which take the browse buttons' place.
struct EditLayout {
    QWidget* list;
    QWidget* browseButtons;
    QWidget* editButtons;
    QList<QWidget*> fields; // the panels enabled only while editing
};

// Shows the edit layout (true) or the browse layout (false). What the new
// layout uses is enabled before what goes away is disabled, so Qt moves a
// focus that goes away into it. Back to browsing, a focus in a field or on an
// edit button goes to the list, as Enter on that button takes it there: a
// button pressed by its access key leaves the focus in a field, which Qt
// drops, moving it nowhere, when the field's panel is disabled.
void showEditLayout(const EditLayout& layout, bool editing);

} // namespace vrmx::ui
