#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace vrmx::masterdata::ui {

// A rectangle of a layout in twips (left, top, width, height).
struct Twips {
    int left = 0, top = 0, width = 0, height = 0;
};

// One filter row: label "Label<n>" and text box "Text<n>".
struct PickFilterRow {
    const char16_t* label;
    Twips labelBox;
    Twips textBox;
};

struct PickListColumn {
    const char16_t* heading;
    int width; // twips
};

// What differs between the six pick lists' windows: one row of a table per
// list, all drawn by PickListWindow.
struct PickListForm {
    const char16_t* nameText; // objectName, e.g. "frm所有货品"
    const char16_t* captionText; // window caption
    int width, height; // client area, twips
    std::span<const PickFilterRow> filters; // none or Text1 … Text3
    Twips frame; // "Frame1" around the filters (relative placement); width 0: none
    bool grid; // the grid "MSF" (coloured cells, grid lines); else the list view "ListView1"
    Twips list;
    std::span<const PickListColumn> columns;
    const char16_t* pickName; // "CMDOK" or "Command1"
    Twips pickBox;
    const char16_t* closeCaption; // of "Command2"
    Twips closeBox;
    // The pick button is drawn as the window's default one (Enter picks in
    // every list, and Esc closes every list, whatever this says).
    bool pickDrawnAsDefault;
    // A box emptied by the user re-runs its filter; otherwise it leaves the list alone.
    bool emptyBoxFilters;
    // Control names in tab order, separated by blanks.
    const char16_t* tabOrderText;

    QString name() const { return QString::fromUtf16(nameText); }
    QString caption() const { return QString::fromUtf16(captionText); }
    QStringList tabOrder() const;
};

namespace pickforms {
const PickListForm& warehouses(); // frm仓库列表
const PickListForm& partners(); // frm来往单位列表
const PickListForm& allGoods(); // frm所有货品
const PickListForm& warehouseGoods(); // frm分仓货品
const PickListForm& components(); // frm组成部件列表
const PickListForm& products(); // frm选择组装拆卸货品
} // namespace pickforms

} // namespace vrmx::masterdata::ui
