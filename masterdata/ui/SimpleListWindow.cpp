/*
 * Builds and drives a dialog that browses and edits one short keyed table through a
 * SimpleListStore. Its layout is a one-column list of keys, a panel of one or two text boxes, and
 * two button panels that share one place. Everything that varies (captions, geometry, whether a
 * second box exists, messages) is read from the SimpleListKind passed in. Choosing a row loads the
 * stored record into m_current and the boxes. 添加 and 修改 switch to the edit layout, with m_editing
 * holding the original key when changing and nothing when adding, and 保存 hands both to the store.
 */
#include "masterdata/ui/SimpleListWindow.h"

#include "core/Database.h"
#include "core/ui/EditLayout.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/TextLimits.h"
#include "core/ui/WindowPlacement.h"
#include "masterdata/ui/Fields.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vrmx::masterdata::ui {

using vrmx::ui::place;

namespace {

// Creates a named push button on the parent and sets its geometry through place, in the same units
// as every other place call here.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    place(b, left, top, width, height);
    return b;
}

// Only names the group box; each caller sets its geometry afterwards.
QGroupBox* panel(QWidget* parent, const char* name)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(QString::fromUtf8(name));
    return g;
}

} // namespace

// m_kind is held by reference, so kind must outlive the window. The close-confirmation question
// and title also come from kind.
SimpleListWindow::SimpleListWindow(const SimpleListKind& kind, QWidget* parent)
    : ConfirmCloseDialog(QString::fromUtf16(kind.closeQuestion), QString::fromUtf16(kind.closeTitle), parent,
          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_kind(kind), m_store(kind)
{
    setObjectName(kind.formName());
    vrmx::ui::centreFrameOnScreen(this);
    setWindowTitle(kind.captionText());
    vrmx::ui::setFixedClientSize(this, kind.client.width(), kind.client.height());

    // A flat, one-column list of keys. The column keeps the width kind gives it instead of
    // stretching to the view.
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QString::fromUtf16(kind.listHeader)});
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, vrmx::ui::px(kind.listColumnWidth));
    m_list->setGeometry(vrmx::ui::px(kind.list));
    vrmx::ui::tipElidedCells(m_list);

    m_fields = panel(this, "Frame1");
    m_fields->setGeometry(vrmx::ui::px(kind.fields));
    auto* keyLabel = new QLabel(kind.key(), m_fields);
    keyLabel->setObjectName(QStringLiteral("Label1_0"));
    place(keyLabel, kind.keyLabel.x(), kind.keyLabel.y(), 720, 180);
    m_key = new QLineEdit(m_fields);
    m_key->setObjectName(QStringLiteral("Text1"));
    placeBox(m_key, kind.keyBox.x(), kind.keyBox.y(), kind.keyBox.width(), kind.keyBox.height());
    styleField(m_key);
    vrmx::ui::limitToColumn(m_key, kind.tableName(), kind.key());
    // The second box exists only for kinds with an extra field. Otherwise m_extra stays null,
    // which showRecord and Command5_Click check before touching it.
    if (kind.hasExtra()) {
        auto* extraLabel = new QLabel(kind.extra(), m_fields);
        extraLabel->setObjectName(QStringLiteral("Label1_1"));
        place(extraLabel, 90, 960, 720, 180);
        m_extra = new QLineEdit(m_fields);
        m_extra->setObjectName(QStringLiteral("Text2"));
        placeBox(m_extra, 885, 930, 2025, 300);
        styleField(m_extra);
        vrmx::ui::limitToColumn(m_extra, kind.tableName(), kind.extra());
    }

    m_browse = panel(this, "Frame2");
    place(m_browse, kind.buttons.x(), kind.buttons.y(), 3120, 1155);
    m_add = button(m_browse, "CmdAdd", QStringLiteral("添加&A"), 270, 195, 1035, 375);
    m_change = button(m_browse, "CmdEdit", QStringLiteral("修改&E"), 1845, 195, 1035, 375);
    m_delete = button(m_browse, "CmdDel", QStringLiteral("删除&D"), 270, 690, 1035, 375);
    m_close = button(m_browse, "Command4", QStringLiteral("关闭&C"), 1845, 675, 1035, 375);
    // 添加 is drawn as the browse panel's default button.
    m_add->setDefault(true);

    // The edit panel takes the browse panel's place; only one shows at a time.
    m_edit = panel(this, "Frame3");
    place(m_edit, kind.buttons.x(), kind.buttons.y(), 3105, 750);
    m_save = button(m_edit, "Command5", QStringLiteral("保存&S"), 315, 210, 930, 435);
    m_cancel = button(m_edit, "Command6", QStringLiteral("取消&C"), 1785, 210, 930, 435);

    vrmx::ui::chainTabOrder({m_key, m_extra, m_save, m_cancel, m_add, m_change, m_delete, m_close, m_list});

    // A row change re-reads the record from the store by its key, so the boxes show stored values
    // rather than the list text. The handler is skipped while viewdata refills the list, and when
    // there is no current item.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_filling || !item)
            return;
        vrmx::ui::guarded(this, [&] {
            m_current = m_store.find(item->text(0));
            showRecord(m_current);
        });
    });
    connect(m_add, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { CmdAdd_Click(); }); });
    connect(m_change, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { CmdEdit_Click(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { CmdDel_Click(); }); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    connect(m_save, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { Command5_Click(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { Command6_Click(); }); });

    // Order matters here. The window starts in the browse layout, then viewdata selects row 0,
    // which loads its record. Only then are 修改/删除 disabled if the table turned out empty.
    vrmx::ui::guarded(this, [this] {
        EditMode(false);
        viewdata();
        Norecord(m_list->topLevelItemCount() == 0);
    });
}

// m_filling is raised while rows are inserted, so the selection handler does not run once per row.
// Once the list is full, row 0 is made current, which fires the handler once. On an empty table
// nothing is selected and m_current keeps whatever it held.
void SimpleListWindow::viewdata()
{
    m_filling = true;
    m_list->clear();
    const QStringList keys = m_store.keys();
    for (const QString& k : keys)
        new QTreeWidgetItem(m_list, QStringList{k});
    m_filling = false;
    if (keys.isEmpty())
        return;
    m_list->setCurrentItem(m_list->topLevelItem(0));
}

// m_inEdit is what escIgnored reports, so Esc is ignored only in the edit layout.
void SimpleListWindow::EditMode(bool isEdit)
{
    m_inEdit = isEdit;
    vrmx::ui::showEditLayout({ m_list, m_browse, m_edit, { m_fields } }, isEdit);
}

// Only 修改 and 删除 depend on it; 添加 stays enabled on an empty table.
void SimpleListWindow::Norecord(bool isno)
{
    m_change->setEnabled(!isno);
    m_delete->setEnabled(!isno);
}

// No record empties both boxes.
void SimpleListWindow::showRecord(const std::optional<SimpleRecord>& record)
{
    m_key->setText(record ? record->key : QString());
    if (m_extra)
        m_extra->setText(record ? record->extra : QString());
}

// An empty m_editing is what tells save that the record is new.
void SimpleListWindow::CmdAdd_Click()
{
    m_editing.reset();
    showRecord(std::nullopt);
    EditMode(true);
    m_key->setFocus();
}

// Re-reads the current record before editing, so a record deleted since it was shown is reported
// instead of edited. A database error is reported the same way, under kind's title (empty when it
// has none) and kind's icon.
void SimpleListWindow::CmdEdit_Click()
{
    std::optional<SimpleRecord> record;
    QString failure;
    try {
        if (m_current)
            record = m_store.find(m_current->key);
        if (!record)
            failure = QStringLiteral("记录已被删除。");
    } catch (const DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        vrmx::ui::show(failure, m_kind.editFailTitle ? QString::fromUtf16(m_kind.editFailTitle) : QString(),
                       m_kind.editFailIcon, vrmx::ui::Buttons::Ok, this);
        return;
    }
    // Reaching this point means the lookup found the record. Its stored key is what save will
    // replace.
    m_editing = record->key;
    showRecord(record);
    EditMode(true);
    m_key->selectAll();
    m_key->setFocus();
}

// Builds the record from the boxes, with extra empty when the kind has none. It saves it as new,
// or under the key in m_editing. Any failure keeps the edit layout open with the key selected for
// correcting.
void SimpleListWindow::Command5_Click()
{
    const SimpleRecord record{m_key->text(), m_extra ? m_extra->text() : QString()};
    try {
        m_store.save(m_editing, record);
    } catch (const RefusalError& e) {
        vrmx::ui::show(e.refusal(), this);
        m_key->selectAll();
        m_key->setFocus();
        return;
    } catch (const DbError& e) {
        // A duplicate key is the store's refusal; anything else (another
        // program writing, a damaged file) says what it is.
        vrmx::ui::show(e.message(), QStringLiteral("消息"), MsgIcon::Exclamation, vrmx::ui::Buttons::Ok, this);
        m_key->selectAll();
        m_key->setFocus();
        return;
    }
    m_editing.reset();
    // After a successful save the table holds at least one record.
    Norecord(false);
    EditMode(false);
    // The refill selects row 0, not necessarily the record just saved.
    viewdata();
}

// Cancel re-reads the record that was shown before editing, because it may have gone meanwhile. If
// it has, the boxes empty and 修改/删除 are disabled. The list itself is not refilled.
void SimpleListWindow::Command6_Click()
{
    m_editing.reset();
    if (m_current)
        m_current = m_store.find(m_current->key);
    showRecord(m_current);
    EditMode(false);
    if (!m_current)
        Norecord(true);
}

// Deletes by the key box's text, which in the browse layout is the current record's key. Nothing
// happens unless the user answers Ok.
void SimpleListWindow::CmdDel_Click()
{
    const QString key = m_key->text();
    if (vrmx::ui::show(QStringLiteral("真的要删除") + key + QStringLiteral("吗？"), QStringLiteral("删除询问？"),
                       MsgIcon::Question, vrmx::ui::Buttons::OkCancel, this)
        != vrmx::ui::Answer::Ok)
        return;
    try {
        m_store.remove(key);
    } catch (const RefusalError& e) {
        vrmx::ui::show(e.refusal(), this);
        return;
    } catch (const DbError& e) {
        vrmx::ui::show(e.message(), QStringLiteral("删除不成功"), MsgIcon::Exclamation, vrmx::ui::Buttons::Ok, this);
        return;
    }
    // m_current is cleared before the refill so that an empty table leaves no stale record. On a
    // non-empty table viewdata selects the new first row.
    m_current.reset();
    showRecord(std::nullopt);
    viewdata();
    if (m_list->topLevelItemCount() == 0)
        Norecord(true);
}

} // namespace vrmx::masterdata::ui
