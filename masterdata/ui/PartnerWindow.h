#pragma once

// frm来往单位, the trading partners window.

#include "masterdata/Partners.h"
#include "masterdata/RecordLock.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;

namespace vrmx::masterdata::ui {

// frm来往单位: the trading partners, listed by name on the left, one
// partner's fields on two tabs on the right; added, changed and deleted
// under a record lock, queried by any column, printed, and the business
// detail of one partner opened.
class PartnerWindow : public QDialog {
public:
    explicit PartnerWindow(QWidget* parent = nullptr);

    // Refills the list from a partner list query and shows its first partner.
    void viewdata(const ListQuery& query);
    void Norecord(bool norec);
    void EditMode(bool isEdit);
    // The name in the record view (what printing "打印当前单位" and 相关业务 use).
    QString currentName() const;
    // How many partners the list shows.
    int listed() const;

    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showRecord(const std::optional<PartnerRecord>& record);
    PartnerRecord enteredRecord() const;
    void CmdAdd_Click();
    void CmdEdit_Click();
    void Cmdupdate_Click();
    void Cmdcancel_Click();
    void Cmddel_Click();
    void Command2_Click();
    void Command1_Click();
    void Command3_Click();

    QTreeWidget* m_list;
    QComboBox* m_category;
    QTabBar* m_tabs;
    QGroupBox* m_top;
    QGroupBox* m_contact;
    QGroupBox* m_other;
    QGroupBox* m_browse;
    QGroupBox* m_edit;
    QPushButton* m_change;
    QPushButton* m_delete;
    QHash<QString, QLineEdit*> m_boxes;  // by column
    std::optional<PartnerRecord> m_current;
    std::optional<QString> m_editing;  // the name of the partner being changed
    bool m_firstActivation = true;
    RecordLock m_lock;
};

} // namespace vrmx::masterdata::ui
