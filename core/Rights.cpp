/*
 * Looks the name up linearly in kRights, by exact spelling.
 */
#include "core/Rights.h"

namespace vrmx {

bool isRightColumn(const QString& name)
{
    for (const RightInfo& r : kRights)
        if (name == r.name())
            return true;
    return false;
}

} // namespace vrmx
