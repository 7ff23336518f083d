#include "masterdata/ui/picklists/PickListWindows.h"

#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/WindowRegistry.h"
#include "masterdata/ComponentTarget.h"
#include "masterdata/ui/picklists/PickListWindow.h"

#include <QPointer>

namespace vrmx::masterdata::ui {

namespace {

using Outcome = PickListWindow::Outcome;
using picklists::Filter;
using picklists::PickListModel;

// Fills a list from a query built for the filter.
auto queried(std::function<ListQuery(const Filter&)> query)
{
    return [query = std::move(query)](PickListModel& model, const Filter& filter) { model.setQuery(query(filter)); };
}

void run(const PickListForm& form, PickListWindow::Behaviour behaviour, engine::DocumentWindow& window)
{
    QPointer<PickListWindow> list = new PickListWindow(form, std::move(behaviour), dynamic_cast<QWidget*>(&window));
    vrmx::ui::runModal(list);
    delete list.data();
}

// A goods list's pick: asks once for every line that already holds the goods
// (No leaves everything as it was), then writes the line.
PickListWindow::Behaviour goodsPicks(engine::DocumentWindow& window, std::function<ListQuery(const Filter&)> query,
                                     picklists::PriceText price, const QString& question)
{
    return {queried(std::move(query)), [&window, price, question](PickListWindow& list, const QStringList& row) {
                for (int n = picklists::linesHolding(window.MSF(), row[0]); n > 0; --n)
                    if (vrmx::ui::show(row[2] + question, picklists::title(), MsgIcon::Question,
                                       vrmx::ui::Buttons::YesNo, &list)
                        != vrmx::ui::Answer::Yes)
                        return Outcome::Stay;
                picklists::writeGoodsLine(window, picklists::goodsLine(window.Caption(), row[0], row[2], row[3], price));
                return Outcome::Taken;
            }};
}

} // namespace

void show仓库列表(engine::DocumentWindow& window, bool TC)
{
    run(pickforms::warehouses(),
        {[](PickListModel& model, const Filter&) { model.setItems(Session::app().warehouses()); },
         [&window, TC](PickListWindow&, const QStringList& row) {
             picklists::writeWarehouse(window, row[0], TC);
             return Outcome::Done;
         }},
        window);
}

void show来往单位列表(engine::DocumentWindow& window, Counterparty partners)
{
    run(pickforms::partners(),
        {queried([partners](const Filter& f) { return picklists::partnerQuery(partners, f); }),
         [&window](PickListWindow&, const QStringList& row) {
             picklists::writePartner(window, row[0]);
             return Outcome::Done;
         }},
        window);
}

void show所有货品(engine::DocumentWindow& window)
{
    run(pickforms::allGoods(),
        goodsPicks(window, [](const Filter& f) { return picklists::allGoodsQuery(f); },
                   picklists::PriceText::TwoDecimals, QStringLiteral("已经加入！还需要添加吗？")),
        window);
}

void show分仓货品(engine::DocumentWindow& window, const QString& warehouse)
{
    run(pickforms::warehouseGoods(),
        goodsPicks(window, [warehouse](const Filter& f) { return picklists::warehouseGoodsQuery(warehouse, f); },
                   picklists::PriceText::AsStored, QStringLiteral("已经加入！还要添加吗？")),
        window);
}

void show选择组装拆卸货品(engine::DocumentWindow& window)
{
    run(pickforms::products(),
        {queried([](const Filter& f) { return picklists::productQuery(f); }),
         [&window](PickListWindow&, const QStringList& row) {
             picklists::pickProduct(window, row[0], row[2], row[3]);
             return Outcome::Done;
         }},
        window);
}

void registerPickLists(vrmx::ui::WindowRegistry& registry)
{
    registry.add(pickforms::components().name(), [](QWidget* parent) {
        ComponentTarget* target = dynamic_cast<ComponentTarget*>(parent);
        PickListWindow::Behaviour behaviour{
            queried([target](const Filter& f) {
                return picklists::componentQuery(target ? target->goodsCode() : QString(), f);
            }),
            [target](PickListWindow& list, const QStringList& row) {
                if (!target)
                    return Outcome::Stay;
                if (const std::optional<Refusal> refusal = picklists::componentRefusal(*target, row[0], row[2])) {
                    vrmx::ui::show(*refusal, &list);
                    return Outcome::Stay;
                }
                target->setCurrentComponent(row[0], row[2], row[3]);
                return Outcome::Done;
            }};
        return new PickListWindow(pickforms::components(), std::move(behaviour), parent);
    });
}

} // namespace vrmx::masterdata::ui
