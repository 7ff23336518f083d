#include "maint/Ownership.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <limits>
#include <set>

namespace vrmx::maint {

namespace {

using Gap = TableWalk::Gap;

bool inAny(const QList<Gap>& gaps, qint64 rowid)
{
    return std::any_of(gaps.begin(), gaps.end(), [&](const Gap& g) { return g.contains(rowid); });
}

} // namespace

// ----------------------------------------------------------------------------
// An index judged against its table's rows.

IndexJudgement judgeIndex(const std::vector<std::pair<qint64, quint64>>& rows,
    const std::vector<FilePages::IndexKey>& entries, const QList<Gap>& gaps)
{
    IndexJudgement out;
    out.entries = qint64(entries.size());
    // A row holding no value of a key column (written before the column
    // was added) is not judged, nor the entry under its rowid.
    QSet<qint64> unjudged;
    for (const auto& [rowid, hash] : rows)
        if (hash == 0)
            unjudged.insert(rowid);
    std::vector<std::pair<quint64, qint64>> freeEntries; // unmatched entries: hash, rowid
    std::vector<size_t> unmatched; // the rows no entry matches, by their place in `rows`
    size_t compared = 0;
    size_t r = 0;
    size_t e = 0;
    std::vector<quint64> entryHashes;
    std::vector<bool> entryMatched;
    while (r < rows.size() || e < entries.size()) {
        const qint64 rowid = r < rows.size() && (e >= entries.size() || rows[r].first <= entries[e].rowid)
            ? rows[r].first
            : entries[e].rowid;
        const size_t rowsFrom = r;
        while (r < rows.size() && rows[r].first == rowid)
            ++r;
        entryHashes.clear();
        while (e < entries.size() && entries[e].rowid == rowid)
            entryHashes.push_back(entries[e++].hash);
        if (unjudged.contains(rowid))
            continue;
        entryMatched.assign(entryHashes.size(), false);
        for (size_t i = rowsFrom; i < r; ++i) {
            ++compared;
            bool matched = false;
            for (size_t k = 0; k < entryHashes.size() && !matched; ++k)
                if (!entryMatched[k] && entryHashes[k] == rows[i].second)
                    entryMatched[k] = matched = true;
            if (!matched) {
                out.rowsUnmatched.push_back(rowid);
                unmatched.push_back(i);
            }
        }
        for (size_t k = 0; k < entryHashes.size(); ++k) {
            if (entryMatched[k])
                continue;
            freeEntries.emplace_back(entryHashes[k], rowid);
            // An entry whose rowid a row holds disagrees with it, gap or none.
            (rowsFrom == r && inAny(gaps, rowid) ? out.entriesInGaps : out.entriesUnmatched).push_back(rowid);
        }
    }
    // A row whose key an unmatched entry alone holds, under a rowid no row
    // holds: its rowid was damaged.
    if (!out.rowsUnmatched.empty() && !freeEntries.empty()) {
        std::sort(freeEntries.begin(), freeEntries.end());
        // Of a row alone under its rowid: two rows that claim one are
        // placed by who names which (placeRows()).
        QSet<qint64> claimedTwice;
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            if (rows[i + 1].first == rows[i].first)
                claimedTwice.insert(rows[i].first);
        const auto held = [&](qint64 rowid) {
            return std::binary_search(rows.begin(), rows.end(), std::pair<qint64, quint64> { rowid, 0 },
                [](const auto& a, const auto& b) { return a.first < b.first; });
        };
        for (size_t i : unmatched) {
            const auto& [rowid, hash] = rows[i];
            const auto from = std::lower_bound(freeEntries.begin(), freeEntries.end(),
                std::pair<quint64, qint64> { hash, std::numeric_limits<qint64>::min() });
            if (from == freeEntries.end() || from->first != hash
                || (from + 1 != freeEntries.end() && (from + 1)->first == hash) || held(from->second))
                continue;
            // A row that another claims its rowid with goes to the entry's
            // rowid when it is placed; one alone is moved.
            if (claimedTwice.contains(rowid))
                out.placedElsewhere.push_back({ rowid, hash, from->second });
            else
                out.moves.emplace(rowid, from->second);
        }
    }
    QSet<qint64> movedTo;
    for (const IndexJudgement::Elsewhere& e : out.placedElsewhere)
        movedTo.insert(e.to);
    for (const auto& [from, to] : out.moves)
        movedTo.insert(to);
    const size_t unmatchedRows = out.rowsUnmatched.size() - out.moves.size() - size_t(out.placedElsewhere.size());
    const size_t unmatchedEntries = size_t(std::count_if(out.entriesUnmatched.begin(), out.entriesUnmatched.end(),
        [&](qint64 rowid) { return !movedTo.contains(rowid); }));
    using Verdict = IndexJudgement::Verdict;
    if (unmatchedRows == 0 && unmatchedEntries == 0)
        out.verdict = Verdict::Witness;
    else if (compared > 0 && (compared - unmatchedRows) * 2 > compared)
        out.verdict = Verdict::Stale;
    else
        out.verdict = Verdict::Other;
    return out;
}

// ----------------------------------------------------------------------------
// What a table's judged indexes say.

Witness::Witness(std::vector<IndexJudgement> judged, std::vector<Entries> entries)
    : m_judged(std::move(judged))
    , m_entries(std::move(entries))
    , m_keys(m_judged.size())
{
    for (size_t i = 0; i < m_judged.size(); ++i) {
        if (m_judged[i].verdict != IndexJudgement::Verdict::Witness || !m_entries[i])
            continue;
        Keys keys;
        keys.byRowid = &*m_entries[i];
        m_keys[i] = std::move(keys);
    }
}

bool Witness::any() const
{
    return std::any_of(m_keys.begin(), m_keys.end(), [](const auto& k) { return k.has_value(); });
}

Witness::Says Witness::says(const RowKeys& row, qint64* to) const
{
    bool asked = false;
    bool here = false;
    std::optional<qint64> elsewhere;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (!m_keys[i] || i >= row.keys.size() || row.keys[i] == 0)
            continue;
        asked = true;
        const Keys& k = *m_keys[i];
        const std::vector<FilePages::IndexKey>& v = *k.byRowid;
        size_t at = k.hint;
        if (at >= v.size() || v[at].rowid != row.rowid || (at > 0 && v[at - 1].rowid == row.rowid))
            at = size_t(std::lower_bound(v.begin(), v.end(), FilePages::IndexKey { row.rowid, 0 }) - v.begin());
        bool named = false;
        for (size_t e = at; e < v.size() && v[e].rowid == row.rowid && !named; ++e)
            if (v[e].hash == row.keys[i]) {
                named = true;
                k.hint = e + 1;
            }
        if (named) {
            here = true;
            continue;
        }
        if (!k.rowidOf) {
            // A key held under one rowid alone tells where a row of it belongs.
            k.rowidOf.emplace();
            k.rowidOf->reserve(v.size());
            for (const FilePages::IndexKey& key : v) {
                const auto [it, added] = k.rowidOf->try_emplace(key.hash, key.rowid);
                if (!added)
                    it->second = std::numeric_limits<qint64>::min();
            }
        }
        const auto held = k.rowidOf->find(row.keys[i]);
        if (held == k.rowidOf->end() || held->second == std::numeric_limits<qint64>::min()
            || (elsewhere && *elsewhere != held->second))
            return Says::Foreign;
        elsewhere = held->second;
    }
    if (!asked)
        return Says::Unknown;
    if (!elsewhere)
        return Says::Named;
    // One witness names it under its rowid, another under another.
    if (here)
        return Says::Foreign;
    if (to)
        *to = *elsewhere;
    return Says::Moved;
}

