#pragma once

// A document window as the line routines and pick lists see it: the members
// they reach under the window's control names, handed to each routine, so
// that no routine works on a window it was not given.

#include "core/engine/LineGrid.h"

#include <QString>

namespace vrmx::engine {

// A text box of a document window as the line routines and pick lists see it.
class TextField {
public:
    virtual ~TextField() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
};

// The members through which the line routines and the pick lists reach a
// document window, under the control names every document window offers.
// There is no program-wide "current document window": each routine is handed
// the window it works for, so a window left open beside another (the
// assembly window) can never receive what was meant for the other.
//
// Members that only some windows offer return nullptr on the others.
class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;

    // Every document window.
    virtual LineGrid& MSF() = 0;              // the six-column line grid
    virtual TextField& TXT开单人() = 0;       // issuer
    virtual TextField& Txt金额() = 0;         // document total
    virtual TextField& Txt仓库() = 0;         // warehouse; a transfer's source
    virtual QString Caption() const = 0;      // e.g. "采购收货单"; the goods pick lists choose the price by it

    // Purchase, sales and the four borrowing and lending windows.
    virtual TextField* Txt对方单位() { return nullptr; }
    // The warehouse transfer: the destination.
    virtual TextField* Txt仓库2() { return nullptr; }
    // Assembly and disassembly: the product.
    virtual TextField* Txt货品编码() { return nullptr; }
    virtual TextField* txt品名规格() { return nullptr; }
    virtual TextField* txt单位() { return nullptr; }
    virtual TextField* txt成本价() { return nullptr; }
    virtual TextField* txt数量() { return nullptr; }
};

} // namespace vrmx::engine
