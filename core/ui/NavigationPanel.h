#pragma once

// frm导航, the main window's start page of picture buttons that run commands.

#include <QWidget>

#include <functional>

class QLabel;

namespace vrmx::ui {

// frm导航: the start page inside the main window. Six tab pages of picture
// buttons and a row of four more under them; every button runs the menu
// command of the same window (see commands::navigationButtons).
class NavigationPanel : public QWidget {
    Q_OBJECT
public:
    using Runner = std::function<void(const QString& command)>;
    explicit NavigationPanel(Runner run, QWidget* parent = nullptr);

    int currentTab() const { return m_tab; }
    // Label1(index)'s Click: the tab's background, label colours and page.
    void selectTab(int index);

signals:
    // Image2's Click: the panel asks to be closed.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Runner m_run;
    int m_tab = -1;
    QList<QLabel*> m_tabLabels;
    QList<QWidget*> m_pages;
};

} // namespace vrmx::ui
