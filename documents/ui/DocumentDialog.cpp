#include "documents/ui/DocumentDialog.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DocNumber.h"
#include "core/Session.h"
#include "core/engine/LineRoutines.h"
#include "core/ui/ElidedText.h"
#include "core/ui/EnterKey.h"
#include "core/ui/FigureColumns.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/PanelFocus.h"
#include "core/ui/TextLimits.h"
#include "core/ui/WindowPlacement.h"
#include "documents/PartnerEntry.h"
#include "documents/ui/FocusGate.h"
#include "documents/ui/LineCellEditor.h"
#include "documents/ui/print/PrintDocument.h"
#include "masterdata/ui/Fields.h"
#include "masterdata/ui/picklists/PickListWindows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace vrmx::documents::ui {

using masterdata::ui::placeBox;
using vrmx::ui::place;
using vrmx::ui::px;

namespace {

// Client area, header, grid and button bars in twips.
constexpr int ClientWidth = 9915;
constexpr int ClientHeight = 4485;
constexpr int HeaderHeight = 1350;
constexpr int GridTop = 1395;
constexpr int GridWidth = 9900;
constexpr int GridHeight = 2355;
constexpr int BarLeft = 780;
constexpr int BarTop = 3780;
constexpr int BarWidth = 8340;
constexpr int BarHeight = 555;
constexpr int ButtonHeight = 405;

// The header's three rows and its columns.
constexpr int Row[] = {120, 510, 900};
constexpr int BoxHeight = 300;

const QColor Blue(0, 0, 255);

// Every colour group alike, so a box in the disabled header of browse looks
// as it does while it is edited: blue text on its own background.
void colour(QWidget* w, const QColor& text, const std::optional<QColor>& base = std::nullopt)
{
    QPalette p = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Base, base.value_or(p.color(QPalette::Active, QPalette::Base)));
    }
    w->setPalette(p);
}

// The small picture of the list buttons beside the warehouse and the partner.
QIcon listPicture()
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(255, 255, 224));
    p.drawRect(1, 1, 11, 11);
    for (int y = 4; y <= 10; y += 3) {
        p.fillRect(3, y, 2, 2, QColor(0, 0, 160));
        p.drawLine(6, y + 1, 10, y + 1);
    }
    return QIcon(pm);
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label stands right before its box: where the font needs more room it
    // grows to the left.
    QRect r = px(QRect(left, top, width, BoxHeight));
    if (l->sizeHint().width() > r.width())
        r.setLeft(r.right() - l->sizeHint().width());
    l->setGeometry(r);
    return l;
}

QLineEdit* box(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromUtf8(name));
    placeBox(b, left, top, width, BoxHeight);
    colour(b, Blue);
    vrmx::ui::showStartOf(b);
    return b;
}

QPushButton* pictureButton(QWidget* parent, const char* name, int left, int top)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(listPicture());
    placeBox(b, left, top, 300, BoxHeight);
    return b;
}

} // namespace

