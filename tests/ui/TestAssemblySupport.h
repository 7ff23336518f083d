#pragma once

// The assembly and disassembly windows under test: a product with its bill
// of materials in stock, pick lists that answer as the user would, and the
// steps of entering a product.

#include "TestDocumentSupport.h"

#include "documents/ui/AssemblyDialog.h"

#include <QApplication>

namespace vrmx::test::docs {

using documents::ui::AssemblyDialog;
using AsmWin = DocWinOf<AssemblyDialog>;

inline const QString Dong = u"东仓"_s;
inline const QString Xi = u"西仓"_s;
inline const QString Assembly = u"货品组装"_s;
inline const QString Disassembly = u"货品拆卸"_s;

// The product P "组合柜" of two components (2 门板 at 10, 0.5 螺钉 at 3,
// the screw without a unit), the product E without components, the goods
// item G and a supplier; stock in 东仓: 20 门板, 10 螺钉, 2 组合柜 (at 20),
// 5 胶水; nothing in 西仓.
inline void products(TestDb& t)
{
    t.warehouse(Dong);
    t.warehouse(Xi);
    t.goods(u"P"_s, u"组合柜"_s, u"套"_s);
    t.goods(u"E"_s, u"空柜"_s, u"个"_s);
    t.goods(u"C1"_s, u"门板"_s, u"块"_s);
    t.goods(u"C2"_s, u"螺钉"_s, QString());
    t.goods(u"G"_s, u"胶水"_s, u"瓶"_s);
    t.partner(u"甲供应商"_s, u"供应商"_s);
    db::exec(u"UPDATE 货品资料 SET 组装 = 1 WHERE 货品编码 IN ('P', 'E')"_s);
    db::exec(u"INSERT INTO 货品组成 VALUES ('P', 'C1', 2), ('P', 'C2', 0.5)"_s);
    const struct {
        const char16_t* code;
        double stock;
        double cost;
    } rows[] = {{u"P", 2, 20}, {u"E", 0, 0}, {u"C1", 20, 10}, {u"C2", 10, 3}, {u"G", 5, 4}};
    for (const auto& r : rows) {
        const QString code = QString::fromUtf16(r.code);
        t.stock(Dong, code, r.stock, r.cost, r.stock);
        t.stock(Xi, code, 0, 0, 0);
        db::exec(u"UPDATE 货品资料 SET 库存均价 = ?, 总库存量 = ? WHERE 货品编码 = ?"_s, {r.cost, r.stock, code});
    }
}

// A fixture database with the products, messages recorded and every pick
// list answered with `choice`.
struct Bench {
    Bench()
    {
        products(t);
        modals.onModal = [this](QWidget* w) { listed = pickIn(w, choice); };
    }
    TestDb t;
    ui::MessageRecorder r;
    ui::ModalRecorder modals;
    QString choice;
    QStringList listed;
};

// A new document in `warehouse` with product `code` picked through 选择货品.
inline void start(AsmWin& d, Bench& b, const QString& warehouse, const QString& code)
{
    d.click(u"CMD新增"_s);
    d.w.Txt仓库().setText(warehouse);
    b.choice = code;
    d.click(u"Command2"_s);
}

// Types into the quantity box and leaves it with `key` (Tab or Enter).
inline void typeQuantity(AsmWin& d, const QString& text, Qt::Key key = Qt::Key_Tab)
{
    QLineEdit* q = d.box(u"txt数量"_s);
    d.clickOn(q);
    QCOMPARE(QApplication::focusWidget(), q);
    q->selectAll();
    QTest::keyClick(q, Qt::Key_Delete);
    QTest::keyClicks(q, text);
    QTest::keyClick(q, key);
}

// Txt货品编码, txt品名规格, txt单位, txt成本价, txt数量 as shown.
inline QStringList product(AsmWin& d)
{
    QStringList texts;
    for (const char* name : {"Txt货品编码", "txt品名规格", "txt单位", "txt成本价", "txt数量"})
        texts << d.box(QString::fromUtf8(name))->text();
    return texts;
}

inline QStringList row(AsmWin& d, int r)
{
    QStringList cells;
    for (int c = 0; c < 6; ++c)
        cells << d.cell(r, c);
    return cells;
}

inline QString focusName()
{
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

} // namespace vrmx::test::docs
