// The six pick lists end to end: opened from a small document window (and
// the component list from the goods editor) as the real windows open them,
// driven with the keyboard and the mouse, and checked for what they write.
#include "core/BusinessKind.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/engine/LineRoutines.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Modal.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/engine/QtLineGrid.h"
#include "masterdata/Goods.h"
#include "masterdata/ui/GoodsEditor.h"
#include "masterdata/ui/picklists/PickListWindow.h"
#include "masterdata/ui/picklists/PickListWindows.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>

using namespace vrmx;
using namespace vrmx::masterdata;
using vrmx::masterdata::ui::PickListWindow;
using vrmx::ui::Answer;
using vrmx::ui::MessageRecorder;
using vrmx::ui::ModalRecorder;

namespace {

const QString W1 = QStringLiteral("一号仓");
const QString W2 = QStringLiteral("二号仓");

// A document window as small as the pick lists allow: the interface's
// controls over real widgets, its buttons and the line grid's double click
// opening the lists the way the document windows of each kind open them.
class TestDocumentWindow : public QWidget, public engine::DocumentWindow {
public:
    explicit TestDocumentWindow(const BusinessKind& kind)
        : m_kind(kind)
    {
        setWindowTitle(kind.caption());
        resize(900, 400);
        m_table = new QTableWidget(this);
        m_table->setObjectName(QStringLiteral("MSF"));
        m_table->setGeometry(0, 120, 900, 280);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid = std::make_unique<vrmx::ui::QtLineGrid>(m_table);
        const char* names[] = {"TXT开单人", "Txt金额", "Txt仓库", "Txt仓库2", "Txt对方单位", "Txt货品编码",
            "txt品名规格", "txt单位", "txt成本价", "txt数量"};
        for (int i = 0; i < 10; ++i) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromUtf8(names[i]));
            e->setGeometry(90 * i, 0, 88, 24);
            m_fields.push_back(std::make_unique<vrmx::ui::QtTextField>(e));
        }
        auto* c1 = new QPushButton(QStringLiteral("仓库"), this);
        c1->setObjectName(QStringLiteral("Command1"));
        c1->setGeometry(0, 40, 80, 30);
        auto* c2 = new QPushButton(QStringLiteral("…"), this);
        c2->setObjectName(QStringLiteral("Command2"));
        c2->setGeometry(100, 40, 80, 30);
        connect(c1, &QPushButton::clicked, this, [this] { masterdata::ui::show仓库列表(*this); });
        connect(c2, &QPushButton::clicked, this, [this] { Command2_Click(); });
        connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { MSF_DblClick(row + 1, column); });
        // A new document: headings and one empty line.
        engine::Init表格(*this);
        MSF().addRow();
        MSF().setCurrentRow(1);
    }

    engine::LineGrid& MSF() override { return *m_grid; }
    engine::TextField& TXT开单人() override { return *m_fields[0]; }
    engine::TextField& Txt金额() override { return *m_fields[1]; }
    engine::TextField& Txt仓库() override { return *m_fields[2]; }
    QString Caption() const override { return windowTitle(); }
    engine::TextField* Txt仓库2() override { return isTransfer() ? m_fields[3].get() : nullptr; }
    engine::TextField* Txt对方单位() override { return hasPartner() ? m_fields[4].get() : nullptr; }
    engine::TextField* Txt货品编码() override { return product(5); }
    engine::TextField* txt品名规格() override { return product(6); }
    engine::TextField* txt单位() override { return product(7); }
    engine::TextField* txt成本价() override { return product(8); }
    engine::TextField* txt数量() override { return product(9); }

    QTableWidget* table() const { return m_table; }
    QString field(const char* name) const { return findChild<QLineEdit*>(QString::fromUtf8(name))->text(); }
    QStringList line(int row)
    {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << MSF().text(row, c);
        return cells;
    }
    void click(const char* name)
    {
        QTest::mouseClick(findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
    }
    // Double-clicks a cell of the line grid (row 1 = the first line).
    void doubleClick(int row, int column)
    {
        if (!m_table->item(row - 1, column))
            m_table->setItem(row - 1, column, new QTableWidgetItem);
        const QPoint at = m_table->visualItemRect(m_table->item(row - 1, column)).center();
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m_table->viewport(), Qt::LeftButton, {}, at);
    }

private:
    bool isTransfer() const { return &m_kind == &kinds::transfer(); }
    bool isProduct() const { return m_kind.hasProductRow(); }
    bool hasPartner() const
    {
        return m_kind.counterparty == Counterparty::Supplier || m_kind.counterparty == Counterparty::Customer
            || m_kind.counterparty == Counterparty::OtherParty;
    }
    engine::TextField* product(int i) { return isProduct() ? m_fields[size_t(i)].get() : nullptr; }
    bool takesFromWarehouse() const
    {
        return m_kind.group == KindGroup::GoodsOut || isTransfer() || &m_kind == &kinds::assembly();
    }

    void Command2_Click()
    {
        if (isTransfer())
            masterdata::ui::show仓库列表(*this, true);
        else if (isProduct())
            masterdata::ui::show选择组装拆卸货品(*this);
        else if (hasPartner())
            masterdata::ui::show来往单位列表(*this, m_kind.counterparty);
    }

    void MSF_DblClick(int row, int column)
    {
        if (column > 1 || !MSF().text(row, column).isEmpty())
            return;
        MSF().setCurrentRow(row);
        if (takesFromWarehouse())
            masterdata::ui::show分仓货品(*this, Txt仓库().text());
        else
            masterdata::ui::show所有货品(*this);
    }

    const BusinessKind& m_kind;
    QTableWidget* m_table = nullptr;
    std::unique_ptr<vrmx::ui::QtLineGrid> m_grid;
    std::vector<std::unique_ptr<vrmx::ui::QtTextField>> m_fields;
};

