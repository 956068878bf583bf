#include "data/keystore.h"

#include "data/statements.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unordered_map>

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
class KeyStore::KeySet {
public:
    explicit KeySet(const std::vector<qint64> &keys)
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
        Statement st(m_source.conn,
                     QStringLiteral("SELECT %1 FROM %2%3").arg(columnList(sumColumns), m_table, whereClause()));
        st.bindNamed(m_source.bindings);
        while (st.next()) {
            keys.push_back(st.integer(0));
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i].add(st.raw(int(i) + 1));
        }
        // Without an ORDER BY the result is in the table's order; an index
        // the plan went through gives the rows in its own.
        if (!std::is_sorted(keys.begin(), keys.end()))
            std::sort(keys.begin(), keys.end());
    } else {
        // The statement's own order, rowids breaking ties. "SELECT *" keeps
        // what a term like "ORDER BY 2" names.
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
    QList<double> values;
    for (const FooterSum &s : sums)
        values << s.value();
    knowSums(sumColumns, values);
}

const KeyStore::KeySet &KeyStore::members() const
{
    if (!m_members)
        m_members = std::make_unique<KeySet>(m_keyList);
    return *m_members;
}

qint64 KeyStore::keyAt(qint64 row) const { return row >= 0 && row < m_size ? shownKeys()[size_t(row)] : -1; }

qint64 KeyStore::rowOfKey(qint64 key) const
{
    const std::vector<qint64> &keys = shownKeys();
    const auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() ? -1 : qint64(it - keys.begin());
}

// Over the rows of the open: rows written since are not members.
QList<double> KeyStore::computeSums(const QList<int> &columns) const
{
    const KeySet &set = members();
    std::vector<FooterSum> sums(size_t(columns.size()));
    Statement st(m_source.conn, QStringLiteral("SELECT %1 FROM %2%3").arg(columnList(columns), m_table, whereClause()));
    st.bindNamed(m_source.bindings);
    while (st.next()) {
        if (set.slot(st.integer(0)) < 0)
            continue;
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i].add(st.raw(int(i) + 1));
    }
    QList<double> out;
    for (const FooterSum &s : sums)
        out << s.value();
    return out;
}

// One sort per click: the statement's rows ordered by the column, ties in
// the statement's order, kept to the rows of the open. A row of the open
// that the statement no longer gives (deleted since) reads as empty, so it
// goes where an empty value sorts: first, or last when descending.
void KeyStore::sort(int column, Qt::SortOrder order)
{
    forgetPages();
    std::vector<qint64>().swap(m_sortedKeys);
    if (column < 0 || column >= m_source.fields.size())
        return;
    const KeySet &set = members();
    std::vector<bool> seen(size_t(set.slotCount()), false);
    std::vector<qint64> sorted;
    sorted.reserve(m_keyList.size());
    preferHugePages(sorted.data(), sorted.capacity() * sizeof(qint64));
    const QString dir = order == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString ties = m_orderBy.isEmpty() ? QStringLiteral("_rowid_") : m_orderBy + QStringLiteral(", _rowid_");
    // Only the keys and the sorted column go through the sort unless the
    // statement's own terms may name columns by number.
    const QString what = m_orderBy.isEmpty() ? QStringLiteral("_rowid_") : QStringLiteral("*, _rowid_");
    Statement st(m_source.conn, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 %5, %6")
                                    .arg(what, m_table, whereClause(), quoted(m_source.fields[column]), dir, ties));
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
        sorted.insert(order == Qt::AscendingOrder ? sorted.begin() : sorted.end(), gone.begin(), gone.end());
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

// Pieces by position in the key list: each one an index seek, whatever its
// place in the result, and each statement finished before its rows go to `fn`.
void KeyStore::forEachRow(const std::function<void(const QVariantList &)> &fn) const
{
    constexpr qint64 kChunk = 4096;
    const qint64 total = m_size;
    for (qint64 first = 1; first <= total; first += kChunk) {
        const Page p = readRows(first, std::min(total, first + kChunk - 1));
        for (const QVariantList &row : p.rows)
            fn(row);
    }
}

// The rows of the open only (rows written since are not members).
qint64 KeyStore::findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const
{
    from = std::max<qint64>(0, from);
    if (from >= m_size)
        return -1;
    const KeySet &set = members();
    const std::vector<qint64> &shown = shownKeys();
    const QString what = columnList(columns);
    auto matchesRow = [&](const Statement &st) {
        QVariantList values;
        values.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i)
            values.append(st.value(int(i) + 1));
        return matches(values);
    };
    if (m_sortedKeys.empty() && m_orderBy.isEmpty()) {
        // Shown in rowid order: the statement starts at the row's key and
        // stops at the first match.
        Statement st(m_source.conn, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY _rowid_")
                                        .arg(what, m_table, whereClause(QStringLiteral("_rowid_ >= ?"))));
        st.bindNamed(m_source.bindings, {shown[size_t(from)]});
        while (st.next()) {
            const qint64 key = st.integer(0);
            if (set.slot(key) < 0 || !matchesRow(st))
                continue;
            const auto it = std::lower_bound(shown.begin(), shown.end(), key);
            return it != shown.end() && *it == key ? qint64(it - shown.begin()) : -1;
        }
        return -1;
    }
    // Any other order: the matching rows in one pass, then the first of them
    // at or after the row.
    std::vector<bool> matched(size_t(set.slotCount()), false);
    Statement st(m_source.conn, QStringLiteral("SELECT %1 FROM %2%3").arg(what, m_table, whereClause()));
    st.bindNamed(m_source.bindings);
    while (st.next()) {
        const qint64 slot = set.slot(st.integer(0));
        if (slot >= 0 && matchesRow(st))
            matched[size_t(slot)] = true;
    }
    for (size_t row = size_t(from); row < shown.size(); ++row) {
        const qint64 slot = set.slot(shown[row]);
        if (slot >= 0 && matched[size_t(slot)])
            return qint64(row);
    }
    return -1;
}

} // namespace data
