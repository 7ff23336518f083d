/*
 * The maintenance tool's main window: one menu built from kMenu, where each entry calls a member
 * function through a pointer-to-member, above a painted picture. Handlers either open other
 * windows by name, modally through WindowRegistry and runModal or modelessly through showModeless,
 * or run a database operation through attempt and report the result. The allow-negative-stock
 * setting is kept in m_allowNegative, read at Form_Load and after each toggle, and mirrored in the
 * checkable menu entry.
 */
#include "maint/ui/MaintMainWindow.h"

#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/Pictures.h"
#include "core/ui/WindowPlacement.h"
#include "core/ui/WindowRegistry.h"
#include "maint/Clearing.h"
#include "maint/DatabaseFile.h"
#include "maint/NegativeStock.h"
#include "maint/Repair.h"
#include "maint/Upgrade.h"
#include "maint/ui/MaintenanceWindows.h"
#include "maint/ui/Operation.h"

#include <QAction>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <exception>

namespace vrmx::maint::ui {

namespace {

using vrmx::ui::Answer;
using vrmx::ui::Buttons;

// The menu "系统 [&S]", in its order; a caption "-" is a separator.
struct MenuEntry {
    // The object name and the key entry() looks the action up by.
    const char16_t* control;
    const char16_t* caption;
    // A null click marks a separator.
    void (MaintMainWindow::*click)();
};

// Every control name, separators included, is distinct, so each action gets its own key in
// m_entries.
const MenuEntry kMenu[] = {
    { u"数据备份", u"数据备份 &B", &MaintMainWindow::数据备份_Click },
    { u"数据恢复", u"数据恢复 &R", &MaintMainWindow::数据恢复_Click },
    { u"压缩数据库", u"压缩数据库 &C", &MaintMainWindow::压缩数据库_Click },
    { u"修复", u"修复数据库 &P", &MaintMainWindow::修复_Click },
    { u"menu数据升级", u"数据升级 &U", &MaintMainWindow::menu数据升级_Click },
    { u"A", u"-", nullptr },
    { u"menu网络设置", u"网络设置 &N", &MaintMainWindow::menu网络设置_Click },
    { u"用户资料", u"用户资料 &O", &MaintMainWindow::用户资料_Click },
    { u"B", u"-", nullptr },
    { u"业务单据清除", u"业务单据靖除 &W", &MaintMainWindow::业务单据清除_Click },
    { u"货品资料清除", u"货品资料清除 &H", &MaintMainWindow::货品资料清除_Click },
    { u"dd", u"-", nullptr },
    { u"menu允许负库存", u"允许负库存  &A", &MaintMainWindow::menu允许负库存_Click },
    { u"修改密码", u"修改管理员密码 [&M]", &MaintMainWindow::修改密码_Click },
    { u"dcd", u"-", nullptr },
    { u"退出", u"退出 [&X]", &MaintMainWindow::退出_Click },
};

const QString UpgradeWarning
    = QStringLiteral("在升级数据之前，请关闭其它所有使用窗口包括网络中的其它终端，否则数据升级不能正常完成！");

// The picture that fills the window: shelves of the warehouse behind the
// database the tool looks after.
QPixmap picture(const QSize& size)
{
    // The picture is drawn at the size the window passes in; Image1 then stretches it.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(20, 58, 104));
    sky.setColorAt(1, QColor(28, 118, 128));
    p.fillRect(pm.rect(), sky);

    // A database drum at the left.
    const QRectF drum(28, 34, 78, 92);
    const qreal lid = 18;
    QPainterPath body;
    body.moveTo(drum.left(), drum.top() + lid / 2);
    body.lineTo(drum.left(), drum.bottom() - lid / 2);
    // A sweep of 180 degrees starting at 180 traces the lower half of the bottom ellipse, which
    // closes the drum's body.
    body.arcTo(QRectF(drum.left(), drum.bottom() - lid, drum.width(), lid), 180, 180);
    body.lineTo(drum.right(), drum.top() + lid / 2);
    body.closeSubpath();
    QLinearGradient metal(drum.left(), 0, drum.right(), 0);
    metal.setColorAt(0, QColor(190, 205, 220));
    metal.setColorAt(0.5, QColor(245, 248, 252));
    metal.setColorAt(1, QColor(150, 168, 188));
    p.setPen(QPen(QColor(60, 80, 105), 1.2));
    p.setBrush(metal);
    p.drawPath(body);
    for (int band = 1; band <= 2; ++band) {
        // The bands sit at one and two thirds of the body below the lid: with a height of 92 and a
        // lid of 18 they fall at about 58.7 and 83.3.
        const qreal y = drum.top() + band * (drum.height() - lid) / 3;
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, so 180 * 16 is half an ellipse.
        p.drawArc(QRectF(drum.left(), y, drum.width(), lid), 180 * 16, 180 * 16);
    }
    p.setBrush(QColor(225, 234, 244));
    // The lid is drawn last so that it covers the top of the body.
    p.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), lid));

    // A tick over the drum: the file checked and in order.
    p.setPen(QPen(QColor(70, 200, 110), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF { QPointF(78, 98), QPointF(92, 112), QPointF(118, 80) });

    QFont title = vrmx::ui::uiFont();
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The subtitle uses the same 40-pixel-high box shifted down by 40.
    const QRect text(126, 34, size.width() - 136, 40);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmora"));
    QFont sub = vrmx::ui::uiFont();
    sub.setPixelSize(17);
    p.setFont(sub);
    p.setPen(QColor(205, 232, 242));
    p.drawText(text.translated(0, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("数据维护"));
    p.setPen(QColor(160, 200, 215));
    p.drawLine(QPointF(126, 118), QPointF(size.width() - 16, 118));
    return pm;
}

} // namespace

