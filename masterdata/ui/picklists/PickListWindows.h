#pragma once

// How a document window opens its pick lists, and their registration by
// name.

#include "core/BusinessKind.h"
#include "core/engine/DocumentWindow.h"

#include <QString>

namespace vrmx::ui {
class WindowRegistry;
}

// How a document window opens its pick lists. Each function shows its list
// modally over the window it is handed (its parent when the window is a
// widget) and returns when the list has closed; the list writes its choice
// straight into that window. Nothing is returned and no "current document
// window" exists: the list writes where it was told.
namespace vrmx::masterdata::ui {

// frm仓库列表: the warehouses the logged-in user may work in; the choice goes
// into Txt仓库, or into Txt仓库2 when `TC` (the transfer's destination button).
void show仓库列表(engine::DocumentWindow& window, bool TC = false);

// frm来往单位列表: the partners of the kind's counterparty (Supplier:
// suppliers and others, Customer: customers and others, anything else: all
// partners); the choice goes into Txt对方单位.
void show来往单位列表(engine::DocumentWindow& window, Counterparty partners);

// frm所有货品: every goods item; each pick fills the grid's current line
// with code, name, unit and the kind's default price ("0.00"), then moves to
// the row below. Stays open for further picks.
void show所有货品(engine::DocumentWindow& window);

// frm分仓货品: the goods held in `warehouse` (the document's Txt仓库), only
// those with stock above zero unless negative stock is allowed; picks as
// frm所有货品, the price written as stored.
void show分仓货品(engine::DocumentWindow& window, const QString& warehouse);

// frm选择组装拆卸货品: the assemblable goods; the pick sets the product
// fields, quantity 1, and replaces the lines by the product's components.
void show选择组装拆卸货品(engine::DocumentWindow& window);

// Registers the six lists by name. A list created through the registry
// writes into its parent: a document window (engine::DocumentWindow) for
// the five document lists, the goods editor (ComponentTarget) for
// frm组成部件列表. What the opener sets as properties before showing it:
// "TC" (bool) on frm仓库列表, "warehouse" (text) on frm分仓货品 (without it
// the parent's Txt仓库), "partners" (int, a Counterparty) on frm来往单位列表
// (without it the counterparty of the parent's kind, found by its caption).
void registerPickLists(vrmx::ui::WindowRegistry& registry);

} // namespace vrmx::masterdata::ui
