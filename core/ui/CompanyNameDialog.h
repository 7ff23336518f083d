#pragma once

#include <QDialog>

class QLineEdit;

namespace vrmx::ui {

// frm公司名称: edits the company name of 公司资料 and GSname.
class CompanyNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit CompanyNameDialog(QWidget* parent = nullptr);

    QLineEdit* nameBox() const { return m_name; }
    // Command1's Click.
    void confirm();

private:
    QLineEdit* m_name;
};

} // namespace vrmx::ui
