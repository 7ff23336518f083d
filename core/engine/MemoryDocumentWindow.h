#pragma once

// A document window without widgets, for code that runs without windows
// and for tests: every member the line routines and pick lists reach.

#include "core/engine/DocumentWindow.h"
#include "core/engine/MemoryLineGrid.h"

namespace vrmx::engine {

// A text box held in memory.
class MemoryTextField : public TextField {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }
    void setReadOnly(bool readOnly) override { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

private:
    QString m_text;
    bool m_readOnly = false;
};

// A document window without widgets: every member of DocumentWindow, the
// optional ones included, for code that runs without a screen and for tests.
class MemoryDocumentWindow : public DocumentWindow {
public:
    explicit MemoryDocumentWindow(const QString& caption = QString()) : caption(caption) {}

    LineGrid& MSF() override { return grid; }
    TextField& TXT开单人() override { return issuer; }
    TextField& Txt金额() override { return total; }
    TextField& Txt仓库() override { return warehouse; }
    QString Caption() const override { return caption; }
    TextField* Txt对方单位() override { return &partner; }
    TextField* Txt仓库2() override { return &destination; }
    TextField* Txt货品编码() override { return &productCode; }
    TextField* txt品名规格() override { return &productName; }
    TextField* txt单位() override { return &productUnit; }
    TextField* txt成本价() override { return &productCost; }
    TextField* txt数量() override { return &productQuantity; }

    QString caption;
    MemoryLineGrid grid;
    MemoryTextField issuer, total, warehouse, partner, destination;
    MemoryTextField productCode, productName, productUnit, productCost, productQuantity;
};

} // namespace vrmx::engine
