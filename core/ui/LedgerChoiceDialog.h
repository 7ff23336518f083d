#pragma once

#include <QDialog>

class QRadioButton;

namespace vrmx::ui {

// frm选择明细表: chooses the ordinary or the three-column stock ledger.
// Accepted by 显示 &D; the opener then opens the chosen ledger.
class LedgerChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit LedgerChoiceDialog(QWidget* parent = nullptr);

    bool ordinaryChosen() const;

private:
    QRadioButton* m_option[2];
};

} // namespace vrmx::ui
