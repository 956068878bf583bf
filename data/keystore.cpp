#include "data/keystore.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/statements.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unordered_map>
#include <unordered_set>

namespace data {

using sqltext::quoted;

namespace {

// Asks for huge pages under a large fresh buffer: each 4 KB page costs a
// fault when first written (measured here: 100 ms for a list of two million
// keys, against 15 ms with huge pages).
void preferHugePages(void *data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kPage = 4096;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (to > from + (uintptr_t(2) << 20))
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE); // a hint: failing is harmless
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace

// The open's rowids as a set.
class RowKeySet {
public:
    explicit RowKeySet(const std::vector<qint64> &keys)
    {
        if (keys.empty())
            return;
        const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
        m_min = *lo;
        // A bit per key in the range while that stays small beside the keys
        // themselves; sparse keys are searched.
        const unsigned long long range = (unsigned long long)(*hi) - (unsigned long long)(*lo) + 1;
        m_dense = range <= 64ull * keys.size() + 4096;
        if (m_dense) {
            m_bits.assign(size_t(range), false);
            for (const qint64 k : keys)
                m_bits[size_t(k - m_min)] = true;
        } else {
            m_sorted = keys;
            std::sort(m_sorted.begin(), m_sorted.end());
            m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
        }
    }

    // The key's place among the set's slots; -1 when it is not a member.
    qint64 slot(qint64 key) const
    {
        if (m_dense) {
            if (key < m_min || (unsigned long long)(key - m_min) >= m_bits.size())
                return -1;
            return m_bits[size_t(key - m_min)] ? key - m_min : -1;
        }
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key);
        return it != m_sorted.end() && *it == key ? qint64(it - m_sorted.begin()) : -1;
    }

