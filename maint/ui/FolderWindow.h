#pragma once

// The backup and restore windows: one template, a row each.

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace vrmx::maint::ui {

// What the backup window frm备份 and the restore window frm恢复 differ in:
// one row each of folderWindowForms().
struct FolderWindowForm {
    QString name;  // the window's name
    QString caption;
    QString start;  // Command1's caption
    bool presenceLine;  // Label2 tells whether the folder holds a backup
    // Command1: works with the backup file in the folder the box names
    // (its text followed by the backup file's name).
    void (*run)(QWidget* window, const QString& folderText);
};
const QList<FolderWindowForm>& folderWindowForms();

// The window that chooses a folder for the backup file: the drive list
// Drive1 (the mounted volumes), the folder list Dir1 (the folders from the
// root down to the chosen one, then its subfolders; a double click or Enter
// opens one), the folder box Text1 (the chosen folder followed by "/", which
// the operator may also type) and, on the restore window, the presence line
// Label2. The box is set again whenever the window becomes active after
// another window of the program was (not when a message box or dialog of its
// own closes, nor when the operator comes back from another program: a typed
// folder stays) and at every change of folder; the presence line only at a
// change of folder. The folder list starts at the process's current folder.
class FolderWindow : public QDialog {
    Q_OBJECT
public:
    FolderWindow(const FolderWindowForm& form, QWidget* parent = nullptr);

    // The folder the list shows.
    QString folder() const { return m_folder; }
    // Opens a folder in the list, as a double click on it does (Dir1_Change).
    void setFolder(const QString& path);

    // The folder box's text for a folder: the path, with "/" after it unless
    // it ends in one already (the root) or is empty (the current folder, as
    // a typed box may be). Whatever the box holds, the backup file's name
    // follows this text.
    static QString folderText(const QString& path);

protected:
    bool event(QEvent* e) override;

private:
    void Form_Activate();
    void Drive1_Change(int index);
    void Dir1_Change();
    void Command1_Click();

    void fillDrives();
    void fillFolders();
    // A window other than this one that this one opened (a message box).
    bool isItsOwn(const QWidget* window) const;

    const FolderWindowForm& m_form;
    QComboBox* m_drive;
    QTreeWidget* m_dir;
    QLineEdit* m_text;
    QLabel* m_presence = nullptr;
    QString m_folder;
    int m_driveIndex = -1;
};

} // namespace vrmx::maint::ui
