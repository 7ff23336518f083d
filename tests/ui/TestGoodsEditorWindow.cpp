/*
 * Qt Test cases that drive the goods editor window, in its add and edit modes, through clicks,
 * typed keys and direct widget calls, then check the window state and the database rows left
 * behind. Each slot builds a fresh test database, fills it with `fixture`, opens an `Editor`, and
 * reads the messages shown through a `MessageRecorder` and any pick lists through a
 * `ModalRecorder`. `Editor` finds controls by object name and sends keys to whichever control
 * holds the focus, so most keyboard tests only pass if the window's focus order is exactly as
 * expected. Hooks for the statement runner and the picture chooser are set inside a test and
 * cleared before it ends, so later tests do not see them.
 */
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Startup.h"
#include "core/ui/Modal.h"
#include "masterdata/ComponentTarget.h"
#include "masterdata/Goods.h"
#include "masterdata/ui/GoodsEditor.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx;
using namespace vrmx::masterdata;
using vrmx::masterdata::ui::GoodsEditor;
using vrmx::test::last;
using vrmx::test::rows;
using vrmx::ui::MessageRecorder;

namespace {

// Warehouses 甲 乙 丙, parts P1 and P2, and item A made of them, with stock in 甲 and 乙.
void fixture(test::TestDb& t)
{
    // Three warehouses, so the stock grid has three rows in the order 甲, 乙, 丙; the tests read the
    // grid's columns in that order.
    for (const char* w : {"甲", "乙", "丙"})
        t.warehouse(QString::fromUtf8(w));
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('五金')"));
    db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('个')"));
    t.goods(QStringLiteral("P1"), QStringLiteral("零件一"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("P2"), QStringLiteral("零件二"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    // A is saved through `saveGoods` with both components and one stock line per warehouse, so
    // edit-mode tests open a complete record. Later expectations rest on these numbers: P1 ×2, P2
    // ×1, stock 4, 6 and 0, average cost 2.
    GoodsSave s;
    s.record.code = QStringLiteral("A");
    s.record.name = QStringLiteral("组件");
    s.record.category = QStringLiteral("五金");
    s.record.assembled = true;
    s.record.averageCost = Money::fromDouble(2);
    s.components = std::vector<ComponentLine>{{QStringLiteral("P1"), {}, {}, 2}, {QStringLiteral("P2"), {}, {}, 1}};
    s.stock = std::vector<StockLine>{{QStringLiteral("甲"), 4}, {QStringLiteral("乙"), 6}, {QStringLiteral("丙"), 0}};
    saveGoods(s);
}

// Test wrapper around a shown `GoodsEditor`. Controls are looked up by object name through `get`,
// and keys go to the control that has the focus, as a user's keys would.
struct Editor : test::ShownWindow<GoodsEditor> {
    Editor(GoodsEditor::Mode mode, const QString& code = QString()) : ShownWindow(mode, code) {}
    // Header text boxes are named Text1_0, Text1_1 and so on; the tests use 0 for the code, 2 for
    // the name, 3 to 5 for prices and the average cost, and 6 and 7 for the upper and lower stock
    // limits.
    QLineEdit* text(int i) { return get<QLineEdit>(qPrintable(QStringLiteral("Text1_%1").arg(i))); }
    QTableWidget* stock() { return get<QTableWidget>("MSF"); }
    QTableWidget* components() { return get<QTableWidget>("MSF2"); }
    // Returns one column's texts from top to bottom, with an empty string for each row that has no
    // item, so a `QStringList` comparison also checks the row count.
    QStringList column(QTableWidget* grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return out;
    }
    // Creates an item first if the cell has none, because `visualItemRect` needs an item to give
    // the cell's position for the click.
    void clickCell(QTableWidget* grid, int row, int column)
    {
        QTableWidgetItem* item = grid->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, column, item);
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
    }
    // Types into a grid cell through its editor and presses Enter.
    void typeCell(QTableWidget* grid, const char* editor, int row, int column, const QString& value)
    {
        clickCell(grid, row, column);
        auto* box = get<QLineEdit>(editor);
        // The click must have opened the named in-cell editor; if it did not, QVERIFY returns from
        // this helper and the value is never typed.
        QVERIFY(box->isVisible());
        // Selecting all before inserting replaces the cell's previous text instead of adding to
        // it, for example "0" becoming "10" and not "010".
        box->selectAll();
        box->insert(value);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The keys as the user presses them: to the control that has the focus.
    QString focused() const { return w.focusWidget() ? w.focusWidget()->objectName() : QString(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever control currently holds the focus, so a wrong focus order shows
        // up as a failed comparison later, not as an error here.
        QTest::keyClick(w.focusWidget(), Qt::Key(key), modifiers);
    }
    void type(const QString& text) { typeInto(&w, text); }
    // Typed characters, Chinese ones too (as an input method hands them
    // over), each to the control that has the focus when it comes.
    static void typeInto(QWidget* window, const QString& text) { vrmx::test::typeCharacters(window, text); }
};

// The names of the controls that take the focus while it lives.
struct FocusTrail : QObject {
    // The filter is installed on the whole application, so focus changes in pick lists and in-cell
    // editors are recorded as well as those in the editor window.
    FocusTrail() { qApp->installEventFilter(this); }
    ~FocusTrail() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only widgets are recorded. Each FocusIn adds one entry, so a control that takes the
        // focus twice appears twice.
        if (event->type() == QEvent::FocusIn && watched->isWidgetType())
            names << watched->objectName();
        // Returning false lets every event go on to its target; the trail watches but never stops
        // an event.
        return false;
    }
    QStringList names;
};

// A pick list in the user's hands: the keys go to its focused control.
void pressIn(QWidget* window, int key)
{
    // Keys go to the pick list's own focused control, not to the editor, because the list runs as
    // a separate modal window.
    QTest::keyClick(window->focusWidget(), Qt::Key(key));
}

} // namespace

class TestGoodsEditorWindow : public QObject {
    Q_OBJECT
private slots:
    // Applies the application's appearance and registers its windows once, before any test runs,
    // so windows and screenshots look as they do in the application.
    void initTestCase()
    {
        vrmx::ui::applyAppearance();
        test::registerAllWindows();
    }
    // Before each test the session user is the administrator, so the test that switches to a
    // restricted user does not affect the tests after it.
    void init() { Session::app().YHname = Session::adminName(); }

    // Add mode: the stock grid starts at 0 for each warehouse, its column is headed as opening
    // stock, and the first warehouse is the default. Saving writes one stock row per warehouse.
    void newItemWithOpeningStock()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        QCOMPARE(e.w.windowTitle(), QStringLiteral("货品资料添加"));
        QVERIFY(!e.get("CmdReset")->isVisible());
        QVERIFY(e.get("CmdAppend")->isVisible());
        QVERIFY(e.w.QCflag());
        QCOMPARE(e.column(e.stock(), 0), (QStringList{"甲", "乙", "丙"}));
        QCOMPARE(e.column(e.stock(), 1), (QStringList{"0", "0", "0"}));
        QCOMPARE(e.stock()->horizontalHeaderItem(1)->text(), QStringLiteral("     期初库存量"));
        QCOMPARE(e.get<QComboBox>("Cmb默认仓库")->currentText(), QStringLiteral("甲"));

        // The apostrophe in N'1 checks that the code is quoted correctly on save; the checking
        // queries below escape it as 'N''1'.
        e.text(0)->setText(QStringLiteral("N'1"));
        e.text(2)->setText(QStringLiteral("新货品"));
        // Field 5 holds the average cost; the 2.5 typed here becomes the opening price on every
        // warehouse row.
        e.text(5)->setText(QStringLiteral("2.5"));
        e.typeCell(e.stock(), "txt库存量", 0, 1, QStringLiteral("10"));
        e.typeCell(e.stock(), "txt库存量", 2, 1, QStringLiteral("5"));
        QCOMPARE(e.column(e.stock(), 1), (QStringList{"10", "0", "5"}));
        test::screenshot(&e.w, QStringLiteral("frm货品编辑-添加"));
        e.click("cmdSave");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(QLatin1Char('\n'))));
        QVERIFY(e.w.savedAndClosed());
        QVERIFY(!e.w.isVisible());
        // Every warehouse gets a row, even 乙 at 0, and current stock starts equal to opening
        // stock.
        QCOMPARE(rows(QStringLiteral("SELECT 仓库名称, 期初库存, 期初库存均价, 当前库存量 FROM 分仓期初 WHERE 货品编码 = 'N''1' ORDER BY rowid")),
                 (QStringList{"甲|10|2.5|10", "乙|0|2.5|0", "丙|5|2.5|5"}));
        // The total stock is 10 + 0 + 5 = 15, and the upper limit, left empty, is stored empty.
        QCOMPARE(rows(QStringLiteral("SELECT 默认仓库, 总库存量, 库存上限 FROM 货品资料 WHERE 货品编码 = 'N''1'")),
                 QStringList{"甲|15|"});
    }

