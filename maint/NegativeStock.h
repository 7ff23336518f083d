#pragma once

#include <optional>

namespace vrmx::maint {

// The property 允许负库存 of the open database (a row of 数据库属性).
// nullopt when the database has no such property (one not yet upgraded).
std::optional<bool> negativeStockAllowed();

// Stores the property and reads it back: the value now stored, or nullopt
// when the database has no such property, which is then not created.
// Errors of the database (another program writing) are DbErrors.
std::optional<bool> allowNegativeStock(bool allow);

} // namespace vrmx::maint
