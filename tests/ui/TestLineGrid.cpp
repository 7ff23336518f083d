// The line grid over a Qt table: the routines' row numbering, headings in the
// table's header, and the exact stored numbers behind the "0.00" cells until
// the user types over them.
#include "core/engine/LineRoutines.h"
#include "core/ui/engine/QtLineGrid.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

// The smallest document window: a total, a warehouse, an issuer and the grid.
class GridWindow : public QWidget, public DocumentWindow {
public:
    GridWindow()
        : table(new QTableWidget(this)), totalEdit(new QLineEdit(this)), warehouseEdit(new QLineEdit(this)),
          issuerEdit(new QLineEdit(this)), grid(table), total(totalEdit), warehouse(warehouseEdit),
          issuer(issuerEdit)
    {
        table->setObjectName(QStringLiteral("MSF"));
        totalEdit->setObjectName(QStringLiteral("Txt金额"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(warehouseEdit);
        layout->addWidget(table);
        layout->addWidget(issuerEdit);
        layout->addWidget(totalEdit);
        resize(720, 300);
        // The table has its size before the window shows, as a document
        // window's has: the grid fits its columns to it.
        layout->activate();
    }
    LineGrid& MSF() override { return grid; }
    TextField& TXT开单人() override { return issuer; }
    TextField& Txt金额() override { return total; }
    TextField& Txt仓库() override { return warehouse; }
    QString Caption() const override { return windowTitle(); }

    QTableWidget* table;
    QLineEdit *totalEdit, *warehouseEdit, *issuerEdit;
    ui::QtLineGrid grid;
    ui::QtTextField total, warehouse, issuer;
};

void stored(TestDb& t)
{
    const QString w = QStringLiteral("一号仓");
    t.warehouse(w);
    t.goods(QStringLiteral("A"), QStringLiteral("螺丝 M3×8"));
    t.goods(QStringLiteral("B"), QStringLiteral("垫圈"), QString());
    t.document(QStringLiteral("CG-2024-03-07-0001"), QDate(2024, 3, 7), w, QStringLiteral("采购收货"),
               QStringLiteral("入库"), QStringLiteral("供应商"),
               {{QStringLiteral("A"), 3.3333, 1.23456, 4.12}, {QStringLiteral("B"), 12.5, 3, 37.5}});
}

} // namespace

class TestLineGrid : public QObject {
    Q_OBJECT
private slots:
    void headingsAndRows()
    {
        GridWindow w;
        Init表格(w);
        QCOMPARE(w.table->rowCount(), 0);
        QCOMPARE(w.grid.rows(), 1);
        QCOMPARE(w.table->columnCount(), 6);
        QCOMPARE(w.table->horizontalHeaderItem(3)->text(), QStringLiteral("单价"));
        QCOMPARE(w.grid.text(0, 0), QStringLiteral("货品编码"));
        QCOMPARE(w.table->columnWidth(1), 3500 / 15);
        QCOMPARE(w.grid.colWidth(0), 1800);
        QVERIFY(w.issuerEdit->isReadOnly());
        w.grid.addRow();
        w.grid.setText(1, 0, QStringLiteral("A"));
        QCOMPARE(w.table->item(0, 0)->text(), QStringLiteral("A"));
        w.grid.setCurrentRow(1);
        QCOMPARE(w.grid.currentRow(), 1);
        QCOMPARE(w.table->currentRow(), 0);
    }

    void exactValuesFollowTheirRows()
    {
        TestDb t;
        stored(t);
        GridWindow w;
        Init表格(w);
        Fill明细(w, QStringLiteral("CG-2024-03-07-0001"));
        QCOMPARE(w.grid.rows(), 3);
        QCOMPARE(w.table->item(0, 3)->text(), QStringLiteral("3.33"));
        QCOMPARE(w.table->item(0, 4)->text(), QStringLiteral("1.23"));
        QCOMPARE(w.table->item(1, 5)->text(), QStringLiteral("37.50"));
        QCOMPARE(w.totalEdit->text(), QStringLiteral("41.62"));
        QCOMPARE(*linesOf(w.grid)[0].quantity, 1.23456);
        // Removing the first line moves the second, with what it keeps, up.
        w.grid.addRow();
        w.grid.setStoredNumber(3, 4, 7.125);
        w.grid.removeRow(1);
        QCOMPARE(w.grid.rows(), 3);
        QCOMPARE(w.grid.text(1, 0), QStringLiteral("B"));
        QCOMPARE(*w.grid.value(2, 4), 7.125);
        QCOMPARE(w.grid.text(2, 4), QStringLiteral("7.13"));
        screenshot(&w, QStringLiteral("line_grid"));
    }

    // The user types into a cell through the table's own editor: the typed
    // number counts from then on.
    void typingReplacesTheStoredNumber()
    {
        TestDb t;
        stored(t);
        GridWindow w;
        Init表格(w);
        Fill明细(w, QStringLiteral("CG-2024-03-07-0001"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.table->setCurrentCell(0, 4);
        w.table->editItem(w.table->item(0, 4));
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("2.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(w.table->item(0, 4)->text(), QStringLiteral("2.5"));
        const std::vector<DocLine> lines = linesOf(w.grid);
        QCOMPARE(*lines[0].quantity, 2.5);
        QCOMPARE(*lines[0].price, 3.3333);  // untouched cells keep theirs
        // Editing back to the shown text does not bring the old number back.
        w.grid.setText(1, 4, QStringLiteral("1.23"));
        QCOMPARE(*w.grid.value(1, 4), 1.23);
    }

    // The grid widens a column to its figure, and the table and the grid may
    // be taken down in either order.
    void tableAndGridGoInEitherOrder_data()
    {
        QTest::addColumn<bool>("tableFirst");
        QTest::newRow("table first") << true;
        QTest::newRow("grid first") << false;
    }
    void tableAndGridGoInEitherOrder()
    {
        QFETCH(bool, tableFirst);
        auto* table = new QTableWidget;
        auto grid = std::make_unique<ui::QtLineGrid>(table);
        grid->setCols(2);
        grid->setRows(2);
        grid->setColWidth(0, 600);
        grid->setColWidth(1, 600);
        grid->setText(1, 0, QStringLiteral("123456789012.34"));
        QVERIFY(table->columnWidth(0) > 600 / 15);
        if (tableFirst) {
            delete table;
            grid.reset();
        } else {
            grid.reset();
            table->item(0, 0)->setText(QStringLiteral("1"));
            delete table;
        }
    }

    void departmentCombo()
    {
        QComboBox combo;
        combo.setEditable(true);
        ui::QtTextField field(&combo);
        field.setText(QStringLiteral("车间'一"));
        QCOMPARE(field.text(), QStringLiteral("车间'一"));
        field.setReadOnly(true);
        QVERIFY(combo.lineEdit()->isReadOnly());
    }
};

QTEST_MAIN(TestLineGrid)
#include "TestLineGrid.moc"