DocumentDialog::DocumentDialog(const BusinessKind& kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      SDH(membersOf(kind).SDH),
      EditMode(membersOf(kind).EditMode),
      m_form(formOf(kind)),
      m_table(new QTableWidget(this)),
      m_grid(m_table)
{
    setObjectName(kind.form());
    setWindowTitle(kind.caption());
    vrmx::ui::centreFrameOnScreen(this);
    buildHeader();

    m_table->setObjectName(QStringLiteral("MSF"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(px(300));
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->setFocusPolicy(Qt::StrongFocus);
    vrmx::ui::tipElidedCells(m_table);
    colour(m_table, Blue);
    connect(m_table, &QTableWidget::cellClicked, this,
            [this](int row, int col) { vrmx::ui::guarded(this, [&] { MSF_Click(row + 1, col); }); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this] { vrmx::ui::guarded(this, [this] { MSF_DblClick(); }); });
    m_table->installEventFilter(this);
    // The grid always has a current cell while it has lines, shown as the
    // one selected: the first line's first cell when its lines come anew (a
    // document shown, 新增, 保存, 取消), so that Enter, F4 and typing work on
    // it at once, as in a window just opened. Qt gives a view a current cell
    // of its own only at its first focus, and none after its rows were
    // rebuilt.
    connect(m_table->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_table->currentIndex().isValid())
            m_table->setCurrentCell(0, 0);
    });

    m_editor = new LineCellEditor(m_grid, this);
    m_editor->setNegativesAllowed(m_form.negativeQuantities());

    buildBars();
    layoutBody();
    applyTabOrder();

    m_issuerField = std::make_unique<vrmx::ui::QtTextField>(m_issuer);
    m_totalField = std::make_unique<vrmx::ui::QtTextField>(m_total);
    m_warehouseField = std::make_unique<vrmx::ui::QtTextField>(m_warehouse);
    if (m_partner)
        m_partnerField = std::make_unique<vrmx::ui::QtTextField>(m_partner);

    m_gate = new FocusGate(this);
    m_gate->guard(m_editor, [this] { return m_editor->leave(); });
    if (m_form.hasPartnerBox())
        m_gate->guard(m_partner, [this] { return partnerLeave(); });
    if (m_department)
        m_gate->guard(m_department, [this] { return partnerLeave(); });

    applyState();
    if (m_department)
        vrmx::ui::guarded(this, [this] { Fill部门(); });
}

DocumentDialog::~DocumentDialog() = default;

void DocumentDialog::buildHeader()
{
    const Rgb c = m_form.headerColour();
    const QColor headerColour(c.red, c.green, c.blue);
    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Panel);
    m_frame1->setFrameShadow(QFrame::Sunken);
    m_frame1->setAutoFillBackground(true);
    QPalette p = m_frame1->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, headerColour);
        p.setColor(group, QPalette::WindowText, Qt::black);
    }
    m_frame1->setPalette(p);
    m_frame1->setGeometry(px(QRect(0, 0, ClientWidth, HeaderHeight)));

    // Row 1: date, number, outside number, warehouse with its list button.
    label(m_frame1, QStringLiteral("日期："), 60, Row[0], 580);
    m_date = new QDateEdit(m_frame1);
    m_date->setObjectName(QStringLiteral("DT日期"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setSpecialValueText(QStringLiteral(" "));
    m_date->setMinimumDate(QDate(1900, 1, 1));
    m_date->setDate(m_date->minimumDate());
    placeBox(m_date, 640, Row[0], 1440, BoxHeight);
    colour(m_date, Blue);
    connect(m_date, &QDateEdit::dateChanged, this, [this] { vrmx::ui::guarded(this, [this] { DT日期_Change(); }); });

    label(m_frame1, QStringLiteral("单号："), 2100, Row[0], 580);
    m_number = box(m_frame1, "Txt单号", 2680, Row[0], 2040);
    shade(m_number);

    label(m_frame1, QStringLiteral("原始单号："), 4740, Row[0], 1200);
    m_original = box(m_frame1, "Txt原始单号", 5940, Row[0], 1200);

    label(m_frame1, m_form.warehouseLabel(), 7160, Row[0], 880);
    m_warehouse = box(m_frame1, "Txt仓库", 8040, Row[0], 1460);
    m_warehouse->setReadOnly(true);
    auto* warehouseList = pictureButton(m_frame1, "Command1", 9520, Row[0]);
    connect(warehouseList, &QPushButton::clicked, this, [this] { act([this] { Command1_Click(); }); });
    keyOpensList(m_warehouse, warehouseList);

    // Row 2: the partner, department or destination, and the issuer.
    if (!m_form.partnerLabel().isEmpty())
        label(m_frame1, m_form.partnerLabel(), 60, Row[1], 1080);
    if (m_form.hasDepartment()) {
        m_department = new QComboBox(m_frame1);
        m_department->setObjectName(QStringLiteral("Cmb部门"));
        m_department->setEditable(true);
        m_department->setInsertPolicy(QComboBox::NoInsert);
        m_department->setCompleter(nullptr);
        placeBox(m_department, 1140, Row[1], 5600, BoxHeight);
        colour(m_department, Blue);
        vrmx::ui::showStartOf(m_department->lineEdit());
    } else if (m_form.hasPartnerBox() || m_form.hasDestination()) {
        const char* name = m_form.hasDestination() ? "Txt仓库2" : "Txt对方单位";
        m_partner = box(m_frame1, name, 1140, Row[1], 5600);
        m_partner->setReadOnly(m_form.hasDestination());
        auto* partnerList = pictureButton(m_frame1, "Command2", 6760, Row[1]);
        connect(partnerList, &QPushButton::clicked, this, [this] { act([this] { Command2_Click(); }); });
        keyOpensList(m_partner, partnerList);
    }
    label(m_frame1, QStringLiteral("经办人："), 7160, Row[1], 880);
    m_issuer = box(m_frame1, "TXT开单人", 8040, Row[1], 1780);

    // Row 3: the remark and the total.
    label(m_frame1, QStringLiteral("备注："), 60, Row[2], 1080);
    m_remark = box(m_frame1, "Txt备注", 1140, Row[2], 5920);
    label(m_frame1, QStringLiteral("金额："), 7160, Row[2], 880);
    m_total = box(m_frame1, "Txt金额", 8040, Row[2], 1780);
    shade(m_total);
    m_total->setAlignment(Qt::AlignRight);
    vrmx::ui::showFigureWhole(m_total);

    // The typed texts stop at what their columns hold; a typed department is
    // also added to the departments, whose names are shorter.
    const QString header = QStringLiteral("库存业务");
    vrmx::ui::limitToColumn(m_original, header, QStringLiteral("原始单号"));
    vrmx::ui::limitToColumn(m_issuer, header, QStringLiteral("开单人"));
    vrmx::ui::limitToColumn(m_remark, header, QStringLiteral("备注"));
    if (m_partner)
        vrmx::ui::limitToColumn(m_partner, header, QStringLiteral("对方单位"));
    if (m_department)
        vrmx::ui::limitToColumn(m_department, QStringLiteral("部门资料"), QStringLiteral("部门名称"));
}

int DocumentDialog::headerRowTop(int row)
{
    return Row[0] + row * (Row[1] - Row[0]);
}

QLabel* DocumentDialog::headerLabel(const QString& text, int left, int top, int width)
{
    return label(m_frame1, text, left, top, width);
}

QLineEdit* DocumentDialog::headerBox(const char* name, int left, int top, int width)
{
    return box(m_frame1, name, left, top, width);
}

void DocumentDialog::shade(QLineEdit* b)
{
    const Rgb c = m_form.headerColour();
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::ClickFocus);
    colour(b, Blue, QColor(c.red, c.green, c.blue));
}

