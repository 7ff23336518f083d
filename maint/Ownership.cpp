#include "maint/Ownership.h"

#include <algorithm>

namespace vrmx::maint {

RowJudge::RowJudge(const FilePages& pages, std::vector<Index> indexes)
    : m_pages(pages)
    , m_indexes(std::move(indexes))
    , m_keys(m_indexes.size())
{
}

RowJudge::Keys* RowJudge::keys(size_t index) const
{
    std::optional<std::optional<Keys>>& slot = m_keys[index];
    if (!slot) {
        slot.emplace();
        if (std::optional<std::vector<FilePages::IndexKey>> read = m_pages.indexKeys(m_indexes[index].root))
            slot->emplace(Keys { std::move(*read), {}, 0 });
    }
    return *slot ? &**slot : nullptr;
}

RowJudge::Verdict RowJudge::verdict(const FilePages::Row& row) const
{
    return verdict(row, m_indexes.size());
}

bool RowJudge::holds(const FilePages::Row& row) const
{
    return verdict(row, 1) == Verdict::Named;
}

RowJudge::Verdict RowJudge::verdict(const FilePages::Row& row, size_t last) const
{
    bool judged = false;
    bool moved = false;
    for (size_t i = 0; i < m_indexes.size() && (!judged || i < last); ++i) {
        const QList<int>& positions = m_indexes[i].positions;
        // A record written before a column of the index was added holds no
        // value of it to match.
        if (std::any_of(positions.begin(), positions.end(), [&](int p) { return p >= row.values.size(); }))
            continue;
        Keys* k = keys(i);
        if (!k)
            continue;
        judged = true;
        const quint64 hash = FilePages::keyHash(row, positions);
        const std::vector<FilePages::IndexKey>& v = k->byRowid;
        size_t at = k->hint;
        if (at >= v.size() || v[at].rowid != row.rowid || (at > 0 && v[at - 1].rowid == row.rowid))
            at = size_t(std::lower_bound(v.begin(), v.end(), FilePages::IndexKey { row.rowid, 0 }) - v.begin());
        for (size_t e = at; e < v.size() && v[e].rowid == row.rowid; ++e)
            if (v[e].hash == hash) {
                k->hint = e + 1;
                return Verdict::Named;
            }
        if (!moved) {
            if (k->hashes.empty()) {
                k->hashes.reserve(v.size());
                for (const FilePages::IndexKey& key : v)
                    k->hashes.push_back(key.hash);
                std::sort(k->hashes.begin(), k->hashes.end());
            }
            moved = std::binary_search(k->hashes.begin(), k->hashes.end(), hash);
        }
    }
    if (!judged)
        return Verdict::Unknown;
    return moved ? Verdict::Moved : Verdict::Foreign;
}

RowJudge::Verdict RowJudge::leaf(const QByteArray& bytes, const std::vector<TableCell>& cells, int sample) const
{
    const size_t n = cells.size();
    const size_t asked = sample <= 0 || n <= size_t(sample) ? n : size_t(sample);
    int theirs = 0;
    int foreign = 0;
    for (size_t i = 0; i < asked; ++i) {
        // Spread over the leaf: its first, its last and between.
        const size_t at = asked == n ? i : (asked == 1 ? 0 : i * (n - 1) / (asked - 1));
        const std::optional<FilePages::Row> row = m_pages.row(bytes, cells[at]);
        if (!row)
            continue;
        switch (verdict(*row)) {
        case Verdict::Named:
        case Verdict::Moved:
            ++theirs;
            break;
        case Verdict::Foreign:
            ++foreign;
            break;
        case Verdict::Unknown:
            return Verdict::Unknown;
        }
    }
    if (foreign > theirs)
        return Verdict::Foreign;
    return theirs > 0 ? Verdict::Named : Verdict::Unknown;
}

std::optional<qint64> RowJudge::rows() const
{
    for (size_t i = 0; i < m_indexes.size(); ++i)
        if (const Keys* k = keys(i))
            return qint64(k->byRowid.size());
    return std::nullopt;
}

Ownership::Ownership(FilePages& pages, const QList<SchemaEntry>& entries, std::vector<Table> tables)
    : m_pages(pages)
    , m_entries(entries)
    , m_tables(std::move(tables))
    , m_conflicted(size_t(entries.size()), false)
    , m_judges(m_tables.size())
{
    // The master table's pages are its own: the entries were read from them.
    const int master = int(entries.size());
    std::vector<std::vector<int>> claims(size_t(pages.pageCount()) + 1);
    for (quint32 page : pages.treePages(1).pages)
        claims[page].push_back(master);
    for (int e = 0; e < int(entries.size()); ++e) {
        const quint32 root = entries.at(e).rootPage;
        if (root == 0)
            continue;
        if (root > pages.pageCount()) {
            m_conflicted[size_t(e)] = true;
            continue;
        }
        const FilePages::Tree tree = pages.treePages(root);
        // A page reached twice, or one that is no page of a tree: the
        // engine would read on through a damaged pointer.
        if (!tree.complete)
            m_conflicted[size_t(e)] = true;
        for (quint32 page : tree.pages)
            claims[page].push_back(e);
    }
    const auto isIndex = [&](int e) { return e < master && entries.at(e).type == QLatin1String("index"); };
    const auto conflict = [&](int e) {
        if (e < master)
            m_conflicted[size_t(e)] = true;
    };
    if (const std::optional<std::vector<quint32>> free = pages.freePages()) {
        for (quint32 page : *free) {
            std::for_each(claims[page].begin(), claims[page].end(), conflict);
            claims[page].clear();
        }
        pages.markFree(*free);
    }
    // An index that shares a page with another tree judges no row: settled
    // before any table's page, which its table's judge may decide.
    for (const std::vector<int>& claimants : claims)
        if (claimants.size() > 1)
            for (int e : claimants)
                if (isIndex(e))
                    conflict(e);
    for (quint32 page = 1; page < claims.size(); ++page) {
        const std::vector<int>& claimants = claims[page];
        if (claimants.empty())
            continue;
        const int owner = claimants.size() == 1 ? claimants.front() : ownerAmong(page, claimants);
        for (int e : claimants)
            if (e != owner)
                conflict(e);
        pages.setOwner(page, owner);
    }
}

const Ownership::Table* Ownership::tableOf(int entry) const
{
    const auto it = std::find_if(m_tables.begin(), m_tables.end(), [&](const Table& t) { return t.entry == entry; });
    return it == m_tables.end() ? nullptr : &*it;
}

int Ownership::ownerAmong(quint32 page, const std::vector<int>& claimants)
{
    const int master = int(m_entries.size());
    if (std::find(claimants.begin(), claimants.end(), master) != claimants.end())
        return master;
    // A table's page to a table, an index's to an index.
    const std::optional<bool> tablePage = m_pages.isTablePage(page);
    if (!tablePage)
        return FilePages::NoTree;
    std::vector<int> candidates;
    for (int e : claimants)
        if ((m_entries.at(e).type == QLatin1String("table")) == *tablePage)
            candidates.push_back(e);
    if (candidates.size() == 1)
        return candidates.front();
    if (candidates.empty() || !*tablePage)
        return FilePages::NoTree;

    // Among tables: those whose shape the records of the page's first leaf
    // fit, then those whose indexes name the rows.
    const std::optional<quint32> leaf = m_pages.firstLeaf(page);
    if (!leaf)
        return FilePages::NoTree;
    const QByteArray bytes = m_pages.page(*leaf);
    std::vector<std::pair<int, std::vector<TableCell>>> fitting;
    for (int e : candidates) {
        const Table* table = tableOf(e);
        if (!table)
            continue;
        int parsed = 0;
        std::vector<TableCell> cells = m_pages.leafCells(bytes, *leaf, table->shape, &parsed);
        if (!cells.empty() && cells.size() * 2 > size_t(parsed))
            fitting.emplace_back(e, std::move(cells));
    }
    if (fitting.size() == 1)
        return fitting.front().first;
    std::vector<int> named;
    std::vector<int> possible;
    for (const auto& [e, cells] : fitting) {
        const RowJudge::Verdict verdict = judge(e).leaf(bytes, cells, 0);
        if (verdict == RowJudge::Verdict::Named)
            named.push_back(e);
        if (verdict != RowJudge::Verdict::Foreign)
            possible.push_back(e);
    }
    if (named.size() == 1)
        return named.front();
    if (named.empty() && possible.size() == 1)
        return possible.front();
    return FilePages::NoTree;
}

const RowJudge& Ownership::judge(int entry) const
{
    const Table* table = tableOf(entry);
    Q_ASSERT(table);
    std::unique_ptr<RowJudge>& judge = m_judges[size_t(table - m_tables.data())];
    if (!judge) {
        std::vector<RowJudge::Index> indexes;
        for (const auto& [index, positions] : table->indexes)
            if (!m_conflicted.at(size_t(index)) && m_entries.at(index).rootPage > 0)
                indexes.push_back({ m_entries.at(index).rootPage, positions });
        std::stable_sort(indexes.begin(), indexes.end(),
            [](const RowJudge::Index& a, const RowJudge::Index& b) { return a.positions.size() > b.positions.size(); });
        judge = std::make_unique<RowJudge>(m_pages, std::move(indexes));
    }
    return *judge;
}

FilePages::LeafCheck Ownership::leafCheck(int entry) const
{
    return [this, entry](const QByteArray& bytes, const std::vector<TableCell>& cells) {
        return judge(entry).leaf(bytes, cells) != RowJudge::Verdict::Foreign;
    };
}

} // namespace vrmx::maint
