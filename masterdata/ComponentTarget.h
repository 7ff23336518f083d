#pragma once

#include <QString>
#include <QStringList>

namespace vrmx::masterdata {

// What the component pick list (frm组成部件列表) needs of the goods editor,
// which opens it as a modal child dialog: the pick list finds the editor as
// its parent widget (dynamic_cast<ComponentTarget*>(parentWidget())).
class ComponentTarget {
public:
    virtual ~ComponentTarget() = default;
    // The text of the editor's code box (Text1(0)); the list leaves this item
    // out and refuses it ("货品不能组装自己！").
    virtual QString goodsCode() const = 0;
    // Column 0 of every row of the component grid MSF2 (a code already there
    // is refused with its name and "已经加入！").
    virtual QStringList componentCodes() const = 0;
    // Writes a picked component into the grid's current row: code, 品名规格,
    // unit, and quantity "1" (a new row when none is current).
    virtual void setCurrentComponent(const QString& code, const QString& name, const QString& unit) = 0;
};

} // namespace vrmx::masterdata
