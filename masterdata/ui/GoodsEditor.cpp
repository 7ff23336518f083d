/*
 * A dialog that adds or edits one goods record: header fields, a picture, per-warehouse stock in
 * the MSF grid, and a component list (MSF2) for items that can be assembled. The constructor
 * builds the controls and fills the three drop-downs. The first Show runs firstActivation. In Edit
 * mode it locks and loads the record, its current stock and its components; in Add mode it lists
 * every warehouse at 0. Price and limit fields are checked on Enter and on focus-out. Saving
 * commits both cell editors, checks the fields and the grids, and builds a GoodsSave for
 * saveGoods. m_QCflag decides whether the stock grid is saved, and the record lock is released on
 * save, cancel or close.
 */
#include "masterdata/ui/GoodsEditor.h"

#include "core/Database.h"
#include "core/Format.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/ui/ElidedText.h"
#include "core/ui/EnterKey.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/TextLimits.h"
#include "core/ui/WindowPlacement.h"
#include "core/ui/WindowRegistry.h"
#include "masterdata/GoodsQueries.h"
#include "masterdata/SimpleLists.h"
#include "masterdata/ui/CellEditor.h"
#include "masterdata/ui/Fields.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace vrmx::masterdata::ui {

using vrmx::ui::place;
using vrmx::ui::px;

namespace {

// Both heights are client heights in twips. At ShortHeight the component grid, whose top is at
// 4155, lies below the bottom edge. TallHeight 5925 shows it in full, since it ends at 4155 + 1590
// = 5745.
constexpr int ClientWidth = 9195;
constexpr int ShortHeight = 4065;  // the component area below the bottom edge
constexpr int TallHeight = 5925;   // the component area shown

const QString& tableName()
{
    // The goods table's name, used both for the record lock and for the column-length limits of
    // the typed fields.
    static const QString name = QStringLiteral("货品资料");
    return name;
}

QString readerError(QImageReader::ImageReaderError e)
{
    switch (e) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("文件不存在");
    case QImageReader::DeviceError:
        return QStringLiteral("无法读取文件");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("不支持的图片格式");
    case QImageReader::InvalidDataError:
        return QStringLiteral("图片数据无效");
    default:
        return QStringLiteral("未知错误");
    }
}

QString moneyText(Money m)
{
    return m.toPlainString();
}

// No value (an unset stock limit) shows as an empty box.
QString optionalText(const std::optional<double>& v)
{
    return v ? fmt::plain(*v) : QString();
}

std::optional<double> optionalNumber(const QString& text)
{
    // An empty or unparsable text gives no value, which saves as no limit.
    double v = 0;
    if (text.isEmpty() || !fmt::parseNumber(text, &v))
        return std::nullopt;
    return v;
}

// A price field's text, which its check has let through.
Money money(const QString& text)
{
    Money m;
    // Called only from save, after checkBeforeSave has let the price fields through checkField. A
    // text that still fails to parse throws Money::RangeError.
    if (!Money::parse(text, &m))
        throw Money::RangeError();
    return m;
}

// The captions of the price fields Text1(3) to Text1(5).
const char16_t* const PriceLabels[] = {u"出库价", u"入库价", u"库存平均价"};

QTableWidgetItem* cell(const QString& text, bool fixed = false)
{
    auto* item = new QTableWidgetItem(text);
    // A fixed cell is enabled only (not selectable and not editable) and uses the button colour.
    // fillStock uses it for the warehouse column.
    if (fixed) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(QPalette().color(QPalette::Button));
    }
    return item;
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

