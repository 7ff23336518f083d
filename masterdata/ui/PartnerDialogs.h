#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace vrmx::masterdata::ui {

class PartnerWindow;

// Frm来往单位查询: a column of 来往单位资料 and a value it must contain.
class PartnerQueryDialog : public QDialog {
public:
    explicit PartnerQueryDialog(PartnerWindow* partners);

private:
    void CMDOK_Click();

    PartnerWindow* m_partners;
    QComboBox* m_column;
    QLineEdit* m_value;
};

// frm打印询问: print the partner shown or all partners.
class PrintAskDialog : public QDialog {
public:
    explicit PrintAskDialog(PartnerWindow* partners);

private:
    void Command1_Click();

    PartnerWindow* m_partners;
    QRadioButton* m_current;
};

} // namespace vrmx::masterdata::ui
