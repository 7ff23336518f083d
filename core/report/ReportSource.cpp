/*
 * Holds the report data source's fixed commands and runs them. command() looks a name up in the
 * list, readRows() reads every row of a select with its values bound by position, makeData() wraps
 * the rows and groups them by key fields, and run() joins the two. DataEnvironment::open() runs a
 * command and records the result under the command's name with a fresh id. Each Recordset keeps
 * that id, so closing or destroying an older one removes the entry only while it is still the one
 * it opened. dataFor() prefers an open result and otherwise runs the command anew.
 */
#include "core/report/ReportSource.h"

#include <stdexcept>

namespace vrmx::report {

namespace {

// A command with neither child name nor key fields, so its grouped() is false.
Command plain(const char16_t* name, const char16_t* sql)
{
    return Command{QString::fromUtf16(name), QString::fromUtf16(sql), QString(), {}};
}

Command shaped(const char16_t* name, const char16_t* sql, const char16_t* alias, const QStringList& by)
{
    return Command{QString::fromUtf16(name), QString::fromUtf16(sql), QString::fromUtf16(alias), by};
}

// Shared by the two document commands, which differ only in the order of their key fields.
const char16_t* const kDocumentLines = u"SELECT * FROM 库存业务货品明细查询";

} // namespace

// Built once, on the first call; the vector's order is the stored order the header promises.
const std::vector<Command>& commands()
{
    // The shaped texts' inner selects; the grouping is done by groupRows.
    static const std::vector<Command> list{
        // Groups come in the order of their first row: categories in pinyin order.
        shaped(u"CMB来往单位_分组", u"SELECT * FROM 来往单位资料 ORDER BY vrmx_pinyin_key(单位类别), rowid",
               u"CMB来往单位", {QStringLiteral("单位类别")}),
        shaped(u"货品类别分组",
               u"SELECT 货品编码, 品名规格, 货品类别, 计量单位, 库存均价, 总库存量, "
               u"vrmx_fmt2(库存均价 * 总库存量) AS 库存总金额 FROM 货品资料 "
               u"ORDER BY vrmx_pinyin_key(货品类别), vrmx_pinyin_key(货品编码)",
               u"CMB货品清单", {QStringLiteral("货品类别")}),
        shaped(u"入库单_分组", kDocumentLines, u"入库单",
               {QStringLiteral("单号"), QStringLiteral("仓库名称"), QStringLiteral("日期"), QStringLiteral("开单人"),
                QStringLiteral("对方单位"), QStringLiteral("备注")}),
        plain(u"单位汇总表", u"SELECT * FROM temp单位汇总表"),
        shaped(u"单位明细表_分组",
               u"SELECT 对方单位, 业务类型, 日期, 单号, 品名规格, 计量单位, 单价, 数量, 金额 FROM 库存业务货品明细查询",
               u"单位明细表", {QStringLiteral("对方单位")}),
        plain(u"货品汇总表", u"SELECT * FROM temp货品汇总表"),
        shaped(u"货品明细表_分组",
               u"SELECT 货品编码, 品名规格, 计量单位, 业务类型, 日期, 对方单位, 单价, 数量, 金额 FROM 库存业务货品明细查询",
               u"货品明细表", {QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("计量单位")}),
        plain(u"库存汇总表", u"SELECT * FROM temp库存汇总表"),
        shaped(u"库存明细表_分组", u"SELECT * FROM temp库存明细表", u"库存明细表",
               {QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("单位")}),
        shaped(u"货位表_分组", u"SELECT 货品编码, 品名规格, 计量单位, 仓库名称, 当前库存量 FROM 分仓期初查询",
               u"货位表", {QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("计量单位")}),
        shaped(u"分仓库存表_分组",
               u"SELECT 仓库名称, 货品编码, 品名规格, 计量单位, 当前库存量 FROM 分仓期初查询 WHERE 当前库存量 > 0",
               u"分仓库存表", {QStringLiteral("仓库名称")}),
        plain(u"报警表",
              u"SELECT 货品编码, 品名规格, 计量单位, 库存下限, 总库存量, 库存上限 FROM 货品资料 "
              u"WHERE (库存下限 IS NOT NULL OR 库存上限 IS NOT NULL) AND (总库存量 > 库存上限 OR 总库存量 < 库存下限) "
              u"ORDER BY vrmx_pinyin_key(货品类别), vrmx_pinyin_key(货品编码)"),
        shaped(u"销售单_分组", kDocumentLines, u"销售单",
               {QStringLiteral("单号"), QStringLiteral("仓库名称"), QStringLiteral("对方单位"), QStringLiteral("日期"),
                QStringLiteral("开单人"), QStringLiteral("备注")}),
        plain(u"客户毛利汇总表", u"SELECT * FROM temp客户毛利汇总表"),
        plain(u"商品毛利汇总表", u"SELECT * FROM temp商品毛利汇总表"),
        plain(u"销售年报表", u"SELECT * FROM temp销售年报表"),
        // D1 and D2 are the period; a caller that binds nothing gets no rows.
        shaped(u"商品销售毛利明细表_分组",
               u"SELECT 货品编码, 品名规格, 业务类型, 日期, 对方单位, 数量, 售价, 单价, 销售金额, 金额 "
               u"FROM 库存业务货品明细查询 WHERE 日期 BETWEEN :D1 AND :D2 "
               u"AND (业务类型 = '销售出货' OR 业务类型 = '销售退货')",
               u"商品销售毛利明细表", {QStringLiteral("货品编码"), QStringLiteral("品名规格")}),
        shaped(u"三栏明细表_分组", u"SELECT * FROM temp三栏明细表", u"三栏明细表",
               {QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("单位")}),
    };
    return list;
}

const Command& command(const QString& name)
{
    // Names are compared exactly, and the first match in list order is returned.
    for (const Command& c : commands())
        if (c.name == name)
            return c;
    throw std::invalid_argument(QStringLiteral("报表数据源没有命令“%1”").arg(name).toStdString());
}

Rowset readRows(const QString& sql, const Params& params)
{
    Query q(sql);
    // Placeholders are numbered from 1, so params[0] fills the first one, params[1] the second,
    // and so on.
    for (int i = 0; i < int(params.size()); ++i)
        q.bind(i + 1, params[i]);
    Rowset rowset;
    // The column names are read before the first next(), so a select that yields no rows still
    // gives its columns.
    const int n = q.columnCount();
    for (int c = 0; c < n; ++c)
        rowset.columns << q.columnName(c);
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << q.value(c);
        rowset.rows.push_back(std::move(row));
    }
    return rowset;
}

