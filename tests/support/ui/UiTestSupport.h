#pragma once

#include "core/ui/Messages.h"
#include "support/TestDb.h"