std::function<QString(QWidget*)>& GoodsEditor::pictureChooser()
{
    // The chooser is kept in a static and returned by reference, so callers can replace it. The
    // default one returns the first selected file, or an empty string when the dialog is
    // cancelled.
    static std::function<QString(QWidget*)> chooser = [](QWidget* parent) {
        QFileDialog dialog(parent, QString(), QString(),
            QStringLiteral("*.bmp;*.ico;*.jpg;*.gif;*.wmf (*.bmp *.ico *.jpg *.gif *.wmf);;*.* (*)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return vrmx::ui::runModal(&dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    return chooser;
}

GoodsEditor::GoodsEditor(Mode mode, const QString& editHP, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_mode(mode), m_editHP(editHP)
{
    setObjectName(QStringLiteral("frm货品编辑"));
    setWindowTitle(mode == Mode::Add ? QStringLiteral("货品资料添加") : QStringLiteral("货品资料修改"));
    buildControls();
    // Runs after buildControls, so the window starts at ShortHeight or TallHeight according to the
    // check box, which is unchecked at this point.
    setAssembledHeight();
    vrmx::ui::centreFrameAcrossScreen(this, px(1000));

    // Load: the lists of categories, units and the warehouses this user may use.
    vrmx::ui::guarded(this, [this] {
        m_category->addItems(goods::categories());
        m_unit->addItems(goodsUnits());
        m_warehouse->addItems(Session::app().warehouses());
        // All three lists start with nothing chosen and no text. In Add mode newRecord then picks
        // the first warehouse.
        for (QComboBox* c : {m_category, m_unit, m_warehouse}) {
            c->setCurrentIndex(-1);
            c->clearEditText();
        }
    });
}

GoodsEditor::~GoodsEditor() = default;

void GoodsEditor::buildControls()
{
    struct Field {
        int index;
        const char16_t* label;
        int labelLeft, labelTop, labelWidth;
        int left, top, width;
    };
    // Each entry gives the Text1 index, the caption, the caption's left, top and width, and the
    // box's left, top and width. The boxes are stored in m_text by index, not by their order in
    // this table.
    static const Field fields[] = {
        {0, u"货品编码：", 2865, 180, 900, 3795, 120, 1785}, {2, u"品名规格：", 135, 605, 900, 1065, 545, 3270},
        {1, u"货品条码：", 4410, 600, 900, 5295, 540, 1785}, {4, u"入库价：", 135, 1035, 720, 1065, 970, 1140},
        {3, u"出库价：", 2445, 1035, 720, 3300, 975, 1230},  {5, u"库存平均价：", 4695, 1035, 1080, 5805, 975, 1260},
        {6, u"库存上限：", 135, 1455, 900, 1065, 1395, 1125}, {7, u"库存下限：", 2325, 1455, 900, 3300, 1395, 1230},
    };
    // Maps a Text1 index to the number of its Label1. For example Text1(3) (出库价) gets Label1_5,
    // and Text1(7) gets Label1_9.
    static const int labelIndex[] = {0, 1, 2, 5, 6, 7, 8, 9};  // Label1(n) of Text1(i)
    auto addLabel = [this](const QString& text, const QString& name, int left, int top, int width) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        place(l, left, top, width, 180);
        return l;
    };
    // A caption before its box: its ink ends just before the box, growing to
    // the left where the text needs more room than the layout gave it. The
    // closing full-width colon draws in the left half of its cell; the blank
    // half may lie under the box, so that a short caption between two boxes
    // ("单位：", "货品条码：") keeps clear of the box before it.
    auto captionBefore = [this](QLabel* label, QWidget* box) {
        const QString text = label->text();
        // rightBearing is the blank to the right of the last character's ink, with a negative
        // bearing counted as 0. For example, with the box at x 100 and a 6-pixel blank after the
        // colon, the caption's right edge is at 103 and its ink ends at 97.
        const int blank = text.isEmpty() ? 0 : std::max(0, label->fontMetrics().rightBearing(text.back()));
        const int right = box->x() - 3 + blank;
        // The caption keeps at least the width its text needs, and grows to the left from the
        // right edge.
        const int width = std::max(label->width(), label->sizeHint().width());
        label->setGeometry(right - width, label->y(), width, label->height());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption goes below its siblings, so a box that overlaps the caption's blank part
        // draws on top of it.
        label->lower();
    };
    auto addCombo = [this](const char* name, int left, int top, int width) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromUtf8(name));
        c->setEditable(true);
        // Typed text adds no entry to the list. New categories and units are stored through
        // Combo1_Validate when the focus leaves.
        c->setInsertPolicy(QComboBox::NoInsert);
        placeBox(c, left, top, width, 300);
        styleField(c);
        c->installEventFilter(this);
        // The editable line edit is watched as well, because it is the widget that has the focus
        // and receives the keys and focus events.
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    QLabel* label = addLabel(QStringLiteral("货品类别："), QStringLiteral("Label1_3"), 135, 180, 900);
    m_category = addCombo("Combo1_0", 1065, 120, 1680);
    captionBefore(label, m_category);
    label = addLabel(QStringLiteral("单位："), QStringLiteral("Label1_4"), 5655, 180, 540);
    m_unit = addCombo("Combo1_1", 6135, 120, 960);
    captionBefore(label, m_unit);
    for (const Field& f : fields) {
        label = addLabel(QString::fromUtf16(f.label), QStringLiteral("Label1_%1").arg(labelIndex[f.index]), f.labelLeft,
                         f.labelTop, f.labelWidth);
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("Text1_%1").arg(f.index));
        placeBox(t, f.left, f.top, f.width, 300);
        captionBefore(label, t);
        styleField(t);
        t->installEventFilter(this);
        m_text[size_t(f.index)] = t;
    }
    label = addLabel(QStringLiteral("默认仓库："), QStringLiteral("Label1_10"), 4650, 1470, 900);
    m_warehouse = addCombo("Cmb默认仓库", 5550, 1410, 1530);
    captionBefore(label, m_warehouse);
    // The typed texts stop at what their columns hold.
    const std::pair<QWidget*, const char16_t*> columns[] = {
        {m_text[0], u"货品编码"}, {m_text[1], u"货品条码"}, {m_text[2], u"品名规格"},
        {m_category, u"货品类别"}, {m_unit, u"计量单位"},   {m_warehouse, u"默认仓库"}};
    // Each typed text is limited to the length of its column in 货品资料.
    for (const auto& [box, column] : columns)
        vrmx::ui::limitToColumn(box, tableName(), QString::fromUtf16(column));

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFrameShape(QFrame::Box);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setToolTip(QStringLiteral("双击加入图片"));
    m_image->setGeometry(px(QRect(7185, 0, 1965, 1755)));
    // Double-clicking the picture opens the file chooser; eventFilter handles this.
    m_image->installEventFilter(this);
    auto* pictureLabel = addLabel(QStringLiteral("图片"), QStringLiteral("Label2"), 7260, 75, 360);
    pictureLabel->raise();
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Frame1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(px(QRect(90, 1785, 9105, 75)));

    m_stock = new QTableWidget(0, 2, this);
    m_stock->setObjectName(QStringLiteral("MSF"));
    m_stock->setGeometry(px(QRect(75, 1935, 7545, 1950)));
    m_stock->verticalHeader()->hide();
    // The grid itself edits nothing. Quantities are edited only through m_stockEditor, laid over
    // the cell.
    m_stock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stock->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stock->setColumnWidth(0, px(2000));
    m_stock->setColumnWidth(1, px(2000));
    m_stock->verticalHeader()->setDefaultSectionSize(px(285));
    vrmx::ui::tipElidedCells(m_stock);
    m_stock->installEventFilter(this);

    auto addButton = [this](const char* name, const QString& caption, int left, int top, int width, int height) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        place(b, left, top, width, height);
        return b;
    };
    m_save = addButton("cmdSave", QStringLiteral("保存&S"), 7770, 1980, 1320, 345);
    m_cancel = addButton("CMDCancel", QStringLiteral("取消&C"), 7770, 2470, 1320, 345);
    // 保存并添加 and 重设期初库存 sit at almost the same place. firstActivation shows only one of them:
    // append in Add mode, reset in Edit mode.
    m_append = addButton("CmdAppend", QStringLiteral("保存并添加&A"), 7770, 2960, 1320, 345);
    m_reset = addButton("CmdReset", QStringLiteral("重设期初库存"), 7770, 2970, 1320, 345);
    m_assembled = new QCheckBox(QStringLiteral("可组装"), this);
    m_assembled->setObjectName(QStringLiteral("Check1"));
    place(m_assembled, 8055, 3585, 855, 225);
    m_assembled->installEventFilter(this);

    m_components = new QTableWidget(0, 4, this);
    m_components->setObjectName(QStringLiteral("MSF2"));
    m_components->setGeometry(px(QRect(75, 4155, 7515, 1590)));
    m_components->verticalHeader()->hide();
    m_components->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_components->setSelectionMode(QAbstractItemView::SingleSelection);
    m_components->verticalHeader()->setDefaultSectionSize(px(285));
    vrmx::ui::tipElidedCells(m_components);
    m_components->installEventFilter(this);
    auto* bomLabel = new QLabel(QStringLiteral("组\n成\n部\n件\n清\n单"), this);
    bomLabel->setObjectName(QStringLiteral("Label3"));
    bomLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    bomLabel->setGeometry(px(QRect(7650, 4155, 360, 1590)));
    auto* addRow = addButton("Command1", QStringLiteral("增行"), 8145, 4500, 885, 345);
    auto* removeRow = addButton("Command2", QStringLiteral("删行"), 8145, 5070, 885, 345);
    m_componentArea = {m_components, bomLabel, addRow, removeRow};
    Fill表头();

    // The negative-stock setting is read once here for the stock editor's check. If the read
    // fails, negative quantities are refused. checkBeforeSave reads the setting again when saving.
    const bool allowNegative = [] {
        try {
            return dbprop::get(dbprop::AllowNegativeStock);
        } catch (const DbError&) {
            return false;
        }
    }();
    m_stockEditor = new CellEditor(m_stock, [allowNegative](const QString& text) {
        return checkNumber(text, QString::fromUtf16(NotAQuantity), allowNegative);
    });
    m_stockEditor->setObjectName(QStringLiteral("txt库存量"));
    m_stockEditor->setCancelControl(m_cancel);
    // Component quantities may never be negative. A zero quantity, such as "0" or "0.00", is
    // written into the cell as "1".
    m_componentEditor = new CellEditor(
        m_components, [](const QString& text) { return checkNumber(text, QString::fromUtf16(NotAQuantity), false); },
        [](const QString& text) {
            double v = 0;
            return fmt::parseNumber(text, &v) && v == 0 ? QStringLiteral("1") : text;
        });
    m_componentEditor->setObjectName(QStringLiteral("Txt组成数量"));
    m_componentEditor->setCancelControl(m_cancel);

    // setTabOrder is applied pairwise along this array, so the Tab key runs from the category
    // through the buttons and the grids to the default warehouse last.
    QWidget* order[] = {m_category, m_text[0], m_unit,   m_text[2],    m_text[1],     m_text[4], m_text[3],
                        m_text[5],  m_text[6], m_text[7], m_assembled, m_save,        m_cancel,  m_append,
                        m_reset,    m_stock,   m_components, addRow,   removeRow,     m_warehouse};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto guard = [this](void (GoodsEditor::*handler)()) {
        // Each button handler runs inside vrmx::ui::guarded on this window.
        return [this, handler] { vrmx::ui::guarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_save, &QPushButton::clicked, this, guard(&GoodsEditor::cmdSave_Click));
    connect(m_append, &QPushButton::clicked, this, guard(&GoodsEditor::CmdAppend_Click));
    connect(m_reset, &QPushButton::clicked, this, guard(&GoodsEditor::CmdReset_Click));
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(addRow, &QPushButton::clicked, this, guard(&GoodsEditor::Command1_Click));
    connect(removeRow, &QPushButton::clicked, this, guard(&GoodsEditor::Command2_Click));
    connect(m_assembled, &QCheckBox::toggled, this, [this] { vrmx::ui::guarded(this, [this] { setAssembledHeight(); }); });
    // activated fires for a choice from the list, made by a click or a key. Combo1_Click then
    // shows the category's item count in the caption.
    connect(m_category, &QComboBox::activated, this, guard(&GoodsEditor::Combo1_Click));
    // The count shows on a choice in the category list, by a click or a key.
    // The box would also take a typed text that names an entry for that
    // entry, by the same signal, as its text box is left; another window's
    // activation leaves it too, so the caption changed with nothing chosen.
    // A text typed or shown stays text.
    disconnect(m_category->lineEdit(), SIGNAL(editingFinished()), m_category, nullptr);
    connect(m_stock, &QTableWidget::cellClicked, this,
            [this](int row) { vrmx::ui::guarded(this, [this, row] { MSF_Click(row); }); });
    // The warehouse column is fixed: the keys stay on the quantities.
    connect(m_stock, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // The current cell never stays in the warehouse column, so the keys always work on the
        // quantity.
        if (row >= 0 && column == 0)
            m_stock->setCurrentCell(row, 1);
    });
    connect(m_components, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // A click on the quantity cell opens its editor at once. Clicks on code or name open
        // nothing, and it takes a double click to pick a component.
        if (column == 3)
            m_componentEditor->open(row, column);
    });
    connect(m_components, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == 0 || column == 1)
            vrmx::ui::guarded(this, [this] { MSF2_DblClick(); });
    });
}

