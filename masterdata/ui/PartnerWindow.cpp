/*
 * Maintains trading partners in one window: names listed on the left, the selected partner's
 * fields on two pages on the right, and a browse or edit button panel below. Choosing a name loads
 * that record into m_current and the boxes. 修改 takes a RecordLock before reloading the record and
 * switching to the edit layout. 保存 hands partners::save the name being changed and the lock.
 * Cancel, save, failures and closing release the lock. m_editing is empty for an add and holds the
 * original name for a change. The list is first filled on the first Show event, not in the
 * constructor.
 */
#include "masterdata/ui/PartnerWindow.h"

#include "core/Database.h"
#include "core/ui/EditLayout.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/TextLimits.h"
#include "masterdata/ui/ChildWindows.h"
#include "masterdata/ui/Fields.h"
#include "masterdata/ui/PartnerDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTreeWidget>

namespace vrmx::masterdata::ui {

using vrmx::ui::place;

namespace {

const QString NameColumn = QStringLiteral("单位名称");
const QString CategoryColumn = QStringLiteral("单位类别");
// The table name serves both the length limits of the boxes and the record locks.
const QString Table = QStringLiteral("来往单位资料");

// The boxes of the two tabs, in tab order: column, control, label, tab
// (0 联系信息, 1 其它信息), row and place (0 left, 1 right, 2 the whole width).
struct Box {
    const char16_t* column;
    const char* control;
    const char16_t* label;
    int tab;
    int row;
    int place;
};
// Array order is the tab order, and each page's first entry is the box focused when that page is
// shown.
const Box kBoxes[] = {
    {u"单位名称", "Txt名称", u"单位名称", 0, 0, 2}, {u"电话", "Text6", u"电话", 0, 1, 0},
    {u"传呼机", "Text5", u"传呼机", 0, 1, 1},       {u"传真", "Text8", u"传真", 0, 2, 0},
    {u"手机号码 ", "Text7", u"手机", 0, 2, 1},      {u"地址", "Text9", u"详细地址", 0, 3, 2},
    {u"邮编", "Text10", u"邮政编码", 0, 4, 0},      {u"联系人", "Text3", u"联系人", 0, 4, 1},
    {u"开户银行", "Text11", u"开户银行", 1, 0, 2},  {u"银行帐号", "Text12", u"银行帐号", 1, 1, 2},
    {u"纳税号", "Text13", u"纳税号", 1, 2, 2},      {u"Email", "Text14", u"Email", 1, 3, 2},
    {u"网址", "Text15", u"网址", 1, 4, 2},
};
// The first box of the page 其它信息.
const char16_t* const kFirstOtherColumn = u"开户银行";

// The rectangle is in the layout units that px converts, like the other fixed positions here.
QGroupBox* panel(QWidget* parent, const char* name, const QRect& twips)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(QString::fromUtf8(name));
    g->setGeometry(vrmx::ui::px(twips));
    return g;
}

} // namespace