MaintMainWindow::MaintMainWindow(QWidget* parent)
    : QMainWindow(
        parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Velmora软件"));
    vrmx::ui::centreFrameOnScreen(this);
    setWindowIcon(vrmx::ui::pictures::appIcon());

    QMenu* menu = menuBar()->addMenu(QStringLiteral("系统 [&S]"));
    menu->setObjectName(QStringLiteral("系统"));
    for (const MenuEntry& e : kMenu) {
        const QString control = QString::fromUtf16(e.control);
        QAction* a = nullptr;
        if (!e.click) {
            a = menu->addSeparator();
        } else {
            a = menu->addAction(QString::fromUtf16(e.caption));
            const auto click = e.click;
            // The member pointer is copied into the lambda because the loop's entry reference does
            // not outlive the loop.
            connect(a, &QAction::triggered, this, [this, click] { (this->*click)(); });
        }
        a->setObjectName(control);
        m_entries.insert(control, a);
    }
    // Network settings start disabled.
    entry(QStringLiteral("menu网络设置"))->setEnabled(false);
    entry(QStringLiteral("menu允许负库存"))->setCheckable(true);

    // Image1: the picture, stretched over the window below the menu.
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setScaledContents(true);
    image->setPixmap(picture(QSize(vrmx::ui::px(4995), vrmx::ui::px(2385))));
    setCentralWidget(image);
    // 5115 × 3090 twips with the frame; the frame's share is the system's.
    setFixedSize(vrmx::ui::px(4995), vrmx::ui::px(2385) + menuBar()->sizeHint().height());

    // Runs after the menu is built, because Form_Load ticks an entry.
    Form_Load();
}

void MaintMainWindow::Form_Load()
{
    // A database without the property (not yet upgraded) leaves the entry unticked.
    try {
        // A nullopt or an exception leaves m_allowNegative as it was.
        if (const std::optional<bool> v = negativeStockAllowed())
            m_allowNegative = *v;
    } catch (const std::exception&) {
    }
    entry(QStringLiteral("menu允许负库存"))->setChecked(m_allowNegative);
}

void MaintMainWindow::openModal(const QString& window)
{
    // The QPointer becomes null if the window is deleted while it is shown, and deleting null does
    // nothing.
    QPointer<QWidget> w = vrmx::ui::WindowRegistry::instance().create(window, this, true);
    vrmx::ui::runModal(w);
    delete w.data();
}