std::optional<qint64> Witness::elsewhere(const RowKeys& row) const
{
    std::optional<qint64> to;
    for (size_t i = 0; i < m_judged.size(); ++i) {
        const IndexJudgement& j = m_judged[i];
        if (j.verdict == IndexJudgement::Verdict::Unread || j.verdict == IndexJudgement::Verdict::Other)
            continue;
        if (i >= row.keys.size() || row.keys[i] == 0)
            continue;
        const auto it = std::find_if(j.placedElsewhere.begin(), j.placedElsewhere.end(),
            [&](const IndexJudgement::Elsewhere& e) { return e.rowid == row.rowid && e.key == row.keys[i]; });
        if (it == j.placedElsewhere.end() || (to && *to != it->to))
            return std::nullopt;
        to = it->to;
    }
    return to;
}

std::optional<std::vector<qint64>> Witness::lostInGaps() const
{
    QSet<qint64> movedTo;
    for (const auto& [from, to] : moves())
        movedTo.insert(to);
    for (const IndexJudgement& j : m_judged)
        if (j.verdict == IndexJudgement::Verdict::Witness || j.verdict == IndexJudgement::Verdict::Stale) {
            std::vector<qint64> lost;
            for (qint64 rowid : j.entriesInGaps)
                if (!movedTo.contains(rowid))
                    lost.push_back(rowid);
            return lost;
        }
    return std::nullopt;
}

