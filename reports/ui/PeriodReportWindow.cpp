#include "reports/ui/PeriodReportWindow.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/ChildWindowSupport.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ExportToExcel.h"
#include "core/ui/report/ReportGridView.h"
#include "core/ui/report/ReportPreview.h"
#include "reports/ReportCells.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace vrmx::reports::ui {

using vrmx::ui::place;
using vrmx::ui::px;

namespace {

// Twips kept between a grown title and the label after it.
constexpr int TitleGap = 120;

// The small pictures of the print and export buttons.
QIcon printerPicture()
{
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 1));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(6.5, 2.5, 11, 8)); // the paper going in
    g.setBrush(QColor(150, 150, 160));
    g.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2); // the body
    g.setBrush(Qt::white);
    g.drawRect(QRectF(6.5, 15.5, 11, 6)); // the printed sheet
    g.setPen(QColor(60, 60, 60));
    g.drawLine(QPointF(8, 18), QPointF(16, 18));
    g.setBrush(QColor(60, 200, 60));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(17, 11, 2.5, 2.5));
    return QIcon(p);
}

QIcon sheetPicture()
{
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(QColor(20, 110, 50), 1));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(3.5, 2.5, 17, 19));
    g.fillRect(QRectF(4, 3, 16, 4), QColor(30, 130, 60));
    for (int y = 11; y < 22; y += 4)
        g.drawLine(QPointF(4, y - 0.5), QPointF(20, y - 0.5));
    g.drawLine(QPointF(10.5, 7), QPointF(10.5, 21));
    g.drawLine(QPointF(15.5, 7), QPointF(15.5, 21));
    return QIcon(p);
}

} // namespace

// The spin button of the year windows: two arrows that step the year it
// holds between its limits; the label beside it shows the year. It is a stop
// of the tab order: Up and Down step the year by one, PageUp and PageDown by
// ten, as Qt's spin boxes do, and a frame round the arrows shows the focus.
class YearSpin : public QWidget {
public:
    YearSpin(int minimum, int maximum, QWidget* parent)
        : QWidget(parent)
        , m_min(minimum)
        , m_max(maximum)
    {
        setObjectName(QStringLiteral("UpDown1"));
        setFocusPolicy(Qt::StrongFocus);
        m_up = arrow(QStringLiteral("up"), Qt::UpArrow, 1);
        m_down = arrow(QStringLiteral("down"), Qt::DownArrow, -1);
    }
    int value() const { return m_value; }
    void setValue(int v)
    {
        m_value = std::clamp(v, m_min, m_max);
        if (changed)
            changed(m_value);
    }
    std::function<void(int)> changed;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The arrows leave room round them for the focus frame.
        const QRect inside = rect().adjusted(FocusFrame, FocusFrame, -FocusFrame, -FocusFrame);
        const int h = inside.height() / 2;
        m_up->setGeometry(inside.left(), inside.top(), inside.width(), h);
        m_down->setGeometry(inside.left(), inside.top() + h, inside.width(), inside.height() - h);
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), FocusFrame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(QRectF(rect()).adjusted(FocusFrame / 2.0, FocusFrame / 2.0, -FocusFrame / 2.0, -FocusFrame / 2.0));
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (const int step = stepOf(e))
            setValue(m_value + step);
        else
            QWidget::keyPressEvent(e);
    }

private:
    static constexpr int FocusFrame = 2; // pixels
    static constexpr int PageStep = 10;

    // The years a key steps: none for a key the spin button does not take.
    static int stepOf(const QKeyEvent* e)
    {
        if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return 0;
        switch (e->key()) {
        case Qt::Key_Up:
            return 1;
        case Qt::Key_Down:
            return -1;
        case Qt::Key_PageUp:
            return PageStep;
        case Qt::Key_PageDown:
            return -PageStep;
        default:
            return 0;
        }
    }

    QToolButton* arrow(const QString& name, Qt::ArrowType type, int step)
    {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, step] { setValue(m_value + step); });
        return b;
    }

    int m_min;
    int m_max;
    int m_value = 0;
    QToolButton* m_up;
    QToolButton* m_down;
};

