#pragma once

// Clearing business data. Each is one transaction on the open database: all
// of it is done, or nothing (another program writing to the file makes it
// fail with "database is locked").

namespace vrmx::maint {

// Period close: deletes every document — headers, lines and the product rows
// of assemblies and disassemblies — and carries each warehouse's current
// stock of a goods item into its opening stock and the goods item's average
// cost (0 when it has none) into the opening cost of each of its warehouse
// rows. The goods' total stock and average cost stay as they are.
void clearDocuments();

// Deletes every document and every goods item with its warehouse rows and
// components.
void clearGoods();

} // namespace vrmx::maint
