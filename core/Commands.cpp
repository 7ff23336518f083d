/*
 * Builds the main window's tables once each, as function-local statics, from small helper
 * constructors: commands, window captions, the menu tree, the toolbar, navigation buttons and
 * tabs. Document commands take their right and window from the business-kind table through
 * kinds::byType, so every type text used here must match a kind exactly. byId indexes the command
 * vector by id in a hash that is built on first use and points into that vector. Menu entries,
 * toolbar buttons and navigation buttons name commands only by id text, which byId later resolves.
 */
#include "core/Commands.h"

#include "core/BusinessKind.h"

#include <QHash>
#include <vector>

namespace vrmx::commands {

namespace {

// Turns a null pointer into an empty QString, which the tables read as no right, no caption (a
// separator) or no command; report(u"menu查找单据", nullptr, …) thus gets an empty right and opens
// without a right check.
QString s(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// The general open-a-window command; the caller chooses the show mode and whether it first closes
// the current child window.
Command window(const char16_t* id, const char16_t* right, const char16_t* form, Show show, bool replaces)
{
    return Command{s(id), Action::OpenWindow, s(right), s(form), show, replaces};
}

// A document command: right and window come from the business kind.
Command document(const char16_t* id, const char16_t* type, Show show = Show::Modal, bool replaces = false)
{
    // Exact match on the type text; the right is the kind's type and the window its form, so 采购收货
    // gives right 采购收货 and window frm采购收货.
    const BusinessKind* kind = kinds::byType(s(type));
    // Every type named in the table below must exist in the kind table, since the next line reads
    // through this pointer.
    Q_ASSERT(kind);
    return Command{s(id), Action::OpenWindow, kind->right(), kind->form(), show, replaces};
}

// Every report follows one pattern: a maximised child window with replaces set, so opening it
// first closes the current child window unless that is the navigation panel.
Command report(const char16_t* id, const char16_t* right, const char16_t* form)
{
    return window(id, right, form, Show::Child, true);
}

// For actions other than OpenWindow: no right, no window name, and the default Modal show with no
// replacing.
Command tool(const char16_t* id, Action action)
{
    return Command{s(id), action, QString(), QString(), Show::Modal, false};
}

// Built once on first call; byId keeps pointers to its elements, which stay put because the vector
// is const and lives until the program ends.
const std::vector<Command>& table()
{
    // Ids must be unique: byId's QHash::insert keeps only the last command for a repeated id.
    static const std::vector<Command> commands{
        window(u"menu来往单位", u"来往单位资料", u"frm来往单位", Show::Modal, false),
        window(u"menu仓库", u"仓库资料", u"frm仓库资料", Show::Modal, false),
        window(u"menu计量单位", u"计量单位", u"frm计量单位", Show::Modal, false),
        window(u"menu货品类别", u"货品类别", u"frm货品类别", Show::Modal, false),
        window(u"menu部门资料", u"部门资料", u"frm部门资料", Show::Modal, false),
        window(u"menu货品资料", u"货品资料", u"frm货品列表", Show::Child, true),
        window(u"menu公司名称", u"公司名称", u"frm公司名称", Show::Modal, false),

        document(u"menu采购收货入库", u"采购收货"),
        document(u"menu销售退货入库", u"销售退货"),
        document(u"menu产品入库", u"产品入库"),
        document(u"menu退料单", u"领用退回"),
        document(u"menu借入", u"借货入库"),
        document(u"menu还货入库", u"借出还入"),
        document(u"menu采购退货出库", u"采购退货"),
        document(u"menu销售出货出库", u"销售出货"),
        document(u"menu领料单", u"领用出库"),
        document(u"menu借出", u"借货出库"),
        // The only document command that first closes the current child window.
        document(u"menu还货出库", u"借入还出", Show::Modal, true),
        document(u"menu产品组装", u"货品组装", Show::Modeless),
        document(u"menu货品拆卸", u"货品拆卸"),
        document(u"menu库存盘点", u"库存盘点"),
        document(u"menu仓库调拨", u"仓库调拨"),

        report(u"menu供应商供货汇总表", u"采购报表", u"frm供货汇总表"),
        report(u"menu供应商供货明细表", u"采购报表", u"frm供货明细表"),
        report(u"menu商品采购汇总表", u"采购报表", u"frm商品采购汇总表"),
        report(u"menu商品采购明细表", u"采购报表", u"frm商品采购明细表"),
        report(u"menu客户销售汇总表", u"销售报表", u"frm收货汇总表"),
        report(u"menu客户销售明细表", u"销售报表", u"frm收货明细表"),
        report(u"menu商品销售汇总表", u"销售报表", u"frm货品出库汇总表"),
        report(u"menu商品销售明细表", u"销售报表", u"frm货品出库明细表"),
        report(u"menu按商品", u"销售报表", u"frm货品毛利汇总"),
        report(u"menu按客户", u"销售报表", u"frm客户毛利汇总"),
        report(u"menu销售毛利明细表", u"销售报表", u"frm货品毛利明细表"),
        report(u"menu销售年度报表", u"销售报表", u"frm销售年报表"),
        report(u"menu部门生产汇总表", u"产品入库报表", u"frm部门生产汇总表"),
        report(u"menu部门生产明细表", u"产品入库报表", u"frm部门生产明细表"),
        report(u"menu产品汇总表", u"产品入库报表", u"frm产品入库汇总表"),
        report(u"menu产品明细表", u"产品入库报表", u"frm产品入库明细表"),
        report(u"menu部门领料汇总表", u"物品领用报表", u"frm部门汇总表"),
        report(u"menu部门领料明细表", u"物品领用报表", u"frm部门明细表"),
        report(u"menu领料单货品汇总表", u"物品领用报表", u"frm领用物料汇总表"),
        report(u"menu领料单货品明细表", u"物品领用报表", u"frm领用物料明细表"),
        report(u"menu货品组装汇总表", u"货品组装报表", u"frm组装汇总表"),
        report(u"menu货品组装明细表", u"货品组装报表", u"frm组装明细表"),
        report(u"menu库存汇总表", u"库存汇总报表", u"frm库存汇总表"),
        report(u"menu库存明细表", u"库存明细报表", u"frm库存明细表"),
        report(u"menu三栏式明细表", u"库存明细报表", u"frm库存明细表三栏式"),
        report(u"menu商品货位表", u"货品货位报表", u"frm商品货位表"),
        report(u"menu分仓库存表", u"分仓库存表", u"frm分仓库存表"),
        report(u"menu报警明细表", u"库存报警明细报表", u"frm库存报警表"),

        report(u"menu查找单据", nullptr, u"frm查找单据"),
        window(u"menu关于", nullptr, u"frm关于", Show::Modal, false),
        window(u"menu修改密码", nullptr, u"frm修改密码", Show::Modal, false),
        Command{s(u"menu更换操作员"), Action::ChangeUser, QString(), s(u"frm登录"), Show::Modal, false},
        tool(u"menu导航", Action::ToggleNavigation),
        tool(u"menu使用手册", Action::Help),
        tool(u"menu日期格式", Action::Regional),
        tool(u"menu日期", Action::DateTime),
        tool(u"menu计算器", Action::Calculator),
        tool(u"menu记事本", Action::TextEditor),
        tool(u"menu退出", Action::Exit),

        // The toolbar's ledger button opens the choice, which checks the right itself.
        Command{s(u"tool库存明细"), Action::LedgerChoice, QString(), s(u"frm选择明细表"), Show::Modal, false},
        tool(u"tool关闭", Action::CloseActive),
    };
    // all() exposes this same storage as a span, in this order.
    return commands;
}

// A window name paired with its caption, both UTF-16 literals so the list can be constexpr.
struct Caption {
    // Compared exactly with the name windowCaption receives; the first equal entry wins.
    const char16_t* window;
    const char16_t* caption;
};

// Captions of the windows the commands open, besides the document windows,
// whose captions the business kinds hold.
constexpr Caption kCaptions[] = {
    {u"frm来往单位", u"来往单位资料"},
    {u"frm仓库资料", u"仓库资料"},
    {u"frm计量单位", u"计量单位"},
    {u"frm货品类别", u"货品类别"},
    {u"frm部门资料", u"部门资料"},
    {u"frm货品列表", u"货品列表"},
    {u"frm公司名称", u"公司名称"},
    {u"frm修改密码", u"修改密码"},
    {u"frm关于", u"关于Velmora库管"},
    {u"frm登录", u"用户登录"},
    {u"frm选择明细表", u"库存明细表"},
    {u"frm导航", u"业务导航"},
    {u"frm库存汇总表", u"库存汇总表"},
    {u"frm库存明细表", u"库存明细表"},
    {u"frm库存明细表三栏式", u"库存明细表"},
    {u"frm商品货位表", u"库存货品货位表"},
    {u"frm分仓库存表", u"分仓库存状况表"},
    {u"frm库存报警表", u"库存报警明细表"},
    {u"frm查找单据", u"单据查找"},
    {u"frm供货汇总表", u"供应商供货汇总表"},
    {u"frm供货明细表", u"供应商供货明细表"},
    {u"frm收货汇总表", u"客户销售汇总表"},
    {u"frm收货明细表", u"客户销售明细表"},
    {u"frm客户毛利汇总", u"按客户方式毛利汇总表"},
    {u"frm销售年报表", u"销售年报表"},
    {u"frm部门汇总表", u"部门领用汇总表"},
    {u"frm部门明细表", u"部门领用明细表"},
    {u"frm部门生产汇总表", u"部门生产入库汇总表"},
    {u"frm部门生产明细表", u"部门生产入库明细表"},
    {u"frm商品采购汇总表", u"货品采购汇总表"},
    {u"frm商品采购明细表", u"货品采购明细表"},
    {u"frm货品出库汇总表", u"商品销售汇总表"},
    {u"frm货品出库明细表", u"商品销售明细表"},
    {u"frm货品毛利汇总", u"货品销售毛利汇总表"},
    {u"frm货品毛利明细表", u"商品销售毛利明细表"},
    {u"frm领用物料汇总表", u"领用物品汇总表"},
    {u"frm领用物料明细表", u"领用物品明细表"},
    {u"frm产品入库汇总表", u"产品入库汇总表"},
    {u"frm产品入库明细表", u"产品入库明细表"},
    {u"frm组装汇总表", u"货品组装汇总表"},
    {u"frm组装明细表", u"货品组装明细表"},
};

// A menu entry at the given depth; its name is also the id of the command it runs unless deeper
// entries follow it.
MenuEntry m(int depth, const char16_t* caption, const char16_t* name)
{
    return MenuEntry{depth, s(caption), s(name)};
}

// An empty name is what MenuEntry::isSeparator tests; depth places the separator in its submenu.
MenuEntry separator(int depth)
{
    return MenuEntry{depth, QString(), QString()};
}

// b(nullptr, 0, nullptr) gives a separator, because ToolbarButton::isSeparator tests for an empty
// caption.
ToolbarButton b(const char16_t* caption, int picture, const char16_t* command)
{
    return ToolbarButton{s(caption), picture, s(command)};
}

// The picture occupies (left, top, width, height) in twips and captionTop places the caption
// beneath it: Picture17 spans tops 360 to 360 + 780 = 1140, with its caption at 1200.
NavigationButton n(int page, const char16_t* control, int left, int top, int width, int height,
                   const char16_t* caption, int captionTop, const char16_t* command)
{
    return NavigationButton{page, s(control), QRect(left, top, width, height), s(caption), captionTop, s(command)};
}

} // namespace

// Span over the static command vector, valid for the rest of the program.
std::span<const Command> all()
{
    return table();
}

// Yields nullptr for any id without a command, such as the menu heading menu基本资料.
const Command* byId(const QString& id)
{
    // Built once, on first call, from the addresses of the static table's elements.
    static const QHash<QString, const Command*> index = [] {
        QHash<QString, const Command*> h;
        for (const Command& c : table())
            h.insert(c.id, &c);
        return h;
    }();
    // value() with a nullptr default returns without adding the missing key.
    return index.value(id, nullptr);
}

// Document windows are found first by form name in the kind table, so frm采购收货 gives the kind's
// caption 采购收货单; other names fall back to kCaptions.
QString windowCaption(const QString& window)
{
    if (const BusinessKind* kind = kinds::byForm(window))
        return kind->caption();
    // A linear scan with exact matching; captions need not be unique, e.g. frm库存明细表 and
    // frm库存明细表三栏式 both give 库存明细表.
    for (const Caption& c : kCaptions)
        if (window == QStringView(c.window))
            return s(c.caption);
    // Names in neither list give an empty caption.
    return QString();
}

// One static QString so callers may hold a reference; its text matches the caption kCaptions gives
// frm导航.
const QString& navigationCaption()
{
    static const QString caption = QStringLiteral("业务导航");
    return caption;
}

// An entry's submenu is the run of following entries deeper than it, ended by the next entry at
// its depth or shallower: 货品入库 at depth 1 owns the six depth-2 entries after it, and separator(1)
// ends that run.
std::span<const MenuEntry> menuTree()
{
    // Headings such as menu基本资料 and menu销售毛利汇总表 have no command in the table; they only group the
    // entries beneath them.
    static const std::vector<MenuEntry> tree{
        m(0, u"基本资料 [&L]", u"menu基本资料"),
        m(1, u"来往单位资料 [&V]", u"menu来往单位"),
        m(1, u"仓库资料 [&K]", u"menu仓库"),
        m(1, u"常用计量单位 [&J]", u"menu计量单位"),
        m(1, u"货品类别 [&G]", u"menu货品类别"),
        m(1, u"部门资料 [&D]", u"menu部门资料"),
        m(1, u"货品资料 [&W]", u"menu货品资料"),
        m(1, u"公司名称 [&N]", u"menu公司名称"),
        m(0, u"仓库管理 [M]", u"menu仓库管理"),
        m(1, u"货品入库", u"menu入库"),
        m(2, u"采购收货入库 [&V]", u"menu采购收货入库"),
        m(2, u"销售退货入库 [&R]", u"menu销售退货入库"),
        m(2, u"生产产品入库 [&D]", u"menu产品入库"),
        m(2, u"领用退回入库 [&T]", u"menu退料单"),
        m(2, u"借货入库 [&Y]", u"menu借入"),
        m(2, u"借出还入 [&G]", u"menu还货入库"),
        separator(1),
        m(1, u"货品出库", u"menu货品出库"),
        m(2, u"采购退货出库 [&U]", u"menu采购退货出库"),
        m(2, u"销售提货出库 [&I]", u"menu销售出货出库"),
        m(2, u"物品领用出库 [&L]", u"menu领料单"),
        m(2, u"借货出库 [&C]", u"menu借出"),
        m(2, u"借入还出 [&H]", u"menu还货出库"),
        separator(1),
        m(1, u"货品组装 [&Z]", u"menu产品组装"),
        m(1, u"货品拆卸 [X]", u"menu货品拆卸"),
        separator(1),
        m(1, u"库存盘点 [&K]", u"menu库存盘点"),
        m(1, u"仓库调拨 [&E]", u"menu仓库调拨"),
        m(0, u"报表 [&R]", u"menu报表"),
        m(1, u"货品采购报表", u"menu货品采购报表"),
        m(2, u"供应商供货汇总表", u"menu供应商供货汇总表"),
        m(2, u"供应商供货明细表", u"menu供应商供货明细表"),
        separator(2),
        m(2, u"采购货品汇总表", u"menu商品采购汇总表"),
        m(2, u"采购货品明细表", u"menu商品采购明细表"),
        m(1, u"货品销售报表", u"menu货品销售报表"),
        m(2, u"客户销售汇总表", u"menu客户销售汇总表"),
        m(2, u"客户销售明细表", u"menu客户销售明细表"),
        separator(2),
        m(2, u"销售货品汇总表", u"menu商品销售汇总表"),
        m(2, u"销售货品明细表", u"menu商品销售明细表"),
        separator(2),
        m(2, u"销售毛利汇总表", u"menu销售毛利汇总表"),
        m(3, u"按商品方式", u"menu按商品"),
        m(3, u"按客户方式", u"menu按客户"),
        m(2, u"销售毛利明细表", u"menu销售毛利明细表"),
        m(2, u"销售年度报表", u"menu销售年度报表"),
        m(1, u"产品入库报表", u"menu生产报表"),
        m(2, u"部门生产入库汇总表", u"menu部门生产汇总表"),
        m(2, u"部门生产入库明细表", u"menu部门生产明细表"),
        separator(2),
        m(2, u"产品入库汇总表", u"menu产品汇总表"),
        m(2, u"产品入库明细表", u"menu产品明细表"),
        m(1, u"物品领用报表", u"menu物料领用报表"),
        m(2, u"部门领用汇总表", u"menu部门领料汇总表"),
        m(2, u"部门领用明细表", u"menu部门领料明细表"),
        separator(2),
        m(2, u"领用物品汇总表", u"menu领料单货品汇总表"),
        m(2, u"领用物品明细表", u"menu领料单货品明细表"),
        m(1, u"货品组装报表", u"menu货品组装报表"),
        m(2, u"货品组装汇总表", u"menu货品组装汇总表"),
        m(2, u"货品组装明细表", u"menu货品组装明细表"),
        separator(1),
        m(1, u"仓库库存汇总表", u"menu库存汇总表"),
        m(1, u"仓库库存明细表(普通式)", u"menu库存明细表"),
        m(1, u"仓库库存明细表(三栏式)", u"menu三栏式明细表"),
        m(1, u"库存货品货位表", u"menu商品货位表"),
        m(1, u"分仓库存状况表", u"menu分仓库存表"),
        m(1, u"库存报警明细表", u"menu报警明细表"),
        m(0, u"业务查询 [&Q]", u"menu业务查询"),
        m(1, u"查找单据 [&S]", u"menu查找单据"),
        m(0, u"帮助 [&H]", u"menu帮助"),
        m(1, u"使用手册 [&C]", u"menu使用手册"),
        m(1, u"关于Velmora库管 [&A]", u"menu关于"),
        m(1, u"显示导航", u"menu导航"),
        separator(1),
        m(1, u"调整日期格式 [&F]", u"menu日期格式"),
        m(1, u"校正日期/时间 [&D]", u"menu日期"),
        m(1, u"修改密码 [&P]", u"menu修改密码"),
        separator(1),
        m(1, u"计算器 [&C]", u"menu计算器"),
        m(1, u"记事本 [&B]", u"menu记事本"),
        m(0, u"更换操作员 [&O]", u"menu更换操作员"),
        m(0, u"退出 [&X]", u"menu退出"),
    };
    return tree;
}

// Buttons run commands by id, including tool库存明细 and tool关闭, which no menu entry names.
std::span<const ToolbarButton> toolbar()
{
    // The number picks a picture from the toolbar's picture list and does not follow button order:
    // 货品资料 uses 12 while the later 更换操作员 and 关闭 use 10 and 11.
    static const std::vector<ToolbarButton> buttons{
        b(u"记事本", 1, u"menu记事本"),
        b(u"计算器", 2, u"menu计算器"),
        b(nullptr, 0, nullptr),
        b(u"显示导航", 3, u"menu导航"),
        b(nullptr, 0, nullptr),
        b(u"库存汇总", 4, u"menu库存汇总表"),
        b(u"库存明细", 5, u"tool库存明细"),
        b(u"货品货位", 6, u"menu商品货位表"),
        b(u"分仓库存", 7, u"menu分仓库存表"),
        b(u"库存报警", 8, u"menu报警明细表"),
        b(nullptr, 0, nullptr),
        b(u"货品资料", 12, u"menu货品资料"),
        b(nullptr, 0, nullptr),
        b(u"更换操作员", 10, u"menu更换操作员"),
        b(nullptr, 0, nullptr),
        b(u"关闭", 11, u"tool关闭"),
    };
    return buttons;
}

// page indexes navigationTabs, e.g. 1 is 入库登记 and 2 is 出库登记; -1 puts the button in the row under
// the pages.
std::span<const NavigationButton> navigationButtons()
{
    // Buttons in one row share a captionTop, e.g. page 1's upper row at 1095; the two 毛利 buttons
    // on page 4 lead to menu按客户 and menu按商品, in that order.
    static const std::vector<NavigationButton> buttons{
        n(0, u"Picture17", 240, 360, 825, 780, u"组装", 1200, u"menu产品组装"),
        n(0, u"Picture18", 2280, 360, 825, 795, u"拆卸", 1200, u"menu货品拆卸"),
        n(0, u"Picture19", 4320, 360, 1155, 705, u"仓库调拨", 1200, u"menu仓库调拨"),
        n(0, u"Picture20", 6360, 360, 870, 720, u"库存盘点", 1200, u"menu库存盘点"),
        n(1, u"Picture2", 135, 225, 975, 735, u"采购收货入库", 1095, u"menu采购收货入库"),
        n(1, u"Picture3", 2925, 105, 1170, 960, u"销售退货入库", 1095, u"menu销售退货入库"),
        n(1, u"Picture4", 5760, 240, 945, 570, u"生产产品入库", 1095, u"menu产品入库"),
        n(1, u"Picture5", 330, 1965, 825, 765, u"领用退回入库", 2895, u"menu退料单"),
        n(1, u"Picture7", 3045, 2055, 990, 675, u"借货入库", 2910, u"menu借入"),
        n(1, u"Picture6", 5805, 2040, 930, 675, u"借出还入", 2910, u"menu还货入库"),
        n(2, u"Picture12", 615, 225, 975, 615, u"采购退货出库", 1080, u"menu采购退货出库"),
        n(2, u"Picture13", 3405, 240, 885, 780, u"销售提货出库", 1080, u"menu销售出货出库"),
        n(2, u"Picture14", 5820, 240, 855, 810, u"领用出库", 1080, u"menu领料单"),
        n(2, u"Picture15", 675, 1755, 960, 660, u"借货出库", 2520, u"menu借出"),
        n(2, u"Picture16", 3450, 1740, 1005, 720, u"借入还出", 2520, u"menu还货出库"),
        n(3, u"Picture21", 360, 240, 780, 600, u"供应商供货汇总表", 960, u"menu供应商供货汇总表"),
        n(3, u"Picture22", 2325, 240, 780, 600, u"供货商供货明细表", 960, u"menu供应商供货明细表"),
        n(3, u"Picture23", 4275, 240, 780, 600, u"货品采购汇总表", 960, u"menu商品采购汇总表"),
        n(3, u"Picture24", 6240, 240, 780, 600, u"货品采购明细表", 960, u"menu商品采购明细表"),
        n(4, u"Picture25", 600, 360, 750, 705, u"客户销售汇总表", 1200, u"menu客户销售汇总表"),
        n(4, u"Picture26", 2475, 360, 750, 705, u"客户销售明细表", 1200, u"menu客户销售明细表"),
        n(4, u"Picture27", 4365, 360, 750, 705, u"商品销售汇总表", 1200, u"menu商品销售汇总表"),
        n(4, u"Picture28", 6240, 360, 750, 705, u"商品销售明细表", 1200, u"menu商品销售明细表"),
        n(4, u"Picture29", 600, 2160, 750, 705, u"销售毛利客户汇总表", 3000, u"menu按客户"),
        n(4, u"Picture30", 2520, 2160, 750, 705, u"销售毛利商品汇总表", 3000, u"menu按商品"),
        n(4, u"Picture31", 4320, 2160, 750, 705, u"销售毛利明细表", 3000, u"menu销售毛利明细表"),
        n(4, u"Picture32", 6240, 2160, 750, 705, u"销售年度报表", 3000, u"menu销售年度报表"),
        n(5, u"Picture33", 480, 1155, 585, 570, u"部门生产入库汇总表", 1755, u"menu部门生产汇总表"),
        n(5, u"Picture34", 2445, 1155, 585, 570, u"部门生产入库明细表", 1755, u"menu部门生产明细表"),
        n(5, u"Picture35", 4395, 1155, 585, 570, u"产品入库汇总表", 1755, u"menu产品汇总表"),
        n(5, u"Picture36", 6360, 1155, 585, 570, u"产品入库明细表", 1755, u"menu产品明细表"),
        n(5, u"Picture37", 600, 2880, 600, 555, u"部门领用汇总表", 3480, u"menu部门领料汇总表"),
        n(5, u"Picture38", 2520, 2880, 600, 555, u"部门领用明细表", 3480, u"menu部门领料明细表"),
        n(5, u"Picture39", 4440, 2880, 600, 555, u"物品领用汇总表", 3480, u"menu领料单货品汇总表"),
        n(5, u"Picture40", 6360, 2880, 600, 555, u"物品领用明细表", 3480, u"menu领料单货品明细表"),
        n(-1, u"Picture8", 2595, 5295, 780, 705, u"货品资料", 6045, u"menu货品资料"),
        n(-1, u"Picture9", 4320, 5295, 780, 600, u"来往单位资料", 6045, u"menu来往单位"),
        n(-1, u"Picture10", 6030, 5295, 750, 705, u"更换操作员", 6045, u"menu更换操作员"),
        n(-1, u"Picture11", 7710, 5295, 1005, 690, u"查找单据", 6045, u"menu查找单据"),
    };
    return buttons;
}

// Tabs come in page order, so a NavigationButton's page is an index here; the selectors stack down
// the left, their tops running from 1650 to 5685.
std::span<const NavigationTab> navigationTabs()
{
    // The deepest page bottom is 1320 + 3840 = 5160 twips, above the row of page -1 buttons at
    // 5295.
    static const std::vector<NavigationTab> tabs{
        {s(u"其它登记"), QRect(300, 1650, 1515, 360), QRect(2040, 1320, 7455, 3840)},
        {s(u"入库登记"), QRect(270, 2430, 1515, 360), QRect(2145, 1365, 7260, 3705)},
        {s(u"出库登记"), QRect(270, 3210, 1515, 360), QRect(2040, 1335, 7440, 3810)},
        {s(u"采购报表"), QRect(270, 4005, 1515, 360), QRect(2040, 1320, 7455, 3840)},
        {s(u"销售报表"), QRect(255, 4830, 1515, 360), QRect(2040, 1320, 7455, 3840)},
        {s(u"其它报表"), QRect(270, 5685, 1515, 360), QRect(2040, 1320, 7455, 3840)},
    };
    return tabs;
}

} // namespace vrmx::commands