void MaintMainWindow::clear(const QString& question, const QString& busy, void (*operation)(), const QString& done)
{
    // Any answer other than OK cancels before anything is cleared.
    if (vrmx::ui::show(question, QStringLiteral("清除确认"), MsgIcon::Question, Buttons::OkCancel, this) != Answer::Ok)
        return;
    if (attempt(this, MsgIcon::Exclamation, busy, operation, QStringLiteral("没有清除任何数据：")))
        vrmx::ui::show(done, productTitle(), MsgIcon::Information, Buttons::Ok, this);
}

void MaintMainWindow::数据备份_Click()
{
    openModal(QStringLiteral("frm备份"));
}

void MaintMainWindow::数据恢复_Click()
{
    // One restore window, beside the main window; closing the main window leaves it open.
    showModeless(QStringLiteral("frm恢复"));
}

void MaintMainWindow::压缩数据库_Click()
{
    if (attempt(this, MsgIcon::Information, QStringLiteral("正在压缩数据库，请稍候……"), [] { compact(); }))
        vrmx::ui::show(
            QStringLiteral("数据库压缩完成！"), QStringLiteral("压缩完成"), MsgIcon::Information, Buttons::Ok, this);
}

void MaintMainWindow::修复_Click()
{
    // Filled inside the lambda and read only when attempt succeeds.
    RepairOutcome outcome;
    if (!attempt(
            this, MsgIcon::Exclamation, QStringLiteral("正在修复数据库，请稍候……"), [&outcome] { outcome = repair(); }))
        return;
    vrmx::ui::show(outcome.message(), QStringLiteral("修复"),
        outcome.rowsLost() ? MsgIcon::Exclamation : MsgIcon::Information, Buttons::Ok, this);
}

void MaintMainWindow::menu数据升级_Click()
{
    // The warning offers only OK, so the upgrade starts right after it.
    vrmx::ui::show(UpgradeWarning, toolTitle(), MsgIcon::Information, Buttons::Ok, this);
    if (attempt(
            this, MsgIcon::Exclamation, QStringLiteral("正在升级数据库，请稍候……"), [] { upgrade(); },
            QStringLiteral("数据升级没有完成，数据库没有改动：")))
        vrmx::ui::show(QStringLiteral("数据升级完毕!"), toolTitle(), MsgIcon::Information, Buttons::Ok, this);
}

void MaintMainWindow::menu网络设置_Click()
{
    openModal(QStringLiteral("frm网络设置"));
}

void MaintMainWindow::用户资料_Click()
{
    openModal(QStringLiteral("frm用户"));
}

void MaintMainWindow::业务单据清除_Click()
{
    clear(QStringLiteral("业务单据都要被删除,并将当前库存量转为期初库存量,确认执行吗？"),
        QStringLiteral("正在清除业务单据，请稍候……"), clearDocuments, QStringLiteral("业务单据清除完毕"));
}

void MaintMainWindow::货品资料清除_Click()
{
    clear(QStringLiteral("货品资料清除后,所有货品资料以及业务单据都要被删除确认执行吗？"),
        QStringLiteral("正在清除货品资料，请稍候……"), clearGoods, QStringLiteral("货品资料清除完毕"));
}

void MaintMainWindow::menu允许负库存_Click()
{
    // The tick shows what the file holds afterwards: a database without the
    // property, or one another program is writing, keeps the tick as it was.
    try {
        // Asks for the opposite of the current setting, then keeps whatever value comes back as
        // stored.
        if (const std::optional<bool> stored = allowNegativeStock(!m_allowNegative))
            m_allowNegative = *stored;
    } catch (const std::exception&) {
    }
    entry(QStringLiteral("menu允许负库存"))->setChecked(m_allowNegative);
}

void MaintMainWindow::修改密码_Click()
{
    openModal(QStringLiteral("frm修改密码"));
}

void MaintMainWindow::退出_Click()
{
    // Closing the main window leaves a restore window opened from it still open.
    close();
}

} // namespace vrmx::maint::ui