QPushButton* DocumentDialog::addButton(QWidget* bar, const char* name, const QString& caption, int left, int width,
                                       void (DocumentDialog::*handler)())
{
    auto* b = new QPushButton(caption, bar);
    b->setObjectName(QString::fromUtf8(name));
    b->setDefault(false);
    place(b, left, (BarHeight - ButtonHeight) / 2, width, ButtonHeight);
    connect(b, &QPushButton::clicked, this, [this, handler] { act([this, handler] { (this->*handler)(); }); });
    return b;
}

void DocumentDialog::buildBars()
{
    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame3 = new QFrame(this);
    m_frame3->setObjectName(QStringLiteral("Frame3"));

    constexpr int Browse = 1215;  // six buttons over the bar
    const int step = (BarWidth - 60) / 6;
    m_prev = addButton(m_frame2, "CMD前单", QStringLiteral("前单&V"), 60, Browse, &DocumentDialog::CMD前单_Click);
    m_next = addButton(m_frame2, "CMD后单", QStringLiteral("后单&N"), 60 + step, Browse, &DocumentDialog::CMD后单_Click);
    addButton(m_frame2, "CMD新增", QStringLiteral("新增&A"), 60 + 2 * step, Browse, &DocumentDialog::CMD新增_Click);
    m_edit = addButton(m_frame2, "CMD修改", QStringLiteral("修改&E"), 60 + 3 * step, Browse, &DocumentDialog::CMD修改_Click);
    m_print = addButton(m_frame2, "CMD打印", QStringLiteral("打印&P"), 60 + 4 * step, Browse, &DocumentDialog::CMD打印_Click);
    addButton(m_frame2, m_form.exitButton, QStringLiteral("退出&X"), 60 + 5 * step, Browse, &DocumentDialog::exit_Click);

    const int editStep = BarWidth / 4;
    constexpr int Edit = 1335;
    const int first = (editStep - Edit) / 2;
    addButton(m_frame3, "CMD保存", QStringLiteral("保存&S"), first, Edit, &DocumentDialog::CMD保存_Click);
    addButton(m_frame3, "CMD取消", QStringLiteral("取消&C"), first + editStep, Edit, &DocumentDialog::CMD取消_Click);
    addButton(m_frame3, "Command4", QStringLiteral("增行&A"), first + 2 * editStep, Edit, &DocumentDialog::Command4_Click);
    m_deleteLine = addButton(m_frame3, "Command3", QStringLiteral("删行&D"), first + 3 * editStep, Edit,
                             &DocumentDialog::Command3_Click);
}