// ---------------------------------------------------------------- activation

bool GoodsEditor::event(QEvent* e)
{
    // firstActivation runs on each Show until it succeeds. After a DbError, m_firstActivation
    // stays true and the next Show tries again.
    if (e->type() == QEvent::Show && m_firstActivation)
        firstActivation();
    return QDialog::event(e);
}

void GoodsEditor::firstActivation()
{
    // The close is queued rather than done at once, because firstActivation runs while the Show
    // event is being handled.
    auto close = [this] { QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection); };
    try {
        if (m_mode == Mode::Edit) {
            m_QCflag = false;
            // The lock is taken before the record is read, so what is shown is the record held.
            // When another user holds it, acquire throws RefusalError.
            m_lock = RecordLock::acquire(tableName(), m_editHP);
            const auto record = loadGoods(m_editHP);
            if (!record) {
                vrmx::ui::show(QStringLiteral("记录已被删除。"), QString(), MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
                close();
                return;
            }
            showRecord(*record);
            m_text[0]->setReadOnly(true);  // a code never changes: stock and components are filed under it
            // In Edit mode the grid shows current stock, which cannot be typed over. Only
            // CmdReset_Click makes the opening stock editable.
            m_stockEditor->setReadOnly(true);
            m_reset->show();
            m_append->hide();
            Get当前库存();
            if (record->assembled) {
                Fill表头();
                // Fill表头 empties the grid before Fill组成明细 appends the stored components.
                Fill组成明细(record->code);
            }
        } else {
            newRecord();
            m_stockEditor->setReadOnly(false);
            m_reset->hide();
            m_append->show();
            AddHPFckc();
            // In Add mode the opening stock in the grid is always saved.
            m_QCflag = true;
        }
        m_firstActivation = false;
    } catch (const RefusalError& e) {
        // The item is being edited elsewhere: say who, and close.
        vrmx::ui::show(e.refusal(), this);
        close();
    } catch (const DbError& e) {
        // After a DbError the window stays open and empty, and m_firstActivation stays true.
        vrmx::ui::show(e.message(), QString(), MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
    }
}

void GoodsEditor::showRecord(const GoodsRecord& r)
{
    m_category->setEditText(r.category);
    m_unit->setEditText(r.unit);
    m_warehouse->setEditText(r.defaultWarehouse);
    // In m_text order: code, barcode, name, the three prices, then the upper and lower stock
    // limits.
    const QString texts[] = {r.code,
                             r.barcode,
                             r.name,
                             moneyText(r.salePrice),
                             moneyText(r.purchasePrice),
                             moneyText(r.averageCost),
                             optionalText(r.upperLimit),
                             optionalText(r.lowerLimit)};
    for (size_t i = 0; i < m_text.size(); ++i)
        m_text[i]->setText(texts[i]);
    m_assembled->setChecked(r.assembled);
    m_picture = r.picture;
    showPicture();
}

void GoodsEditor::newRecord()
{
    showRecord(GoodsRecord{});
    // The three price fields start empty instead of showing a default. checkField writes "0" into
    // an empty one when it is left.
    for (size_t i = 3; i <= 5; ++i)
        m_text[i]->clear();
    if (m_warehouse->count() > 0)
        m_warehouse->setCurrentIndex(0);
}

// ---------------------------------------------------------------- grids

void GoodsEditor::Fill表头()
{
    // Clears every row. This also discards components already entered when setAssembledHeight
    // calls it after 可组装 is checked.
    m_components->setRowCount(0);
    m_components->setColumnCount(4);
    m_components->setHorizontalHeaderLabels(
        {QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("单位"), QStringLiteral("数量")});
    const int widths[] = {1800, 3000, 800, 1200};
    for (int c = 0; c < 4; ++c)
        m_components->setColumnWidth(c, px(widths[c]));
}

void GoodsEditor::Fill组成明细(const QString& ZZhp)
{
    for (const ComponentLine& c : loadComponents(ZZhp)) {
        const int row = m_components->rowCount();
        m_components->insertRow(row);
        m_components->setItem(row, 0, cell(c.code));
        m_components->setItem(row, 1, cell(c.name));
        m_components->setItem(row, 2, cell(c.unit));
        m_components->setItem(row, 3, cell(fmt::plain(c.quantity)));
    }
}

namespace {

// Replaces all rows. Column 0 holds the warehouse as a fixed cell, and column 1 holds the
// quantity.
void fillStock(QTableWidget* grid, const QString& header, const std::vector<StockLine>& lines)
{
    grid->setRowCount(0);
    grid->setHorizontalHeaderLabels({QString(), header});
    for (const StockLine& l : lines) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, cell(l.warehouse, true));
        grid->setItem(row, 1, cell(fmt::plain(l.quantity)));
    }
}

