/*
 * Builds the start page from commands::navigationTabs() and commands::navigationButtons(), placing
 * every control by coordinates converted through px and place. Each tab gets a clickable label and
 * a white Page. Each button is a ClickLabel on its page, or on the panel itself, that passes its
 * command to the Runner, with a caption label beneath it. Page 5 also gets two headings joined to
 * its buttons by computed lines. selectTab shows one page, recolours the labels and repaints the
 * panel's background picture for that tab.
 */
#include "core/ui/NavigationPanel.h"

#include "core/Commands.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Pictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vrmx::ui {

namespace {

// A label that runs a handler when clicked (tab selectors, picture buttons,
// the close mark).
class ClickLabel : public QLabel {
public:
    ClickLabel(std::function<void()> onClick, QWidget* parent) : QLabel(parent), m_onClick(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button runs the handler; the event is accepted so it goes no further, and
        // other buttons get QLabel's own handling.
        if (event->button() == Qt::LeftButton) {
            event->accept();
            m_onClick();
            return;
        }
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

// A tab page: white, with connector lines drawn between its headings and buttons.
class Page : public QWidget {
public:
    using QWidget::QWidget;
    // Filled only for page 5 by the constructor; other pages keep it empty and draw no lines.
    QList<QLineF> lines;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(192, 192, 0), 1));
        for (const QLineF& l : lines)
            p.drawLine(l);
    }
};

// The caption under a picture button; it reacts to nothing.
QLabel* captionLabel(const QString& name, const commands::NavigationButton& b, QWidget* parent)
{
    auto* label = new QLabel(b.caption, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const QRect button = px(b.place);
    // At least the button's width, widened to the caption's text width plus 6 pixels.
    const int width = qMax(button.width(), label->fontMetrics().horizontalAdvance(b.caption) + 6);
    const int height = label->sizeHint().height();
    // A long caption stays inside its page.
    const int left = qBound(0, button.center().x() - width / 2, parent->width() - width);
    label->setGeometry(left, px(b.captionTop), width, height);
    return label;
}

// The connectors of page 5: from each heading down to a bar over its row of
// buttons, and from the bar down to every button.
QList<QLineF> connectors(const QRect& heading, const QList<QRect>& buttons)
{
    QList<QLineF> lines;
    // The bar lies halfway between the heading's bottom and the first button's top: bottom 50 and
    // top 90 give 70. The row must not be empty, as first() and last() are read.
    const qreal bar = (heading.bottom() + buttons.first().top()) / 2.0;
    lines << QLineF(heading.center().x(), heading.bottom() + 1, heading.center().x(), bar);
    // The bar runs from the first to the last button's centre, so the row spans correctly when its
    // buttons come left to right.
    lines << QLineF(buttons.first().center().x(), bar, buttons.last().center().x(), bar);
    for (const QRect& b : buttons)
        lines << QLineF(b.center().x(), bar, b.center().x(), b.top() - 2);
    return lines;
}

} // namespace

NavigationPanel::NavigationPanel(Runner run, QWidget* parent) : QWidget(parent), m_run(std::move(run))
{
    setObjectName(QStringLiteral("frm导航"));
    setWindowTitle(commands::navigationCaption());
    setFixedClientSize(this, 9585, 6825);

    auto* title = new QLabel(commands::navigationCaption(), this);
    title->setObjectName(QStringLiteral("Label2"));
    title->setFont(songFont(10.5, true));
    title->setStyleSheet(QStringLiteral("color: white;"));
    place(title, 270, 150, 915, 210);

    // The panel only emits the request; whoever listens decides whether it closes.
    auto* close = new ClickLabel([this] { emit closeRequested(); }, this);
    close->setObjectName(QStringLiteral("Image2"));
    close->setGeometry(px(QRect(9165, 105, 300, 300)));
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("关闭"));

    const auto tabs = commands::navigationTabs();
    // Label i and page i share the index, which selectTab relies on.
    for (int i = 0; i < int(tabs.size()); ++i) {
        const commands::NavigationTab& tab = tabs[size_t(i)];
        auto* label = new ClickLabel([this, i] { selectTab(i); }, this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setText(tab.caption);
        label->setFont(kaiFont(18, true));
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        place(label, tab.label.left(), tab.label.top(), tab.label.width(), tab.label.height());
        m_tabLabels << label;

        auto* page = new Page(this);
        page->setObjectName(QStringLiteral("Picture1(%1)").arg(i));
        page->setGeometry(px(tab.page));
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pal);
        page->hide();
        m_pages << page;
    }

    // Counted across all buttons in the order navigationButtons() returns them, so the names
    // follow that order: the 41st caption (i = 40) becomes Label9.
    int captionIndex = 0;
    const auto captionName = [&captionIndex] {
        // Label3(0…5), Label4(0…29), then Label5 to Label7, in button order.
        const int i = captionIndex++;
        if (i < 6)
            return QStringLiteral("Label3(%1)").arg(i);
        if (i < 36)
            return QStringLiteral("Label4(%1)").arg(i - 6);
        return QStringLiteral("Label%1").arg(i - 36 + 5);
    };
    for (const commands::NavigationButton& b : commands::navigationButtons()) {
        // A negative page puts the button on the panel itself, outside every tab page.
        QWidget* host = b.page >= 0 ? m_pages[b.page] : this;
        // Copied so the click handler holds its own command string.
        const QString command = b.command;
        auto* button = new ClickLabel([this, command] { m_run(command); }, host);
        button->setObjectName(b.control);
        const QRect r = px(b.place);
        button->setGeometry(r);
        button->setPixmap(pictures::navigationButton(b.control, r.size()));
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(b.caption);
        captionLabel(captionName(), b, host);
    }

    // Page 5: two headings over their rows of buttons, joined by lines.
    auto* page5 = static_cast<Page*>(m_pages[5]);
    const struct {
        int index;
        const char16_t* text;
        int left, top;
        int row;  // caption top of the row
    } headings[] = {{1, u"生产入库报表", 2985, 525, 1755}, {0, u"物料领用报表", 2940, 2280, 3480}};
    for (const auto& h : headings) {
        auto* label = new QLabel(QString::fromUtf16(h.text), page5);
        label->setObjectName(QStringLiteral("Label8(%1)").arg(h.index));
        label->setFont(songFont(10.5, true));
        label->setAlignment(Qt::AlignCenter);
        // Placed before its geometry is read, so the connectors start from the heading's final
        // rectangle on page 5.
        place(label, h.left, h.top, 1365, 210);
        QList<QRect> row;
        for (const commands::NavigationButton& b : commands::navigationButtons())
            if (b.page == 5 && b.captionTop == h.row)
                row << px(b.place);
        page5->lines << connectors(label->geometry(), row);
    }

    // m_tab stays -1 until this first selection.
    selectTab(1);
}

void NavigationPanel::selectTab(int index)
{
    m_tab = index;
    // Every label turns green and every page hides, then only the chosen one is shown and turned
    // blue; index must be a valid tab.
    for (int i = 0; i < m_pages.size(); ++i) {
        m_tabLabels[i]->setStyleSheet(QStringLiteral("color: rgb(0, 255, 0);"));
        m_pages[i]->hide();
    }
    m_pages[index]->show();
    m_tabLabels[index]->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    // The panel repaints because its background picture depends on m_tab.
    update();
}

void NavigationPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // qMax keeps the index at 0 while no tab has been selected yet.
    p.drawPixmap(0, 0, pictures::navigationBackground(qMax(0, m_tab)));
}

} // namespace vrmx::ui
