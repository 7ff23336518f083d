#pragma once

// The document-window template: the window of every business kind, what
// differs by kind taken from its rows.

#include "core/engine/DocumentWindow.h"
#include "core/engine/SaveService.h"
#include "core/ui/engine/QtLineGrid.h"
#include "documents/DocumentForms.h"
#include "documents/DocumentList.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vrmx::documents::ui {

class FocusGate;
class LineCellEditor;

// The document window of every business kind: a header (date, number,
// warehouse, partner, department or destination, issuer, remark, outside
// number, total), the line grid MSF with its cell editor Text1, and two
// button bars in one place — browse (前单, 后单, 新增, 修改, 打印, 退出) and
// edit (保存, 取消, 增行, 删行). What differs by kind comes from the kind's
// row of documentForms(); the pick lists and the line routines reach the
// window through engine::DocumentWindow under the control names.
//
// The window pages through the kind's documents as they were stored when it
// opened; 新增 and 修改 gather a document that saveDocument writes, and a
// completed save shows the document as stored, in its place among the others.
class DocumentDialog : public QDialog, public engine::DocumentWindow {
public:
    explicit DocumentDialog(const BusinessKind& kind, QWidget* parent = nullptr);
    ~DocumentDialog() override;

    // Public members that keep their values from one opening to the next:
    // the number of the document to show at the next opening (set by the
    // document search) and the mode the openers may set.
    QString& SDH;
    QString& EditMode;
    // Disables (true) or enables the browse buttons that need a document.
    void norec(bool ISTrue);
    // The department kinds: the department box's list from 部门资料.
    void Fill部门();

    enum class State { Browse, Adding, Editing };
    State state() const { return m_state; }
    const BusinessKind& kind() const { return m_form.businessKind(); }

    // engine::DocumentWindow
    engine::LineGrid& MSF() override { return m_grid; }
    engine::TextField& TXT开单人() override { return *m_issuerField; }
    engine::TextField& Txt金额() override { return *m_totalField; }
    engine::TextField& Txt仓库() override { return *m_warehouseField; }
    QString Caption() const override;
    engine::TextField* Txt对方单位() override;
    engine::TextField* Txt仓库2() override;

    // Esc, like a close request (Ctrl+F4 too), leaves the window from browse
    // only: a document being added or edited is ended by 保存 or 取消.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Hooks for the windows built on this template (assembly and
    // disassembly). Each runs at the point its name gives.
    // After a stored document's header and lines are shown on opening,
    // paging and cancelling (not after a save).
    virtual void showStored(const QString& number) { Q_UNUSED(number) }
    // At the end of 新增, and of 修改 once it is granted.
    virtual void startNew() {}
    virtual void startEdit() {}
    // Before a goods pick list opens from the grid, after the warehouse
    // test; false stops the double-click.
    virtual bool mayPickGoods() { return true; }
    // Adds the member's own values to the save's request.
    virtual void gather(engine::SaveRequest& request) { Q_UNUSED(request) }
    // A completed save, before the window returns to browse.
    virtual void saved(const engine::SaveResult& result) { Q_UNUSED(result) }

    // The header frame (Frame1) for fields of a member's own; growHeader
    // makes it taller by `twips` and moves the grid and the bars down.
    QFrame* headerFrame() const { return m_frame1; }
    void growHeader(int twips);
    // The top of the header's row `row` (0, 1, 2, and further rows a member
    // adds), and a label and a text box in the header in the template's look;
    // shade() makes a box one the program fills (locked, no tab stop, the
    // header colour), as the number and the total are.
    static int headerRowTop(int row);
    QLabel* headerLabel(const QString& text, int left, int top, int width);
    QLineEdit* headerBox(const char* name, int left, int top, int width);
    void shade(QLineEdit* box);
    QDateEdit* dateBox() const { return m_date; }
    // F4 or Alt+Down in `box` presses `button`, the list button beside it.
    void keyOpensList(QWidget* box, QPushButton* button);
    // The gate before focus changes; members guard their own checked fields.
    FocusGate& gate() { return *m_gate; }
    // Runs a handler as a button does: the open cell editor (or a checked
    // field) is checked and committed first; errors are shown.
    void act(const std::function<void()>& handler);
    // The tab order of the kind's form, again once a member has added its
    // own controls.
    void applyTabOrder();
    // The kind's documents read afresh and shown as at the opening: on SDH
    // when it is set, else on the last one.
    void setUpAgain();

private:
    void buildHeader();
    void buildBars();
    void layoutBody();
    QPushButton* addButton(QWidget* bar, const char* name, const QString& caption, int left, int width,
                           void (DocumentDialog::*handler)());

    void setUp();
    void showCurrent(bool hook);
    void showHeader(const std::optional<DocumentHeader>& h);
    void initGrid();
    // Shows the layout of the state; `byButton` when 保存 or 取消 returns to
    // browse, which takes the focus out of the header and the edit bar.
    void applyState(bool byButton = false);
    QString partnerText() const;
    bool partnerLeave();

    // Handlers, under the names of their controls.
    void CMD前单_Click();
    void CMD后单_Click();
    void CMD新增_Click();
    void CMD修改_Click();
    void CMD打印_Click();
    void CMD保存_Click();
    void CMD取消_Click();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command3_Click();
    void exit_Click();
    void DT日期_Change();
    void MSF_Click(int row, int col);
    void MSF_DblClick();
    bool MSF_KeyPress(const QKeyEvent* key);
    // Whether a click or typing opens the cell editor on column `col`.
    bool opensEditor(int col) const;

    const DocumentForm& m_form;
    State m_state = State::Browse;
    DocumentList m_list;
    int m_pos = -1;             // the current document, -1: none
    QString m_storedNumber;     // the number an edited document is stored under
    bool m_setUpPending = true;
    int m_headerExtra = 0;      // twips a member added to the header

    QFrame* m_frame1 = nullptr;
    QFrame* m_frame2 = nullptr;
    QFrame* m_frame3 = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_original = nullptr;
    QLineEdit* m_warehouse = nullptr;
    QLineEdit* m_partner = nullptr;      // Txt对方单位 or the destination Txt仓库2
    QComboBox* m_department = nullptr;   // Cmb部门
    QLineEdit* m_issuer = nullptr;
    QLineEdit* m_remark = nullptr;
    QLineEdit* m_total = nullptr;
    QTableWidget* m_table = nullptr;
    vrmx::ui::QtLineGrid m_grid;
    LineCellEditor* m_editor = nullptr;
    FocusGate* m_gate = nullptr;
    std::vector<std::pair<QWidget*, QPushButton*>> m_listKeys;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_deleteLine = nullptr;
    std::unique_ptr<vrmx::ui::QtTextField> m_issuerField;
    std::unique_ptr<vrmx::ui::QtTextField> m_totalField;
    std::unique_ptr<vrmx::ui::QtTextField> m_warehouseField;
    std::unique_ptr<vrmx::ui::QtTextField> m_partnerField;
};

} // namespace vrmx::documents::ui