// The pick list in the hands of the test: found by name, shown as it would be.
// A pick list opened over a document window of `kind` whose warehouse is
// 1号仓, as the document's buttons open it; every goods item is one that
// assembles.
struct ListOverDocument {
    ListOverDocument(const QString& list, const QString& kind)
        : d(*kinds::byType(kind))
    {
        db::exec(QStringLiteral("UPDATE 货品资料 SET 组装 = 1"));
        d.Txt仓库().setText(QStringLiteral("1号仓"));
        w.reset(vrmx::ui::WindowRegistry::instance().create(list, &d, true));
    }
    TestDocumentWindow d;
    MessageRecorder messages;
    std::unique_ptr<QWidget> w;
};

struct Picker {
    explicit Picker(QWidget* window)
        : w(dynamic_cast<PickListWindow*>(window))
    {
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    template <typename T = QWidget> T* get(const char* name) const { return w->findChild<T*>(QString::fromUtf8(name)); }
    QLineEdit* box(int n) const { return get<QLineEdit>(qPrintable(QStringLiteral("Text%1").arg(n))); }
    QTableView* list() const { return w->list(); }
    QStringList keys() const { return test::keysOf(w->model()); }
    void choose(int row) const
    {
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void doubleClick(int row) const
    {
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void click(const char* name) const { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    bool open() const { return w && w->isVisible(); }
    void shoot(const QString& name) const { test::screenshot(w, name); }

    QPointer<PickListWindow> w;
};

// Goods G1 … G3 with prices; G1 and G2 in stock in 一号仓, G3 there with none.
void goodsFixture(test::TestDb& t)
{
    t.warehouse(W1);
    t.warehouse(W2);
    t.goods(QStringLiteral("G1"), QStringLiteral("六角螺栓 M8"), QStringLiteral("个"), 12.5, 18.125);
    t.goods(QStringLiteral("G2"), QStringLiteral("平垫圈 8"), QStringLiteral("片"), 0.2, 0.35);
    t.goods(QStringLiteral("G3"), QStringLiteral("弹簧垫圈 8"), QString(), 0.3, 0.5);
    db::exec(QStringLiteral("UPDATE 货品资料 SET 货品条码 = '6901' || substr(货品编码, 2), 库存均价 = 2.675"));
    t.stock(W1, QStringLiteral("G1"), 10, 2, 10);
    t.stock(W1, QStringLiteral("G2"), 5, 2, 5);
    t.stock(W1, QStringLiteral("G3"), 0, 0, 0);
    t.stock(W2, QStringLiteral("G1"), 0, 0, 0);
}

// Warehouses 1号仓 …, partners 单位1 … and goods G1 … in stock in 1号仓:
// `rows` rows of every list.
void rowsOfEveryList(test::TestDb& t, int rows)
{
    for (int i = 1; i <= rows; ++i) {
        const QString code = QStringLiteral("G%1").arg(i);
        t.warehouse(QStringLiteral("%1号仓").arg(i));
        t.partner(QStringLiteral("单位%1").arg(i), QStringLiteral("其它"));
        t.goods(code, QStringLiteral("货品%1").arg(i));
        t.stock(QStringLiteral("1号仓"), code, 1, 1, 1);
    }
}

// The colour a cell of a list is painted in beside its text, where the user
// sees whether it is chosen.
QRgb groundOf(const QTableView* list, const QModelIndex& index)
{
    const QRect cell = list->visualRect(index);
    return list->viewport()->grab(QRect(cell.left() + 1, cell.center().y(), 1, 1)).toImage().pixel(0, 0);
}

// The colour of a cell's text: of its pixels the one farthest from its
// ground, the inside of a stroke.
QRgb inkOf(const QTableView* list, const QModelIndex& index)
{
    const QImage cell = list->viewport()->grab(list->visualRect(index)).toImage();
    const QRgb ground = groundOf(list, index);
    QRgb ink = ground;
    int farthest = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb c = cell.pixel(x, y);
            const int d = std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground))
                + std::abs(qBlue(c) - qBlue(ground));
            if (d > farthest) {
                farthest = d;
                ink = c;
            }
        }
    return ink;
}

int distance(QRgb a, const QColor& b)
{
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// Whether two colours are alike to the eye.
bool alike(QRgb a, const QColor& b)
{
    return distance(a, b) <= 12;
}

// Each list a document opens, with a kind of document that opens it.
constexpr std::pair<const char*, const char*> kListsOverDocuments[] = {
            { "frm仓库列表", "采购收货" },
            { "frm来往单位列表", "借货出库" },
            { "frm所有货品", "采购收货" },
            { "frm分仓货品", "销售出货" },
            { "frm选择组装拆卸货品", "货品组装" },
};

} // namespace

class TestPickListWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { vrmx::test::registerAllWindows(); }
    void init() { Session::app().YHname = Session::adminName(); }
    void cleanup() { Database::instance().setStatementHook(nullptr); }

