// Linked into every window test as an object file, so that it is never left
// out: the tests' application gets the programs' conventions (Chinese locale
// and Qt texts, Enter on a focused button) before the first window shows, and
// the windows under test look and answer as the user sees them.
#include "core/ui/Conventions.h"

#include <QCoreApplication>

namespace {

void setUp()
{
    vrmx::ui::setUpConventions();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(setUp)