std::shared_ptr<const ReportData> makeData(const QString& name, Rowset rows, const QStringList& keyFields,
                                           const QString& alias)
{
    auto data = std::make_shared<ReportData>();
    data->command = name;
    data->alias = alias;
    data->by = keyFields;
    data->rows = std::move(rows);
    // With no key fields, groups stays empty, which matches ReportData::grouped() being false.
    if (!keyFields.isEmpty())
        data->groups = groupRows(data->rows, keyFields);
    return data;
}

std::shared_ptr<const ReportData> run(const Command& c, const QString& replacement, const Params& params)
{
    // An empty replacement means the command's own text; the params are bound to whichever text
    // runs.
    return makeData(c.name, readRows(replacement.isEmpty() ? c.sql : replacement, params), c.by, c.alias);
}

Recordset::Recordset(Recordset&& other) noexcept
    : m_env(std::exchange(other.m_env, nullptr)), m_command(std::move(other.m_command)),
      m_id(other.m_id), m_data(std::move(other.m_data))
{
}

Recordset& Recordset::operator=(Recordset&& other) noexcept
{
    if (this != &other) {
        // This one's own entry is released before it takes over the other's, so no open result is
        // left without an owner.
        close();
        m_env = std::exchange(other.m_env, nullptr);
        m_command = std::move(other.m_command);
        m_id = other.m_id;
        m_data = std::move(other.m_data);
    }
    return *this;
}

Recordset::~Recordset()
{
    close();
}

bool Recordset::isOpen() const
{
    if (!m_env)
        return false;
    // Example: open("X") gives id 1, and a second open("X") replaces the entry with id 2. The
    // first Recordset then sees 1 ≠ 2, reports closed, and its close() leaves the second's entry
    // alone.
    auto it = m_env->m_open.constFind(m_command);
    return it != m_env->m_open.constEnd() && it->id == m_id;
}

void Recordset::close()
{
    if (isOpen())
        m_env->m_open.remove(m_command);
    // With m_env null, a second close() or the destructor finds nothing open and changes nothing.
    m_env = nullptr;
}

Recordset DataEnvironment::open(const QString& name, const QString& replacement, const Params& params)
{
    const Command& c = command(name);
    // A failed run leaves nothing open.
    m_open.remove(name);
    Recordset rs;
    rs.m_data = run(c, replacement, params);
    rs.m_env = this;
    rs.m_command = name;
    // Ids only grow, starting at 1, so no earlier Recordset of this environment can hold the new
    // one's id.
    rs.m_id = ++m_nextId;
    // insert() overwrites any entry for the name, and the Recordset and the environment share the
    // same data.
    m_open.insert(name, Opened{rs.m_id, rs.m_data});
    return rs;
}

bool DataEnvironment::isOpen(const QString& name) const
{
    return m_open.contains(name);
}

std::shared_ptr<const ReportData> DataEnvironment::dataFor(const QString& name) const
{
    auto it = m_open.constFind(name);
    if (it != m_open.constEnd())
        return it->data;
    // A command that is not open is run each time with its own text and no params, and the result
    // is not kept. An unknown name throws from command().
    return run(command(name));
}

void DataEnvironment::closeAll()
{
    m_open.clear();
}

DataEnvironment& DE1()
{
    // Each environment is created on first use and lasts until the program ends.
    static DataEnvironment de;
    return de;
}

DataEnvironment& DE2()
{
    static DataEnvironment de;
    return de;
}

DataEnvironment& environment(Source source)
{
    // Any value other than Source::DE1 selects DE2.
    return source == Source::DE1 ? DE1() : DE2();
}

void Set报表连接()
{
    // Both sources read through Database::instance(), where the work tables
    // of this connection live; all there is to do is to start afresh.
    DE1().closeAll();
    DE2().closeAll();
}

} // namespace vrmx::report