std::unordered_map<qint64, qint64> Witness::moves() const
{
    std::unordered_map<qint64, qint64> out;
    std::unordered_map<qint64, bool> refused;
    bool first = true;
    for (const IndexJudgement& j : m_judged) {
        if (j.verdict == IndexJudgement::Verdict::Unread || j.verdict == IndexJudgement::Verdict::Other)
            continue;
        // Every index that reads and mostly agrees must give the same rowid.
        if (first) {
            out = j.moves;
            first = false;
            continue;
        }
        for (auto it = out.begin(); it != out.end();) {
            const auto same = j.moves.find(it->first);
            it = same != j.moves.end() && same->second == it->second ? std::next(it) : out.erase(it);
        }
    }
    return out;
}

std::vector<qint64> Witness::staleRows() const
{
    const std::unordered_map<qint64, qint64> moved = moves();
    std::vector<qint64> out;
    for (const IndexJudgement& j : m_judged)
        if (j.verdict == IndexJudgement::Verdict::Stale)
            for (qint64 rowid : j.rowsUnmatched)
                if (!moved.contains(rowid))
                    out.push_back(rowid);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<qint64> Witness::staleEntries() const
{
    QSet<qint64> movedTo;
    for (const auto& [from, to] : moves())
        movedTo.insert(to);
    std::vector<qint64> out;
    for (const IndexJudgement& j : m_judged)
        if (j.verdict == IndexJudgement::Verdict::Stale)
            for (qint64 rowid : j.entriesUnmatched)
                if (!movedTo.contains(rowid))
                    out.push_back(rowid);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ----------------------------------------------------------------------------
// The pages given to the trees.

struct Ownership::State {
    std::vector<std::optional<TableWalk>> walks; // per entry, made where first asked
    std::unordered_map<int, Witness::Entries> indexEntries; // per index entry, read where first asked
    std::vector<std::unique_ptr<Witness>> witnesses; // per entry
    std::vector<std::vector<TableCell>> found; // per entry
    std::set<int> walking; // the entries whose walks are being made
    bool placed = false;
    bool orphanLost = false;
};

Ownership::Ownership(FilePages& pages, const QList<SchemaEntry>& entries, std::vector<Table> tables)
    : m_pages(pages)
    , m_entries(entries)
    , m_tables(std::move(tables))
    , m_conflicted(size_t(entries.size()), false)
    , m_state(std::make_unique<State>())
{
    m_state->walks.resize(size_t(entries.size()));
    m_state->witnesses.resize(size_t(entries.size()));
    m_state->found.resize(size_t(entries.size()));

    // Each tree's claims: the pages it reaches, with their bounds. The
    // master table's pages are its own: the entries were read from them
    // (those its tree reaches of another table's are that table's, and its
    // leaves no longer reached are its).
    const int master = int(entries.size());
    using Claim = std::pair<int, Gap>;
    std::vector<std::vector<Claim>> claims(size_t(pages.pageCount()) + 1);
    for (quint32 page : pages.masterPages().pages)
        claims[page].push_back({ master, {} });
    for (int e = 0; e < int(entries.size()); ++e) {
        // A definition that could not be read names no table: the pages
        // under its root are sought as leaves no tree reaches.
        const quint32 root = entries.at(e).source == SchemaEntry::Source::None ? 0 : entries.at(e).rootPage;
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
        for (size_t i = 0; i < tree.pages.size(); ++i)
            claims[tree.pages[i]].push_back({ e, tree.bounds[i] });
    }
    const auto conflict = [&](int e) {
        if (e >= 0 && e < master)
            m_conflicted[size_t(e)] = true;
    };
    if (const std::optional<std::vector<quint32>> free = pages.freePages()) {
        for (quint32 page : *free) {
            for (const Claim& c : claims[page])
                conflict(c.first);
            claims[page].clear();
        }
        pages.markFree(*free);
    }
    const auto isTable = [&](int e) { return e < master && entries.at(e).type == QLatin1String("table"); };

    // A leaf whose bytes another leaf holds too: the two taken as one
    // page that their trees reach, each through its own slot.
    std::vector<std::vector<quint32>> copies; // groups of pages, each reached by a tree
    {
        std::vector<bool> grouped(claims.size(), false);
        for (quint32 page = 2; page < claims.size(); ++page) {
            if (grouped[page] || claims[page].empty() || pages.kindOf(page) != FilePages::Kind::TableLeaf)
                continue;
            std::vector<quint32> group { page };
            for (quint32 other : pages.copiesOf(page))
                if (!claims[other].empty() && !grouped[other])
                    group.push_back(other);
            if (group.size() < 2)
                continue;
            for (quint32 p : group)
                grouped[p] = true;
            copies.push_back(std::move(group));
        }
    }

    // The pages one tree reaches are its own; those several reach are
    // decided once every other page is given, so that a witness judged
    // for the decision reads its table without them.
    std::vector<quint32> contested;
    for (quint32 page = 1; page < claims.size(); ++page) {
        const std::vector<Claim>& c = claims[page];
        if (c.empty())
            continue;
        if (c.size() == 1) {
            pages.setOwner(page, c.front().first);
        } else {
            contested.push_back(page);
            pages.setOwner(page, FilePages::NoTree);
        }
    }
    for (const std::vector<quint32>& group : copies)
        for (quint32 page : group)
            pages.setOwner(page, FilePages::NoTree);

    std::vector<std::pair<quint32, int>> decided;
    for (quint32 page : contested) {
        const int owner = ownerAmong(page, claims[page]);
        for (const Claim& c : claims[page])
            if (c.first != owner)
                conflict(c.first);
        decided.emplace_back(page, owner);
    }
    for (const std::vector<quint32>& group : copies) {
        std::vector<Claim> all;
        for (quint32 page : group)
            all.insert(all.end(), claims[page].begin(), claims[page].end());
        const int owner = ownerAmong(group.front(), all);
        for (quint32 page : group) {
            // Nothing tells the copy from the page it copies: each stays
            // with its own tree.
            if (owner == FilePages::NoTree) {
                decided.emplace_back(page, claims[page].size() == 1 ? claims[page].front().first : FilePages::NoTree);
                continue;
            }
            for (const Claim& c : claims[page])
                if (c.first != owner)
                    conflict(c.first);
            // The copy's slot is a gap of its tree; the page itself is the
            // owner's content, which its own page holds.
            decided.emplace_back(page, owner);
        }
    }
    for (const auto& [page, owner] : decided)
        pages.setOwner(page, owner);

    // A page of a tree that is none (its parent told it a leaf, unread), a
    // table's leaf whose rows stand outside its parent's bounds or out of
    // order, or one that holds a broken overflow chain: the engine would
    // fail on it, or copy it as it is.
    for (quint32 page = 2; page < claims.size(); ++page)
        for (const Claim& c : claims[page]) {
            if (pages.kindOf(page) == FilePages::Kind::Other)
                conflict(c.first);
            if (!isTable(c.first) || pages.kindOf(page) != FilePages::Kind::TableLeaf)
                continue;
            const std::optional<std::pair<qint64, qint64>> range = pages.rowidRange(page);
            if (range && (range->first <= c.second.after || range->second > c.second.upTo))
                conflict(c.first);
        }
    for (const std::vector<quint32>* leaves : { &pages.leavesWithBrokenChains(), &pages.leavesOutOfOrder() })
        for (quint32 leaf : *leaves)
            if (leaf < claims.size())
                for (const Claim& c : claims[leaf])
                    conflict(c.first);

    // Walks and witnesses made for the decisions saw the contested pages
    // as no tree's.
    for (auto& walk : m_state->walks)
        walk.reset();
    for (auto& witness : m_state->witnesses)
        witness.reset();
}

Ownership::~Ownership() = default;

const Ownership::Table* Ownership::tableOf(int entry) const
{
    const auto it = std::find_if(m_tables.begin(), m_tables.end(), [&](const Table& t) { return t.entry == entry; });
    return it == m_tables.end() ? nullptr : &*it;
}

int Ownership::ownerAmong(quint32 page, const std::vector<std::pair<int, Gap>>& claims)
{
    const int master = int(m_entries.size());
    if (std::any_of(claims.begin(), claims.end(), [&](const auto& c) { return c.first == master; }))
        return master;
    // A table's page to a table, an index's to an index.
    const FilePages::Kind kind = m_pages.kindOf(page);
    if (kind == FilePages::Kind::Other)
        return FilePages::NoTree;
    const bool tablePage = kind == FilePages::Kind::TableLeaf || kind == FilePages::Kind::TableInner;
    std::vector<std::pair<int, Gap>> candidates;
    for (const auto& c : claims)
        if ((m_entries.at(c.first).type == QLatin1String("table")) == tablePage)
            candidates.push_back(c);
    if (candidates.size() == 1)
        return candidates.front().first;
    if (candidates.empty() || !tablePage)
        return FilePages::NoTree;

    // Among tables: those whose shape the records of the page's first leaf
    // fit and whose parent's bounds they fit, then the one whose witness
    // names them where no other's does.
    const std::optional<quint32> leaf = m_pages.firstLeaf(page);
    if (!leaf)
        return FilePages::NoTree;
    const QByteArray bytes = m_pages.page(*leaf);
    std::vector<std::pair<int, Fit>> fitting;
    for (const auto& [e, bounds] : candidates) {
        if (!tableOf(e))
            continue;
        Fit fit = fitOf(*leaf, bytes, e, { bounds });
        if (fit.shape && fit.inSlots * 2 > fit.fitting)
            fitting.emplace_back(e, std::move(fit));
    }
    if (fitting.size() == 1)
        return fitting.front().first;
    std::vector<int> named;
    std::vector<int> open;
    for (const auto& [e, fit] : fitting) {
        if (fit.named * 2 > fit.inSlots)
            named.push_back(e);
        if (fit.contradicted * 2 <= fit.inSlots)
            open.push_back(e);
    }
    if (named.size() == 1)
        return named.front();
    if (named.empty() && open.size() == 1)
        return open.front();
    return FilePages::NoTree;
}

Ownership::Fit Ownership::fitOf(quint32 leaf, const QByteArray& bytes, int entry, const QList<Gap>& ranges) const
{
    Fit fit;
    const Table* table = tableOf(entry);
    if (!table)
        return fit;
    int parsed = 0;
    std::vector<TableCell> cells = m_pages.leafCells(bytes, leaf, table->shape, &parsed);
    fit.shape = !cells.empty() && cells.size() * 2 > size_t(parsed);
    fit.fitting = cells.size();
    if (!fit.shape)
        return fit;
    // The table's witness is judged where a leaf may be its alone.
    const Witness* judge = nullptr;
    for (const TableCell& cell : cells) {
        if (!inAny(ranges, cell.rowid))
            continue;
        ++fit.inSlots;
        fit.score += cell.values == table->shape.columns ? 2 : 1;
        if (!judge)
            judge = &witness(entry);
        if (judge->any())
            if (const std::optional<FilePages::Row> row = m_pages.row(bytes, cell)) {
                const Witness::Says says = judge->says(keysOf(entry, *row));
                if (says == Witness::Says::Named)
                    ++fit.named;
                else if (says == Witness::Says::Foreign)
                    ++fit.contradicted;
            }
        fit.cells.push_back(cell);
    }
    return fit;
}

const TableWalk& Ownership::walk(int entry) const
{
    std::optional<TableWalk>& walk = m_state->walks.at(size_t(entry));
    if (!walk) {
        const Table* table = tableOf(entry);
        const quint32 root = m_entries.at(entry).rootPage;
        if (!table || root == 0) {
            walk.emplace();
            walk->complete = false;
            walk->gaps << Gap { std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() };
        } else {
            walk = m_pages.walkTable(root, table->shape, entry);
            m_state->walking.insert(entry);
            const auto done = qScopeGuard([&] { m_state->walking.erase(entry); });
            // A leaf of this tree alone whose rows stand outside its slot:
            // its rows are the table's, kept and named, where no other
            // table's index names them.
            for (quint32 leaf : walk->misplaced) {
                const QByteArray bytes = m_pages.page(leaf);
                if (namedElsewhere(leaf, bytes, entry))
                    continue;
                for (const TableCell& cell : m_pages.leafCells(bytes, leaf, table->shape)) {
                    walk->cells.push_back(cell);
                    walk->misplacedRows.push_back(cell.rowid);
                }
            }
        }
    }
    return *walk;
}

RowKeys Ownership::keysOf(int entry, const FilePages::Row& row) const
{
    RowKeys keys { row.rowid, {} };
    const Table* table = tableOf(entry);
    if (!table)
        return keys;
    keys.keys.reserve(size_t(table->indexes.size()));
    for (const auto& [index, positions] : table->indexes) {
        const bool held = std::all_of(positions.begin(), positions.end(), [&](int p) { return p < row.values.size(); });
        keys.keys.push_back(held ? FilePages::keyHash(row, positions) : 0);
    }
    return keys;
}

std::vector<RowKeys> Ownership::rowsOfWalk(int entry, const TableWalk& walk) const
{
    std::vector<RowKeys> rows;
    rows.reserve(walk.cells.size());
    quint32 at = 0;
    QByteArray bytes;
    for (const TableCell& cell : walk.cells) {
        if (cell.page != at) {
            at = cell.page;
            bytes = m_pages.page(at);
        }
        if (const std::optional<FilePages::Row> row = m_pages.row(bytes, cell))
            rows.push_back(keysOf(entry, *row));
    }
    return rows;
}

const Witness& Ownership::witness(int entry) const
{
    if (!m_state->witnesses.at(size_t(entry))) {
        const TableWalk& w = walk(entry);
        judged(entry, rowsOfWalk(entry, w), w.gaps);
    }
    return *m_state->witnesses.at(size_t(entry));
}

const Witness& Ownership::judge(int entry, std::vector<RowKeys> rows, const QList<Gap>& gaps)
{
    return judged(entry, std::move(rows), gaps);
}

const Witness& Ownership::judged(int entry, std::vector<RowKeys> rows, const QList<Gap>& gaps) const
{
    const Table* table = tableOf(entry);
    std::vector<IndexJudgement> judged;
    std::vector<Witness::Entries> read;
    if (table) {
        std::sort(rows.begin(), rows.end(), [](const RowKeys& a, const RowKeys& b) { return a.rowid < b.rowid; });
        for (qsizetype i = 0; i < table->indexes.size(); ++i) {
            const int index = table->indexes.at(i).first;
            const quint32 root = m_entries.at(index).rootPage;
            // Each index's pages read once, whoever asks.
            auto [cached, added] = m_state->indexEntries.try_emplace(index);
            if (added && !m_conflicted.at(size_t(index)) && root > 0)
                if (std::optional<std::vector<FilePages::IndexKey>> keys = m_pages.indexKeys(root))
                    cached->second = std::make_shared<const std::vector<FilePages::IndexKey>>(std::move(*keys));
            const Witness::Entries keys = cached->second;
            if (!keys) {
                judged.emplace_back();
                read.emplace_back();
                continue;
            }
            std::vector<std::pair<qint64, quint64>> byRow;
            byRow.reserve(rows.size());
            for (const RowKeys& row : rows)
                byRow.emplace_back(row.rowid, size_t(i) < row.keys.size() ? row.keys[size_t(i)] : 0);
            judged.push_back(judgeIndex(byRow, *keys, gaps));
            read.push_back(keys);
        }
    }
    m_state->witnesses.at(size_t(entry)) = std::make_unique<Witness>(std::move(judged), std::move(read));
    return *m_state->witnesses.at(size_t(entry));
}

bool Ownership::namedElsewhere(quint32 leaf, const QByteArray& bytes, int entry) const
{
    // A copy of another table's rows, or rows it keeps elsewhere.
    for (int t = 0; t < int(m_entries.size()); ++t) {
        if (t == entry || !tableOf(t) || m_state->walking.contains(t) || !witness(t).any())
            continue;
        const Fit other = fitOf(
            leaf, bytes, t, { Gap { std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() } });
        if (other.shape && other.named * 2 > other.fitting)
            return true;
    }
    return false;
}

void Ownership::placeLeaves(const std::vector<int>& wanting)
{
    if (m_state->placed)
        return;
    m_state->placed = true;
    for (quint32 leaf : m_pages.unownedLeaves()) {
        const QByteArray bytes = m_pages.page(leaf);
        // The rowids each table may take: those its tree lost, and those
        // its indexes name that the tree does not hold.
        std::optional<int> best;
        std::pair<size_t, size_t> bestScore { 0, 0 };
        bool tie = false;
        std::vector<TableCell> bestCells;
        for (int e : wanting) {
            if (const Table* table = tableOf(e); !table || !table->filled)
                continue;
            const TableWalk& w = walk(e);
            const Witness& judge = witness(e);
            QList<Gap> ranges = w.gaps;
            for (qint64 rowid : judge.staleEntries())
                ranges << Gap { rowid - 1, rowid };
            Fit fit = fitOf(leaf, bytes, e, ranges);
            if (!fit.shape || fit.inSlots * 2 <= fit.fitting)
                continue;
            std::vector<TableCell> taken;
            if (judge.any()) {
                if (fit.named * 2 <= fit.inSlots)
                    continue;
                for (const TableCell& cell : fit.cells)
                    if (const std::optional<FilePages::Row> row = m_pages.row(bytes, cell))
                        if (judge.says(keysOf(e, *row)) == Witness::Says::Named)
                            taken.push_back(cell);
            } else {
                if (namedElsewhere(leaf, bytes, e))
                    continue;
                taken = std::move(fit.cells);
            }
            const std::pair<size_t, size_t> score { fit.named, fit.score };
            if (!best || score > bestScore) {
                best = e;
                bestScore = score;
                bestCells = std::move(taken);
                tie = false;
            } else if (score == bestScore) {
                tie = true;
            }
        }
        if (best && !tie) {
            std::vector<TableCell>& found = m_state->found.at(size_t(*best));
            found.insert(found.end(), bestCells.begin(), bestCells.end());
            continue;
        }
        // A leaf no table takes: lost rows unless it copies a page a tree holds.
        const std::vector<quint32> same = m_pages.copiesOf(leaf);
        if (!std::any_of(same.begin(), same.end(), [&](quint32 p) { return m_pages.ownerOf(p) >= 0; })
            && !m_pages.leafCells(bytes, leaf, TableShape { .columns = std::numeric_limits<int>::max(), .kinds = {} })
                    .empty())
            m_state->orphanLost = true;
    }
}

const std::vector<TableCell>& Ownership::found(int entry) const
{
    return m_state->found.at(size_t(entry));
}

bool Ownership::anyLost() const
{
    return m_pages.anyUnplaced() || m_state->orphanLost;
}

} // namespace vrmx::maint
