/*
 * Collects code, name and category conditions for the goods list and, when run, closes itself and
 * reloads that list through a goods search query. The constructor lays out fixed positions, fills
 * the category box from goods::categories with nothing selected, and routes 执行 through guarded to
 * Command1_Click. 退出 simply rejects. With a null list the dialog has no parent, and running it
 * only closes it.
 */
#include "masterdata/ui/GoodsSearchDialog.h"

#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowPlacement.h"
#include "masterdata/GoodsQueries.h"
#include "masterdata/ui/Fields.h"
#include "masterdata/ui/GoodsListWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vrmx::masterdata::ui {

using vrmx::ui::place;

namespace {

// The caption sits 60 below the box top so it is centred on a 300-high box: a box at 240 spans
// 240–540, and a 180-high label at 300 spans 300–480.
QLabel* label(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    place(l, 360, top + 60, 900, 180);
    return l;
}

} // namespace

// The parent is the list's top-level window rather than the list widget itself.
GoodsSearchDialog::GoodsSearchDialog(GoodsListWindow* list)
    : QDialog(list ? list->window() : nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                   | Qt::WindowCloseButtonHint),
      m_list(list)
{
    setObjectName(QStringLiteral("frm货品查找"));
    vrmx::ui::centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("查找货品"));
    vrmx::ui::setFixedClientSize(this, 4680, 2415);

    label(this, "Label1_0", QStringLiteral("货品编码："), 240);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Text1_0"));
    placeBox(m_code, 1320, 240, 3000, 300);
    label(this, "Label1_4", QStringLiteral("货品名称："), 660);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1_3"));
    placeBox(m_name, 1320, 660, 3000, 300);
    label(this, "Label1_3", QStringLiteral("货品类别："), 1080);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("Combo1"));
    // Editable with NoInsert: a category not in the list may be typed, currentText returns it, and
    // it is never added to the items.
    m_category->setEditable(true);
    m_category->setInsertPolicy(QComboBox::NoInsert);
    placeBox(m_category, 1320, 1080, 3000, 300);
    for (QWidget* w : {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_category)})
        styleField(w);

    auto* run = new QPushButton(QStringLiteral("执行&E"), this);
    run->setObjectName(QStringLiteral("Command1"));
    place(run, 1320, 1680, 1215, 435);
    auto* quit = new QPushButton(QStringLiteral("退出&X"), this);
    quit->setObjectName(QStringLiteral("Command2"));
    place(quit, 3105, 1680, 1215, 435);

    // A failing category load is reported by guarded, and the dialog still opens with an empty
    // box.
    vrmx::ui::guarded(this, [this] {
        m_category->addItems(goods::categories());
        // Index -1 and the cleared edit text leave no category condition preset.
        m_category->setCurrentIndex(-1);
        m_category->clearEditText();
    });
    connect(run, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { Command1_Click(); }); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

// The fourth condition is the list window's own category, so a search stays inside the category
// the list shows, or all of them when that is empty. The fields are read before accept, and the
// dialog is closed before the list reloads.
void GoodsSearchDialog::Command1_Click()
{
    const goods::Search search { m_code->text(), m_name->text(), m_category->currentText(),
        m_list ? m_list->category() : QString() };
    accept();
    if (m_list)
        m_list->viewdata(goods::searchQuery(search));
}

} // namespace vrmx::masterdata::ui