    qint64 slotCount() const { return m_dense ? qint64(m_bits.size()) : qint64(m_sorted.size()); }

private:
    bool m_dense = true;
    qint64 m_min = 0;
    std::vector<bool> m_bits;     // dense: one bit per key from m_min
    std::vector<qint64> m_sorted; // sparse keys
};

// hy_gather(:hy_ctx, _rowid_, x1, ...): an aggregate that keeps the keys of
// the rows it sees, in the order they come, and adds x1, ... to the footer sums.
struct KeyGather {
    std::vector<qint64> *keys = nullptr; // null: keys not kept
    const RowKeySet *members = nullptr;  // non-null: other rows are skipped
    std::vector<FooterSum> sums;
};

namespace {

// Two functions of the program's own do the passes over every row of a keyed
// result inside SQLite: stepping the rows out to the program instead took
// 15-25 % longer over two million rows (opening with footers, a later sum, a
// find), each step and each column taking the connection's lock.
constexpr const char *kGatherType = "hy_gather";
constexpr const char *kFindType = "hy_find";

// hy_find(:hy_ctx, _rowid_, v1, ...): true for a member row whose values match.
struct Find {
    const RowKeySet *members = nullptr;
    const RowMatch *matches = nullptr;
    std::exception_ptr error;
};

void gatherStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *g = static_cast<KeyGather *>(argc > 1 ? sqlite3_value_pointer(argv[0], kGatherType) : nullptr);
    if (!g) {
        sqlite3_result_error(ctx, "hy_gather: no context", -1);
        return;
    }
    const qint64 key = sqlite3_value_int64(argv[1]);
    if (g->members && g->members->slot(key) < 0)
        return;
    if (g->keys) {
        // Nothing may be thrown through SQLite.
        try {
            g->keys->push_back(key);
        } catch (...) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const size_t n = std::min(g->sums.size(), size_t(argc - 2));
    for (size_t i = 0; i < n; ++i)
        g->sums[i].add(argv[i + 2]);
}

void gatherFinal(sqlite3_context *ctx) { sqlite3_result_null(ctx); }

void findStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *f = static_cast<Find *>(argc > 1 ? sqlite3_value_pointer(argv[0], kFindType) : nullptr);
    if (!f || f->error) {
        sqlite3_result_error(ctx, "hy_find: no context", -1);
        return;
    }
    if (f->members && f->members->slot(sqlite3_value_int64(argv[1])) < 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Nothing may be thrown through SQLite: the error is kept and thrown after.
    try {
        QVariantList values;
        values.reserve(argc - 2);
        for (int i = 2; i < argc; ++i)
            values.append(valueOf(argv[i]));
        sqlite3_result_int(ctx, (*f->matches)(values) ? 1 : 0);
    } catch (...) {
        f->error = std::current_exception();
        sqlite3_result_error(ctx, "hy_find: failed", -1);
    }
}

// Handles the functions are registered on; a handle leaves when it closes.
std::unordered_set<sqlite3 *> &registered()
{
    static std::unordered_set<sqlite3 *> handles;
    return handles;
}

void forget(void *db) { registered().erase(static_cast<sqlite3 *>(db)); }

void registerFunctions(Connection &c)
{
    sqlite3 *db = c.handle();
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"));
    if (registered().count(db))
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    if (sqlite3_create_function_v2(db, "hy_find", -1, flags, db, findStep, nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(db, "hy_gather", -1, flags, db, nullptr, gatherStep, gatherFinal, forget)
               != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    registered().insert(db);
}

QList<double> sumsOf(const std::vector<FooterSum> &sums)
{
    QList<double> out;
    for (const FooterSum &s : sums)
        out << s.value();
    return out;
}

} // namespace

KeyStore::KeyStore(ResultSource source, sqltext::KeyedSelect select, const QList<int> &sumColumns,
                   std::vector<qint64> room)
    : m_source(std::move(source)), m_table(quoted(select.table)), m_where(std::move(select.where)),
      m_orderBy(std::move(select.orderBy))
{
    gatherKeys(sumColumns, std::move(room));
}

KeyStore::~KeyStore() = default;

std::vector<qint64> KeyStore::takeKeys()
{
    m_members.reset();
    std::vector<qint64>().swap(m_sortedKeys);
    m_size = 0;
    forgetPages();
    return std::move(m_keyList);
}

// " WHERE <the statement's condition> [AND <also>]", or less.
QString KeyStore::whereClause(const QString &also) const
{
    QStringList terms;
    if (!m_where.isEmpty())
        terms << (also.isEmpty() ? m_where : u'(' + m_where + u')');
    if (!also.isEmpty())
        terms << also;
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// "_rowid_" and the columns (NULL for -1), to be read from column 1 on.
QString KeyStore::columnList(const QList<int> &columns) const
{
    QStringList names{QStringLiteral("_rowid_")};
    for (const int c : columns)
        names << (c >= 0 && c < m_source.fields.size() ? quoted(m_source.fields[c]) : QStringLiteral("NULL"));
    return names.join(QStringLiteral(", "));
}

// The rowids, the count and the footers' sums in one pass over the rows.
void KeyStore::gatherKeys(const QList<int> &sumColumns, std::vector<qint64> keys)
{
    std::vector<FooterSum> sums(size_t(sumColumns.size()));
    {
        // Room for every rowid the table holds, reserved up front: growing
        // the list as it fills copies it again and again. Pages of the
        // reservation that no key reaches are never touched.
        // Apart, so each is one seek (together they would scan the table).
        Statement range(m_source.conn,
                        QStringLiteral("SELECT (SELECT MIN(_rowid_) FROM %1), (SELECT MAX(_rowid_) FROM %1)").arg(m_table));
        qint64 span = 0;
        if (range.next())
            span = range.integer(1) - range.integer(0) + 1;
        const size_t room = size_t(std::clamp<qint64>(span, 0, qint64(1) << 26));
        keys.clear();
        if (keys.capacity() < room) {
            std::vector<qint64>().swap(keys);
            keys.reserve(room);
            preferHugePages(keys.data(), keys.capacity() * sizeof(qint64));
        }
    }
    if (m_orderBy.isEmpty()) {
        KeyGather g;
        g.keys = &keys;
        g.sums.resize(size_t(sumColumns.size()));
        gather(g, sumColumns);
        sums = std::move(g.sums);
        // Without an ORDER BY the result is in the table's order; an index
        // the plan went through gives the rows in its own.
        if (!std::is_sorted(keys.begin(), keys.end()))
            std::sort(keys.begin(), keys.end());
    } else {
        // The statement's own order: only stepping through its rows keeps it
        // (an aggregate sees its rows in whatever order the plan gives), rowids
        // breaking ties. "SELECT *" keeps what a term like "ORDER BY 2" names.
        Statement st(m_source.conn, QStringLiteral("SELECT *, _rowid_ FROM %1%2 ORDER BY %3, _rowid_")
                                        .arg(m_table, whereClause(), m_orderBy));
        st.bindNamed(m_source.bindings);
        const int keyColumn = st.columns() - 1;
        while (st.next()) {
            keys.push_back(st.integer(keyColumn));
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i].add(st.raw(sumColumns[qsizetype(i)]));
        }
    }
    if (keys.capacity() > keys.size() + keys.size() / 4 + 4096)
        keys.shrink_to_fit();
    m_keyList = std::move(keys);
    m_size = qint64(m_keyList.size());
    knowSums(sumColumns, sumsOf(sums));
}

const RowKeySet &KeyStore::members() const
{
    if (!m_members)
        m_members = std::make_unique<RowKeySet>(m_keyList);
    return *m_members;
}

qint64 KeyStore::keyAt(qint64 row) const { return row >= 0 && row < m_size ? shownKeys()[size_t(row)] : -1; }

qint64 KeyStore::rowOfKey(qint64 key) const
{
    const std::vector<qint64> &keys = shownKeys();
    const auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() ? -1 : qint64(it - keys.begin());
}

// One pass over the open's table and conditions: the keys and sums that
// `g` asks for, in the columns' order.
void KeyStore::gather(KeyGather &g, const QList<int> &columns) const
{
    registerFunctions(m_source.conn);
    Statement st(m_source.conn, QStringLiteral("SELECT hy_gather(:hy_ctx, %1) FROM %2%3")
                                    .arg(columnList(columns), m_table, whereClause()));
    st.bindPointer(":hy_ctx", &g, kGatherType);
    st.bindNamed(m_source.bindings);
    st.run();
}

// Over the rows of the open: rows written since are not members.
QList<double> KeyStore::computeSums(const QList<int> &columns) const
{
    KeyGather g;
    g.members = &members();
    g.sums.resize(size_t(columns.size()));
    gather(g, columns);
    return sumsOf(g.sums);
}

// One sort per click: the statement's rows ordered by the columns, ties in
// the statement's order, kept to the rows of the open. A row of the open
// that the statement no longer gives (deleted since) reads as empty, so it
// goes where an empty value sorts: first, or last when the first column
// descends.
void KeyStore::sort(const platform::SortKeys &keys)
{
    forgetPages();
    std::vector<qint64>().swap(m_sortedKeys);
    if (keys.isEmpty())
        return;
    const RowKeySet &set = members();
    std::vector<bool> seen(size_t(set.slotCount()), false);
    std::vector<qint64> sorted;
    sorted.reserve(m_keyList.size());
    preferHugePages(sorted.data(), sorted.capacity() * sizeof(qint64));
    QStringList terms;
    for (const platform::SortKey &k : keys)
        terms << quoted(m_source.fields[k.column])
                     + (k.order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    const QString ties = m_orderBy.isEmpty() ? QStringLiteral("_rowid_") : m_orderBy + QStringLiteral(", _rowid_");
    // Only the keys and the sorted columns go through the sort unless the
    // statement's own terms may name columns by number.
    const QString what = m_orderBy.isEmpty() ? QStringLiteral("_rowid_") : QStringLiteral("*, _rowid_");
    Statement st(m_source.conn, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4, %5")
                                    .arg(what, m_table, whereClause(), terms.join(QStringLiteral(", ")), ties));
    st.bindNamed(m_source.bindings);
    const int keyColumn = st.columns() - 1;
    while (st.next()) {
        const qint64 key = st.integer(keyColumn);
        const qint64 slot = set.slot(key);
        if (slot < 0 || seen[size_t(slot)])
            continue;
        seen[size_t(slot)] = true;
        sorted.push_back(key);
    }
    if (sorted.size() < m_keyList.size()) {
        std::vector<qint64> gone;
        for (const qint64 key : m_keyList)
            if (!seen[size_t(set.slot(key))])
                gone.push_back(key);
        sorted.insert(keys.first().order == Qt::AscendingOrder ? sorted.begin() : sorted.end(), gone.begin(),
                      gone.end());
    }
    m_sortedKeys = std::move(sorted);
}

// Rows by their rowids. Keys in the table's order that lie close together
// are read as one range; any others by the page's keys. A row deleted since
// the open reads as empty, as it would in the table; rows written since are
// not in the list.
PagedStore::Page KeyStore::readRows(qint64 firstPos, qint64 lastPos) const
{
    Page p;
    const std::vector<qint64> &all = shownKeys();
    const qint64 first = std::max<qint64>(1, firstPos);
    const qint64 last = std::min<qint64>(qint64(all.size()), lastPos);
    if (last < first)
        return p;
    p.keys.assign(all.begin() + (first - 1), all.begin() + last);
    const int n = int(m_source.fields.size());
    QVariantList empty;
    for (int i = 0; i < n; ++i)
        empty.append(nullValue());
    p.rows.assign(p.keys.size(), empty);
    std::unordered_map<qint64, size_t> at;
    at.reserve(p.keys.size());
    for (size_t i = 0; i < p.keys.size(); ++i)
        at.emplace(p.keys[i], i);
    auto take = [&](Statement &st) {
        while (st.next()) {
            const auto it = at.find(st.integer(n));
            if (it != at.end())
                p.rows[it->second] = rowValues(st, n);
        }
    };
    const qint64 lo = p.keys.front();
    const qint64 hi = p.keys.back();
    if (std::is_sorted(p.keys.begin(), p.keys.end()) && hi - lo < 2 * qint64(p.keys.size()) + 64) {
        Statement st(m_source.conn, QStringLiteral("SELECT *, _rowid_ FROM %1 WHERE _rowid_ BETWEEN ? AND ?").arg(m_table));
        st.bind({lo, hi});
        take(st);
        return p;
    }
    // One statement text for every batch, so it is prepared once.
    QStringList marks;
    for (int i = 0; i < kPageSize; ++i)
        marks << QStringLiteral("?");
    const QString sql =
        QStringLiteral("SELECT *, _rowid_ FROM %1 WHERE _rowid_ IN (%2)").arg(m_table, marks.join(QStringLiteral(", ")));
    for (size_t from = 0; from < p.keys.size(); from += kPageSize) {
        QVariantList batch;
        batch.reserve(kPageSize);
        for (size_t i = from; i < std::min(p.keys.size(), from + kPageSize); ++i)
            batch.append(p.keys[i]);
        while (batch.size() < kPageSize)
            batch.append(QVariant());
        Statement st(m_source.conn, sql);
        st.bind(batch);
        take(st);
    }
    return p;
}

// The rows of the open only (rows written since are not members).
qint64 KeyStore::findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const
{
    from = std::max<qint64>(0, from);
    if (from >= m_size)
        return -1;
    registerFunctions(m_source.conn);
    const RowKeySet &set = members();
    const std::vector<qint64> &shown = shownKeys();
    Find find;
    find.members = &set;
    find.matches = &matches;
    const QString test = QStringLiteral("hy_find(:hy_ctx, %1)").arg(columnList(columns));
    auto run = [&](Statement &st, const QVariantList &extra, const std::function<void(qint64)> &onRow) {
        st.bindPointer(":hy_ctx", &find, kFindType);
        st.bindNamed(m_source.bindings, extra);
        try {
            while (st.next())
                onRow(st.integer(0));
        } catch (...) {
            if (find.error)
                std::rethrow_exception(find.error);
            throw;
        }
    };
    if (m_sortedKeys.empty() && m_orderBy.isEmpty()) {
        // Shown in rowid order: the statement starts at the row's key and
        // stops at the first match.
        Statement st(m_source.conn, QStringLiteral("SELECT _rowid_ FROM %1%2 ORDER BY _rowid_ LIMIT 1")
                                        .arg(m_table, whereClause(QStringLiteral("_rowid_ >= ? AND ") + test)));
        qint64 key = -1;
        run(st, {shown[size_t(from)]}, [&](qint64 k) { key = k; });
        if (key < 0)
            return -1;
        const auto it = std::lower_bound(shown.begin(), shown.end(), key);
        return it != shown.end() && *it == key ? qint64(it - shown.begin()) : -1;
    }
    // Any other order: the matching rows in one statement, then the first
    // of them at or after the row.
    std::vector<bool> matched(size_t(set.slotCount()), false);
    Statement st(m_source.conn, QStringLiteral("SELECT _rowid_ FROM %1%2").arg(m_table, whereClause(test)));
    run(st, {}, [&](qint64 k) {
        const qint64 slot = set.slot(k);
        if (slot >= 0)
            matched[size_t(slot)] = true;
    });
    for (size_t row = size_t(from); row < shown.size(); ++row) {
        const qint64 slot = set.slot(shown[row]);
        if (slot >= 0 && matched[size_t(slot)])
            return qint64(row);
    }
    return -1;
}

} // namespace data
