/*
 * Builds a fixed-size dialog with one text box, filled from companyName(), and two buttons. 确定
 * saves the box's text with saveCompanyName() and accepts the dialog. 取消 rejects it and saves
 * nothing.
 */
#include "core/ui/CompanyNameDialog.h"

#include "core/CompanyName.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/TextLimits.h"
#include "core/ui/WindowPlacement.h"

#include <QLineEdit>
#include <QPushButton>

namespace vrmx::ui {

CompanyNameDialog::CompanyNameDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm公司名称"));
    centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("公司名称"));
    setFixedClientSize(this, 4680, 1605);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    limitToColumn(m_name, QStringLiteral("公司资料"), QStringLiteral("公司名称"));
    place(m_name, 120, 480, 4455, 270);
    auto* ok = new QPushButton(QStringLiteral("确定&Y"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("取消&C"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    place(ok, 2520, 1080, 975, 375);
    place(cancel, 3600, 1080, 975, 375);
    chainTabOrder({m_name, ok, cancel});

    // The box is filled only after it is created and limited to its column, and the focus starts
    // in it.
    m_name->setText(companyName());
    m_name->setFocus();

    // 确定 runs confirm() through guarded(); 取消 goes straight to reject(), with nothing saved.
    connect(ok, &QPushButton::clicked, this, [this] { guarded(this, [this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CompanyNameDialog::confirm()
{
    // The name is saved before accept(), so once exec() returns Accepted the caller finds it
    // already stored.
    saveCompanyName(m_name->text());
    accept();
}

} // namespace vrmx::ui