PartnerWindow::PartnerWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm来往单位"));
    setWindowTitle(QStringLiteral("来往单位资料"));
    vrmx::ui::setFixedClientSize(this, 10845, 5340);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("                单位名称")});
    m_list->setGeometry(vrmx::ui::px(QRect(0, 0, 4620, 5340)));
    vrmx::ui::tipElidedCells(m_list);

    m_top = panel(this, "Frame1", QRect(4680, 0, 6120, 600));
    auto* categoryLabel = new QLabel(QStringLiteral("单位类别"), m_top);
    categoryLabel->setObjectName(QStringLiteral("Label4"));
    place(categoryLabel, 120, 240, 900, 180);
    m_category = new QComboBox(m_top);
    m_category->setObjectName(QStringLiteral("Cmb类别"));
    // The category may be typed or picked, and typed text is never added to the items. Index -1
    // leaves it empty until a record fills it.
    m_category->setEditable(true);
    m_category->setInsertPolicy(QComboBox::NoInsert);
    m_category->addItems({QStringLiteral("供应商"), QStringLiteral("客户"), QStringLiteral("其它")});
    m_category->setCurrentIndex(-1);
    placeBox(m_category, 1080, 180, 2400, 300);
    styleField(m_category);
    vrmx::ui::limitToColumn(m_category, Table, CategoryColumn);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->addTab(QStringLiteral("联系信息"));
    m_tabs->addTab(QStringLiteral("其它信息"));
    // The page switch tests this data, not the tab index, to tell the contact page from the other.
    m_tabs->setTabData(0, QStringLiteral("LX"));
    m_tabs->setTabData(1, QStringLiteral("QT"));
    m_tabs->setGeometry(vrmx::ui::px(QRect(4680, 660, 6120, 360)));
    m_contact = panel(this, "Frame2", QRect(4680, 1020, 6120, 2940));
    // Both pages share one rectangle, and the tab switch keeps exactly one of them visible.
    m_other = panel(this, "Frame3", QRect(4680, 1020, 6120, 2940));
    QGroupBox* pages[] = {m_contact, m_other};

    QWidget* previous = m_category;
    // Example: 电话 (row 1, place 0) gets top 240+420=660, label at 120/720, box at 1080, width
    // 1800. Place 1 puts the box at 4080, ending at 5880. Place 2 spans 1080+4800=5880. Everything
    // stays inside the 6120-wide page.
    for (const Box& b : kBoxes) {
        QGroupBox* page = pages[b.tab];
        const int top = 240 + b.row * 420;
        const int labelLeft = b.place == 1 ? 3120 : 120;
        const int boxLeft = b.place == 1 ? 4080 : 1080;
        auto* label = new QLabel(QString::fromUtf16(b.label), page);
        place(label, labelLeft, top + 60, 900, 180);
        auto* box = new QLineEdit(page);
        box->setObjectName(QString::fromUtf8(b.control));
        placeBox(box, boxLeft, top, b.place == 2 ? 4800 : 1800, 300);
        styleField(box);
        vrmx::ui::limitToColumn(box, Table, QString::fromUtf16(b.column));
        m_boxes.insert(QString::fromUtf16(b.column), box);
        // Tab order runs from the category through every box of both pages in array order.
        setTabOrder(previous, box);
        previous = box;
    }
    // Tab 0 is current at start, so only the contact page shows.
    m_other->hide();
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        const bool contact = m_tabs->tabData(index).toString() == QLatin1String("LX");
        // A box of the page going away keeps no focus: the page shown takes it.
        QWidget* focus = focusWidget();
        const bool onPage = focus && (m_contact->isAncestorOf(focus) || m_other->isAncestorOf(focus));
        QGroupBox* shown = contact ? m_contact : m_other;
        shown->setVisible(true);
        (contact ? m_other : m_contact)->setVisible(false);
        // Focus moves only if it was inside a page and the page shown is enabled. Otherwise it
        // stays where it was.
        if (onPage && shown->isEnabled())
            m_boxes.value(QString::fromUtf16(contact ? kBoxes[0].column : kFirstOtherColumn))->setFocus(Qt::TabFocusReason);
    });
    // The pages from the keys, as a tab widget's: Ctrl+Tab and Ctrl+PgDn
    // the next, Ctrl+Shift+Tab and Ctrl+PgUp the previous.
    const std::pair<QKeySequence, int> pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [keys, step] : pageKeys)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step = step] {
            const int count = m_tabs->count();
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
        });

    m_browse = panel(this, "Frame6", QRect(4680, 4020, 6120, 1260));
    m_edit = panel(this, "Frame7", QRect(4680, 4020, 6120, 1260));
    // Every button made here runs its handler under guarded, so an exception from it is shown.
    auto addButton = [this](QWidget* frame, const char* name, const QString& caption, int left, int top,
                            void (PartnerWindow::*handler)()) {
        auto* b = new QPushButton(caption, frame);
        b->setObjectName(QString::fromUtf8(name));
        place(b, left, top, 1320, 405);
        connect(b, &QPushButton::clicked, this,
                [this, handler] { vrmx::ui::guarded(this, [this, handler] { (this->*handler)(); }); });
        return b;
    };
    QPushButton* add = addButton(m_browse, "CmdAdd", QStringLiteral("添加&A"), 150, 180, &PartnerWindow::CmdAdd_Click);
    // Enter presses 添加 while browsing.
    add->setDefault(true);
    // 修改 and 删除 are kept so Norecord can disable them when the list is empty.
    m_change = addButton(m_browse, "CmdEdit", QStringLiteral("修改&E"), 1620, 180, &PartnerWindow::CmdEdit_Click);
    m_delete = addButton(m_browse, "Cmddel", QStringLiteral("删除&D"), 3090, 180, &PartnerWindow::Cmddel_Click);
    addButton(m_browse, "Command2", QStringLiteral("查询&Q"), 4560, 180, &PartnerWindow::Command2_Click);
    addButton(m_browse, "Command3", QStringLiteral("相关业务&Y"), 150, 690, &PartnerWindow::Command3_Click);
    addButton(m_browse, "Command1", QStringLiteral("打印&P"), 1620, 690, &PartnerWindow::Command1_Click);
    auto* quit = new QPushButton(QStringLiteral("退出&X"), m_browse);
    quit->setObjectName(QStringLiteral("Cmdexit"));
    place(quit, 4560, 690, 1320, 405);
    // 退出 closes the window, which goes through closeEvent and so releases any lock.
    connect(quit, &QPushButton::clicked, this, [this] { close(); });
    addButton(m_edit, "Cmdupdate", QStringLiteral("保存&S"), 1620, 420, &PartnerWindow::Cmdupdate_Click);
    addButton(m_edit, "Cmdcancel", QStringLiteral("取消&C"), 3090, 420, &PartnerWindow::Cmdcancel_Click);

    // A null current item, as when the list empties, loads nothing, and the boxes keep their
    // contents.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            vrmx::ui::guarded(this, [this, item] { showRecord(partners::load(item->text(0))); });
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this] { vrmx::ui::guarded(this, [this] { Command3_Click(); }); });
    // The window starts in the browse layout.
    EditMode(false);
    move(0, 0);
}