const QString OpeningHeader = QStringLiteral("     期初库存量");

} // namespace

void GoodsEditor::AddHPFckc()
{
    std::vector<StockLine> lines;
    // Every warehouse of the 仓库资料 list gets a row at 0, not only those this user may use.
    // MSF_Click refuses to open the others.
    for (const QString& w : SimpleListStore(*simpleListKind(QStringLiteral("frm仓库资料"))).keys())
        lines.push_back({w, 0});
    fillStock(m_stock, OpeningHeader, lines);
}

void GoodsEditor::Get期初库存()
{
    fillStock(m_stock, OpeningHeader, openingStock(m_editHP));
}

void GoodsEditor::Get当前库存()
{
    fillStock(m_stock, QStringLiteral("     当前库存量"), currentStock(m_editHP));
}

void GoodsEditor::MSF_Click(int row)
{
    const QString warehouse = cellText(m_stock, row, 0);
    // Warehouses this user may not see stay read-only here: no editor opens.
    if (!Session::app().maySee(warehouse))
        return;
    m_stockEditor->open(row, 1);
}

void GoodsEditor::MSF2_DblClick()
{
    // Reset before the list runs. setCurrentComponent, called during the modal run, sets it to the
    // row it filled.
    m_pickedRow = -1;
    // QPointer becomes null if the picker was already destroyed, so the delete then does nothing.
    QPointer<QWidget> picker = vrmx::ui::WindowRegistry::instance().create(QStringLiteral("frm组成部件列表"), this, true);
    vrmx::ui::runModal(picker);
    delete picker.data();
    // A picked component's quantity is what the user enters next.
    if (m_pickedRow >= 0) {
        m_components->setCurrentCell(m_pickedRow, 3);
        m_components->setFocus(Qt::OtherFocusReason);
    }
}

