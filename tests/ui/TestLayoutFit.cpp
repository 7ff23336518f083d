// Layouts keep the places the windows give their controls in twips, and
// nothing clips or touches: small buttons keep their gaps, captions stay clear
// of the boxes around them, message boxes show their whole title, the
// document grid rounds twips as the rest of the layout, the navigation
// panel's page leaves the panel's frame alone.
#include "core/Session.h"
#include "core/ui/CompanyNameDialog.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/Pictures.h"
#include "core/ui/WindowRegistry.h"
#include "masterdata/ui/GoodsEditor.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vrmx;
using vrmx::ui::px;

class TestLayoutFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::registerAllWindows(); }
    void init() { Session::app().YHname = Session::adminName(); }

    // 确定 and 取消: apart by the gap the layout gives, inside the window by its margin.
    void smallButtonsKeepTheirGaps_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("gap"); // twips between the buttons
        QTest::addColumn<int>("margin"); // twips from 取消 to the window's right edge
        QTest::newRow("公司名称") << "frm公司名称" << 105 << 105;
        QTest::newRow("修改密码") << "frm修改密码" << 165 << 210;
    }
    void smallButtonsKeepTheirGaps()
    {
        QFETCH(QString, window);
        QFETCH(int, gap);
        QFETCH(int, margin);
        test::TestDb t;
        std::unique_ptr<QWidget> w;
        if (window == QStringLiteral("frm公司名称"))
            w = std::make_unique<vrmx::ui::CompanyNameDialog>();
        else
            w = std::make_unique<vrmx::ui::PasswordDialog>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        test::screenshot(w.get(), window);
        const QRect ok = w->findChild<QPushButton*>(QStringLiteral("Command1"))->geometry();
        const QRect cancel = w->findChild<QPushButton*>(QStringLiteral("Command2"))->geometry();
        QVERIFY2(cancel.left() - (ok.right() + 1) >= px(gap) - 1,
            qPrintable(QStringLiteral("%1 %2").arg(ok.right()).arg(cancel.left())));
        QVERIFY(w->width() - (cancel.right() + 1) >= px(margin) - 1);
    }

    // The goods editor's captions between two boxes: their text is clear of the
    // box before them and ends before their own box.
    void captionsBetweenBoxes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("box");
        QTest::newRow("单位：") << "Label1_4"
                                << "Text1_0"
                                << "Combo1_1";
        QTest::newRow("货品条码：") << "Label1_1"
                                    << "Text1_2"
                                    << "Text1_1";
        QTest::newRow("货品编码：") << "Label1_0"
                                    << "Combo1_0"
                                    << "Text1_0";
        QTest::newRow("出库价：") << "Label1_5"
                                  << "Text1_4"
                                  << "Text1_3";
        QTest::newRow("库存平均价：") << "Label1_7"
                                      << "Text1_3"
                                      << "Text1_5";
        QTest::newRow("默认仓库：") << "Label1_10"
                                    << "Text1_7"
                                    << "Cmb默认仓库";
    }
    void captionsBetweenBoxes()
    {
        QFETCH(QString, label);
        QFETCH(QString, before);
        QFETCH(QString, box);
        test::TestDb t;
        masterdata::ui::GoodsEditor e(masterdata::ui::GoodsEditor::Mode::Add, QString());
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        auto* l = e.findChild<QLabel*>(label);
        QVERIFY(l);
        const QFontMetrics fm = l->fontMetrics();
        const QString text = l->text();
        // Right-aligned: the text's ink runs from its left bearing to the last
        // character's right bearing.
        const int inkLeft
            = l->geometry().right() + 1 - fm.horizontalAdvance(text) + std::max(0, fm.leftBearing(text.front()));
        const int inkRight = l->geometry().right() + 1 - std::max(0, fm.rightBearing(text.back()));
        QVERIFY2(inkLeft > e.findChild<QWidget*>(before)->geometry().right() + 1,
            qPrintable(QStringLiteral("%1 starts at %2").arg(text).arg(inkLeft)));
        QVERIFY2(inkRight < e.findChild<QWidget*>(box)->geometry().left(),
            qPrintable(QStringLiteral("%1 ends at %2").arg(text).arg(inkRight)));
    }

    // A message box is wide enough for its whole title, also with a short text.
    void messageBoxShowsItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing right") << "Velmora软件"
                                       << "您没有此项权限！";
        QTest::newRow("short") << "提示"
                               << "请先选择仓库";
        QTest::newRow("long title") << "没有找到打开Excel工作簿的程序"
                                    << "好";
    }
    void messageBoxShowsItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            width = box->width();
            test::screenshot(box, QStringLiteral("message-") + QString::fromLatin1(QTest::currentDataTag()));
            box->accept();
        });
        vrmx::ui::show(text, title, MsgIcon::Information);
        QVERIFY2(width >= vrmx::ui::titleBarWidth(title), qPrintable(QString::number(width)));
    }

    // The line grid's columns in pixels, rounded as every other twips place.
    void documentGridColumns()
    {
        test::TestDb t;
        std::unique_ptr<QWidget> w(
            vrmx::ui::WindowRegistry::instance().create(QStringLiteral("frm采购收货"), nullptr, true));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("MSF"));
        QVERIFY(grid);
        const int twips[] = { 1800, 3500, 800, 1000, 1000, 1500 };
        for (int c = 0; c < 6; ++c)
            QCOMPARE(grid->columnWidth(c), px(twips[c]));
        QCOMPARE(grid->columnWidth(3), 67);
    }

    // The white page behind the navigation buttons ends inside the panel's frame.
    void navigationPageLeavesTheFrame_data()
    {
        QTest::addColumn<int>("tab");
        for (int tab = 0; tab < 6; ++tab)
            QTest::newRow(qPrintable(QString::number(tab))) << tab;
    }
    void navigationPageLeavesTheFrame()
    {
        QFETCH(int, tab);
        const QImage picture = vrmx::ui::pictures::navigationBackground(tab).toImage();
        const int middle = px(1320 + 3840 / 2);
        for (int x = picture.width() - 3; x < picture.width(); ++x)
            QVERIFY2(picture.pixelColor(x, middle) != QColor(Qt::white), qPrintable(QString::number(x)));
    }
};

QTEST_MAIN(TestLayoutFit)
#include "TestLayoutFit.moc"