void DocumentDialog::layoutBody()
{
    m_table->setGeometry(px(QRect(0, GridTop + m_headerExtra, GridWidth, GridHeight)));
    const QRect bar = px(QRect(BarLeft, BarTop + m_headerExtra, BarWidth, BarHeight));
    m_frame2->setGeometry(bar);
    m_frame3->setGeometry(bar);  // the edit bar takes the browse bar's place
    vrmx::ui::setFixedClientSize(this, ClientWidth, ClientHeight + m_headerExtra);
}

void DocumentDialog::growHeader(int twips)
{
    m_headerExtra += twips;
    m_frame1->setGeometry(px(QRect(0, 0, ClientWidth, HeaderHeight + m_headerExtra)));
    layoutBody();
}

void DocumentDialog::applyTabOrder()
{
    vrmx::ui::chainTabOrder(this, m_form.headerTabOrder());
}

void DocumentDialog::keyOpensList(QWidget* box, QPushButton* button)
{
    m_listKeys.emplace_back(box, button);
    box->installEventFilter(this);
}

QString DocumentDialog::Caption() const
{
    return windowTitle();
}

engine::TextField* DocumentDialog::Txt对方单位()
{
    return m_form.hasPartnerBox() ? m_partnerField.get() : nullptr;
}

engine::TextField* DocumentDialog::Txt仓库2()
{
    return m_form.hasDestination() ? m_partnerField.get() : nullptr;
}

void DocumentDialog::act(const std::function<void()>& handler)
{
    if (!m_gate->pass())
        return;
    vrmx::ui::guarded(this, handler);
}

// ------------------------------------------------------------ window events

bool DocumentDialog::event(QEvent* e)
{
    if (e->type() == QEvent::Show && m_setUpPending) {
        m_setUpPending = false;
        vrmx::ui::guarded(this, [this] { setUp(); });
    }
    return QDialog::event(e);
}

void DocumentDialog::reject()
{
    if (m_state == State::Browse)
        QDialog::reject();
}

void DocumentDialog::closeEvent(QCloseEvent* e)
{
    if (m_state != State::Browse) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool DocumentDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_table) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const Qt::KeyboardModifiers modifiers = k->modifiers() & ~Qt::KeypadModifier;
            // Ctrl+Tab and Ctrl+Shift+Tab leave the grid as Tab and Shift+Tab do.
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier)) {
                focusNextPrevChild(k->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
                return true;
            }
            if (MSF_KeyPress(k))
                return true;
        }
        return QDialog::eventFilter(watched, e);
    }
    if (vrmx::ui::opensList(e))
        for (const auto& [box, button] : m_listKeys)
            if (box == watched) {
                // As a click on the button: the gate checks the box first.
                if (button->isVisible() && button->isEnabled())
                    button->click();
                return true;
            }
    // Enter in a header field moves on as in every window
    // (ui::setUpConventions), by a Tab that the gate checks.
    return QDialog::eventFilter(watched, e);
}