// The keys of the two grids, as a click and a double click: typing on a
// quantity opens its editor with what was typed, Enter or F2 opens it as it
// is; Enter or F4 on a component's code or name opens the component list.
// Enter never goes further (no button of the window takes it).
bool GoodsEditor::gridKeyPress(QTableWidget* grid, const QKeyEvent* key)
{
    const bool enter = vrmx::ui::isEnter(key);
    const std::optional<QString> typed = vrmx::ui::opensCellEditor(key);
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    // With no current cell, Enter is swallowed and every other key is passed on.
    if (row < 0)
        return enter;
    CellEditor* editor = nullptr;
    if (grid == m_stock) {
        if (!enter && !typed)
            return false;
        // MSF_Click may open no editor (for a warehouse the user may not see). That is why the
        // typed text is inserted only when the editor is open.
        MSF_Click(row);
        editor = m_stockEditor;
    } else if (column == 0 || column == 1) {
        if (!enter && !vrmx::ui::opensList(key))
            return false;
        MSF2_DblClick();
        return true;
    } else if (column == 3 && (enter || typed)) {
        m_componentEditor->open(row, 3);
        editor = m_componentEditor;
    } else {
        // Enter on the unit column, and on the quantity without a typed key, is swallowed so that
        // no button takes it. Other keys go on to the grid.
        return enter;
    }
    // open selects all of the cell's text, so the typed text replaces it. For example, "5"
    // followed by the key 7 gives "7". A read-only editor takes no typing.
    if (typed && !typed->isEmpty() && editor->isOpen() && !editor->isReadOnly())
        editor->insert(*typed);
    return true;
}

