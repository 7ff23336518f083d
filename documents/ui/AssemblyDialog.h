#pragma once

// Assembly and disassembly, one class over the document template through its
// hooks.

#include "core/ui/WindowRegistry.h"
#include "documents/ProductHeader.h"
#include "documents/ui/DocumentDialog.h"

namespace vrmx::documents::ui {

// The assembly (frm组装单) and disassembly (frm拆卸单) windows: the document
// template with a product header — the product (chosen only through the
// product list, Command2 "选择货品"), its quantity and unit cost — whose bill
// of materials gives the lines. Leaving the quantity box rebuilds the lines
// for the quantity; the save hands the product to the save service and shows
// the unrounded unit cost it computed until the user pages. What the twins
// do differently comes from their row of productForms().
//
// The assembly window stays open beside the main window; asked for modally
// while it is open (the document search, having set SDH), it comes to the
// front and, in browse, shows the document its SDH names.
class AssemblyDialog : public DocumentDialog, public vrmx::ui::ReshownWindow {
public:
    explicit AssemblyDialog(const BusinessKind& kind, QWidget* parent = nullptr);
    ~AssemblyDialog() override;

    // Appends the components of product ZZhp for ZZSL products to the grid
    // (callers empty it first).
    void getBJhpMX(const QString& ZZhp, double ZZSL);
    // Shows the product row of document dh in the product header.
    void Fill组装货品记录(const QString& dh);

    // engine::DocumentWindow: the product header.
    engine::TextField* Txt货品编码() override { return m_codeField.get(); }
    engine::TextField* txt品名规格() override { return m_nameField.get(); }
    engine::TextField* txt单位() override { return m_unitField.get(); }
    engine::TextField* txt成本价() override { return m_costField.get(); }
    engine::TextField* txt数量() override { return m_quantityField.get(); }

    // vrmx::ui::ReshownWindow
    void reshown() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void showStored(const QString& number) override;
    void startNew() override;
    void startEdit() override;
    bool mayPickGoods() override;
    void gather(engine::SaveRequest& request) override;
    void saved(const engine::SaveResult& result) override;

private:
    void buildProductHeader();
    void showProduct(const StoredProduct& product);
    // The quantity box's check before the focus leaves it; false keeps it there.
    bool quantityLeave();
    void txt数量_LostFocus();
    void Command2_Click();

    const ProductForm& m_product;
    QLineEdit* m_code = nullptr;      // Txt货品编码
    QLineEdit* m_name = nullptr;      // txt品名规格
    QLineEdit* m_unit = nullptr;      // txt单位
    QLineEdit* m_cost = nullptr;      // txt成本价
    QLineEdit* m_quantity = nullptr;  // txt数量
    std::unique_ptr<vrmx::ui::QtTextField> m_codeField;
    std::unique_ptr<vrmx::ui::QtTextField> m_nameField;
    std::unique_ptr<vrmx::ui::QtTextField> m_unitField;
    std::unique_ptr<vrmx::ui::QtTextField> m_costField;
    std::unique_ptr<vrmx::ui::QtTextField> m_quantityField;
};

} // namespace vrmx::documents::ui
