#pragma once

// `attempt()`: a tool operation under the wait cursor and the busy window,
// its failure shown in the tool's words.

#include "core/Refusal.h"

#include <QString>

#include <functional>

class QWidget;

namespace vrmx::maint::ui {

// The product's title, which the tool's failures and most of its reports
// carry (toolTitle() in MaintenanceWindows.h is the tool's own).
const QString& productTitle(); // "Velmora库管"

// Runs an operation of the tool with the wait cursor up and the busy window
// saying `busy` ("正在压缩数据库，请稍候……") centred on `parent`'s window, both
// shown (the windows repainted) before the operation starts and gone before
// the message that ends it; the tool's windows take nothing meanwhile
// (BusyScope). A failure shows its description (after `lead`, when given, on
// a line of its own) with `icon` under productTitle() and returns false;
// another program writing to the file is told as an operation that did not
// complete, with nothing typed to keep (Database::OperationWithoutInput).
bool attempt(QWidget* parent, MsgIcon icon, const QString& busy, const std::function<void()>& operation,
    const QString& lead = {});

} // namespace vrmx::maint::ui