PeriodReportWindow::PeriodReportWindow(const PeriodReportForm& form, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
{
    setObjectName(form.window);
    setWindowTitle(form.caption);
    resize(px(12000), px(5200));
    const WindowPlaces& at = form.places;

    m_title = new vrmx::ui::ElidedLabel(form.title, this);
    m_title->setObjectName(QStringLiteral("Label3"));
    place(m_title, at.title.left(), at.title.top(), at.title.width(), at.title.height());
    m_title->setFont(vrmx::ui::kaiFont(15.75, true));
    m_title->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));

    if (form.period == PeriodKind::Range) {
        label("Label1", QStringLiteral("起始日期："), at.startLabel);
        label("Label2", QStringLiteral("终止日期："), at.endLabel);
        const auto picker = [this](const char* name, const QRect& r) {
            auto* d = new QDateEdit(this);
            d->setObjectName(QString::fromUtf8(name));
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            place(d, r.left(), r.top(), r.width(), r.height());
            return d;
        };
        m_start = picker("DT1", at.start);
        m_end = picker("DT2", at.end);
        // Opening dates: the first of the current month and today. Setting
        // them starts no computation.
        const QDate today = Clock::today();
        m_start->setDate(QDate(today.year(), today.month(), 1));
        m_end->setDate(today);
        if (form.computesOn(OnDates)) {
            for (QDateEdit* d : {m_start, m_end})
                connect(d, &QDateEdit::dateChanged, this, [this] { startFromControls(); });
        }
    } else {
        label("Label1", QStringLiteral("查询年份："), at.startLabel);
        m_year = label("Label2", QString(), at.end);
        m_year->setFrameShape(QFrame::Box);
        m_year->setAlignment(Qt::AlignCenter);
        m_spin = new YearSpin(2000, 3000, this);
        place(m_spin, at.spin.left(), at.spin.top(), at.spin.width(), at.spin.height());
        m_spin->changed = [this](int y) { m_year->setText(QString::number(y)); };
        m_spin->setValue(Clock::today().year());
    }

    if (form.filter != FilterList::None) {
        label("Label4",
            form.filter == FilterList::Department ? QStringLiteral("查询部门：") : QStringLiteral("货品类别："),
            at.filterLabel);
        m_filter = new QComboBox(this);
        m_filter->setObjectName(
            form.filter == FilterList::Department ? QStringLiteral("Cmb部门") : QStringLiteral("cmb类别"));
        place(m_filter, at.filter.left(), at.filter.top(), at.filter.width(), at.filter.height());
        vrmx::ui::elideChoice(m_filter);
        vrmx::ui::guarded(this, [this] { fillFilterList(); });
        if (form.computesOn(OnFilter))
            connect(m_filter, &QComboBox::activated, this, [this] { startFromControls(); });
    }

    if (form.print)
        button("Command1", QStringLiteral("打印&P"), at.printButton, printerPicture(),
            &PeriodReportWindow::Command1_Click);
    const auto exportButton = [&](const QString& text, const QIcon& picture) {
        button("Command2", text, at.exportButton, picture, &PeriodReportWindow::Command2_Click);
    };
    switch (form.exportButton) {
    case ExportButton::None:
        break;
    case ExportButton::Captioned:
        exportButton(QStringLiteral("导出EXECL"), sheetPicture());
        break;
    case ExportButton::IconOnly:
        exportButton(QString(), sheetPicture());
        break;
    case ExportButton::Refresh:
        exportButton(QStringLiteral("刷新报表&R"), QIcon());
        break;
    }

    m_model = new vrmx::ui::ReportGridModel(this);
    m_grid = new vrmx::ui::ReportGridView(this);
    m_grid->setObjectName(QStringLiteral("MSF"));
    m_grid->setFont(vrmx::ui::songFont(9));
    m_model->setBaseFont(m_grid->font());
    m_grid->setModel(m_model);
    m_model->setGrid(emptyGrid(form));
    // The grid begins below the buttons, which grow downwards where their
    // picture and caption need more height than the layout gives.
    m_gridTop = at.grid.top();
    for (QAbstractButton* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        m_gridTop = std::max(m_gridTop, (b->geometry().bottom() + 1) * 15);
    m_grid->setGeometry(px(at.grid.adjusted(0, m_gridTop - at.grid.top(), 0, 0)));
    // The cells stand on the window colour; the area beyond the last row and
    // column shows the tooltip background.
    QPalette beyond = m_grid->viewport()->palette();
    beyond.setColor(QPalette::Base, beyond.color(QPalette::ToolTipBase));
    m_grid->viewport()->setPalette(beyond);

    // The title takes the room up to the first caption or control beside it.
    m_title->resize(std::max(m_title->width(), vrmx::ui::roomBeside(m_title, TitleGap)), m_title->height());
    vrmx::ui::chainTabOrder(this,
        { QStringLiteral("DT1"), QStringLiteral("DT2"), QStringLiteral("UpDown1"), QStringLiteral("Cmb部门"),
            QStringLiteral("cmb类别"), QStringLiteral("MSF"), QStringLiteral("Command1"), QStringLiteral("Command2") });
}

PeriodReportWindow::~PeriodReportWindow() = default;

QLabel* PeriodReportWindow::label(const char* name, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromUtf8(name));
    place(l, r.left(), r.top(), r.width(), r.height());
    return l;
}