    // The administrator sees every warehouse, anybody else only his own, in database order.
    void warehouseList_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("administrator") << "管理员" << QStringList {"一号仓", "二号仓", "三号仓"};
        QTest::newRow("user of two") << "张三" << QStringList {"三号仓", "一号仓"};
        QTest::newRow("user of none") << "李四" << QStringList {};
    }
    void warehouseList()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, listed);
        test::TestDb t;
        for (const QString& w : {W1, W2, QStringLiteral("三号仓")})
            t.warehouse(w);
        t.user(QStringLiteral("张三"), {}, {QStringLiteral("三号仓"), W1});
        t.user(QStringLiteral("李四"));
        Session::app().YHname = user;
        TestDocumentWindow d(kinds::purchaseReceipt());
        MessageRecorder messages;
        ModalRecorder modals;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            QCOMPARE(p.keys(), listed);
            QCOMPARE(p.list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("   仓库名称"));
            QCOMPARE(p.w->chosenRow(), listed.isEmpty() ? -1 : 0); // the first row is the chosen one
            if (listed.isEmpty()) {
                p.click("Command1"); // nothing to choose: nothing happens
                QVERIFY(p.open());
                p.click("Command2");
                return;
            }
            if (user == Session::adminName())
                p.shoot(QStringLiteral("frm仓库列表"));
            p.doubleClick(listed.size() - 1);
            QVERIFY(!p.open());
        };
        d.click("Command1");
        QCOMPARE(modals.names(), QStringList {"frm仓库列表"});
        QCOMPARE(modals.shown.first().caption, QStringLiteral("仓库列表"));
        QCOMPARE(d.field("Txt仓库"), listed.isEmpty() ? QString() : listed.last());
        QVERIFY(messages.messages.isEmpty());
    }

    // The transfer's destination button fills Txt仓库2 for that one opening only.
    void transferDestination()
    {
        test::TestDb t;
        t.warehouse(W1);
        t.warehouse(W2);
        TestDocumentWindow d(kinds::transfer());
        ModalRecorder modals;
        int row = 1;
        bool cancel = false;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            if (cancel)
                return p.click("Command2");
            p.choose(row);
            p.click("Command1");
        };
        d.click("Command2");
        QCOMPARE(d.field("Txt仓库2"), W2);
        QCOMPARE(d.field("Txt仓库"), QString());
        cancel = true;
        d.click("Command2");
        cancel = false;
        row = 0;
        d.click("Command1");
        QCOMPARE(d.field("Txt仓库"), W1);
        QCOMPARE(d.field("Txt仓库2"), W2);
    }

    // From a purchase receipt customers are absent, from a sale suppliers, from a
    // loan nobody; each keystroke re-filters, an emptied box too.
    void partnerList()
    {
        test::TestDb t;
        t.partner(QStringLiteral("华东五金厂"), QStringLiteral("供应商"));
        t.partner(QStringLiteral("城南商店"), QStringLiteral("客户"));
        t.partner(QStringLiteral("O'Brien贸易"), QStringLiteral("其它"));
        db::exec(
            QStringLiteral("UPDATE 来往单位资料 SET 地址 = '上海路5%号', 联系人 = '王' WHERE 单位名称 = '华东五金厂'"));
        db::exec(QStringLiteral("UPDATE 来往单位资料 SET 地址 = '南京路' WHERE 单位名称 = 'O''Brien贸易'"));
        MessageRecorder messages;
        ModalRecorder modals;
        QStringList listed;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            listed = p.keys();
            p.click("Command2");
        };
        const std::pair<const BusinessKind*, QStringList> cases[] = {
            {kinds::byType(QStringLiteral("采购收货")), {"华东五金厂", "O'Brien贸易"}},
            {kinds::byType(QStringLiteral("销售出货")), {"城南商店", "O'Brien贸易"}},
            {kinds::byType(QStringLiteral("借货出库")), {"华东五金厂", "城南商店", "O'Brien贸易"}},
        };
        for (const auto& [kind, expected] : cases) {
            TestDocumentWindow d(*kind);
            d.click("Command2");
            QCOMPARE(listed, expected);
        }

        TestDocumentWindow d(*kinds::byType(QStringLiteral("借货入库")));
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            QCOMPARE(p.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("详细地址"));
            QTest::keyClicks(p.box(2), QStringLiteral("5%"));
            QCOMPARE(p.keys(), QStringList {"华东五金厂"});
            QTest::keyClick(p.box(2), Qt::Key_Backspace);
            QTest::keyClick(p.box(2), Qt::Key_Backspace);
            QCOMPARE(p.keys(), (QStringList {"华东五金厂", "O'Brien贸易"})); // Null addresses drop out
            QTest::keyClicks(p.box(1), QStringLiteral("O'B"));
            QCOMPARE(p.keys(), QStringList {"O'Brien贸易"}); // only the box changed last filters
            QTest::keyClicks(p.box(3), QStringLiteral("zz")); // nobody: nothing chosen
            QCOMPARE(p.keys(), QStringList {});
            QCOMPARE(p.w->chosenRow(), -1);
            p.click("Command1");
            QVERIFY(p.open());
            QTest::keyClick(p.box(3), Qt::Key_Return); // Enter in a box picks what is chosen: nothing
            QVERIFY(p.open());
            QTest::keyClick(p.box(1), Qt::Key_Backspace);
            QCOMPARE(p.keys(), QStringList { "O'Brien贸易" });
            p.choose(0);
            p.shoot(QStringLiteral("frm来往单位列表"));
            p.click("Command1");
            QVERIFY(!p.open());
        };
        d.click("Command2");
        QCOMPARE(d.field("Txt对方单位"), QStringLiteral("O'Brien贸易"));
        QVERIFY(messages.messages.isEmpty());
    }

    // A customer of 38 characters, a goods name of 30 and a code of 22: cut
    // in their lists with the whole text in the cell's tooltip.
    void longNamesTipTheirWholeText_data()
    {
        QTest::addColumn<bool>("goods");
        QTest::newRow("the partner list") << false;
        QTest::newRow("the goods list") << true;
    }
    void longNamesTipTheirWholeText()
    {
        QFETCH(bool, goods);
        test::TestDb t;
        goodsFixture(t);
        const QString customer = test::longName(QStringLiteral("某某"), 38);
        const QString code = QStringLiteral("GB/T5782-2016-M12X80-A");
        const QString name = test::longName(QStringLiteral("六角头螺栓"), 30);
        t.partner(customer, QStringLiteral("客户"));
        t.partner(QStringLiteral("城南商店"), QStringLiteral("客户"));
        t.goods(code, name, QStringLiteral("个"), 1, 2);
        TestDocumentWindow d(goods ? kinds::purchaseReceipt() : *kinds::byType(QStringLiteral("销售出货")));
        ModalRecorder modals;
        QStringList tips;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            const int row = int(p.keys().indexOf(goods ? code : customer));
            QVERIFY(row >= 0);
            for (int c : goods ? QList<int> { 0, 2 } : QList<int> { 0 }) // code and name, or the partner
                tips << test::toolTipAt(p.list(), p.list()->model()->index(row, c));
            tips << test::toolTipAt(p.list(), p.list()->model()->index(row == 0 ? 1 : 0, goods ? 3 : 0));
            p.shoot(goods ? QStringLiteral("frm所有货品-长名称") : QStringLiteral("frm来往单位列表-长名称"));
            p.click("Command2");
        };
        if (goods)
            d.doubleClick(1, 0);
        else
            d.click("Command2");
        QCOMPARE(tips, goods ? (QStringList { code, name, QString() }) : (QStringList { customer, QString() }));
    }

    // Picks from a purchase receipt: three in a row, the default price "0.00",
    // picked goods leave the list, Enter picks, Esc closes.
    void allGoodsPicks()
    {
        test::TestDb t;
        goodsFixture(t);
        TestDocumentWindow d(kinds::purchaseReceipt());
        MessageRecorder messages;
        ModalRecorder modals;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("选择货品"));
            QCOMPARE(p.keys(), (QStringList {"G1", "G2", "G3"}));
            // The narrow column keeps the layout's width; the wide ones give way.
            QCOMPARE(p.list()->columnWidth(3), vrmx::ui::px(800));
            QVERIFY(p.list()->columnWidth(0) < vrmx::ui::px(2000));
            QCOMPARE(p.list()->model()->data(p.list()->model()->index(0, 4)).toString(), QStringLiteral("0"));
            p.shoot(QStringLiteral("frm所有货品"));
            p.choose(1);
            p.click("CMDOK"); // G2
            QCOMPARE(p.keys(), (QStringList {"G1", "G3"}));
            p.doubleClick(1); // G3
            QCOMPARE(p.keys(), QStringList {"G1"});
            QTest::keyClick(p.box(1), Qt::Key_Return); // Enter picks the current row: G1, the last one
            QVERIFY(!p.open());
        };
        d.doubleClick(1, 0);
        QCOMPARE(modals.names(), QStringList {"frm所有货品"});
        QCOMPARE(d.line(1), (QStringList {"G2", "平垫圈 8", "片", "0.20", "", ""}));
        QCOMPARE(d.line(2), (QStringList {"G3", "弹簧垫圈 8", "", "0.30", "", ""}));
        QCOMPARE(d.line(3), (QStringList {"G1", "六角螺栓 M8", "个", "12.50", "", ""}));
        QCOMPARE(d.line(4), (QStringList {"", "", "", "", "", ""}));
        QCOMPARE(d.MSF().rows(), 5);
        QVERIFY(messages.messages.isEmpty());

        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            QTest::keyClick(p.list(), Qt::Key_Escape);
            QVERIFY(!p.open());
        };
        d.doubleClick(4, 1);
        QCOMPARE(d.MSF().rows(), 5);
        d.doubleClick(4, 2); // the unit column opens nothing
        d.doubleClick(1, 0); // nor does a filled cell
        QCOMPARE(modals.names().size(), 2);
    }

    // Picking goods already on a line asks once per such line; No writes nothing.
    void duplicateQuestion_data()
    {
        QTest::addColumn<bool>("allGoods");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("added");
        const QList<Answer> no {Answer::No}, yes {Answer::Yes, Answer::Yes}, yesNo {Answer::Yes, Answer::No};
        QTest::newRow("all goods, no") << true << no << 1 << false;
        QTest::newRow("all goods, yes twice") << true << yes << 2 << true;
        QTest::newRow("all goods, yes then no") << true << yesNo << 2 << false;
        QTest::newRow("warehouse goods, no") << false << no << 1 << false;
        QTest::newRow("warehouse goods, yes") << false << yes << 2 << true;
    }
    void duplicateQuestion()
    {
        QFETCH(bool, allGoods);
        QFETCH(QList<Answer>, answers);
        QFETCH(int, questions);
        QFETCH(bool, added);
        test::TestDb t;
        goodsFixture(t);
        TestDocumentWindow d(*kinds::byType(allGoods ? QStringLiteral("销售退货") : QStringLiteral("销售出货")));
        d.Txt仓库().setText(W1);
        for (int r = 1; r <= 2; ++r) {
            d.MSF().setText(r, 0, QStringLiteral("G1"));
            d.MSF().addRow();
        }
        MessageRecorder messages;
        messages.answers = answers;
        ModalRecorder modals;
        int left = -1;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            p.doubleClick(0);
            left = int(p.keys().size());
        };
        d.doubleClick(3, 0);
        QCOMPARE(messages.messages.size(), questions);
        const QString text = allGoods ? QStringLiteral("六角螺栓 M8已经加入！还需要添加吗？")
                                      : QStringLiteral("六角螺栓 M8已经加入！还要添加吗？");
        QCOMPARE(messages.messages.first().text, text);
        QCOMPARE(messages.messages.first().title, QStringLiteral("Velmora库管"));
        QCOMPARE(messages.messages.first().icon, MsgIcon::Question);
        QCOMPARE(messages.messages.first().buttons, vrmx::ui::Buttons::YesNo);
        QCOMPARE(d.MSF().rows(), added ? 5 : 4);
        QCOMPARE(d.MSF().text(3, 0), added ? QStringLiteral("G1") : QString());
        QCOMPARE(
            d.MSF().text(3, 3), added ? (allGoods ? QStringLiteral("18.13") : QStringLiteral("18.125")) : QString());
        QCOMPARE(left, allGoods ? (added ? 2 : 3) : (added ? 1 : 2));
    }

    // A goods-out document lists its warehouse's goods in stock, prices as stored;
    // an emptied box leaves the list as it was.
    void warehouseGoods()
    {
        test::TestDb t;
        goodsFixture(t);
        TestDocumentWindow d(*kinds::byType(QStringLiteral("采购退货")));
        d.Txt仓库().setText(W1);
        ModalRecorder modals;
        MessageRecorder messages;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            QCOMPARE(p.keys(), (QStringList {"G1", "G2"}));
            QCOMPARE(p.list()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("当前库存量"));
            QCOMPARE(p.list()->model()->data(p.list()->model()->index(0, 4)).toString(), QStringLiteral("10"));
            p.shoot(QStringLiteral("frm分仓货品"));
            QTest::keyClicks(p.box(2), QStringLiteral("2"));
            QCOMPARE(p.keys(), QStringList {"G2"});
            QTest::keyClick(p.box(2), Qt::Key_Backspace); // an emptied box leaves the list alone
            QCOMPARE(p.keys(), QStringList {"G2"});
            QTest::keyClicks(p.box(1), QStringLiteral("g"));
            QCOMPARE(p.keys(), (QStringList {"G1", "G2"}));
            p.doubleClick(0);
            QCOMPARE(p.keys(), QStringList {"G2"});
            QTest::keyClick(p.box(1), Qt::Key_Backspace); // picked goods reappear only with a new filter
            QCOMPARE(p.keys(), QStringList {"G2"});
            p.click("Command2");
        };
        d.doubleClick(1, 1);
        QCOMPARE(d.line(1), (QStringList {"G1", "六角螺栓 M8", "个", "12.5", "", ""}));

        dbprop::set(dbprop::AllowNegativeStock, true);
        QStringList listed;
        modals.onModal = [&](QWidget* w) { listed = Picker(w).keys(); };
        d.doubleClick(2, 0);
        QCOMPARE(listed, (QStringList {"G1", "G2", "G3"}));
        QVERIFY(messages.messages.isEmpty());
    }

    // The typed text is found literally; a failing query shows its description
    // and leaves the list as it showed.
    void literalFilterAndFailedFill()
    {
        test::TestDb t;
        t.goods(QStringLiteral("A'1"), QStringLiteral("扳手"));
        t.goods(QStringLiteral("A%1"), QStringLiteral("50%棉手套"));
        t.goods(QStringLiteral("A_1"), QStringLiteral("钳"));
        t.goods(QStringLiteral("AB1"), QStringLiteral("锤"));
        TestDocumentWindow d(kinds::purchaseReceipt());
        MessageRecorder messages;
        ModalRecorder modals;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            const char* cases[][2] = {{"'", "A'1"}, {"%", "A%1"}, {"_", "A_1"}, {"A_", "A_1"}};
            for (const auto& c : cases) {
                p.box(1)->clear();
                QTest::keyClicks(p.box(1), QString::fromUtf8(c[0]));
                QCOMPARE(p.keys(), QStringList {QString::fromUtf8(c[1])});
            }
            Database::instance().setStatementHook([](const QString& sql) {
                if (sql.contains(QStringLiteral("LIKE")))
                    throw DbError(QStringLiteral("数据库已锁定"));
            });
            QTest::keyClicks(p.box(3), QStringLiteral("x"));
            QCOMPARE(p.keys(), QStringList {"A_1"});
            p.click("Command2");
        };
        d.doubleClick(1, 0);
        QCOMPARE(messages.texts(), QStringList {"数据库已锁定"});
        QCOMPARE(messages.messages.first().title, QStringLiteral("Velmora库管"));
        QCOMPARE(messages.messages.first().icon, MsgIcon::Exclamation);
    }

    // A failure while a line is computed shows its description; the line and
    // the list stay as they were and the window stays open.
    void failedPickLeavesTheLine()
    {
        test::TestDb t;
        goodsFixture(t);
        TestDocumentWindow d(kinds::purchaseReceipt());
        d.MSF().setText(1, 4, QStringLiteral("3"));
        MessageRecorder messages;
        ModalRecorder modals;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            Database::instance().setStatementHook([](const QString& sql) {
                if (sql.contains(QStringLiteral("参考进价")))
                    throw DbError(QStringLiteral("磁盘 I/O 错误"));
            });
            p.doubleClick(0);
            QVERIFY(p.open());
            QCOMPARE(p.keys().size(), 3);
            QCOMPARE(d.line(1), (QStringList {"", "", "", "", "3", ""}));
            Database::instance().setStatementHook(nullptr);
            p.doubleClick(0);
            QVERIFY(p.open());
            QCOMPARE(p.keys().size(), 2);
            p.click("Command2");
        };
        d.doubleClick(1, 0);
        QCOMPARE(messages.texts(), QStringList {"磁盘 I/O 错误"});
        QCOMPARE(d.line(1), (QStringList {"G1", "六角螺栓 M8", "个", "12.50", "", ""}));
        QCOMPARE(d.MSF().rows(), 3);
    }

    // Choosing the product of an assembly sets the product and replaces the lines by its components.
    void productList()
    {
        test::TestDb t;
        goodsFixture(t);
        t.goods(QStringLiteral("Z1"), QStringLiteral("货架 A型"), QStringLiteral("套"));
        t.goods(QStringLiteral("Z2"), QStringLiteral("货架 B型"), QStringLiteral("套"));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 组装 = 1, 总库存量 = 4, 库存均价 = 7.5 WHERE 货品编码 LIKE 'Z%'"));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = NULL WHERE 货品编码 = 'Z2'"));
        db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES ('Z1', 'G1', 8), ('Z1', 'G2', 8)"));
        for (const BusinessKind* kind : {&kinds::assembly(), &kinds::disassembly()}) {
            TestDocumentWindow d(*kind);
            d.MSF().setText(1, 0, QStringLiteral("G3"));
            d.txt数量()->setText(QStringLiteral("6"));
            MessageRecorder messages;
            ModalRecorder modals;
            modals.onModal = [&](QWidget* w) {
                Picker p(w);
                QCOMPARE(p.keys(), (QStringList {"Z1", "Z2"}));
                QTest::keyClicks(p.box(1), QStringLiteral("g"));
                QCOMPARE(p.keys(), QStringList {});
                p.box(1)->clear();
                QTest::keyClicks(p.box(3), QStringLiteral("A"));
                QCOMPARE(p.keys(), QStringList {"Z1"});
                if (kind == &kinds::assembly())
                    p.shoot(QStringLiteral("frm选择组装拆卸货品"));
                p.click("CMDOK");
                QVERIFY(!p.open());
            };
            d.click("Command2");
            QCOMPARE(modals.names(), QStringList {"frm选择组装拆卸货品"});
            QCOMPARE(d.field("Txt货品编码"), QStringLiteral("Z1"));
            QCOMPARE(d.field("txt品名规格"), QStringLiteral("货架 A型"));
            QCOMPARE(d.field("txt单位"), QStringLiteral("套"));
            QCOMPARE(d.field("txt成本价"), QStringLiteral("7.5"));
            QCOMPARE(d.field("txt数量"), QStringLiteral("1"));
            QCOMPARE(d.MSF().rows(), 3);
            QCOMPARE(d.line(1), (QStringList {"G1", "六角螺栓 M8", "个", "2.675", "8", "21.40"}));
            QCOMPARE(d.line(2), (QStringList {"G2", "平垫圈 8", "片", "2.675", "8", "21.40"}));
            QVERIFY(messages.messages.isEmpty());

            // A product without an average cost shows 0, and without components no lines.
            modals.onModal = [&](QWidget* w) {
                Picker p(w);
                p.doubleClick(1);
            };
            d.click("Command2");
            QCOMPARE(d.field("txt成本价"), QStringLiteral("0"));
            QCOMPARE(d.MSF().rows(), 1);
        }
    }

    // The goods editor's component grid: a pick fills the current row with
    // quantity 1; the item itself and a component already there are refused.
    void componentList()
    {
        test::TestDb t;
        goodsFixture(t);
        GoodsSave s;
        s.record.code = QStringLiteral("Z1");
        s.record.name = QStringLiteral("货架 A型");
        s.record.assembled = true;
        s.components = std::vector<ComponentLine> {{QStringLiteral("G1"), {}, {}, 8}};
        s.stock = std::vector<StockLine> {{W1, 0}, {W2, 0}};
        saveGoods(s);
        masterdata::ui::GoodsEditor e(masterdata::ui::GoodsEditor::Mode::Edit, QStringLiteral("Z1"));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        auto* grid = e.findChild<QTableWidget*>(QStringLiteral("MSF2"));
        QTest::mouseClick(e.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton); // 增行
        QCOMPARE(grid->rowCount(), 2);
        grid->setItem(1, 0, new QTableWidgetItem);
        MessageRecorder messages;
        ModalRecorder modals;
        modals.onModal = [&](QWidget* w) {
            Picker p(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("组成部件货品"));
            QCOMPARE(p.w->parentWidget(), &e);
            QCOMPARE(p.keys(), (QStringList {"G1", "G2", "G3"}));
            QCOMPARE(p.list()->model()->columnCount(), 4);
            p.doubleClick(0); // G1 is a component already
            QCOMPARE(messages.texts(), QStringList {"六角螺栓 M8已经加入！"});
            QCOMPARE(messages.messages.first().icon, MsgIcon::Information);
            QVERIFY(p.open());
            QTest::keyClicks(p.box(3), QStringLiteral("G"));
            QTest::keyClick(p.box(3), Qt::Key_Backspace); // an emptied box leaves the list alone
            QTest::keyClicks(p.box(1), QStringLiteral("3"));
            QCOMPARE(p.keys(), QStringList {"G3"});
            p.shoot(QStringLiteral("frm组成部件列表"));
            p.click("CMDOK");
            QVERIFY(!p.open());
        };
        const QPoint at = grid->visualItemRect(grid->item(1, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(modals.names(), QStringList {"frm组成部件列表"});
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << grid->item(1, c)->text();
        QCOMPARE(row, (QStringList {"G3", "弹簧垫圈 8", "", "1"}));
    }

    // Created by name through the registry, a list writes into its parent
    // document window, with what its opener set as properties, or what the
    // parent's kind and warehouse say.
    void registryOpensListsForTheirParent()
    {
        test::TestDb t;
        goodsFixture(t);
        t.partner(QStringLiteral("华东五金厂"), QStringLiteral("供应商"));
        t.partner(QStringLiteral("城南商店"), QStringLiteral("客户"));
        TestDocumentWindow d(kinds::transfer());
        d.Txt仓库().setText(W2);
        const auto open = [&](const char* name, const char* property, const QVariant& value) {
            std::unique_ptr<QWidget> w(
                vrmx::ui::WindowRegistry::instance().create(QString::fromUtf8(name), &d, true));
            if (property)
                w->setProperty(property, value);
            Picker p(w.get());
            const QStringList keys = p.keys();
            if (!keys.isEmpty())
                p.doubleClick(0);
            return keys;
        };
        QCOMPARE(open("frm仓库列表", "TC", true), (QStringList{W1, W2}));
        QCOMPARE(d.field("Txt仓库2"), W1);
        QCOMPARE(d.field("Txt仓库"), W2);
        QCOMPARE(open("frm分仓货品", nullptr, {}), QStringList{});  // 二号仓 holds G1 without stock
        QCOMPARE(open("frm分仓货品", "warehouse", W1), (QStringList{"G1", "G2"}));
        QCOMPARE(d.line(1), (QStringList{"G1", "六角螺栓 M8", "个", "2.675", "", ""}));

        TestDocumentWindow sale(*kinds::byType(QStringLiteral("销售出货")));
        std::unique_ptr<QWidget> w(
            vrmx::ui::WindowRegistry::instance().create(QStringLiteral("frm来往单位列表"), &sale, true));
        QCOMPARE(Picker(w.get()).keys(), QStringList{"城南商店"});
    }

    // The item being edited is never offered; a pick of its code (the box
    // changed meanwhile) is refused.
    void componentOfItself()
    {
        test::TestDb t;
        goodsFixture(t);
        masterdata::ui::GoodsEditor e(masterdata::ui::GoodsEditor::Mode::Add, QString());
        e.findChild<QLineEdit*>(QStringLiteral("Text1_0"))->setText(QStringLiteral("G2"));
        MessageRecorder messages;
        std::unique_ptr<QWidget> list(
            vrmx::ui::WindowRegistry::instance().create(QStringLiteral("frm组成部件列表"), &e, true));
        Picker p(list.get());
        QCOMPARE(p.keys(), (QStringList {"G1", "G3"}));
        e.findChild<QLineEdit*>(QStringLiteral("Text1_0"))->setText(QStringLiteral("G1"));
        p.click("CMDOK");
        QCOMPARE(messages.texts(), QStringList {"货品不能组装自己！"});
        QCOMPARE(messages.messages.first().title, QStringLiteral("Velmora库管"));
        QCOMPARE(messages.messages.first().icon, MsgIcon::Exclamation);
        QVERIFY(p.open());
    }

    // Enter on a row of every list picks it, as a double click does, and every
    // column of the list shows in its width, many rows or few.
    void enterOnARowPicksAndEveryColumnShows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("written");  // the field the pick writes, or "" for the line
        QTest::newRow("warehouses") << "frm仓库列表" << "采购收货" << "Txt仓库";
        QTest::newRow("partners") << "frm来往单位列表" << "借货出库" << "Txt对方单位";
        QTest::newRow("all goods") << "frm所有货品" << "采购收货" << "";
        QTest::newRow("warehouse goods") << "frm分仓货品" << "销售出货" << "";
        QTest::newRow("products") << "frm选择组装拆卸货品" << "货品组装" << "Txt货品编码";
    }
    void enterOnARowPicksAndEveryColumnShows()
    {
        QFETCH(QString, list);
        QFETCH(QString, kind);
        QFETCH(QString, written);
        test::TestDb t;
        goodsFixture(t);
        for (int i = 0; i < 40; ++i) {
            const QString code = QStringLiteral("H%1").arg(i, 2, 10, QLatin1Char('0'));
            t.goods(code, QStringLiteral("货品%1").arg(i));
            t.stock(W1, code, 1, 1, 1);
            t.partner(QStringLiteral("单位%1").arg(i), QStringLiteral("其它"));
        }
        db::exec(QStringLiteral("UPDATE 货品资料 SET 组装 = 1"));
        TestDocumentWindow d(*kinds::byType(kind));
        d.Txt仓库().setText(W1);
        std::unique_ptr<QWidget> w(vrmx::ui::WindowRegistry::instance().create(list, &d, true));
        Picker p(w.get());
        QTableView* view = p.list();
        const int columns = view->model()->columnCount();
        for (int c = 0; c < columns; ++c)
            QVERIFY2(view->columnViewportPosition(c) + view->columnWidth(c) <= view->viewport()->width(),
                qPrintable(view->model()->headerData(c, Qt::Horizontal).toString()));
        QVERIFY(view->horizontalScrollBar()->maximum() == 0);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        const QString second = view->model()->index(view->currentIndex().row(), 0).data().toString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (written.isEmpty())
            QCOMPARE(d.line(1).first(), second);
        else
            QCOMPARE(d.field(written.toUtf8().constData()), second);
    }

    // Esc is 取消 in every list, from a filter box as from the list: the
    // window closes and writes nothing.
    void escClosesEveryList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from"); // the control that has the focus
        for (const auto& [list, kind] : kListsOverDocuments) {
            QTest::addRow("%s, from the list", list) << QString::fromUtf8(list) << QString::fromUtf8(kind) << "";
            if (QString::fromUtf8(list) != QStringLiteral("frm仓库列表"))
                QTest::addRow("%s, from a filter box", list)
                    << QString::fromUtf8(list) << QString::fromUtf8(kind) << "Text2";
        }
    }
    void escClosesEveryList()
    {
        QFETCH(QString, list);
        QFETCH(QString, kind);
        QFETCH(QString, from);
        test::TestDb t;
        t.warehouse(QStringLiteral("1号仓"));
        t.partner(QStringLiteral("单位1"), QStringLiteral("其它"));
        t.goods(QStringLiteral("G1"), QStringLiteral("货品1"));
        t.stock(QStringLiteral("1号仓"), QStringLiteral("G1"), 1, 1, 1);
        ListOverDocument o(list, kind);
        TestDocumentWindow& d = o.d;
        const MessageRecorder& messages = o.messages;
        Picker p(o.w.get());
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        QWidget* focus = from.isEmpty() ? static_cast<QWidget*>(p.list()) : p.get(from.toUtf8().constData());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!p.open());
        QCOMPARE(d.line(1).first(), QString());
        QCOMPARE(d.field("Txt对方单位"), QString());
        QCOMPARE(d.field("Txt货品编码"), QString());
        QCOMPARE(d.Txt仓库().text(), QStringLiteral("1号仓"));
        QVERIFY(messages.messages.isEmpty());
    }

    // In every list, Tab leaves the list in one press for the next control of
    // its form's tab order and Shift+Tab comes back and leaves it for the
    // previous one; the chosen row stays as it was.
    void tabLeavesEveryList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("kind");
        for (const auto& [list, kind] : kListsOverDocuments)
            QTest::newRow(list) << QString::fromUtf8(list) << QString::fromUtf8(kind);
    }
    void tabLeavesEveryList()
    {
        QFETCH(QString, list);
        QFETCH(QString, kind);
        test::TestDb t;
        rowsOfEveryList(t, 3);
        ListOverDocument o(list, kind);
        Picker p(o.w.get());
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        QStringList stops;
        for (const QString& name : p.w->form().tabOrder())
            if (QWidget* w = p.w->findChild<QWidget*>(name); w && w->isVisible())
                stops << name;
        const QString own = p.list()->objectName();
        const qsizetype at = stops.indexOf(own);
        p.choose(1);
        QCOMPARE(QApplication::focusWidget(), p.list());
        QCOMPARE(test::tabAndBackTwice(),
            (QStringList { stops.at((at + 1) % stops.size()), own, stops.at((at + stops.size() - 1) % stops.size()) }));
        QCOMPARE(p.w->chosenRow(), 1);
        QCOMPARE(p.list()->currentIndex().row(), 1);
    }

    // In every list the chosen row shows where the keys go, as in the other
    // lists and grids: in the highlight colours while the list has the
    // focus, on a light tint of them in the cell's own text colour while a
    // filter box or a button has it.
    void theChosenRowShowsTheFocus_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("kind"); // the document it is opened over; none: the goods editor
        for (const auto& [list, kind] : kListsOverDocuments)
            QTest::newRow(list) << QString::fromUtf8(list) << QString::fromUtf8(kind);
        QTest::newRow("frm组成部件列表") << QStringLiteral("frm组成部件列表") << QString();
    }
    void theChosenRowShowsTheFocus()
    {
        QFETCH(QString, list);
        QFETCH(QString, kind);
        test::TestDb t;
        rowsOfEveryList(t, 3);
        std::unique_ptr<ListOverDocument> overDocument;
        std::unique_ptr<masterdata::ui::GoodsEditor> editor;
        std::unique_ptr<QWidget> components;
        if (kind.isEmpty()) {
            editor = std::make_unique<masterdata::ui::GoodsEditor>(masterdata::ui::GoodsEditor::Mode::Add, QString());
            components.reset(vrmx::ui::WindowRegistry::instance().create(list, editor.get(), true));
        } else {
            overDocument = std::make_unique<ListOverDocument>(list, kind);
        }
        Picker p(kind.isEmpty() ? components.get() : overDocument->w.get());
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        QTableView* view = p.list();
        p.choose(1);
        QCOMPARE(QApplication::focusWidget(), view);
        const QModelIndex chosen = view->currentIndex();
        QCOMPARE(chosen.row(), 1);
        const QPalette& colours = view->palette();
        const QVariant foreground = chosen.data(Qt::ForegroundRole);
        const QColor text = foreground.isValid() ? foreground.value<QColor>() : colours.color(QPalette::Text);
        QVERIFY(alike(groundOf(view, chosen), colours.color(QPalette::Highlight)));
        const QRgb focusedInk = inkOf(view, chosen);
        QVERIFY(distance(focusedInk, colours.color(QPalette::HighlightedText)) < distance(focusedInk, text));
        const QRgb unchosen = groundOf(view, view->model()->index(0, 0));

        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != view);
        QCOMPARE(view->currentIndex(), chosen);
        QVERIFY(view->selectionModel()->isSelected(chosen));
        const QRgb ground = groundOf(view, chosen);
        QVERIFY(!alike(ground, colours.color(QPalette::Highlight)));
        QVERIFY(ground != unchosen);
        QVERIFY(alike(inkOf(view, chosen), text));
        p.shoot(list + QStringLiteral("-no-focus"));
    }

    // Every list opens with its first row current and selected; Up and Down
    // move the selection, from the list or from a filter box, within the
    // rows there are; Enter, in a filter box or on the list, picks the row
    // drawn as chosen. An empty list chooses nothing.
    void keysOnListsOfNoneOneAndSeveral_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("written"); // the field the pick writes, or "" for the line
        QTest::addColumn<int>("enters"); // Enter presses from the first control to the pick
        QTest::addColumn<int>("rows");
        const std::tuple<const char*, const char*, const char*, int> lists[] = {
            { "frm仓库列表", "采购收货", "Txt仓库", 1 },
            { "frm来往单位列表", "借货出库", "Txt对方单位", 1 },
            { "frm所有货品", "采购收货", "", 1 },
            { "frm分仓货品", "销售出货", "", 1 },
            { "frm选择组装拆卸货品", "货品组装", "Txt货品编码", 1 },
        };
        for (const auto& [list, kind, written, enters] : lists)
            for (int rows : { 0, 1, 3 })
                QTest::addRow("%s, %d rows", list, rows) << QString::fromUtf8(list) << QString::fromUtf8(kind)
                                                         << QString::fromUtf8(written) << enters << rows;
    }
    void keysOnListsOfNoneOneAndSeveral()
    {
        QFETCH(QString, list);
        QFETCH(QString, kind);
        QFETCH(QString, written);
        QFETCH(int, enters);
        QFETCH(int, rows);
        test::TestDb t;
        rowsOfEveryList(t, rows);
        ListOverDocument o(list, kind);
        TestDocumentWindow& d = o.d;
        const MessageRecorder& messages = o.messages;
        Picker p(o.w.get());
        QVERIFY(QTest::qWaitForWindowActive(p.w));
        const QStringList keys = p.keys();
        QCOMPARE(int(keys.size()), rows);
        // Chosen is what is drawn so: current and selected at once.
        const auto chosen = [&] {
            const int row = p.w->chosenRow();
            if (row >= 0 && p.list()->currentIndex().row() != row)
                return -2;
            return row;
        };
        QCOMPARE(chosen(), rows ? 0 : -1);
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        press(Qt::Key_Down);
        QCOMPARE(chosen(), std::min(1, rows - 1));
        press(Qt::Key_Up);
        QCOMPARE(chosen(), rows ? 0 : -1);
        press(Qt::Key_Down);
        const int picked = chosen();
        for (int i = 0; i < enters; ++i)
            press(Qt::Key_Return);
        QVERIFY(messages.messages.isEmpty());
        if (rows == 0) {
            QVERIFY(p.open());
            QCOMPARE(d.line(1).first(), QString());
            return;
        }
        const QString value = written.isEmpty() ? d.line(1).first() : d.field(written.toUtf8().constData());
        QCOMPARE(value, keys[picked]);
        // A goods list stays open on the row that Enter picks next.
        QCOMPARE(p.open(), written.isEmpty() && rows > 1);
        if (p.open()) {
            QCOMPARE(chosen(), picked);
            QVERIFY(p.w->isActiveWindow());
            QVERIFY(p.w->isAncestorOf(QApplication::focusWidget()));
        }
    }
};

QTEST_MAIN(TestPickListWindows)
#include "TestPickListWindows.moc"
