/*
 * Finds the box's line edit, its own or the combo box's, and caps its length at the column's
 * schema size when that size is positive.
 */
#include "core/ui/TextLimits.h"

#include "core/Schema.h"

#include <QComboBox>
#include <QLineEdit>

namespace vrmx::ui {

void limitToColumn(QWidget* box, const QString& table, const QString& column)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        edit = combo->lineEdit();
    const int size = schema::textSize(table, column);
    if (edit && size > 0)
        edit->setMaxLength(size);
}

} // namespace vrmx::ui
