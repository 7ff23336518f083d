#pragma once

// The one table behind the main window's menus, toolbar and navigation
// panel: each command's right, the window it opens and how that window shows
// (the window itself does not decide), the menu tree, the toolbar, the
// navigation buttons and the caption of every window a command opens.

#include <QRect>
#include <QString>

#include <span>

namespace vrmx::commands {

// What a command does.
enum class Action {
    OpenWindow,        // the open-a-window pattern: right, replace, show
    ChangeUser,        // the login again; the old user stays when it is cancelled
    ToggleNavigation,  // opens or closes the navigation panel
    LedgerChoice,      // the dialog that opens one of the two stock ledgers
    CloseActive,       // the toolbar's 关闭
    Exit,              // closes the main window (with its question)
    Help,              // the help file with the desktop opener
    Calculator,
    TextEditor,
    DateTime,          // date and time settings
    Regional,          // regional settings
};

// How the opened window is shown.
enum class Show {
    Modal,     // a top-level dialog; the command ends when it closes
    Modeless,  // a top-level window beside the main window (the assembly window)
    Child,     // a child window of the main window, maximised
};

// One command of the main window; menus, toolbar and navigation panel run
// commands by their id.
struct Command {
    QString id;      // the menu item's control name ("menu来往单位"); toolbar-only ones start with "tool"
    Action action = Action::OpenWindow;
    QString right;   // empty: opens without a right check
    QString window;  // the name of the window it opens ("frm来往单位")
    Show show = Show::Modal;
    bool replaces = false;  // first closes the current child window unless it is the navigation panel
};

std::span<const Command> all();
const Command* byId(const QString& id);  // nullptr when unknown

// The caption of a window by its name (empty when the name is unknown).
QString windowCaption(const QString& window);

// The caption of the navigation panel, by which the commands recognise it.
const QString& navigationCaption();  // "业务导航"

// The menu tree, depth first. An entry with an empty name is a separator; an
// entry followed by deeper entries is a menu of them; every other entry runs
// the command whose id is its name.
struct MenuEntry {
    int depth;  // 0: on the menu bar
    QString caption;
    QString name;
    bool isSeparator() const { return name.isEmpty(); }
};
std::span<const MenuEntry> menuTree();

// The toolbar, left to right. An entry with an empty caption is a separator.
struct ToolbarButton {
    QString caption;
    int picture = 0;  // the picture's number in the toolbar's picture list
    QString command;
    bool isSeparator() const { return caption.isEmpty(); }
};
std::span<const ToolbarButton> toolbar();

// The buttons of the navigation panel (twips; places inside a page are
// relative to the page). Page -1 is the row under the pages.
struct NavigationButton {
    int page;
    QString control;  // "Picture17"
    QRect place;
    QString caption;
    int captionTop;   // top of the caption under the picture
    QString command;  // the menu command it runs
};
std::span<const NavigationButton> navigationButtons();

// The six tabs of the navigation panel.
struct NavigationTab {
    QString caption;
    QRect label;  // the tab selector (twips)
    QRect page;   // the page (twips)
};
std::span<const NavigationTab> navigationTabs();

} // namespace vrmx::commands
