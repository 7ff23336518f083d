#pragma once

// The one pick list window; its six members are rows of PickListForms.cpp.

#include "masterdata/KeyedListModel.h"
#include "masterdata/picklists/PickLists.h"
#include "masterdata/ui/picklists/PickListForms.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace vrmx::masterdata::ui {

// The one window of the six pick lists: filter boxes that re-query on every
// keystroke, a list or grid over a KeyedListModel, a pick button and a close
// button, laid out and behaving as its PickListForm says. What a list shows
// and what a pick does come from its Behaviour. In every list Enter in a
// filter box or on the list picks the chosen row, and Esc closes the window
// as its close button does. The chosen row shows by the focus, as in the
// other lists and grids (ui::lookByFocus): in the highlight colours while
// the list has it, on a light tint of them while a filter box or a button
// has it.
class PickListWindow : public QDialog {
public:
    // What a pick did.
    enum class Outcome {
        Stay, // nothing written (refused, or the user said no): the window stays as it was
        Taken, // the row was written: it leaves the list; the window stays open until the list is empty
        Done, // the pick is complete: the window closes
    };

    struct Behaviour {
        // Fills the window's model for the base query (box −1) or a box's filter.
        std::function<void(PickListWindow& window, const picklists::Filter& filter)> fill;
        // Picks a row of the list (its texts, column by column).
        std::function<Outcome(PickListWindow& window, const QStringList& row)> pick;
    };

    PickListWindow(const PickListForm& form, Behaviour behaviour, QWidget* parent = nullptr);

    const PickListForm& form() const { return m_form; }
    KeyedListModel* model() const { return m_model; }
    QTableView* list() const { return m_list; }

    // Fills the list (the base query, or a filter): a failure shows its
    // description and leaves the list as it showed.
    void viewdata(const picklists::Filter& filter = {});
    // The row drawn as chosen (selected), -1 when none is.
    int chosenRow() const;
    // Picks the chosen row (the pick button, a double click, Enter); with
    // none chosen nothing happens.
    void pick();

protected:
    // The list is read when the window is shown, so that what its opener
    // set beforehand (TC, the warehouse) counts.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void filterChanged(int box);
    void makeCurrent(int row);

    const PickListForm& m_form;
    Behaviour m_behaviour;
    KeyedListModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    std::array<QLineEdit*, 3> m_boxes{};
    bool m_loaded = false;
};

// Shows a failure under the pick lists' title with the exclamation icon.
void showPickFailure(const std::exception& error, QWidget* parent);

} // namespace vrmx::masterdata::ui