void GoodsEditor::Command1_Click()
{
    const int row = m_components->rowCount();
    m_components->insertRow(row);
    // The new row is the one a pick fills.
    m_components->setCurrentCell(row, 0);
}

void GoodsEditor::Command2_Click()
{
    // The grid keeps at least one row, and a click elsewhere removes nothing.
    const int row = m_components->currentRow();
    if (m_components->rowCount() < 2 || row < 0)
        return;
    // The editor writes into its stored row, so it is closed before removeRow shifts the rows
    // under it.
    m_componentEditor->discard();
    m_components->removeRow(row);
}

QString GoodsEditor::goodsCode() const
{
    return m_text[0]->text();
}

QStringList GoodsEditor::componentCodes() const
{
    QStringList codes;
    for (int r = 0; r < m_components->rowCount(); ++r)
        codes << cellText(m_components, r, 0);
    return codes;
}

void GoodsEditor::setCurrentComponent(const QString& code, const QString& name, const QString& unit)
{
    // With no current row, the pick fills a new last row. Otherwise it overwrites the current row,
    // and the quantity restarts at "1".
    int row = m_components->currentRow();
    if (row < 0) {
        row = m_components->rowCount();
        m_components->insertRow(row);
    }
    m_components->setItem(row, 0, cell(code));
    m_components->setItem(row, 1, cell(name));
    m_components->setItem(row, 2, cell(unit));
    m_components->setItem(row, 3, cell(QStringLiteral("1")));
    m_pickedRow = row;
}

void GoodsEditor::CmdReset_Click()
{
    // From now on the stock grid is saved as opening stock. The button is disabled, so the reset
    // loads and opens the opening stock only once.
    m_QCflag = true;
    Get期初库存();
    m_stockEditor->setReadOnly(false);
    m_reset->setEnabled(false);
}

// ---------------------------------------------------------------- header fields

void GoodsEditor::setAssembledHeight()
{
    const bool tall = m_assembled->isChecked();
    // The height is fixed either way, and the component widgets are shown or hidden with it.
    setFixedSize(px(ClientWidth), px(tall ? TallHeight : ShortHeight));
    // Below the bottom edge the component area takes no focus either.
    for (QWidget* w : m_componentArea)
        w->setVisible(tall);
    if (tall)
        Fill表头();
}

void GoodsEditor::Combo1_Click()
{
    const QString category = m_category->currentText();
    if (category.isEmpty())
        return;
    const int count = goodsInCategory(category);
    // A category with no goods leaves the caption unchanged.
    if (count > 0)
        setWindowTitle(category + QStringLiteral("类货品共有") + QString::number(count) + QStringLiteral("条记录！"));
}

void GoodsEditor::Combo1_Validate()
{
    // Leaving either drop-down stores both the category and the unit, each only if it is new.
    addCategoryIfNew(m_category->currentText());
    addUnitIfNew(m_unit->currentText());
}

std::optional<Refusal> GoodsEditor::checkField(int index)
{
    QLineEdit* field = m_text[size_t(index)];
    // Index 3 to 5 are the prices and 6 to 7 the stock limits. An empty price is set to "0" and
    // passes, and an empty limit passes unchanged.
    if (field->text().isEmpty()) {
        // An empty price or average cost is 0; an empty limit is no limit.
        if (index <= 5)
            field->setText(QStringLiteral("0"));
        return std::nullopt;
    }
    if (auto refusal = checkNumber(field->text(), QString::fromUtf16(NotANumber), false))
        return refusal;
    Money m;
    // Prices must also parse as Money within its maximum. The message names the field through
    // PriceLabels[index - 3]; for example, index 4 gives 入库价.
    if (index <= 5 && (!Money::parse(field->text(), &m) || !m.withinMax()))
        return Refusal{Money::beyondMaxText(QString::fromUtf16(PriceLabels[index - 3])), QStringLiteral("输入错误"),
                       MsgIcon::Exclamation, QString()};
    return std::nullopt;
}

