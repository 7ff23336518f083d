/*
 * Builds the dialog that chooses between the ordinary and the three-column stock ledger. It has
 * two radio options and two buttons placed in twips: 显示 accepts and 退出 rejects. ordinaryChosen
 * reads the first option, so the caller keeps the dialog until it has asked.
 */
#include "core/ui/LedgerChoiceDialog.h"

#include "core/ui/FormLayout.h"
#include "core/ui/WindowPlacement.h"

#include <QPushButton>
#include <QRadioButton>

namespace vrmx::ui {

LedgerChoiceDialog::LedgerChoiceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm选择明细表"));
    centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("库存明细表"));
    setWindowIcon(QIcon());
    resize(px(4680), px(1785));

    const char16_t* captions[] = {u"普通式明细表", u"三栏式明细表"};
    const int lefts[] = {615, 2565};
    for (int i = 0; i < 2; ++i) {
        m_option[i] = new QRadioButton(QString::fromUtf16(captions[i]), this);
        // The options are named by their index, Option1(0) and Option1(1).
        m_option[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        place(m_option[i], lefts[i], 450, 1500, 315);
    }
    auto* show = new QPushButton(QStringLiteral("显示 &D"), this);
    show->setObjectName(QStringLiteral("Command1"));
    auto* quit = new QPushButton(QStringLiteral("退出 &X"), this);
    quit->setObjectName(QStringLiteral("Command2"));
    place(show, 525, 1140, 1575, 375);
    place(quit, 2625, 1140, 1575, 375);
    chainTabOrder({m_option[0], m_option[1], show, quit});

    // The first option takes the focus when the dialog opens, and so is chosen.
    m_option[0]->setChecked(true);
    m_option[0]->setFocus();

    connect(show, &QPushButton::clicked, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

bool LedgerChoiceDialog::ordinaryChosen() const
{
    // The options share a parent and so exclude each other, and the first starts checked, so false
    // means the three-column ledger.
    return m_option[0]->isChecked();
}

} // namespace vrmx::ui
