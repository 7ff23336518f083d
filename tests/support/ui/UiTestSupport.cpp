// Helpers shared by the window tests live here.
#include "support/ui/UiTestSupport.h"
