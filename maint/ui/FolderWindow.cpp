/*
 * Provides the backup and restore windows from one dialog class configured by a FolderWindowForm
 * row, whose run function gets the folder box's text when Command1 is clicked. The folder list
 * shows the chain from the root down to m_folder, followed by its subfolders. Activating an item
 * queues setFolder, which rebuilds the list and then calls Dir1_Change to rewrite the box and the
 * presence line. The drive list holds the mounted volumes, and a drive that cannot be read puts
 * the list back to m_driveIndex. Activation refills the box only when the previous active window
 * was another window of the program.
 */
#include "maint/ui/FolderWindow.h"

#include "core/ui/ActivationHistory.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowPlacement.h"
#include "maint/DatabaseFile.h"
#include "maint/ui/Operation.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>

namespace vrmx::maint::ui {

namespace {

using vrmx::ui::Buttons;
using vrmx::ui::place;

// The backup file in the folder the box names, typed with its closing "/"
// or without it; an empty box names the current folder.
QString backupIn(const QString& folderText)
{
    // For example, "/data" becomes "/data/" followed by backupFileName(), and an empty box gives
    // the bare file name, relative to the current folder.
    return FolderWindow::folderText(folderText) + backupFileName();
}

void backupTo(QWidget* window, const QString& folderText)
{
    // The success message appears only when attempt reports that the backup finished.
    const QString target = backupIn(folderText);
    if (attempt(
            window, MsgIcon::Exclamation, QStringLiteral("正在备份数据，请稍候……"), [&] { backup(target); },
            QStringLiteral("数据备份没有完成：")))
        vrmx::ui::show(
            QStringLiteral("数据备份完成！"), QStringLiteral("数据备份"), MsgIcon::Information, Buttons::Ok, window);
}

void restoreFrom(QWidget* window, const QString& folderText)
{
    const QString source = backupIn(folderText);
    // A restore needs an existing file before it starts, unlike a backup, which creates one.
    if (!QFileInfo(source).isFile()) {
        vrmx::ui::show(QStringLiteral("没有发现备份数据！"), productTitle(), MsgIcon::Exclamation, Buttons::Ok, window);
        return;
    }
    if (attempt(
            window, MsgIcon::Exclamation, QStringLiteral("正在恢复数据，请稍候……"), [&] { restore(source); },
            QStringLiteral("数据没有恢复，数据库保持原样：")))
        vrmx::ui::show(
            QStringLiteral("恢复数据完成！"), QStringLiteral("数据恢复"), MsgIcon::Information, Buttons::Ok, window);
}

// The presence line: a backup's full path, shortened in the middle where
// the line is too narrow for it; text() keeps it whole.
class PresenceLine : public QLabel {
public:
    using QLabel::QLabel;
    // A width hint of 0 keeps a long path from asking for a wider line; paintEvent elides it to
    // fit instead.
    QSize sizeHint() const override { return { 0, QLabel::sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // Elides the middle, so the volume and the file name stay visible, and only the painted
        // text is shortened.
        p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};

// The roots of the mounted volumes that hold folders, the root folder first.
QStringList drives()
{
    // "/" is always first. It is followed by volumes backed by a /dev/ device that is not a loop
    // device, whose root is a directory, with no root listed twice.
    QStringList roots { QStringLiteral("/") };
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QByteArray device = v.device();
        if (v.isValid() && v.isReady() && device.startsWith("/dev/") && !device.startsWith("/dev/loop")
            && QFileInfo(v.rootPath()).isDir() && !roots.contains(v.rootPath()))
            roots << v.rootPath();
    }
    return roots;
}

// The folders from the root down to `path`, the root first.
QStringList chainTo(const QString& path)
{
    QStringList chain;
    QDir d(path);
    for (;;) {
        // Prepending keeps the root first; "/home/a" gives "/", "/home", "/home/a". The loop stops
        // at the root or when cdUp fails.
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    return chain;
}

} // namespace

const QList<FolderWindowForm>& folderWindowForms()
{
    // A static list: FolderWindow keeps a reference to its row in m_form, so the rows must outlive
    // every window.
    static const QList<FolderWindowForm> forms {
        { QStringLiteral("frm备份"), QStringLiteral("数据备份"), QStringLiteral("开始备份&B"), false, backupTo },
        { QStringLiteral("frm恢复"), QStringLiteral("数据恢复"), QStringLiteral("开始恢复&B"), true, restoreFrom },
    };
    return forms;
}

FolderWindow::FolderWindow(const FolderWindowForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_form(form)
{
    setObjectName(form.name);
    vrmx::ui::centreFrameOnScreen(this);
    setWindowTitle(form.caption);
    vrmx::ui::setFixedClientSize(this, 4935, 4575);

    auto* label = new QLabel(QStringLiteral("备份数据的目录："), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_drive = new QComboBox(this);
    m_drive->setObjectName(QStringLiteral("Drive1"));
    m_dir = new QTreeWidget(this);
    m_dir->setObjectName(QStringLiteral("Dir1"));
    m_dir->setHeaderHidden(true);
    m_dir->setRootIsDecorated(false);
    m_dir->setIndentation(12);
    // Every folder shown is open; there is nothing to fold.
    m_dir->setItemsExpandable(false);
    // Hides the branch markers, since nothing in the list folds.
    m_dir->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    auto* start = new QPushButton(form.start, this);
    start->setObjectName(QStringLiteral("Command1"));
    auto* quit = new QPushButton(QStringLiteral("退出&X"), this);
    quit->setObjectName(QStringLiteral("Command2"));
    place(label, 240, 165, 3000, 255);
    place(m_drive, 240, 480, 4455, 315);
    m_dir->setGeometry(vrmx::ui::px(QRect(240, 885, 4455, 2295)));
    place(m_text, 240, 3270, 4455, 315);
    if (form.presenceLine) {
        m_presence = new PresenceLine(this);
        m_presence->setObjectName(QStringLiteral("Label2"));
        place(m_presence, 240, 3630, 4455, 255);
    }
    place(start, 840, 3990, 1455, 405);
    place(quit, 2640, 3990, 1455, 405);
    vrmx::ui::chainTabOrder({ m_drive, m_dir, m_text, start, quit });

    // m_folder must be set before fillDrives, which picks the drive holding it, and before
    // fillFolders, which lists its chain.
    m_folder = QDir::currentPath();
    fillDrives();
    fillFolders();
    m_text->setText(folderText(m_folder));

    connect(m_drive, &QComboBox::activated, this, [this](int index) { Drive1_Change(index); });
    // The list is rebuilt after the click has been handled, not under it.
    connect(m_dir, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // The path was stored in Qt::UserRole by fillFolders.
        const QString path = item->data(0, Qt::UserRole).toString();
        // fillFolders calls clear(), which deletes the item whose signal is still being delivered,
        // so the rebuild is queued until after it.
        QMetaObject::invokeMethod(
            this, [this, path] { setFolder(path); }, Qt::QueuedConnection);
    });
    connect(start, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
}

QString FolderWindow::folderText(const QString& path)
{
    // "/data" gives "/data/", "/" stays "/" and an empty path stays empty.
    return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

void FolderWindow::setFolder(const QString& path)
{
    // absolutePath turns a relative path into a full one before the list and the box are rebuilt
    // from it.
    m_folder = QDir(path).absolutePath();
    fillFolders();
    Dir1_Change();
}

bool FolderWindow::event(QEvent* e)
{
    // The box is set again when the window comes back from another window
    // of the program, not from another program (a file manager the operator
    // looked up the folder's name in) nor from a message box or dialog of
    // its own, which would throw away a folder the operator typed.
    if (e->type() == QEvent::WindowActivate) {
        const QWidget* before = vrmx::ui::windowActiveBefore(this);
        // Nothing active before, or this window itself, leaves the box as it is.
        if (before && before != this && !isItsOwn(before))
            Form_Activate();
    }
    return QDialog::event(e);
}

bool FolderWindow::isItsOwn(const QWidget* window) const
{
    // Walks up from window through its parents; this is "its own" only when this is a proper
    // ancestor, so the window itself gives false.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == this)
            return w != window;
    return false;
}

void FolderWindow::Form_Activate()
{
    m_text->setText(folderText(m_folder));
}

void FolderWindow::Drive1_Change(int index)
{
    const QString root = m_drive->itemData(index).toString();
    // An unreadable root reverts the combo to the last good index; m_driveIndex changes only after
    // this check passes.
    if (!QDir(root).isReadable()) {
        vrmx::ui::show(
            QStringLiteral("无法读取“%1”。").arg(root), productTitle(), MsgIcon::Exclamation, Buttons::Ok, this);
        m_drive->setCurrentIndex(m_driveIndex);
        return;
    }
    m_driveIndex = index;
    // The folder list moves to the current folder when it lies on the chosen
    // volume, otherwise to the volume's root.
    const QString current = QDir::currentPath();
    // With the current folder at /home/a on volume "/", choosing "/" opens /home/a, while choosing
    // another volume opens its root.
    setFolder(QStorageInfo(current).rootPath() == root ? current : root);
}

void FolderWindow::Dir1_Change()
{
    m_text->setText(folderText(m_folder));
    if (m_presence) {
        // Uses the box text just written, so the file checked is backupIn(folderText(m_folder)).
        const QString file = backupIn(m_text->text());
        m_presence->setText(
            QFileInfo(file).isFile() ? QDir::toNativeSeparators(file) : QStringLiteral("没有备份文件!"));
    }
}

void FolderWindow::Command1_Click()
{
    // Passes the box's text, which the operator may have typed, not m_folder.
    m_form.run(this, m_text->text());
}

void FolderWindow::fillDrives()
{
    // Read before clear(); when no item matches the volume, index 0, the root "/", is selected.
    const QString volume = QStorageInfo(m_folder).rootPath();
    m_drive->clear();
    for (const QString& root : drives())
        m_drive->addItem(QDir::toNativeSeparators(root), root);
    const int index = m_drive->findData(volume);
    m_driveIndex = index >= 0 ? index : 0;
    m_drive->setCurrentIndex(m_driveIndex);
}

void FolderWindow::fillFolders()
{
    m_dir->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* parent = nullptr;
    for (const QString& path : chainTo(m_folder)) {
        // The root shows with native separators; every other folder shows only its last name.
        const QString name = QDir(path).isRoot() ? QDir::toNativeSeparators(path) : QFileInfo(path).fileName();
        // Each chain folder becomes a child of the one before, so the tree nests down to m_folder.
        auto* item = parent ? new QTreeWidgetItem(parent, { name }) : new QTreeWidgetItem(m_dir, { name });
        item->setIcon(0, open);
        item->setData(0, Qt::UserRole, path);
        item->setExpanded(true);
        parent = item;
    }
    const QDir here(m_folder);
    // Subfolders are sorted by name in locale order and left unexpanded with a closed icon.
    for (const QString& sub : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::LocaleAware)) {
        auto* item = new QTreeWidgetItem(parent, { sub });
        item->setIcon(0, closed);
        item->setData(0, Qt::UserRole, here.filePath(sub));
    }
    // The current item is m_folder's own entry, the last one in the chain.
    m_dir->setCurrentItem(parent);
    m_dir->scrollToItem(parent);
}

} // namespace vrmx::maint::ui
