/*
 * Sends every way of closing the dialog through closeEvent(), which asks m_question and lets the
 * close go on only on OK. m_closing marks a close already agreed to, and showEvent() clears it for
 * each new showing.
 */
#include "core/ui/ConfirmCloseDialog.h"

#include "core/ui/Messages.h"

#include <QCloseEvent>

namespace vrmx::ui {

ConfirmCloseDialog::ConfirmCloseDialog(QString question, QString title, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_question(std::move(question))
    , m_title(std::move(title))
{
}

void ConfirmCloseDialog::reject()
{
    // QDialog::closeEvent() calls reject(), so after an agreed close this path closes without
    // asking a second time.
    if (m_closing) {
        QDialog::reject();
        return;
    }
    if (escIgnored())
        return;
    // Esc and any other reject() go through close(), so closeEvent() asks the question.
    close();
}

void ConfirmCloseDialog::closeEvent(QCloseEvent* event)
{
    if (!m_closing && ui::show(m_question, m_title, MsgIcon::Question, Buttons::OkCancel, this) != Answer::Ok) {
        event->ignore();
        return;
    }
    // A pending addition or change is dropped, as 取消 would drop it.
    m_closing = true;
    QDialog::closeEvent(event);
}

void ConfirmCloseDialog::showEvent(QShowEvent* event)
{
    m_closing = false;
    QDialog::showEvent(event);
}

} // namespace vrmx::ui