    // A new assembled item with opening stock in two warehouses and two
    // components, from the keys alone: Enter moves through the fields, Tab
    // reaches the grids, typing on a quantity enters it, Enter or F4 on a
    // component's code opens the component list, 增行 and 保存 by Enter.
    void keyboardOnlyNewItem()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        Editor e(GoodsEditor::Mode::Add);
        QCOMPARE(e.focused(), QStringLiteral("Combo1_0"));
        // Ten entries, each followed by Enter, take the focus from the category box through the
        // header fields. The empty strings skip fields and leave them as they are. The last Enter
        // must land on the assembled checkbox.
        for (const char* field : {"五金", "N1", "个", "新组件", "", "", "", "2.5", "", ""}) {
            e.type(QString::fromUtf8(field));
            e.press(Qt::Key_Return);
        }
        QCOMPARE(e.focused(), QStringLiteral("Check1"));
        // Space ticks the box. Being assembled makes the component grid visible, which changes the
        // Tab order used below.
        e.press(Qt::Key_Space);
        QVERIFY(e.get<QCheckBox>("Check1")->isChecked());
        for (const char* control : {"cmdSave", "CMDCancel", "CmdAppend", "MSF"}) {
            e.press(Qt::Key_Tab);
            QCOMPARE(e.focused(), QString::fromUtf8(control));
        }
        // 甲 20, 乙 left at 0, 丙 5.
        e.type(QStringLiteral("20"));
        QCOMPARE(e.focused(), QStringLiteral("txt库存量"));
        // Enter writes the cell, moves down a row and hands the focus back to the grid.
        e.press(Qt::Key_Return);
        QCOMPARE(e.focused(), QStringLiteral("MSF"));
        QCOMPARE(e.stock()->currentRow(), 1);
        // Down skips 乙, which stays at 0, and goes to row 2 (丙).
        e.press(Qt::Key_Down);
        e.type(QStringLiteral("5"));
        e.press(Qt::Key_Return);
        QCOMPARE(e.column(e.stock(), 1), (QStringList{"20", "0", "5"}));