// ------------------------------------------------------------ set-up and paging

void DocumentDialog::setUp()
{
    m_list = DocumentList::read(kind());
    if (m_list.isEmpty()) {
        m_pos = -1;
        norec(true);
        initGrid();
        return;
    }
    m_pos = m_list.size() - 1;
    if (!SDH.isEmpty()) {
        const int found = m_list.indexOf(SDH);
        m_pos = found >= 0 ? found : 0;
    }
    showCurrent(true);
}

void DocumentDialog::setUpAgain()
{
    norec(false);
    setUp();
}

void DocumentDialog::showHeader(const std::optional<DocumentHeader>& h)
{
    const QSignalBlocker block(m_date);
    m_date->setDate(h && h->date.isValid() ? h->date : m_date->minimumDate());
    m_number->setText(h ? h->number : QString());
    m_original->setText(h ? h->originalNumber : QString());
    m_warehouse->setText(h ? h->warehouse : QString());
    if (m_partner)
        m_partner->setText(h ? h->partner : QString());
    if (m_department)
        m_department->setEditText(h ? h->partner : QString());
    m_issuer->setText(h ? h->issuer : QString());
    m_remark->setText(h ? h->remark : QString());
}

void DocumentDialog::showCurrent(bool hook)
{
    const std::optional<DocumentHeader> h = m_list.header(m_pos);
    showHeader(h);
    initGrid();
    if (!h) {
        m_total->clear();
        return;
    }
    engine::Fill明细(*this, h->number);
    if (hook)
        showStored(h->number);
    // A transfer seen through its destination is read-only for the user.
    m_edit->setEnabled(mayChange(h->warehouse));
}

void DocumentDialog::initGrid()
{
    engine::Init表格(*this);
    if (!m_form.quantityHeading().isEmpty())
        m_grid.setText(0, 4, m_form.quantityHeading());
}

void DocumentDialog::norec(bool ISTrue)
{
    for (QPushButton* b : {m_prev, m_next, m_edit, m_print})
        b->setEnabled(!ISTrue);
}

void DocumentDialog::Fill部门()
{
    m_department->addItems(departments());
}

void DocumentDialog::CMD前单_Click()
{
    if (m_pos > 0)
        --m_pos;
    else
        m_prev->setEnabled(false);
    showCurrent(true);
    m_next->setEnabled(true);
}

void DocumentDialog::CMD后单_Click()
{
    if (m_pos < m_list.size() - 1)
        ++m_pos;
    else
        m_next->setEnabled(false);
    m_prev->setEnabled(true);
    showCurrent(true);
}

void DocumentDialog::exit_Click()
{
    close();
}

// ------------------------------------------------------------ new, edit, cancel

void DocumentDialog::applyState(bool byButton)
{
    const bool entering = m_state != State::Browse;
    // Back to browse, a focus in the header or on the edit bar goes to the
    // grid, where the clerk looks through the lines next, whether the button
    // that ended the entry had it (Enter) or not (its access key, which
    // leaves the focus in a field that Qt would drop with the header).
    // Entering, the browse bar goes first, before the header and the edit
    // bar are there: Qt passes a focus on its buttons to the grid.
    if (!entering && byButton)
        vrmx::ui::moveFocusOutOf({ m_frame1, m_frame3 }, m_table);
    m_frame2->setVisible(!entering);
    m_frame1->setEnabled(entering);
    m_frame3->setVisible(entering);
    m_editor->setReadOnly(!entering);
}

