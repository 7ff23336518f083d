// Long names in the controls that show them: a list, table or grid cell cut
// at the right shows the whole name in its tooltip; a text box given a name
// shows its start, also after the user leaves it, with the whole name in its
// tooltip; a title shows its start and "…". Short names show as they are,
// without such a tooltip.
#include "core/ui/ElidedText.h"
#include "core/ui/FigureColumns.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace vrmx;
using vrmx::test::toolTipAt;
using vrmx::test::toolTipOf;

namespace {

const QString Long = test::longName(QStringLiteral("某某"), 38);
const QString Short = QStringLiteral("客户乙");

// A view of one column 150 pixels wide holding the two names.
std::unique_ptr<QAbstractItemView> viewOf(const QString& kind)
{
    std::unique_ptr<QAbstractItemView> view;
    if (kind == QStringLiteral("tree")) {
        auto* tree = new QTreeWidget;
        tree->setRootIsDecorated(false);
        tree->setHeaderLabels({ QStringLiteral("单位名称") });
        for (const QString& n : { Long, Short })
            new QTreeWidgetItem(tree, { n });
        view.reset(tree);
    } else if (kind == QStringLiteral("table widget")) {
        auto* table = new QTableWidget(2, 1);
        table->setItem(0, 0, new QTableWidgetItem(Long));
        table->setItem(1, 0, new QTableWidgetItem(Short));
        view.reset(table);
    } else {
        auto* table = new QTableView;
        auto* model = new QStandardItemModel(0, 1, table);
        for (const QString& n : { Long, Short })
            model->appendRow(new QStandardItem(n));
        table->setModel(model);
        view.reset(table);
    }
    ui::tipElidedCells(view.get());
    view->resize(400, 200);
    if (auto* tree = qobject_cast<QTreeView*>(view.get()))
        tree->setColumnWidth(0, 150);
    else
        static_cast<QTableView*>(view.get())->setColumnWidth(0, 150);
    return view;
}

// Two text boxes in a window, the focus in the second.
struct Boxes {
    Boxes()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(combo);
        layout->addWidget(second);
        first->setFixedWidth(150);
        combo->setFixedWidth(150);
        combo->setEditable(true);
        ui::showStartOf(first);
        ui::showStartOf(combo->lineEdit());
        window.show();
        second->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QLineEdit* first = new QLineEdit;
    QComboBox* combo = new QComboBox;
    QLineEdit* second = new QLineEdit;
};

} // namespace

