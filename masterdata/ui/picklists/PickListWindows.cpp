/*
 * Builds the concrete pick lists by pairing each static PickListForm with a Behaviour. The
 * Behaviour is a fill that runs a query or sets items, plus a pick that writes the chosen row into
 * the opening document window or component target. The show… functions open a document list
 * modally over a document window. Before that they store an opener value (TC, warehouse,
 * counterparty) as a dynamic property, which the fill or pick reads. Registry entries create the
 * same windows by form name from a parent widget and set no property, so the fills fall back to
 * the document or to defaults.
 */
#include "masterdata/ui/picklists/PickListWindows.h"

#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/WindowRegistry.h"
#include "masterdata/ComponentTarget.h"
#include "masterdata/ui/picklists/PickListWindow.h"

#include <QPointer>
#include <QVariant>

namespace vrmx::masterdata::ui {

namespace {

using Outcome = PickListWindow::Outcome;
using picklists::Filter;

// Dynamic property names, written by run and read by the fills and picks.
const char* const TCProperty = "TC";
const char* const WarehouseProperty = "warehouse";
const char* const PartnersProperty = "partners";

// Fills a list from a query built for the window and the filter.
auto queried(std::function<ListQuery(const PickListWindow&, const Filter&)> query)
{
    // The query is built again on every fill, so it reads the window's properties at fill time,
    // after run has set them.
    return [query = std::move(query)](
               PickListWindow& list, const Filter& filter) { list.model()->setQuery(query(list, filter)); };
}

// A document list's pick, given the document it writes into; without one
// (created through the registry without a document as parent) it picks nothing.
auto into(engine::DocumentWindow* document,
    std::function<Outcome(engine::DocumentWindow&, PickListWindow&, const QStringList&)> pick)
{
    // With a null document every pick returns Stay.
    return [document, pick = std::move(pick)](PickListWindow& list, const QStringList& row) {
        return document ? pick(*document, list, row) : Outcome::Stay;
    };
}

// A goods list's pick: asks once for every line that already holds the goods
// (No leaves everything as it was), then writes the line.
auto goodsPick(engine::DocumentWindow* document, picklists::PriceText price, const QString& question)
{
    return into(document, [price, question](engine::DocumentWindow& doc, PickListWindow& list, const QStringList& row) {
        // One question per document line that already holds code row[0], so two such lines ask
        // twice. Any answer but Yes returns Stay. Row columns follow the form: 0 is the code, 2
        // the name and spec, 3 the unit.
        for (int n = picklists::linesHolding(doc.MSF(), row[0]); n > 0; --n)
            if (vrmx::ui::show(
                    row[2] + question, picklists::title(), MsgIcon::Question, vrmx::ui::Buttons::YesNo, &list)
                != vrmx::ui::Answer::Yes)
                return Outcome::Stay;
        picklists::writeGoodsLine(doc, picklists::goodsLine(doc.Caption(), row[0], row[2], row[3], price));
        return Outcome::Taken;
    });
}

// The fill ignores the filter, since this form has no boxes. A missing TC property reads as false.
PickListWindow* warehouseList(engine::DocumentWindow* document, QWidget* parent)
{
    return new PickListWindow(pickforms::warehouses(),
        {[](PickListWindow& list, const Filter&) { list.model()->setItems(Session::app().warehouses()); },
            into(document,
                [](engine::DocumentWindow& doc, PickListWindow& list, const QStringList& row) {
                    picklists::writeWarehouse(doc, row[0], list.property(TCProperty).toBool());
                    return Outcome::Done;
                })},
        parent);
}

PickListWindow* partnerList(engine::DocumentWindow* document, QWidget* parent)
{
    // The counterparty comes from the opener's property, else from the document's business kind
    // (found by caption), else OtherParty.
    const auto partners = [document](const PickListWindow& list) {
        if (const QVariant p = list.property(PartnersProperty); p.isValid())
            return Counterparty(p.toInt());
        const BusinessKind* kind = document ? kinds::byCaption(document->Caption()) : nullptr;
        return kind ? kind->counterparty : Counterparty::OtherParty;
    };
    return new PickListWindow(pickforms::partners(),
        {queried([partners](const PickListWindow& list, const Filter& f) {
             return picklists::partnerQuery(partners(list), f);
         }),
            into(document,
                [](engine::DocumentWindow& doc, PickListWindow&, const QStringList& row) {
                    picklists::writePartner(doc, row[0]);
                    return Outcome::Done;
                })},
        parent);
}

PickListWindow* allGoodsList(engine::DocumentWindow* document, QWidget* parent)
{
    return new PickListWindow(pickforms::allGoods(),
        {queried([](const PickListWindow&, const Filter& f) { return picklists::allGoodsQuery(f); }),
            goodsPick(document, picklists::PriceText::TwoDecimals, QStringLiteral("已经加入！还需要添加吗？"))},
        parent);
}

PickListWindow* warehouseGoodsList(engine::DocumentWindow* document, QWidget* parent)
{
    return new PickListWindow(pickforms::warehouseGoods(),
        {queried([document](const PickListWindow& list, const Filter& f) {
             const QVariant w = list.property(WarehouseProperty);
             return picklists::warehouseGoodsQuery(w.isValid() ? w.toString()
                     : document                                ? document->Txt仓库().text()
                                                               : QString(),
                 f);
         }),
            goodsPick(document, picklists::PriceText::AsStored, QStringLiteral("已经加入！还要添加吗？"))},
        parent);
}

PickListWindow* productList(engine::DocumentWindow* document, QWidget* parent)
{
    return new PickListWindow(pickforms::products(),
        {queried([](const PickListWindow&, const Filter& f) { return picklists::productQuery(f); }),
            into(document,
                [](engine::DocumentWindow& doc, PickListWindow&, const QStringList& row) {
                    picklists::pickProduct(doc, row[0], row[2], row[3]);
                    return Outcome::Done;
                })},
        parent);
}

PickListWindow* componentList(QWidget* parent)
{
    // A parent that is not a ComponentTarget gives an empty goods code to the query, and a Stay
    // outcome for every pick.
    ComponentTarget* target = dynamic_cast<ComponentTarget*>(parent);
    return new PickListWindow(pickforms::components(),
        {queried([target](const PickListWindow&, const Filter& f) {
             return picklists::componentQuery(target ? target->goodsCode() : QString(), f);
         }),
            [target](PickListWindow& list, const QStringList& row) {
                if (!target)
                    return Outcome::Stay;
                // A refusal is shown and the list stays open.
                if (const std::optional<Refusal> refusal = picklists::componentRefusal(*target, row[0], row[2])) {
                    vrmx::ui::show(*refusal, &list);
                    return Outcome::Stay;
                }
                target->setCurrentComponent(row[0], row[2], row[3]);
                return Outcome::Done;
            }},
        parent);
}

using DocumentListFactory = PickListWindow* (*)(engine::DocumentWindow*, QWidget*);

// Shows a document list over the window, with what its opener sets.
void run(DocumentListFactory make, engine::DocumentWindow& window, const char* property = nullptr,
    const QVariant& value = {})
{
    // The dialog is parented to the document window. The QPointer becomes null if it is deleted
    // during the modal run, and deleting null does nothing.
    QPointer<PickListWindow> list = make(&window, dynamic_cast<QWidget*>(&window));
    if (property)
        list->setProperty(property, value);
    vrmx::ui::runModal(list);
    delete list.data();
}

} // namespace

void show仓库列表(engine::DocumentWindow& window, bool TC)
{
    run(warehouseList, window, TCProperty, TC);
}

void show来往单位列表(engine::DocumentWindow& window, Counterparty partners)
{
    // Stored as an int; partnerList converts it back to Counterparty.
    run(partnerList, window, PartnersProperty, int(partners));
}

void show所有货品(engine::DocumentWindow& window)
{
    run(allGoodsList, window);
}

void show分仓货品(engine::DocumentWindow& window, const QString& warehouse)
{
    run(warehouseGoodsList, window, WarehouseProperty, warehouse);
}

void show选择组装拆卸货品(engine::DocumentWindow& window)
{
    run(productList, window);
}

void registerPickLists(vrmx::ui::WindowRegistry& registry)
{
    // The five document lists are keyed by form name. Components is added separately because its
    // factory takes only a parent.
    const std::pair<const PickListForm*, DocumentListFactory> documentLists[] = {
        {&pickforms::warehouses(), warehouseList},
        {&pickforms::partners(), partnerList},
        {&pickforms::allGoods(), allGoodsList},
        {&pickforms::warehouseGoods(), warehouseGoodsList},
        {&pickforms::products(), productList},
    };
    for (const auto& [form, make] : documentLists)
        registry.add(form->name(),
            [make = make](QWidget* parent) { return make(dynamic_cast<engine::DocumentWindow*>(parent), parent); });
    registry.add(pickforms::components().name(), [](QWidget* parent) { return componentList(parent); });
}

} // namespace vrmx::masterdata::ui
