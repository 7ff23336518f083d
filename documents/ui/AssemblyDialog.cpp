#include "documents/ui/AssemblyDialog.h"

#include "core/Format.h"
#include "core/engine/LineRoutines.h"
#include "core/ui/FigureColumns.h"
#include "core/ui/Messages.h"
#include "documents/ui/FocusGate.h"
#include "masterdata/ui/Fields.h"
#include "masterdata/ui/picklists/PickListWindows.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace vrmx::documents::ui {

namespace {

// The product takes the partner's place in the header's second row; its
// quantity, unit and cost a row of their own below the remarks.
constexpr int ProductRow = 1;
constexpr int QuantityRow = 3;
constexpr int RowStep = 390;

} // namespace

AssemblyDialog::AssemblyDialog(const BusinessKind& kind, QWidget* parent)
    : DocumentDialog(kind, parent), m_product(*productFormOf(kind))
{
    buildProductHeader();
    m_codeField = std::make_unique<vrmx::ui::QtTextField>(m_code);
    m_nameField = std::make_unique<vrmx::ui::QtTextField>(m_name);
    m_unitField = std::make_unique<vrmx::ui::QtTextField>(m_unit);
    m_costField = std::make_unique<vrmx::ui::QtTextField>(m_cost);
    m_quantityField = std::make_unique<vrmx::ui::QtTextField>(m_quantity);
    // A button pressed by its access key leaves the focus in the box: its
    // work finds the lines of the quantity typed, as after a click.
    gate().guard(m_quantity, [this] { return quantityLeave(); }, [this] {
        if (state() != State::Browse)
            vrmx::ui::guarded(this, [this] { txt数量_LostFocus(); });
    });
    applyTabOrder();
}

AssemblyDialog::~AssemblyDialog() = default;

void AssemblyDialog::buildProductHeader()
{
    growHeader(RowStep);
    const int top = headerRowTop(ProductRow);
    headerLabel(m_product.productLabel(), 60, top, 1080);
    m_code = headerBox("Txt货品编码", 1140, top, 1500);
    m_code->setReadOnly(true);
    m_name = headerBox("txt品名规格", 2660, top, 3260);
    m_name->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("选择货品"), headerFrame());
    choose->setObjectName(QStringLiteral("Command2"));
    masterdata::ui::placeBox(choose, 5960, top, 1100, 300);
    connect(choose, &QPushButton::clicked, this, [this] { act([this] { Command2_Click(); }); });

    const int below = headerRowTop(QuantityRow);
    headerLabel(m_product.quantityLabel(), 60, below, 1080);
    m_quantity = headerBox("txt数量", 1140, below, 1500);
    headerLabel(QStringLiteral("单位："), 2660, below, 700);
    m_unit = headerBox("txt单位", 3360, below, 900);
    shade(m_unit);
    headerLabel(QStringLiteral("成本单价："), 4300, below, 1100);
    m_cost = headerBox("txt成本价", 5400, below, 1660);
    shade(m_cost);
    for (QLineEdit* figure : {m_quantity, m_cost})
        vrmx::ui::showFigureWhole(figure);

    // Its leaving check runs on FocusOut too (eventFilter).
    m_quantity->installEventFilter(this);
    keyOpensList(m_code, choose);
    keyOpensList(m_name, choose);
}

// ------------------------------------------------------------ public members

void AssemblyDialog::getBJhpMX(const QString& ZZhp, double ZZSL)
{
    engine::getBJhpMX(*this, ZZhp, ZZSL);
}

void AssemblyDialog::Fill组装货品记录(const QString& dh)
{
    // A document without a product row shows an empty product header rather
    // than the product of the document shown before, which its print would
    // then carry under this document's number.
    showProduct(storedProduct(dh).value_or(StoredProduct{}));
}

void AssemblyDialog::showProduct(const StoredProduct& p)
{
    m_code->setText(p.code);
    m_name->setText(p.name);
    m_unit->setText(p.unit);
    m_cost->setText(p.cost);
    m_quantity->setText(p.quantity);
}

void AssemblyDialog::reshown()
{
    if (state() == State::Browse && !SDH.isEmpty())
        vrmx::ui::guarded(this, [this] { setUpAgain(); });
}

// ------------------------------------------------------------ template hooks

void AssemblyDialog::showStored(const QString& number)
{
    Fill组装货品记录(number);
}

void AssemblyDialog::startNew()
{
    StoredProduct none;
    none.quantity = QStringLiteral("1");
    showProduct(none);
}

void AssemblyDialog::startEdit()
{
    if (m_product.dateLockedWhileEditing)
        dateBox()->setEnabled(false);
}

bool AssemblyDialog::mayPickGoods()
{
    if (!m_product.productBeforeGoods || !m_code->text().isEmpty())
        return true;
    vrmx::ui::show(productFirst(), this);
    return false;
}

void AssemblyDialog::gather(engine::SaveRequest& r)
{
    r.productCode = m_code->text();
    r.productName = m_name->text();
    double quantity = 0;
    r.productQuantity = fmt::parseNumber(m_quantity->text(), &quantity) ? quantity : std::nan("");
}

void AssemblyDialog::saved(const engine::SaveResult& result)
{
    // The cost as computed, before the product row rounds it to four decimals.
    if (result.productCost)
        m_cost->setText(fmt::plain(*result.productCost));
}

// ------------------------------------------------------------ product header

bool AssemblyDialog::quantityLeave()
{
    const QuantityCheck c = checkQuantity(m_quantity->text(), m_product);
    if (c.pass)
        return true;
    vrmx::ui::show(*c.message, this);
    if (c.replacement)
        m_quantity->setText(*c.replacement);
    m_quantity->setFocus();
    if (c.selectAll)
        m_quantity->selectAll();
    return false;
}

void AssemblyDialog::txt数量_LostFocus()
{
    // Every time, changed or not: the lines are the bill of materials for the
    // quantity, at the components' costs of now.
    m_quantity->setText(quantityAfterLeaving(m_quantity->text()));
    engine::Init表格(*this);
    getBJhpMX(m_code->text(), quantityValue(m_quantity->text()));
}

void AssemblyDialog::Command2_Click()
{
    masterdata::ui::show选择组装拆卸货品(*this);
}

bool AssemblyDialog::eventFilter(QObject* watched, QEvent* e)
{
    // The box loses the focus to another control of the window (not to
    // another window, a message box or a list over it), while a document is
    // entered.
    if (watched == m_quantity && e->type() == QEvent::FocusOut && state() != State::Browse) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            vrmx::ui::guarded(this, [this] { txt数量_LostFocus(); });
    }
    return DocumentDialog::eventFilter(watched, e);
}

} // namespace vrmx::documents::ui
