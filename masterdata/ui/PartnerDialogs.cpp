/*
 * Two modal helpers of the partner window, each parented to it and centred on it. The query dialog
 * picks a column from partners::columns and a value, then refills the partner list through
 * partners::searchQuery. The print dialog opens the grouped partner command, either for the
 * partner shown or for every partner, and previews the partner report. Both dialogs close after
 * running.
 */
#include "masterdata/ui/PartnerDialogs.h"

#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowPlacement.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/Partners.h"
#include "masterdata/report/MasterDataLayouts.h"
#include "masterdata/ui/Fields.h"
#include "masterdata/ui/PartnerWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vrmx::masterdata::ui {

using vrmx::ui::place;

namespace {

// The custom hint with only title and close hints gives these dialogs a title bar and a close
// button, with no minimize or maximize.
constexpr auto DialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Every button of these dialogs shares the same fixed size and differs only in position.
QPushButton* button(QDialog* dialog, const char* name, const QString& caption, int left, int top)
{
    auto* b = new QPushButton(caption, dialog);
    b->setObjectName(QString::fromUtf8(name));
    place(b, left, top, 1095, 375);
    return b;
}

} // namespace

PartnerQueryDialog::PartnerQueryDialog(PartnerWindow* partners) : QDialog(partners, DialogFlags), m_partners(partners)
{
    setObjectName(QStringLiteral("Frm来往单位查询"));
    vrmx::ui::centreFrameOnOwner(this);
    setWindowTitle(QStringLiteral("来往单位查询"));
    vrmx::ui::setFixedClientSize(this, 4725, 1410);
    auto* l1 = new QLabel(QStringLiteral("查询项目"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    place(l1, 120, 240, 900, 180);
    m_column = new QComboBox(this);
    m_column->setObjectName(QStringLiteral("Combo1"));
    placeBox(m_column, 1080, 180, 2100, 300);
    auto* l2 = new QLabel(QStringLiteral("查询项目值"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    place(l2, 120, 780, 900, 180);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("Text1"));
    placeBox(m_value, 1080, 720, 2100, 300);
    styleField(m_value);
    QPushButton* ok = button(this, "CMDOK", QStringLiteral("执行"), 3420, 165);
    QPushButton* cancel = button(this, "CMDCancel", QStringLiteral("取消"), 3420, 705);
    connect(ok, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { CMDOK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    vrmx::ui::guarded(this, [this] {
        m_column->addItems(partners::columns());
        // No column is chosen at first, so CMDOK refuses to run until the user picks one.
        m_column->setCurrentIndex(-1);
    });
}

void PartnerQueryDialog::CMDOK_Click()
{
    // Only the column is required. An empty value is passed to the search query as it is.
    if (m_column->currentIndex() < 0) {
        vrmx::ui::show(QStringLiteral("请输入查询项目名称"), QStringLiteral("查询"), MsgIcon::Information,
                       vrmx::ui::Buttons::Ok, this);
        m_column->setFocus();
        return;
    }
    // The count is read after the reload. With no matches the list is left empty, the message is
    // shown, and the dialog still closes.
    m_partners->viewdata(partners::searchQuery(m_column->currentText(), m_value->text()));
    if (m_partners->listed() == 0)
        vrmx::ui::show(QStringLiteral("没有你要查询的记录"), QStringLiteral("查询"), MsgIcon::Information,
                       vrmx::ui::Buttons::Ok, this);
    accept();
}

PrintAskDialog::PrintAskDialog(PartnerWindow* partners) : QDialog(partners, DialogFlags), m_partners(partners)
{
    setObjectName(QStringLiteral("frm打印询问"));
    vrmx::ui::centreFrameOnOwner(this);
    setWindowTitle(QStringLiteral("打印"));
    vrmx::ui::setFixedClientSize(this, 4680, 1425);
    m_current = new QRadioButton(QStringLiteral("打印当前单位"), this);
    m_current->setObjectName(QStringLiteral("OP1"));
    m_current->setChecked(true);
    place(m_current, 360, 180, 1800, 300);
    auto* all = new QRadioButton(QStringLiteral("打印全部单位"), this);
    all->setObjectName(QStringLiteral("OP2"));
    place(all, 2520, 180, 1800, 300);
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Frame1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(vrmx::ui::px(QRect(120, 600, 4440, 60)));
    QPushButton* ok = button(this, "Command1", QStringLiteral("确定&O"), 1080, 840);
    QPushButton* cancel = button(this, "Command2", QStringLiteral("取消&C"), 2640, 840);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The dialog closes whatever the print did; a failure is shown, not swallowed.
        vrmx::ui::guarded(this, [this] { Command1_Click(); });
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PrintAskDialog::Command1_Click()
{
    const QString command = QStringLiteral("CMB来往单位_分组");
    // For the current partner, the command is opened with printOneSql and the name in the record
    // view, which is empty without a partner window. For all partners, it is opened with the
    // command's own query. Either way the report preview follows.
    auto rs = m_current->isChecked()
        ? report::DE1().open(command, partners::printOneSql(), {m_partners ? m_partners->currentName() : QString()})
        : report::DE1().open(command);
    report::Show报表(RP来往单位(), this);
}

} // namespace vrmx::masterdata::ui