class TestElidedText : public QObject {
    Q_OBJECT
private slots:
    void cutCellsTipTheirWholeText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a list of names") << "tree";
        QTest::newRow("a table of names") << "table view";
        QTest::newRow("a grid of lines") << "table widget";
    }
    void cutCellsTipTheirWholeText()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QAbstractItemView> view = viewOf(kind);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // One line, cut at the right: the start shows.
        QCOMPARE(view->textElideMode(), Qt::ElideRight);
        const QModelIndex cut = view->model()->index(0, 0);
        const QModelIndex whole = view->model()->index(1, 0);
        QCOMPARE(ui::elidedCellTip(view.get(), cut), Long);
        QCOMPARE(toolTipAt(view.get(), cut), Long);
        QVERIFY(ui::elidedCellTip(view.get(), whole).isEmpty());
        QVERIFY(toolTipAt(view.get(), whole).isEmpty());
        // A tooltip of the model's own wins.
        view->model()->setData(cut, QStringLiteral("自己的提示"), Qt::ToolTipRole);
        QCOMPARE(toolTipAt(view.get(), cut), QStringLiteral("自己的提示"));
        // Wide enough, the long name needs no tooltip either.
        if (auto* tree = qobject_cast<QTreeView*>(view.get()))
            tree->setColumnWidth(0, 1000);
        else
            static_cast<QTableView*>(view.get())->setColumnWidth(0, 1000);
        view->resize(1100, 200);
        QVERIFY(ui::elidedCellTip(view.get(), cut).isEmpty());
    }

    // A name of several lines, or with a tab or control characters pasted
    // from a spreadsheet, shows on one line with a blank for each; cut, it
    // shows the start of that line.
    void linesShowAsBlanks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        for (const char* kind : { "tree", "table view", "table widget" }) {
            QTest::newRow(kind) << kind << QStringLiteral("第一行\n第二行\r\n第三行") << QStringLiteral("第一行 第二行 第三行");
            QTest::newRow((kind + QByteArray(" with a tab")).constData())
                << kind << QStringLiteral("螺栓\tM8\u0001×20\u001F") << QStringLiteral("螺栓 M8 ×20 ");
        }
    }
    void linesShowAsBlanks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, line);
        std::unique_ptr<QAbstractItemView> view = viewOf(kind);
        const QModelIndex cell = view->model()->index(1, 0);
        view->model()->setData(cell, text);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QCOMPARE(ui::shownCellText(view.get(), cell), line);
        QVERIFY(toolTipAt(view.get(), cell).isEmpty());
        // Too long for its column: the start of the one line and "…".
        const QString longer = text + QString(40, QChar(0x957F));
        view->model()->setData(cell, longer);
        const QString shown = ui::shownCellText(view.get(), cell);
        QVERIFY2(shown.endsWith(QStringLiteral("…")) && shown.startsWith(line.first(5)), qPrintable(shown));
        QCOMPARE(toolTipAt(view.get(), cell), line + QString(40, QChar(0x957F)));
    }

    void textBoxesShowTheStartOfANameGiven()
    {
        Boxes b;
        b.first->setText(Long);
        QCOMPARE(b.first->cursorPosition(), 0);
        QCOMPARE(toolTipOf(b.first), Long);
        b.combo->setCurrentText(Long);
        QCOMPARE(b.combo->lineEdit()->cursorPosition(), 0);
        QCOMPARE(toolTipOf(b.combo->lineEdit()), Long);
        // Over the drop-down's arrow too.
        QCOMPARE(toolTipOf(b.combo), Long);
        // The same text again still shows its start.
        b.first->setText(Long);
        QCOMPARE(b.first->cursorPosition(), 0);
        b.first->setText(Short);
        QCOMPARE(b.first->cursorPosition(), 0);
        QVERIFY(toolTipOf(b.first).isEmpty());
        // A tooltip of the box's own wins.
        b.first->setText(Long);
        b.first->setToolTip(QStringLiteral("自己的提示"));
        QCOMPARE(toolTipOf(b.first), QStringLiteral("自己的提示"));
    }

    // A box that holds a figure shows it whole in its 100 pixels: a figure
    // too long for it in a smaller font, and in the box's own font again
    // once the figure fits, or the box grows.
    void figureBoxesShowTheirFigureWhole_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("a total") << QStringLiteral("402469135.38") << false;
        QTest::newRow("the largest amount") << QStringLiteral("9999999999999.99") << true;
        QTest::newRow("a negative one") << QStringLiteral("-9999999999999.99") << true;
        QTest::newRow("an unrounded cost") << QStringLiteral("1234567.12345678") << true;
        QTest::newRow("an exponent") << QStringLiteral("-1.23456789012345e+20") << true;
    }
    void figureBoxesShowTheirFigureWhole()
    {
        QFETCH(QString, figure);
        QFETCH(bool, smaller);
        Boxes b;
        ui::showFigureWhole(b.first);
        b.first->setFixedWidth(100);
        const QFont own = b.first->font();
        b.first->setText(figure);
        QVERIFY(toolTipOf(b.first).isEmpty());
        QVERIFY(ui::elidedEditTip(b.first).isEmpty());
        QCOMPARE(b.first->font().pointSizeF() < own.pointSizeF(), smaller);
        QVERIFY(b.first->font().pointSizeF() > own.pointSizeF() / 2);
        b.first->setFixedWidth(300);
        QCOMPARE(b.first->font(), own);
        b.first->setFixedWidth(100);
        b.first->setText(QStringLiteral("0"));
        QCOMPARE(b.first->font(), own);
    }

    // A box that hides what it holds never shows it in a tooltip, however
    // long: the password boxes, and any box whose echo mode hides the text.
    void hiddenTextsHaveNoTooltip_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("password") << int(QLineEdit::Password);
        QTest::newRow("password echo on edit") << int(QLineEdit::PasswordEchoOnEdit);
        QTest::newRow("no echo") << int(QLineEdit::NoEcho);
    }
    void hiddenTextsHaveNoTooltip()
    {
        QFETCH(int, mode);
        Boxes b;
        b.first->setEchoMode(QLineEdit::EchoMode(mode));
        const QString secret = QStringLiteral("Secret-") + QString(60, u'x');
        b.first->setText(secret);
        QVERIFY(ui::elidedEditTip(b.first).isEmpty());
        QVERIFY(toolTipOf(b.first).isEmpty());
        // The same box showing its text as typed tips the whole of it.
        b.first->setEchoMode(QLineEdit::Normal);
        QCOMPARE(toolTipOf(b.first), secret);
    }

    void textBoxesShowTheStartOnceLeft_data()
    {
        QTest::addColumn<bool>("combo");
        QTest::newRow("a text box") << false;
        QTest::newRow("an editable drop-down") << true;
    }
    void textBoxesShowTheStartOnceLeft()
    {
        QFETCH(bool, combo);
        Boxes b;
        QWidget* box = combo ? static_cast<QWidget*>(b.combo) : b.first;
        QLineEdit* edit = combo ? b.combo->lineEdit() : b.first;
        box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(box->hasFocus());
        // While the user types, the cursor stays where the typing is.
        const QString typed = QStringLiteral("Pudong Zhangjiang Hardware and Electrical Co Ltd");
        edit->clear();
        QTest::keyClicks(box, typed);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(edit->cursorPosition(), typed.size());
        edit->setText(Long);
        QCOMPARE(edit->cursorPosition(), Long.size());
        // A message box or another window taking the focus for a while
        // leaves the place as it was.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(box, &away);
        QCOMPARE(edit->cursorPosition(), Long.size());
        // Leaving for another control shows the start again.
        b.second->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(b.second->hasFocus());
        QCOMPARE(edit->cursorPosition(), 0);
        QCOMPARE(edit->text(), Long);
    }

    void titlesShowTheStartOfALongName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a long name") << Long + QStringLiteral("库存明细表") << true;
        QTest::newRow("a short name") << Short + QStringLiteral("库存明细表") << false;
    }
    void titlesShowTheStartOfALongName()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QWidget window;
        auto* title = new ui::ElidedLabel(text, &window);
        title->setGeometry(10, 10, 200, 30);
        window.resize(300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(title->text(), text);
        if (cut) {
            QVERIFY(title->shownText().endsWith(QStringLiteral("…")));
            QVERIFY(text.startsWith(title->shownText().chopped(1)));
            QVERIFY(title->fontMetrics().horizontalAdvance(title->shownText()) <= 200);
            QCOMPARE(toolTipOf(title), text);
        } else {
            QCOMPARE(title->shownText(), text);
            QVERIFY(toolTipOf(title).isEmpty());
        }
        // A name with marks shows them as typed.
        title->setText(QStringLiteral("<b>甲</b>"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestElidedText)
#include "TestElidedText.moc"