void GoodsEditor::showPicture()
{
    QPixmap p;
    if (!m_picture.isEmpty())
        p.loadFromData(m_picture);
    // No bytes, or bytes that do not decode, clear the image. Otherwise the picture is scaled to
    // fit the frame with its aspect ratio kept.
    m_image->setPixmap(p.isNull() ? QPixmap()
                                  : p.scaled(m_image->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool GoodsEditor::loadPicture(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    QString failure;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString());
    } else {
        bytes = file.readAll();
        QImageReader reader(&file);
        // The bytes were read for storage, so the file is rewound for the reader. The reader tells
        // the format from the content rather than from the file suffix.
        file.seek(0);
        reader.setDecideFormatFromContent(true);
        if (reader.read().isNull())
            failure = QStringLiteral("无法载入图片“%1”：%2").arg(path, readerError(reader.error()));
    }
    if (!failure.isEmpty()) {
        vrmx::ui::show(failure, QString(), MsgIcon::None, vrmx::ui::Buttons::Ok, this);
        return false;
    }
    // The file's bytes are stored unchanged, not re-encoded. On failure m_picture keeps the old
    // picture.
    m_picture = bytes;
    showPicture();
    return true;
}

void GoodsEditor::Image1_DblClick()
{
    const QString path = pictureChooser()(this);
    if (!path.isEmpty())
        loadPicture(path);
}

bool GoodsEditor::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((watched == m_stock || watched == m_components) && type == QEvent::KeyPress) {
        bool handled = false;
        auto* grid = static_cast<QTableWidget*>(watched);
        vrmx::ui::guarded(this, [&] { handled = gridKeyPress(grid, static_cast<QKeyEvent*>(event)); });
        // Keys that gridKeyPress does not handle reach the grid as usual.
        return handled || QDialog::eventFilter(watched, event);
    }
    if (watched == m_image && type == QEvent::MouseButtonDblClick) {
        vrmx::ui::guarded(this, [this] { Image1_DblClick(); });
        return true;
    }
    // The index of the Text1 box being watched, or -1 for the drop-downs, grids, check box and
    // picture.
    int index = -1;
    for (size_t i = 0; i < m_text.size(); ++i)
        if (watched == m_text[i])
            index = int(i);
    if (type == QEvent::KeyPress) {
        const bool enter = vrmx::ui::isEnter(event);
        // Enter in a price or limit field is refused while the field is invalid, and the focus
        // stays in it.
        if (enter && index >= 3) {
            if (const auto r = checkField(index)) {
                m_inMessage = true;
                vrmx::ui::show(*r, this);
                m_inMessage = false;
                m_text[size_t(index)]->setFocus();
                return true;
            }
        }
        if (enter) {
            // Enter moves on to the next control from every watched widget, so it never reaches a
            // default button.
            vrmx::ui::moveFocusOn(static_cast<QWidget*>(watched));
            return true;
        }
    }
    if (type == QEvent::FocusIn && index >= 0) {
        QLineEdit* field = m_text[size_t(index)];
        // The selection is deferred until the focus change has finished, so the field ends up with
        // all its text selected.
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
    }
    // m_inMessage keeps the focus loss to this window's own message box from checking the field
    // again. Leaving for 取消 checks nothing, so an invalid field cannot block cancelling.
    if (type == QEvent::FocusOut && !m_inMessage && leavesForControl(static_cast<QFocusEvent*>(event))
        && QApplication::focusWidget() != m_cancel) {
        if (index >= 3) {
            if (const auto r = checkField(index)) {
                m_inMessage = true;
                vrmx::ui::show(*r, this);
                m_inMessage = false;
                QLineEdit* field = m_text[size_t(index)];
                // The refocus is deferred, because the focus change that fired this event is still
                // in progress.
                QTimer::singleShot(0, field, [field] { field->setFocus(); });
            }
        }
        const bool combo = watched == m_category || watched == m_unit || watched == m_category->lineEdit()
            || watched == m_unit->lineEdit();
        if (combo)
            vrmx::ui::guarded(this, [this] { Combo1_Validate(); });
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- saving

bool GoodsEditor::checkBeforeSave()
{
    // Both cell editors commit first, so an edit still open is checked and reaches its grid before
    // the grids are read.
    for (CellEditor* editor : {m_stockEditor, m_componentEditor}) {
        if (!editor->commit()) {
            editor->setFocus();
            return false;
        }
    }
    auto refuse = [this](const Refusal& r, QWidget* focus) {
        vrmx::ui::show(r, this);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (m_text[0]->text().isEmpty())
        return refuse(Refusal{QStringLiteral("请输入货品编码"), QString(), MsgIcon::Exclamation, QString()}, m_text[0]);
    if (m_text[2]->text().isEmpty())
        return refuse(Refusal{QStringLiteral("请输入品名规格"), QString(), MsgIcon::Exclamation, QString()}, m_text[2]);
    for (int i = 3; i <= 7; ++i)
        if (const auto r = checkField(i))
            return refuse(*r, m_text[size_t(i)]);
    const auto upper = optionalNumber(m_text[6]->text());
    const auto lower = optionalNumber(m_text[7]->text());
    // Equal limits are refused as well. For example, upper 10 with lower 10 fails, while a missing
    // limit on either side passes.
    if (upper && lower && *lower >= *upper)
        return refuse(Refusal{QStringLiteral("库存上限不能小于或等于库存下限！"), QStringLiteral("输入错误"),
                              MsgIcon::Exclamation, QString()},
                      nullptr);
    // Whatever reached the grids was checked by their editors; a value that
    // did not is refused here rather than written.
    const bool allowNegative = dbprop::get(dbprop::AllowNegativeStock);
    // Only a grid that will be saved is checked. In Edit mode without a reset, the current stock
    // is not checked.
    if (m_QCflag)
        for (int r = 0; r < m_stock->rowCount(); ++r)
            if (const auto refusal = checkNumber(cellText(m_stock, r, 1), QString::fromUtf16(NotAQuantity), allowNegative))
                return refuse(*refusal, m_stock);
    if (m_assembled->isChecked())
        for (int r = 0; r < m_components->rowCount(); ++r) {
            const QString q = cellText(m_components, r, 3);
            // Rows without a code or without a quantity are skipped. save leaves them out as well.
            if (!cellText(m_components, r, 0).isEmpty() && !q.isEmpty())
                if (const auto refusal = checkNumber(q, QString::fromUtf16(NotAQuantity), false))
                    return refuse(*refusal, m_components);
        }
    return true;
}

bool GoodsEditor::save()
{
    GoodsSave s;
    // editCode is the record's code when the editor opened. The code field is read-only in Edit
    // mode, so the two agree.
    if (m_mode == Mode::Edit)
        s.editCode = m_editHP;
    GoodsRecord& r = s.record;
    r.code = m_text[0]->text();
    r.barcode = m_text[1]->text();
    r.name = m_text[2]->text();
    r.salePrice = money(m_text[3]->text());
    r.purchasePrice = money(m_text[4]->text());
    r.averageCost = money(m_text[5]->text());
    r.upperLimit = optionalNumber(m_text[6]->text());
    r.lowerLimit = optionalNumber(m_text[7]->text());
    r.category = m_category->currentText();
    r.unit = m_unit->currentText();
    r.defaultWarehouse = m_warehouse->currentText();
    r.assembled = m_assembled->isChecked();
    r.picture = m_picture;
    if (r.assembled) {
        std::vector<ComponentLine> components;
        for (int row = 0; row < m_components->rowCount(); ++row) {
            const QString code = cellText(m_components, row, 0);
            double quantity = 0;
            // Only rows with a code and a quantity that parses become components.
            if (!code.isEmpty() && fmt::parseNumber(cellText(m_components, row, 3), &quantity))
                components.push_back({code, cellText(m_components, row, 1), cellText(m_components, row, 2), quantity});
        }
        s.components = std::move(components);
    }
    if (m_QCflag) {
        std::vector<StockLine> stock;
        for (int row = 0; row < m_stock->rowCount(); ++row) {
            double quantity = 0;
            // parseNumber's result is not checked here. checkBeforeSave has already checked every
            // quantity in this grid.
            fmt::parseNumber(cellText(m_stock, row, 1), &quantity);
            stock.push_back({cellText(m_stock, row, 0), quantity});
        }
        s.stock = std::move(stock);
    }
    try {
        // Only an edit passes the record lock to saveGoods; an add has none.
        saveGoods(s, m_mode == Mode::Edit ? &m_lock : nullptr);
    } catch (const GoodsSaveError& e) {
        vrmx::ui::show(e.description(), e.title(), e.icon(), vrmx::ui::Buttons::Ok, this);
        // A GoodsSaveError sends the focus back to the code, with all of it selected.
        m_text[0]->selectAll();
        m_text[0]->setFocus();
        return false;
    } catch (const RefusalError& e) {
        vrmx::ui::show(e.refusal(), this);
        return false;
    }
    return true;
}

void GoodsEditor::cmdSave_Click()
{
    if (!checkBeforeSave() || !save())
        return;
    m_savedAndClosed = true;
    // The lock is released as soon as the save succeeds, before the dialog closes.
    m_lock.release();
    accept();
}

void GoodsEditor::CmdAppend_Click()
{
    if (!checkBeforeSave() || !save())
        return;
    // The next new item: empty fields, every warehouse at "0".
    for (int row = 0; row < m_stock->rowCount(); ++row)
        m_stock->setItem(row, 1, cell(QStringLiteral("0")));
    if (m_stock->rowCount() > 0)
        m_stock->setCurrentCell(0, 1);  // the keys start again at the first warehouse
    newRecord();
    m_text[0]->setFocus();
}

void GoodsEditor::reject()
{
    // Open cell editors are closed without writing, and the lock is released, before the dialog
    // rejects.
    m_stockEditor->discard();
    m_componentEditor->discard();
    m_lock.release();
    QDialog::reject();
}

void GoodsEditor::closeEvent(QCloseEvent* event)
{
    // Closing by the window's close button releases the lock as well.
    m_lock.release();
    QDialog::closeEvent(event);
}

} // namespace vrmx::masterdata::ui
