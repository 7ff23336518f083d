#pragma once

#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QString>

class QWidget;

namespace vrmx::test {

// Saves a picture of a widget as <name>.png into the folder named by the
// environment variable VRMX_SCREENSHOT_DIR; does nothing when it is not set.
// Works under the offscreen platform, so screenshots need no display.
void screenshot(QWidget* widget, const QString& name);

} // namespace vrmx::test
