#pragma once

// frmMain, the maintenance tool's main window and its menu, built from a
// table.

#include <QHash>
#include <QMainWindow>
#include <QString>

class QAction;

namespace vrmx::maint::ui {

// frmMain, the maintenance main window ("Velmora软件"): a fixed window with
// the menu "系统 [&S]" whose entries (kMenu in the .cpp, one row per
// entry: control name, caption, handler) run the maintenance operations of
// maint/ and open the tool's other windows by name through the window
// registry. It reads the property 允许负库存 once, when it opens.
class MaintMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MaintMainWindow(QWidget* parent = nullptr);

    // The menu entry of a control name ("数据备份", "menu允许负库存", …).
    QAction* entry(const QString& control) const { return m_entries.value(control); }

    void 数据备份_Click();
    void 数据恢复_Click();
    void 压缩数据库_Click();
    void 修复_Click();
    void menu数据升级_Click();
    void menu网络设置_Click();
    void 用户资料_Click();
    void 业务单据清除_Click();
    void 货品资料清除_Click();
    void menu允许负库存_Click();
    void 修改密码_Click();
    void 退出_Click();

private:
    void Form_Load();
    void openModal(const QString& window);
    // A clearing: asked first, then run under the busy window's `busy`, then reported.
    void clear(const QString& question, const QString& busy, void (*operation)(), const QString& done);

    QHash<QString, QAction*> m_entries;
    bool m_allowNegative = false; // the tick shown on "允许负库存  &A"
};

} // namespace vrmx::maint::ui