QAbstractButton* PeriodReportWindow::button(
    const char* name, const QString& text, const QRect& r, const QIcon& picture, void (PeriodReportWindow::*handler)())
{
    // A button with a picture shows it above its caption, or alone.
    QAbstractButton* b = nullptr;
    if (!picture.isNull()) {
        auto* t = new QToolButton(this);
        t->setIconSize(QSize(20, 20));
        t->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        b = t;
    } else {
        b = new QPushButton(this);
    }
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(picture);
    b->setText(text);
    place(b, r.left(), r.top(), r.width(), r.height());
    connect(b, &QAbstractButton::clicked, this,
        [this, handler] { vrmx::ui::guarded(this, [this, handler] { (this->*handler)(); }); });
    return b;
}

void PeriodReportWindow::fillFilterList()
{
    m_filter->clear();
    if (m_form.filter == FilterList::Department) {
        m_filter->addItem(allDepartments());
        m_filter->addItems(db::texts(QStringLiteral("SELECT 部门名称 FROM 部门资料 ORDER BY ")
                                     + db::pinyinOrder({QStringLiteral("部门名称")})));
    } else {
        m_filter->addItem(allCategories());
        m_filter->addItems(db::texts(QStringLiteral("SELECT 类别名称 FROM 货品类别 ORDER BY ")
                                     + db::pinyinOrder({QStringLiteral("类别名称")})));
    }
    m_filter->setCurrentIndex(0);
}

QString PeriodReportWindow::DFDW() const
{
    return property("DFDW").toString();
}

bool PeriodReportWindow::event(QEvent* e)
{
    if (e->type() == QEvent::DynamicPropertyChange && m_shown && m_form.partner
        && static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "DFDW") {
        // The opener shows another partner in this window and makes it the
        // active child, which recomputes it; where it is that already, the
        // window recomputes of its own once the opener is done.
        m_partnerChanged = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_partnerChanged)
                    Form_Activate();
            },
            Qt::QueuedConnection);
    }
    if (e->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        if (m_form.computesOn(OnOpening))
            startFromControls();
        // The first showing is the first activation.
        Form_Activate();
        vrmx::ui::watchChildActivation(this, [this] { Form_Activate(); });
    }
    return QWidget::event(e);
}

void PeriodReportWindow::Form_Activate()
{
    m_partnerChanged = false;
    if (!m_form.computesOn(OnActivation))
        return;
    if (m_form.partner) {
        // The partner's name in the title, in the room up to the start
        // date's label; a longer one shows its start and "…".
        m_title->setText(DFDW() + QStringLiteral("业务明细"));
    }
    if (m_spin)
        m_spin->setValue(Clock::today().year());
    startFromControls();
}

ReportRun PeriodReportWindow::runFromControls() const
{
    ReportRun run
        = m_spin ? ReportRun::ofYear(m_year->text().toInt()) : ReportRun::range(m_start->date(), m_end->date());
    // Entry 0 of the list takes every department or category, whatever its text.
    if (m_filter && m_filter->currentIndex() > 0)
        run.filter = m_filter->currentText();
    run.partner = DFDW();
    return run;
}

void PeriodReportWindow::startFromControls()
{
    vrmx::ui::guarded(this, [this] { fill(runFromControls()); });
}

void PeriodReportWindow::Fill表格(const QDate& D1, const QDate& D2)
{
    ReportRun run = runFromControls();
    run.from = D1;
    run.to = D2;
    fill(run);
}

void PeriodReportWindow::Fill表格(const QString& Year)
{
    ReportRun run = ReportRun::ofYear(Year.toInt());
    run.partner = DFDW();
    fill(run);
}

void PeriodReportWindow::fill(const ReportRun& run)
{
    // The grid and the work table change only when the whole run succeeds.
    BusyScope busy;
    ReportResult result = compute(m_form, run);
    m_model->setGrid(std::move(result.grid));
    result.grid = report::ReportGrid();
    m_result = std::move(result);
}

ReportResult PeriodReportWindow::ownRun() const
{
    if (m_result)
        return *m_result;
    // Before the first computation: the period and choices as they stand, no rows.
    ReportResult none;
    none.run = runFromControls();
    return none;
}

void PeriodReportWindow::Command1_Click()
{
    const ReportResult own = ownRun();
    refillWorkTable(m_form, own);
    PrintJob job = printJob(m_form, own, Session::app().GSname);
    job.layout.setJobName(report::periodJobName(m_form.caption, own.run.from, own.run.to));
    auto rs = report::environment(job.source).open(job.command, job.select, job.params);
    report::Show报表(job.layout, this);
}

void PeriodReportWindow::Command2_Click()
{
    if (m_form.exportButton == ExportButton::Refresh) {
        Fill表格(m_year->text());
        return;
    }
    const ReportResult own = ownRun();
    refillWorkTable(m_form, own);
    const ExportJob job = exportJob(m_form, own);
    report::Export到Excel(job.select, job.sheet, job.params, this);
}

void PeriodReportWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    vrmx::ui::fitGrid(m_grid, this, m_gridTop);
}

} // namespace vrmx::reports::ui
