#pragma once

// Text boxes take no more than their column holds (`ui::limitToColumn`).

#include <QString>

class QWidget;

namespace vrmx::ui {

// A text box (a QLineEdit, or the editable text of a QComboBox) takes no more
// characters than the column it is saved to holds (schema::textSize), so a
// long entry stops at the limit as it is typed or pasted instead of being
// refused at the save. A column without a limit leaves the box as it is.
// Every window calls this for its text boxes.
void limitToColumn(QWidget* box, const QString& table, const QString& column);

} // namespace vrmx::ui
