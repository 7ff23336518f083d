#pragma once

#include <QDialog>

class QTimer;

namespace vrmx::ui {

// frm关于: the about box, also the splash of the start-up. A click closes it;
// with its timer on (the splash) the first tick after one second does too.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // Timer1: off unless the opener switches it on before showing the box.
    void setTimerEnabled(bool on);
    bool timerEnabled() const;

signals:
    // Once, when the box has been painted on the screen for the first time.
    void shown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    bool m_timerOn = false;
    bool m_painted = false;
};

} // namespace vrmx::ui