        // The components: 增行, back to the grid, Enter on the code picks P1
        // through the code filter; its quantity 3 typed at once. Then F4 on
        // a second row picks 零件二 through the name filter.
        modals.onModal = [&](QWidget* list) {
            list->show();
            QApplication::setActiveWindow(list);
            QVERIFY(list->focusWidget());
            QCOMPARE(list->focusWidget()->objectName(), QStringLiteral("MSF"));
            if (modals.shown.size() == 1) {
                // Three Tabs take the list's focus from its grid to the code filter box, Text1.
                for (int i = 0; i < 3; ++i)
                    pressIn(list, Qt::Key_Tab);
                QCOMPARE(list->focusWidget()->objectName(), QStringLiteral("Text1"));
                QTest::keyClicks(list->focusWidget(), QStringLiteral("P1"));
            } else {
                // One Tab takes the focus to the name filter box, Text3.
                pressIn(list, Qt::Key_Tab);
                QCOMPARE(list->focusWidget()->objectName(), QStringLiteral("Text3"));
                // `typeInto` is used because it sends Chinese characters as an input method would,
                // which `keyClicks` cannot do for these characters.
                Editor::typeInto(list, QStringLiteral("零件二"));
            }
            pressIn(list, Qt::Key_Return);
            QVERIFY(!list->isVisible());
            QApplication::setActiveWindow(&e.w);  // as the closing list hands it back
        };
        // First pass: from the stock grid, Tab goes to MSF2 and then to the add-row button. Second
        // pass: the focus is already on MSF2, so one Tab is enough.
        for (int component = 0; component < 2; ++component) {
            e.press(Qt::Key_Tab);
            if (component == 0)
                e.press(Qt::Key_Tab);
            QCOMPARE(e.focused(), QStringLiteral("Command1"));
            e.press(Qt::Key_Return);  // 增行
            QCOMPARE(e.components()->rowCount(), component + 1);
            // Shift+Tab goes back to the component grid, where the new row is the current row.
            e.press(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(e.focused(), QStringLiteral("MSF2"));
            QCOMPARE(e.components()->currentRow(), component);
            // Enter on the first row and F4 on the second both open the component list, from the
            // code column.
            e.press(component == 0 ? Qt::Key_Return : Qt::Key_F4);
            QCOMPARE(modals.shown.size(), component + 1);
            QCOMPARE(e.focused(), QStringLiteral("MSF2"));
            // After a pick the quantity column is current, so the quantity can be typed at once.
            // The second component keeps its default of 1.
            QCOMPARE(e.components()->currentColumn(), 3);
            if (component == 0) {
                e.type(QStringLiteral("3"));
                e.press(Qt::Key_Return);
            }
        }
        QCOMPARE(e.column(e.components(), 0), (QStringList{"P1", "P2"}));
        QCOMPARE(e.column(e.components(), 3), (QStringList{"3", "1"}));
        // Three rows are the fixture's P1, P2 and A, so nothing was saved while the components
        // were being picked.
        QCOMPARE(test::rowCount(QStringLiteral("货品资料")), 3);  // nothing saved on the way

        // Four Shift+Tabs from the component grid walk back to the save button, and Enter there
        // saves.
        for (const char* control : {"MSF", "CmdAppend", "CMDCancel", "cmdSave"}) {
            e.press(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(e.focused(), QString::fromUtf8(control));
        }
        e.press(Qt::Key_Return);
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(QLatin1Char('\n'))));
        QVERIFY(e.w.savedAndClosed());
        QCOMPARE(rows(QStringLiteral("SELECT 货品编码, 品名规格, 货品类别, 计量单位, 库存均价, 组装, 总库存量 FROM 货品资料 "
                                     "WHERE 货品编码 = 'N1'")),
                 QStringList{"N1|新组件|五金|个|2.5|1|25"});
        QCOMPARE(rows(QStringLiteral("SELECT 仓库名称, 期初库存, 当前库存量 FROM 分仓期初 WHERE 货品编码 = 'N1' ORDER BY rowid")),
                 (QStringList{"甲|20|20", "乙|0|0", "丙|5|5"}));
        QCOMPARE(rows(QStringLiteral("SELECT 组成货品, 组成数量 FROM 货品组成 WHERE 组装货品 = 'N1' ORDER BY rowid")),
                 (QStringList{"P1|3", "P2|1"}));
    }

    // Enter on either grid, with or without a value typed (or pasted with
    // Ctrl+V, as if typed), opens or commits the cell and never saves or
    // closes the window; Esc in a cell's editor leaves the cell as it was,
    // and then Esc is 取消.
    void enterOnTheGridsSavesNothing_data()
    {
        // Rows cover each grid column that can be current. `typed` is sent as keys or pasted with
        // Ctrl+V; `cell` is the text expected afterwards in the column that receives the value.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("cell");  // the cell's text afterwards
        QTest::addColumn<int>("lists");      // component lists opened
        // On the stock grid, typing on the warehouse column (column 0) still writes the quantity
        // column, so `cell` there is read from column 1.
        QTest::newRow("stock, nothing typed") << "MSF" << 1 << "" << false << "0" << 0;
        QTest::newRow("stock, 7 typed") << "MSF" << 1 << "7" << false << "7" << 0;
        QTest::newRow("stock, 7 pasted") << "MSF" << 1 << "7" << true << "7" << 0;
        QTest::newRow("stock, on the warehouse") << "MSF" << 0 << "7" << false << "7" << 0;
        QTest::newRow("stock, pasted on the warehouse") << "MSF" << 0 << "7" << true << "7" << 0;
        QTest::newRow("component quantity, nothing typed") << "MSF2" << 3 << "" << false << "2" << 0;
        QTest::newRow("component quantity, 4 typed") << "MSF2" << 3 << "4" << false << "4" << 0;
        QTest::newRow("component quantity, 4 pasted") << "MSF2" << 3 << "4" << true << "4" << 0;
        // Enter on the component code opens one pick list. Since the recorder replaces the list
        // and nothing is picked, P1 stays.
        QTest::newRow("component code") << "MSF2" << 0 << "" << false << "P1" << 1;
        // The unit column opens no editor, so Enter leaves it empty, and even a paste writes
        // nothing into it.
        QTest::newRow("component unit") << "MSF2" << 2 << "" << false << "" << 0;
        QTest::newRow("component unit, pasted") << "MSF2" << 2 << "4" << true << "" << 0;
    }
    void enterOnTheGridsSavesNothing()
    {
        QFETCH(QString, grid);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, cell);
        QFETCH(int, lists);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        Editor e(GoodsEditor::Mode::Add);
        // A valid code and name mean that an accidental save would succeed and leave a fourth row,
        // which the row count below would catch.
        e.text(0)->setText(QStringLiteral("X"));  // a save would succeed
        e.text(2)->setText(QStringLiteral("名"));
        // For the component grid the box is ticked and one row, P1 ×2, is filled in directly, so
        // every column has an item to work on.
        if (grid == QStringLiteral("MSF2")) {
            e.get<QCheckBox>("Check1")->setChecked(true);
            e.components()->insertRow(0);
            const QStringList texts{"P1", "零件一", "", "2"};
            for (int c = 0; c < 4; ++c)
                e.components()->setItem(0, c, new QTableWidgetItem(texts[c]));
        }
        auto* table = e.get<QTableWidget>(qPrintable(grid));
        table->setFocus();
        table->setCurrentCell(0, column);
        // The trail starts only after the setup above has moved the focus, so it records only what
        // the typed keys and Enter do.
        FocusTrail trail;
        if (pasted) {
            QGuiApplication::clipboard()->setText(typed);
            e.press(Qt::Key_V, Qt::ControlModifier);
        } else {
            e.type(typed);
        }
        e.press(Qt::Key_Return);
        // With nothing typed, the first Enter on an editable column only opens the editor, and a
        // second Enter commits it. The code and unit columns (0 and 2) do not open an editor on
        // Enter, so they get one Enter only.
        if (typed.isEmpty() && column != 0 && column != 2)
            e.press(Qt::Key_Return);  // the first Enter opened the editor
        // Focus on the grid itself and on its own in-cell editor is expected; any other name left
        // in the trail means the focus went somewhere else, such as a button.
        trail.names.removeAll(grid);
        trail.names.removeAll(grid == QStringLiteral("MSF") ? QStringLiteral("txt库存量") : QStringLiteral("Txt组成数量"));
        QVERIFY2(trail.names.isEmpty(), qPrintable(trail.names.join(QLatin1Char(','))));  // the focus passed through no other control
        QCOMPARE(modals.shown.size(), lists);
        QVERIFY(e.w.isVisible());
        QVERIFY(!e.w.savedAndClosed());
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(test::rowCount(QStringLiteral("货品资料")), 3);
        // On MSF column 0 the value lands in column 1. Everywhere else it is read from the column
        // that was current.
        QCOMPARE(table->item(0, column == 0 && grid == QStringLiteral("MSF") ? 1 : column)->text(), cell);

        // Esc in an editor keeps the cell; Esc on the grid is 取消.
        if (column == 2 || lists)
            return;
        // The quantity cell: column 1 on the stock grid, column 3 on the component grid.
        const QString before = table->item(0, grid == QStringLiteral("MSF") ? 1 : 3)->text();
        table->setCurrentCell(0, grid == QStringLiteral("MSF") ? 1 : 3);
        // Typing "9" opens the editor with that text in it. The first Esc must throw the text
        // away, not write it.
        e.type(QStringLiteral("9"));
        e.press(Qt::Key_Escape);
        QCOMPARE(table->item(0, grid == QStringLiteral("MSF") ? 1 : 3)->text(), before);
        QCOMPARE(e.focused(), grid);
        QVERIFY(e.w.isVisible());
        // Esc on the grid, with no editor open, acts as 取消 and closes the window without saving.
        e.press(Qt::Key_Escape);
        QVERIFY(!e.w.isVisible());
        QCOMPARE(test::rowCount(QStringLiteral("货品资料")), 3);
    }

    // Tab and Shift+Tab leave a grid for the next and the previous control;
    // the component area below the bottom edge takes no focus.
    void tabLeavesTheGrids_data()
    {
        QTest::addColumn<bool>("assembled");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        // Without the assembled tick the component grid is hidden, so Tab from the stock grid
        // skips it and goes to the default warehouse box.
        QTest::newRow("stock, short window") << false << "MSF" << "Cmb默认仓库" << "CmdAppend";
        QTest::newRow("stock, tall window") << true << "MSF" << "MSF2" << "CmdAppend";
        QTest::newRow("components") << true << "MSF2" << "Command1" << "MSF";
    }
    void tabLeavesTheGrids()
    {
        QFETCH(bool, assembled);
        QFETCH(QString, grid);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        e.get<QCheckBox>("Check1")->setChecked(assembled);
        // The component grid is shown only when the box is ticked; this guards the tab
        // expectations in each row.
        QCOMPARE(e.components()->isVisible(), assembled);
        auto* table = e.get<QTableWidget>(qPrintable(grid));
        // Both directions start from the grid each time, with Backtab standing for Shift+Tab.
        for (const auto& [key, to] : {std::pair{Qt::Key_Tab, next}, std::pair{Qt::Key_Backtab, previous}}) {
            table->setFocus();
            e.press(key);
            QCOMPARE(e.focused(), to);
        }
        // From an open editor the same: the cell is written first.
        if (grid == QStringLiteral("MSF")) {
            table->setFocus();
            // Typing opens the editor on the grid's current cell, which the check below expects to
            // be row 0 of the quantity column.
            e.type(QStringLiteral("8"));
            e.press(Qt::Key_Tab);
            QCOMPARE(e.focused(), next);
            // Tab from an open editor writes the cell before the focus moves on.
            QCOMPARE(e.stock()->item(0, 1)->text(), QStringLiteral("8"));
        }
    }

    void checksBeforeSaving_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("message");
        // `message` is the expected start of the last message, as "title|text". An empty `message`
        // means the save must succeed.
        QTest::newRow("no code") << "" << "名" << "" << "" << "Velmora库管6.4|请输入货品编码";
        QTest::newRow("no name") << "X" << "" << "" << "" << "Velmora库管6.4|请输入品名规格";
        // Equal limits are refused as well as reversed ones; the check needs upper to be strictly
        // above lower.
        QTest::newRow("limits equal") << "X" << "名" << "10" << "10" << "输入错误|库存上限不能小于或等于库存下限！";
        QTest::newRow("lower above upper") << "X" << "名" << "5" << "8" << "输入错误|库存上限不能小于或等于库存下限！";
        // With only one limit given, there is nothing to compare, and the save goes through.
        QTest::newRow("one limit") << "X" << "名" << "" << "5" << "";
        QTest::newRow("upper above lower") << "X" << "名" << "20" << "5" << "";
        // An existing code typed in a different case, p1 against P1, counts as a duplicate. Only
        // the "错误|" prefix of that message is checked.
        QTest::newRow("duplicate code, any case") << "p1" << "名" << "" << "" << "错误|";
    }
    void checksBeforeSaving()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, message);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        e.text(0)->setText(code);
        e.text(2)->setText(name);
        e.text(6)->setText(upper);
        e.text(7)->setText(lower);
        const qint64 before = test::rowCount(QStringLiteral("货品资料"));
        e.click("cmdSave");
        if (message.isEmpty()) {
            QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(QLatin1Char('\n'))));
            QCOMPARE(test::rowCount(QStringLiteral("货品资料")), before + 1);
            // An average cost left blank is stored as 0.
            QCOMPARE(db::scalar(QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = 'X'")).toDouble(), 0.0);
            return;
        }
        QVERIFY(last(r).startsWith(message));
        QVERIFY(e.w.isVisible());
        QCOMPARE(test::rowCount(QStringLiteral("货品资料")), before);
        // For a duplicate the message is critical, and the code text is selected so it can be
        // retyped at once.
        if (message.startsWith(QStringLiteral("错误"))) {
            QCOMPARE(r.messages.last().icon, MsgIcon::Critical);
            QCOMPARE(e.text(0)->selectedText(), code);
        }
    }

    void headerNumberFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        // `field` is the `Text1_` index and `after` is the box's text after Enter. Empty prices
        // and average costs become "0", while an empty limit stays empty.
        QTest::newRow("price empty") << 4 << "" << "" << "0";
        QTest::newRow("average empty") << 5 << "" << "" << "0";
        QTest::newRow("limit empty") << 6 << "" << "" << "";
        // A value that is not a number, or a negative value, is left as typed, and the focus stays
        // in the box so it can be corrected.
        QTest::newRow("price text") << 3 << "1元" << "请输入正确的数值！" << "1元";
        QTest::newRow("limit negative") << 7 << "-1" << "不能输入负值！" << "-1";
        QTest::newRow("price number") << 4 << "12.5" << "" << "12.5";
    }
    void headerNumberFields()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, after);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        QLineEdit* box = e.text(field);
        box->setFocus();
        box->setText(typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), after);
        QCOMPARE(r.texts().join(QString()), message);
        // The box keeps the focus only when its value was refused.
        QCOMPARE(box->hasFocus(), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(r.messages.last().title, QStringLiteral("输入错误"));
            // Leaving the field gives the same check; the focus comes back.
            e.text(0)->setFocus();
            QCOMPARE(r.messages.size(), 2);
            QTRY_VERIFY(box->hasFocus());
        }
    }

    void stockEditorChecks_data()
    {
        // `allowNegative` sets the database-wide negative-stock setting before the window opens.
        // "-3" is refused or accepted depending on it, while text and empty input are refused
        // either way.
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative refused") << false << "-3" << "不能输入负值！";
        QTest::newRow("negative allowed") << true << "-3" << "";
        QTest::newRow("text") << true << "三" << "请输入正确的数据！";
        QTest::newRow("empty") << false << "" << "请输入正确的数据！";
    }
    void stockEditorChecks()
    {
        QFETCH(bool, allowNegative);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::TestDb t;
        fixture(t);
        dbprop::set(dbprop::AllowNegativeStock, allowNegative);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        // Row 1 (乙) of the stock grid's quantity column is used.
        e.typeCell(e.stock(), "txt库存量", 1, 1, typed);
        auto* box = e.get<QLineEdit>("txt库存量");
        QCOMPARE(r.texts().join(QString()), message);
        if (message.isEmpty()) {
            QCOMPARE(e.stock()->item(1, 1)->text(), typed);
            QVERIFY(!box->isVisible());
            return;
        }
        QCOMPARE(r.messages.last().title, QStringLiteral("输入错误"));
        QVERIFY(box->isVisible());
        QVERIFY(box->hasFocus());
        // Leaving it for another control refuses the same text again; the cell keeps "0".
        e.text(0)->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(e.stock()->item(1, 1)->text(), QStringLiteral("0"));
        // Saving with the refused text open writes nothing.
        e.text(0)->setText(QStringLiteral("X"));
        e.text(2)->setText(QStringLiteral("名"));
        e.click("cmdSave");
        QVERIFY(e.w.isVisible());
        QVERIFY(!loadGoods(QStringLiteral("X")));
    }

    void userOpensOnlyHisWarehouses()
    {
        test::TestDb t;
        fixture(t);
        // The new user is given access to 乙 only.
        t.user(QStringLiteral("张三"), {}, {QStringLiteral("乙")});
        Session::app().YHname = QStringLiteral("张三");
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        auto* warehouses = e.get<QComboBox>("Cmb默认仓库");
        // Only that warehouse can be chosen as the default.
        QCOMPARE(warehouses->count(), 1);
        QCOMPARE(warehouses->itemText(0), QStringLiteral("乙"));
        // Clicking another warehouse's quantity cell opens no editor.
        e.clickCell(e.stock(), 0, 1);
        QVERIFY(!e.get("txt库存量")->isVisible());
        e.typeCell(e.stock(), "txt库存量", 1, 1, QStringLiteral("7"));
        e.text(0)->setText(QStringLiteral("X"));
        e.text(2)->setText(QStringLiteral("名"));
        e.click("cmdSave");
        // All three warehouses still get a row on save; the ones the user could not edit stay at
        // 0.
        QCOMPARE(rows(QStringLiteral("SELECT 仓库名称, 期初库存 FROM 分仓期初 WHERE 货品编码 = 'X' ORDER BY rowid")),
                 (QStringList{"甲|0", "乙|7", "丙|0"}));
    }

    void editShowsCurrentStockUntilReset()
    {
        test::TestDb t;
        fixture(t);
        // A document for A into 甲 so the item has movements. The current stock is then set to 8
        // directly, so current and opening stock (4) differ and it is clear which one the grid
        // shows.
        t.document(QStringLiteral("CG-1"), QDate(2024, 1, 2), QStringLiteral("甲"), QStringLiteral("采购收货"),
                   QStringLiteral("入库"), QString(), {{QStringLiteral("A"), 5, 4, 20, 0, 0}});
        db::exec(QStringLiteral("UPDATE 分仓期初 SET 当前库存量 = 8 WHERE 仓库名称 = '甲' AND 货品编码 = 'A'"));
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Edit, QStringLiteral("A"));
        QCOMPARE(e.w.windowTitle(), QStringLiteral("货品资料修改"));
        QVERIFY(e.text(0)->isReadOnly());
        // In edit mode `QCflag` is false, and the stock column shows current stock and cannot be
        // changed until reset.
        QVERIFY(!e.w.QCflag());
        QVERIFY(e.get("CmdReset")->isVisible());
        QVERIFY(!e.get("CmdAppend")->isVisible());
        QCOMPARE(e.stock()->horizontalHeaderItem(1)->text(), QStringLiteral("     当前库存量"));
        QCOMPARE(e.column(e.stock(), 1), (QStringList{"8", "6", "0"}));
        QCOMPARE(e.column(e.components(), 0), (QStringList{"P1", "P2"}));
        QCOMPARE(e.column(e.components(), 1), (QStringList{"零件一", "零件二"}));
        QVERIFY(e.get<QCheckBox>("Check1")->isChecked());
        // Window height with the component grid shown: 5925 / 15 = 395 pixels.
        QCOMPARE(e.w.height(), 5925 / 15);
        test::screenshot(&e.w, QStringLiteral("frm货品编辑-修改"));

        // Locked: the editor shows the value and writes nothing.
        e.typeCell(e.stock(), "txt库存量", 0, 1, QStringLiteral("99"));
        QCOMPARE(e.stock()->item(0, 1)->text(), QStringLiteral("8"));

        // Reset switches the grid to opening stock and can be used once; the button is then
        // disabled.
        e.click("CmdReset");
        QVERIFY(e.w.QCflag());
        QVERIFY(!e.get("CmdReset")->isEnabled());
        QCOMPARE(e.stock()->horizontalHeaderItem(1)->text(), QStringLiteral("     期初库存量"));
        QCOMPARE(e.column(e.stock(), 1), (QStringList{"4", "6", "0"}));
        e.typeCell(e.stock(), "txt库存量", 0, 1, QStringLiteral("6"));
        e.click("cmdSave");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(QLatin1Char('\n'))));
        // Opening stock in 甲 goes from 4 to 6, and the expected current stock rises by the same 2,
        // from 8 to 10. 乙 and 丙 are unchanged.
        QCOMPARE(rows(QStringLiteral("SELECT 仓库名称, 期初库存, 当前库存量 FROM 分仓期初 WHERE 货品编码 = 'A' ORDER BY rowid")),
                 (QStringList{"甲|6|10", "乙|6|6", "丙|0|0"}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = 'A'")).toDouble(), 2.75);
        // A successful save leaves no record lock behind.
        QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 0);
    }

    // A code of 22 characters, a name of 30 and a category wider than its
    // drop-down show their start in their boxes, with the whole in the
    // tooltip (over the drop-down's arrow too); so does a component's name
    // in its grid.
    void longCodeAndNameShowTheirStart()
    {
        test::TestDb t;
        fixture(t);
        // A 22-character code, a 30-character name and a long category, so none of them fits its
        // box.
        const QString code = QStringLiteral("GB/T5782-2016-M12X80-A");
        const QString name = test::longName(QStringLiteral("六角头螺栓"), 30);
        const QString category = QStringLiteral("五金交电化工机电设备类");
        // P1 is given the long name too, so the component grid's name cell is also too narrow for
        // its text.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 品名规格 = ? WHERE 货品编码 = 'P1'"), {name});
        db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), {category});
        GoodsSave s;
        s.record.code = code;
        s.record.name = name;
        s.record.category = category;
        s.record.assembled = true;
        s.components = std::vector<ComponentLine>{{QStringLiteral("P1"), {}, {}, 2}};
        s.stock = std::vector<StockLine>{{QStringLiteral("甲"), 1}, {QStringLiteral("乙"), 0}, {QStringLiteral("丙"), 0}};
        saveGoods(s);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Edit, code);
        for (const auto& [box, text] : {std::pair{0, code}, std::pair{2, name}}) {
            QCOMPARE(e.text(box)->text(), text);
            // Cursor position 0 keeps the start of the text in view, and the tooltip shows the
            // whole text.
            QCOMPARE(e.text(box)->cursorPosition(), 0);
            QCOMPARE(test::toolTipOf(e.text(box)), text);
        }
        auto* categoryBox = e.get<QComboBox>("Combo1_0");
        QCOMPARE(categoryBox->currentText(), category);
        QCOMPARE(categoryBox->lineEdit()->cursorPosition(), 0);
        QCOMPARE(test::toolTipOf(categoryBox->lineEdit()), category);
        // The combo box's own tooltip covers the drop-down arrow as well as its text area.
        QCOMPARE(test::toolTipOf(categoryBox), category);
        QCOMPARE(test::toolTipAt(e.components(), e.components()->model()->index(0, 1)), name);
        // Only the name column gets a tooltip; the code column has none.
        QVERIFY(test::toolTipAt(e.components(), e.components()->model()->index(0, 0)).isEmpty());
        test::screenshot(&e.w, QStringLiteral("frm货品编辑-长名称"));
        e.click("CMDCancel");
        QVERIFY(r.messages.isEmpty());
    }

    void saveWithoutResetLeavesStock()
    {
        test::TestDb t;
        fixture(t);
        // The whole stock table is taken as text, so the comparison would catch a change to any
        // row, not only A's.
        const QStringList before = rows(QStringLiteral("SELECT * FROM 分仓期初 ORDER BY rowid"));
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Edit, QStringLiteral("A"));
        e.text(2)->setText(QStringLiteral("组件改"));
        e.click("cmdSave");
        // Without reset the stock rows are not written, even though the record itself is saved.
        QCOMPARE(rows(QStringLiteral("SELECT * FROM 分仓期初 ORDER BY rowid")), before);
        QCOMPARE(loadGoods(QStringLiteral("A"))->name, QStringLiteral("组件改"));
    }

    void componentGrid()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Edit, QStringLiteral("A"));

        // A quantity of 0 is accepted but stored as 1.
        e.typeCell(e.components(), "Txt组成数量", 0, 3, QStringLiteral("0"));
        QCOMPARE(e.components()->item(0, 3)->text(), QStringLiteral("1"));
        // -1 is refused and the editor stays open, so the next lines can correct the value in
        // place.
        e.typeCell(e.components(), "Txt组成数量", 1, 3, QStringLiteral("-1"));
        QCOMPARE(last(r), QStringLiteral("输入错误|不能输入负值！"));
        e.get<QLineEdit>("Txt组成数量")->setText(QStringLiteral("2.5"));
        QTest::keyClick(e.get("Txt组成数量"), Qt::Key_Return);
        QCOMPARE(e.components()->item(1, 3)->text(), QStringLiteral("2.5"));

        // A row added and never filled is not saved; 删行 keeps the last row.
        e.click("Command1");
        QCOMPARE(e.components()->rowCount(), 3);
        e.components()->setCurrentCell(2, 0);
        e.click("Command2");
        QCOMPARE(e.components()->rowCount(), 2);
        // A third row is added and left empty; the save below stores only the two filled rows.
        e.click("Command1");
        e.click("cmdSave");
        // The query has no WHERE clause; it works because A is the only item with components.
        QCOMPARE(rows(QStringLiteral("SELECT 组成货品, 组成数量 FROM 货品组成 ORDER BY rowid")), (QStringList{"P1|1", "P2|2.5"}));

        Editor again(GoodsEditor::Mode::Edit, QStringLiteral("A"));
        again.components()->setCurrentCell(0, 0);
        // Deleting twice from two rows leaves one, because the last row is never deleted.
        again.click("Command2");
        again.components()->setCurrentCell(0, 0);
        again.click("Command2");
        QCOMPARE(again.components()->rowCount(), 1);
        // Unticking shrinks the window; ticking again empties the grid.
        again.get<QCheckBox>("Check1")->setChecked(false);
        // With the box unticked the window is 4065 / 15 = 271 pixels tall, and the component row
        // is kept.
        QCOMPARE(again.w.height(), 4065 / 15);
        QCOMPARE(again.components()->rowCount(), 1);
        again.get<QCheckBox>("Check1")->setChecked(true);
        // Ticking the box again clears the grid, so the save below removes every component.
        QCOMPARE(again.components()->rowCount(), 0);
        again.click("cmdSave");
        QCOMPARE(test::rowCount(QStringLiteral("货品组成")), 0);
    }

    void componentPickList()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        Editor e(GoodsEditor::Mode::Edit, QStringLiteral("A"));
        ComponentTarget* target = nullptr;
        // The list's parent is the editor, seen through its `ComponentTarget` interface; the test
        // uses it to check what the list would read and to make a pick without the list.
        modals.onModal = [&](QWidget* w) { target = dynamic_cast<ComponentTarget*>(w->parentWidget()); };
        e.components()->setCurrentCell(1, 1);
        // Double-clicking the unit column must not open the list.
        QTest::mouseDClick(e.components()->viewport(), Qt::LeftButton, {},
                           e.components()->visualItemRect(e.components()->item(1, 2)).center());
        QVERIFY(modals.shown.isEmpty());  // the unit column opens nothing
        // A click first makes the code cell current, then the double-click there opens the list.
        QTest::mouseClick(e.components()->viewport(), Qt::LeftButton, {},
                          e.components()->visualItemRect(e.components()->item(1, 0)).center());
        QTest::mouseDClick(e.components()->viewport(), Qt::LeftButton, {},
                           e.components()->visualItemRect(e.components()->item(1, 0)).center());
        QCOMPARE(modals.names(), QStringList{"frm组成部件列表"});
        QVERIFY(target);
        QCOMPARE(target->goodsCode(), QStringLiteral("A"));
        QCOMPARE(target->componentCodes(), (QStringList{"P1", "P2"}));
        // A pick replaces the code on the current row, row 1, and keeps the quantity shown in
        // column 3.
        target->setCurrentComponent(QStringLiteral("P9"), QStringLiteral("零件九"), QStringLiteral("只"));
        QCOMPARE(e.column(e.components(), 0), (QStringList{"P1", "P9"}));
        QCOMPARE(e.column(e.components(), 3), (QStringList{"2", "1"}));
    }

    void saveAndAddTwice()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        for (const char* code : {"N1", "N2"}) {
            e.text(0)->setText(QString::fromUtf8(code));
            e.text(2)->setText(QStringLiteral("新"));
            // One warehouse's quantity is set before each save-and-add, so the expected rows show
            // the grid reset between the two items.
            e.typeCell(e.stock(), "txt库存量", 1, 1, QStringLiteral("3"));
            // 保存并添加 saves, then clears the form for the next item. The window stays open and the
            // focus returns to the code box.
            e.click("CmdAppend");
            QVERIFY(e.w.isVisible());
            QCOMPARE(e.text(0)->text(), QString());
            QVERIFY(e.text(0)->hasFocus());
            QCOMPARE(e.column(e.stock(), 1), (QStringList{"0", "0", "0"}));
            QCOMPARE(e.stock()->currentRow(), 0);  // the next item's keys start at the first warehouse
        }
        QVERIFY(r.messages.isEmpty());
        // Save-and-add never counts as saved-and-closed.
        QVERIFY(!e.w.savedAndClosed());
        QCOMPARE(rows(QStringLiteral("SELECT 货品编码, 仓库名称, 期初库存 FROM 分仓期初 WHERE 货品编码 LIKE 'N%' ORDER BY rowid")),
                 (QStringList{"N1|甲|0", "N1|乙|3", "N1|丙|0", "N2|甲|0", "N2|乙|3", "N2|丙|0"}));
    }

    // 保存并添加 empties the category and the unit and leaves their entry
    // current: Down there picks the first entry, as a pick from the list
    // (the category's count in the title).
    void downPicksTheFirstAfterSaveAndAdd_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("more");
        // The category box gets two more entries besides the fixture's 五金; the unit box keeps its
        // single entry.
        QTest::newRow("类别, three entries") << "Combo1_0" << QStringList { "电器", "包装" };
        QTest::newRow("单位, one entry") << "Combo1_1" << QStringList();
    }
    void downPicksTheFirstAfterSaveAndAdd()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, more);
        test::TestDb t;
        fixture(t);
        for (const QString& category : more)
            db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), { category });
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        auto* combo = e.get<QComboBox>(qPrintable(box));
        // The combo holds the database entries, one more than `more` because of the fixture's
        // entry.
        QCOMPARE(combo->count(), more.size() + 1);
        e.text(0)->setText(QStringLiteral("N1"));
        e.text(2)->setText(QStringLiteral("新"));
        combo->setFocus();
        // Down on the box picks an entry before the save, so the saved item has a category or
        // unit.
        e.press(Qt::Key_Down);
        QCOMPARE(combo->currentText(), combo->itemText(0));
        e.click("CmdAppend");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(QLatin1Char('\n'))));
        QCOMPARE(e.text(0)->text(), QString());
        QCOMPARE(combo->currentText(), QString());
        combo->setFocus();
        e.press(Qt::Key_Down);
        // After the form is cleared the box is empty, and Down must pick index 0, not the next
        // entry after it.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->currentText(), combo->itemText(0));
        if (box == QStringLiteral("Combo1_0")) {
            // The count is read from the database after the save, so it includes the item just
            // saved if it got this category.
            const int count
                = db::scalar(QStringLiteral("SELECT COUNT(*) FROM 货品资料 WHERE 货品类别 = ?"), { combo->itemText(0) })
                      .toInt();
            QCOMPARE(e.w.windowTitle(), combo->itemText(0) + QStringLiteral("类货品共有%1条记录！").arg(count));
        }
        QCOMPARE(e.focused(), box);
    }

    void saveFailureWritesNothing_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        // `failing` is the start of the statement that throws; each stage reports with its own
        // title and icon.
        QTest::newRow("record") << "INSERT INTO 货品资料" << "错误|磁盘已满" << int(MsgIcon::Critical);
        QTest::newRow("components") << "INSERT INTO 货品组成" << "Velmora库管|磁盘已满" << int(MsgIcon::Information);
        QTest::newRow("stock") << "INSERT INTO 分仓期初" << "提示|磁盘已满" << int(MsgIcon::Exclamation);
    }
    void saveFailureWritesNothing()
    {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QFETCH(int, icon);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        e.text(0)->setText(QStringLiteral("X"));
        e.text(2)->setText(QStringLiteral("名"));
        e.get<QCheckBox>("Check1")->setChecked(true);
        // Puts P1 in the component grid the way a pick from the list would, without opening the
        // list.
        static_cast<ComponentTarget&>(e.w).setCurrentComponent(QStringLiteral("P1"), QStringLiteral("零件一"), QString());
        // The hook runs before each statement and throws a `DbError` for the chosen one, so the
        // save fails at that stage.
        Database::instance().setStatementHook([&](const QString& sql) {
            if (sql.startsWith(failing))
                throw DbError(QStringLiteral("磁盘已满"));
        });
        e.click("cmdSave");
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(last(r), message);
        QCOMPARE(int(r.messages.last().icon), icon);
        QVERIFY(e.w.isVisible());
        QVERIFY(!loadGoods(QStringLiteral("X")));
        // Two component rows and three stock rows are still only A's from the fixture, so nothing
        // from the failed save was kept.
        QCOMPARE(test::rowCount(QStringLiteral("货品组成")), 2);
        QCOMPARE(test::rowCount(QStringLiteral("分仓期初")), 3);
        // Put right, the same save goes through.
        e.click("cmdSave");
        QVERIFY(loadGoods(QStringLiteral("X")));
    }

    void categoryAndUnit()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Editor e(GoodsEditor::Mode::Add);
        auto* category = e.get<QComboBox>("Combo1_0");
        category->setCurrentIndex(0);
        // `setCurrentIndex` does not emit `activated`, so it is emitted here as a user pick would
        // emit it. The title counts the goods in 五金: P1, P2 and A, which makes 3.
        emit category->activated(0);
        QCOMPARE(e.w.windowTitle(), QStringLiteral("五金类货品共有3条记录！"));

        category->setFocus();
        // A new category containing an apostrophe and a new unit are typed, and then the focus
        // leaves.
        category->setEditText(QStringLiteral("新类'别"));
        e.get<QComboBox>("Combo1_1")->setEditText(QStringLiteral("箱"));
        e.text(0)->setFocus();
        // Leaving the box is enough to store new entries, before any save.
        QCOMPARE(rows(QStringLiteral("SELECT * FROM 货品类别 ORDER BY rowid")), (QStringList{"五金", "新类'别"}));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM 计量单位 ORDER BY rowid")), (QStringList{"个", "箱"}));
        // Cancelling closes the window without saving the item, but the new category stays in the
        // table.
        e.click("CMDCancel");  // cancelling keeps them
        QCOMPARE(test::rowCount(QStringLiteral("货品类别")), 2);
    }

    void picture()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("a.png"));
        // A small, fully red image saved as PNG gives a valid picture file.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(png));
        const QString wmf = dir.filePath(QStringLiteral("b.wmf"));
        QFile f(wmf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file with a .wmf name and set bytes, used only to check that the editor refuses this
        // format.
        f.write(QByteArray::fromHex("d7cdc69a0000000000000000000000000000") + QByteArray(64, '\0'));
        f.close();

        Editor e(GoodsEditor::Mode::Add);
        QString chosen;
        // The static chooser is replaced so a double-click returns `chosen` without showing a file
        // dialog; it is reset at the end of the test.
        GoodsEditor::pictureChooser() = [&](QWidget*) { return chosen; };
        auto* image1 = e.get<QLabel>("Image1");
        QCOMPARE(image1->toolTip(), QStringLiteral("双击加入图片"));
        chosen = png;
        QTest::mouseDClick(image1, Qt::LeftButton);
        QVERIFY(!image1->pixmap().isNull());
        chosen = wmf;
        QTest::mouseDClick(image1, Qt::LeftButton);
        // The refused file gives one message, and the earlier picture stays.
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.last().title, QStringLiteral("Velmora库管6.4"));
        QVERIFY(r.messages.last().text.contains(QStringLiteral("不支持的图片格式")));
        QVERIFY(!image1->pixmap().isNull());
        // An empty choice, as from a cancelled dialog, changes nothing and shows no message.
        chosen.clear();
        QTest::mouseDClick(image1, Qt::LeftButton);
        QCOMPARE(r.messages.size(), 1);

        e.text(0)->setText(QStringLiteral("X"));
        e.text(2)->setText(QStringLiteral("名"));
        e.click("cmdSave");
        QFile original(png);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The stored picture equals the PNG file's bytes exactly.
        QCOMPARE(loadGoods(QStringLiteral("X"))->picture, original.readAll());
        GoodsEditor::pictureChooser() = nullptr;
    }

    void editedElsewhere()
    {
        test::TestDb t;
        fixture(t);
        // A lock row on A held by another user, with the current time, so it counts as active when
        // the editor opens.
        db::exec(QStringLiteral("INSERT INTO 记录锁 VALUES ('货品资料', 'A', '张三', 'another-host', 7, ?)"),
                 {QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        MessageRecorder r;
        // A plain window is created and shown, not an `Editor`, because the window closes itself
        // here.
        GoodsEditor w(GoodsEditor::Mode::Edit, QStringLiteral("A"));
        w.show();
        QCOMPARE(last(r), QStringLiteral("Velmora库管6.4|该记录正由用户张三编辑，请稍后再试！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
        // The window closes after the message; `QTRY_VERIFY` gives the event loop time to close
        // it.
        QTRY_VERIFY(!w.isVisible());
    }

    void lockHeldWhileEditing()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        {
            Editor e(GoodsEditor::Mode::Edit, QStringLiteral("A"));
            // Opening in edit mode writes a lock row in the administrator's name, the user set in
            // `init`.
            QCOMPARE(rows(QStringLiteral("SELECT 表名, 键值, 用户名 FROM 记录锁")), QStringList{"货品资料|A|管理员"});
            e.click("CMDCancel");
            QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 0);
        }
        Editor e(GoodsEditor::Mode::Edit, QStringLiteral("A"));
        // Closing by the window's close box frees the lock, just as 取消 does.
        e.w.close();  // the close box writes nothing and frees the record
        QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 0);
    }
};

QTEST_MAIN(TestGoodsEditorWindow)
#include "TestGoodsEditorWindow.moc"
