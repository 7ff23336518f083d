#pragma once

#include <QDialog>
#include <QString>

namespace vrmx::ui {

// A dialog that asks before it closes, however it is asked to (its close
// button, a button that calls close(), Esc): OK to the question closes it,
// anything else keeps it open. Esc does nothing while escIgnored() — an edit
// layout that hides the closing button.
class ConfirmCloseDialog : public QDialog {
public:
    ConfirmCloseDialog(QString question, QString title, QWidget* parent, Qt::WindowFlags flags);

    void reject() override;

protected:
    virtual bool escIgnored() const { return false; }
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_question;
    QString m_title;
    bool m_closing = false;
};

} // namespace vrmx::ui