void DocumentDialog::CMD新增_Click()
{
    const QDate today = Clock::today();
    const QString number = Get单号(today, kind().type());
    m_state = State::Adding;
    m_storedNumber.clear();
    showHeader(std::nullopt);
    {
        const QSignalBlocker block(m_date);
        m_date->setDate(today);
    }
    m_number->setText(number);
    m_issuer->setText(Session::app().YHname);
    initGrid();
    m_grid.addRow();
    m_total->clear();
    applyState();
    m_date->setEnabled(true);
    m_deleteLine->setEnabled(true);
    startNew();
    m_date->setFocus();
}

void DocumentDialog::CMD修改_Click()
{
    const QString& user = Session::app().YHname;
    if (m_issuer->text() != user && user != Session::adminName()) {
        vrmx::ui::show(QStringLiteral("此单据的修改权属管理员或") + m_issuer->text() + QStringLiteral(",您不能修改此单！"),
                       QStringLiteral("VelmoraTarnwick"), MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
        return;
    }
    // The document is opened as it is stored now: another program may have
    // renumbered it since it was shown.
    std::optional<DocumentHeader> h;
    QString failure = QStringLiteral("该单据已被删除，不能修改！");
    try {
        h = m_list.header(m_pos);
    } catch (const DbError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!h) {
        vrmx::ui::show(failure, QString(), m_form.editFailureIcon, vrmx::ui::Buttons::Ok, this);
        return;
    }
    if (h->number != m_number->text())
        showCurrent(true);
    m_storedNumber = h->number;
    m_state = State::Editing;
    applyState();
    m_deleteLine->setEnabled(false);
    startEdit();
}

void DocumentDialog::CMD取消_Click()
{
    m_editor->discard();
    m_state = State::Browse;
    m_storedNumber.clear();
    applyState(true);
    showCurrent(true);
}

void DocumentDialog::DT日期_Change()
{
    m_number->setText(Get单号(m_date->date(), kind().type()));
}

// ------------------------------------------------------------ lines

bool DocumentDialog::opensEditor(int col) const
{
    return col == 4 || (col == 3 && m_form.priceOpens());
}

void DocumentDialog::MSF_Click(int row, int col)
{
    if (m_grid.rows() == 1)
        return;
    if (opensEditor(col))
        m_editor->open(row, col);
}

void DocumentDialog::MSF_DblClick()
{
    if (m_form.goods == GoodsSource::WarehouseGoods && m_warehouse->text().isEmpty()) {
        vrmx::ui::show(QStringLiteral("请先选择仓库"), QStringLiteral("提示"), MsgIcon::Information,
                       vrmx::ui::Buttons::Ok, this);
        m_warehouse->setFocus();
        return;
    }
    if (!mayPickGoods())
        return;
    const int row = m_grid.currentRow();
    const int col = m_table->currentColumn();
    if (m_grid.rows() == 1 || row < 1 || !m_grid.text(row, col).isEmpty() || (col != 0 && col != 1))
        return;
    const int rowsBefore = m_grid.rows();
    if (m_form.goods == GoodsSource::AllGoods)
        masterdata::ui::show所有货品(*this);
    else
        masterdata::ui::show分仓货品(*this, m_warehouse->text());
    // Every pick appends a row. The quantity of the first line picked is
    // what the user enters next, so it is where the keys go.
    if (m_grid.rows() > rowsBefore) {
        m_table->setCurrentCell(row - 1, 4);
        m_table->setFocus(Qt::OtherFocusReason);
    }
}

// The grid's keys while a document is entered: Enter (or F4) on an empty
// code or name cell opens the goods list as a double click does; Enter on a
// quantity goes to the next line, to its quantity when it holds goods, else
// to its code cell for the next pick; typing on a cell that a click opens
// opens the cell editor with what was typed, F2 opens it as it is. Tab is
// not the grid's: it leaves for the window's next control.
bool DocumentDialog::MSF_KeyPress(const QKeyEvent* k)
{
    const int row = m_grid.currentRow();
    const int col = m_table->currentColumn();
    if (m_state == State::Browse || row < 1 || row >= m_grid.rows())
        return false;
    const bool enter = vrmx::ui::isEnter(k);
    if ((enter || vrmx::ui::opensList(k)) && (col == 0 || col == 1)) {
        if (!m_grid.text(row, col).isEmpty())
            return false;
        vrmx::ui::guarded(this, [this] { MSF_DblClick(); });
        return true;
    }
    if (enter && col == 4 && row + 1 < m_grid.rows()) {
        m_table->setCurrentCell(row, m_grid.text(row + 1, 0).isEmpty() ? 0 : 4);
        return true;
    }
    const std::optional<QString> typed = vrmx::ui::opensCellEditor(k);
    if (typed && opensEditor(col)) {
        m_editor->open(row, col);
        if (!typed->isEmpty())
            m_editor->insert(*typed);
        return true;
    }
    return false;
}

void DocumentDialog::Command4_Click()
{
    m_grid.addRow();
}

void DocumentDialog::Command3_Click()
{
    // The last line row stays; so does everything when no row is current.
    const int row = m_grid.currentRow();
    if (m_grid.rows() > 2 && row >= 1)
        m_grid.removeRow(row);
}

// ------------------------------------------------------------ pick lists and typed partners

void DocumentDialog::Command1_Click()
{
    masterdata::ui::show仓库列表(*this);
}

void DocumentDialog::Command2_Click()
{
    if (m_form.hasDestination())
        masterdata::ui::show仓库列表(*this, true);
    else
        masterdata::ui::show来往单位列表(*this, kind().counterparty);
}

QString DocumentDialog::partnerText() const
{
    if (m_department)
        return m_department->currentText();
    return m_partner ? m_partner->text() : QString();
}

bool DocumentDialog::partnerLeave()
{
    const QString name = partnerText();
    if (name.isEmpty())
        return true;
    QLineEdit* edit = m_department ? m_department->lineEdit() : m_partner;
    bool known = true;
    if (!vrmx::ui::guarded(this, [&] { known = m_department ? departmentKnown(name) : partnerKnown(name); }))
        return true;
    if (known)
        return true;
    const auto answer = vrmx::ui::show(m_form.unknownPartnerQuestion(name), QStringLiteral("Velmora库管"),
                                       MsgIcon::Question, vrmx::ui::Buttons::OkCancel, this);
    const bool added = answer == vrmx::ui::Answer::Ok && vrmx::ui::guarded(this, [&] {
                           if (m_department)
                               addDepartment(name);
                           else
                               addPartner(name, QString::fromUtf16(m_form.newPartnerCategory));
                       });
    if (added)
        return true;
    edit->setFocus();
    edit->selectAll();
    return false;
}

// ------------------------------------------------------------ print and save

void DocumentDialog::CMD打印_Click()
{
    打印单据(kind(), m_number->text(), this, this);
}

void DocumentDialog::CMD保存_Click()
{
    engine::SaveRequest r;
    r.kind = &kind();
    r.date = m_date->date();
    r.warehouse = m_warehouse->text();
    r.partner = partnerText();
    r.issuer = m_issuer->text();
    r.remark = m_remark->text();
    r.originalNumber = m_original->text();
    r.storedNumber = m_state == State::Editing ? m_storedNumber : QString();
    r.lines = engine::linesOf(m_grid);
    gather(r);
    const engine::SaveResult s = engine::saveDocument(r);
    if (!s.saved()) {
        vrmx::ui::show(s.message, this);
        if (!s.message.focus.isEmpty())
            if (QWidget* w = findChild<QWidget*>(s.message.focus))
                w->setFocus();
        return;
    }
    saved(s);
    m_state = State::Browse;
    m_storedNumber.clear();
    m_list = DocumentList::read(kind());
    m_pos = m_list.indexOf(s.number);
    if (m_pos < 0)
        m_pos = m_list.size() - 1;
    norec(false);
    applyState(true);
    showCurrent(false);
}

} // namespace vrmx::documents::ui