// Loading happens once, on the first Show. The flag is cleared before loading, so a failed load is
// not retried on later shows. An empty list disables 修改 and 删除.
bool PartnerWindow::event(QEvent* e)
{
    if (e->type() == QEvent::Show && m_firstActivation) {
        m_firstActivation = false;
        vrmx::ui::guarded(this, [this] {
            viewdata(partners::listQuery());
            if (listed() == 0)
                Norecord(true);
        });
    }
    return QDialog::event(e);
}

// Selecting the first row raises currentItemChanged, which loads that partner into the boxes. An
// empty result clears the list but leaves the boxes as they were.
void PartnerWindow::viewdata(const ListQuery& query)
{
    const QStringList names = partners::names(query);
    m_list->clear();
    for (const QString& n : names)
        new QTreeWidgetItem(m_list, QStringList{n});
    if (!names.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

int PartnerWindow::listed() const
{
    return m_list->topLevelItemCount();
}

void PartnerWindow::Norecord(bool norec)
{
    m_change->setEnabled(!norec);
    m_delete->setEnabled(!norec);
}

void PartnerWindow::EditMode(bool isEdit)
{
    vrmx::ui::showEditLayout({ m_list, m_browse, m_edit, { m_top, m_contact, m_other } }, isEdit);
}

// This reads the name box, not m_current, so while editing it returns the typed name. Deleting,
// printing and 相关业务 all use it.
QString PartnerWindow::currentName() const
{
    return m_boxes.value(NameColumn)->text();
}

// A null record clears the category and every box. m_current is replaced in either case.
void PartnerWindow::showRecord(const std::optional<PartnerRecord>& record)
{
    m_current = record;
    m_category->setEditText(record ? record->value(CategoryColumn) : QString());
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(record ? record->value(it.key()) : QString());
}

// The category plus every box of both pages, keyed by column name.
PartnerRecord PartnerWindow::enteredRecord() const
{
    PartnerRecord r;
    r.insert(CategoryColumn, m_category->currentText());
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        r.insert(it.key(), it.value()->text());
    return r;
}

// The boxes are cleared for the new partner, but m_current is restored so 取消 can reload the
// partner shown before. No lock is taken, and the reset m_editing marks an add.
void PartnerWindow::CmdAdd_Click()
{
    m_editing.reset();
    const auto shown = m_current;
    showRecord(std::nullopt);
    m_current = shown;
    EditMode(true);
    // A new partner starts on the first page, at its name.
    m_tabs->setCurrentIndex(0);
    m_boxes.value(NameColumn)->setFocus();
}

// The lock is taken before the load, so the values shown are read while locked. A missing record
// means it went away after being listed. fail releases any lock already taken, and the window
// stays browsing.
void PartnerWindow::CmdEdit_Click()
{
    if (!m_current)
        return;
    const QString name = m_current->value(NameColumn);
    // Any failure to start editing is told with the information icon; the window stays browsing.
    auto fail = [this](const QString& text) {
        m_lock.release();
        vrmx::ui::show(text, QString(), MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
    };
    std::optional<PartnerRecord> record;
    try {
        m_lock = RecordLock::acquire(Table, name);
        record = partners::load(name);
    } catch (const RefusalError& e) {
        fail(e.refusal().text);
        return;
    } catch (const DbError& e) {
        fail(e.message());
        return;
    }
    if (!record) {
        fail(QStringLiteral("记录已被删除。"));
        return;
    }
    showRecord(record);
    m_editing = name;
    EditMode(true);
}

// Name, then category, must be non-empty. A refusal or database error leaves the window in edit
// mode with the lock still held. The lock goes to save only for a change. Success releases it,
// reloads the list, which selects the first row, and re-enables 修改 and 删除.
void PartnerWindow::Cmdupdate_Click()
{
    const QString title = QStringLiteral("消息");
    if (currentName().isEmpty()) {
        vrmx::ui::show(QStringLiteral("单位名称不能为空！"), title, MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
        m_boxes.value(NameColumn)->setFocus();
        return;
    }
    if (m_category->currentText().isEmpty()) {
        vrmx::ui::show(QStringLiteral("单位类别不能为空！"), title, MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
        m_category->setFocus();
        return;
    }
    try {
        partners::save(m_editing, enteredRecord(), m_editing ? &m_lock : nullptr);
    } catch (const RefusalError& e) {
        vrmx::ui::show(e.refusal().text, QString(), MsgIcon::Exclamation, vrmx::ui::Buttons::Ok, this);
        return;
    } catch (const DbError& e) {
        vrmx::ui::show(e.message(), QString(), MsgIcon::Exclamation, vrmx::ui::Buttons::Ok, this);
        return;
    }
    m_lock.release();
    m_editing.reset();
    viewdata(partners::listQuery());
    Norecord(false);
    EditMode(false);
}

// The shown partner is re-read from the database rather than from m_current, so discarded edits
// vanish. If it was deleted meanwhile, the boxes clear.
void PartnerWindow::Cmdcancel_Click()
{
    m_lock.release();
    m_editing.reset();
    showRecord(m_current ? partners::load(m_current->value(NameColumn)) : std::nullopt);
    EditMode(false);
}

// The name comes from the box, and the lock exists only inside the try block. After deleting, the
// reloaded list selects its first row. An empty list instead clears the boxes, disables 修改 and 删除,
// and stays browsing.
void PartnerWindow::Cmddel_Click()
{
    const QString name = currentName();
    if (vrmx::ui::show(QStringLiteral("真的要删除") + name + QStringLiteral("的记录吗？"), QStringLiteral("删除询问？"),
                       MsgIcon::Question, vrmx::ui::Buttons::OkCancel, this)
        != vrmx::ui::Answer::Ok)
        return;
    try {
        RecordLock lock = RecordLock::acquire(Table, name);
        partners::remove(name);
    } catch (const RefusalError& e) {
        vrmx::ui::show(e.refusal().text, QString(), MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
        return;
    } catch (const DbError& e) {
        vrmx::ui::show(e.message(), QString(), MsgIcon::Information, vrmx::ui::Buttons::Ok, this);
        return;
    }
    viewdata(partners::listQuery());
    if (listed() == 0) {
        EditMode(false);
        Norecord(true);
        showRecord(std::nullopt);
    }
}

void PartnerWindow::Command2_Click()
{
    PartnerQueryDialog dialog(this);
    vrmx::ui::runModal(&dialog);
}

void PartnerWindow::Command1_Click()
{
    PrintAskDialog dialog(this);
    vrmx::ui::runModal(&dialog);
}

// An empty name does nothing. Otherwise the business detail window opens for this partner with
// "DFDW", and this window then closes.
void PartnerWindow::Command3_Click()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    closeCurrentChildUnlessPanel();
    openSingleChildWindow(QStringLiteral("frm单位业务明细查询"), "DFDW", name);
    close();
}

// While the edit panel shows, reject does nothing, so the lock and the typed edits survive.
// Otherwise the lock is released before closing.
void PartnerWindow::reject()
{
    // Esc is 退出's, which the edit layout hides.
    if (m_edit->isVisible() && isVisible())
        return;
    m_lock.release();
    QDialog::reject();
}

// Every close, including 退出 and 相关业务, releases the lock.
void PartnerWindow::closeEvent(QCloseEvent* event)
{
    m_lock.release();
    QDialog::closeEvent(event);
}

} // namespace vrmx::masterdata::ui
