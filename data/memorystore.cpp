/*
 * Holds every row of a result read at open, plus an index vector giving the shown order. The
 * constructor builds the identity order through sort(). Each title-click rebuilds that vector from
 * scratch, while the rows themselves never move. A row's key is its position in the statement's
 * order, and keyAt and rowOfKey map between keys and shown positions.
 */
#include "data/memorystore.h"

#include "data/statements.h"

#include <algorithm>

namespace data {

namespace {
// SQLite's order: NULL, numbers, text (binary), blobs.
int storageClass(const QVariant &v)
{
    // Null or invalid values fall in class 0, so they sort before everything else.
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString: return 2;
    case QMetaType::QByteArray: return 3;
    // Every type other than text and bytes, including integers and doubles, is compared as a
    // number.
    default: return 1;
    }
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const int ca = storageClass(a);
    const int cb = storageClass(b);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ca) {
    case 1: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2: {
        // UTF-8 byte order follows code point order, so characters beyond the BMP rank as they do
        // in SQLite.
        const int c = a.toString().toUtf8().compare(b.toString().toUtf8());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 3: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: return 0;
    }
}
} // namespace

MemoryStore::MemoryStore(Connection &conn, std::vector<QVariantList> rows) : m_conn(conn), m_rows(std::move(rows))
{
    m_size = qint64(m_rows.size());
    // sort({}) fills m_order with 0..n-1; until it runs, row() and keyAt would index an empty
    // vector.
    sort({});
}

QVariantList MemoryStore::row(qint64 row) const
{
    return row >= 0 && row < m_size ? m_rows[size_t(m_order[size_t(row)])] : QVariantList();
}

qint64 MemoryStore::keyAt(qint64 row) const { return row >= 0 && row < m_size ? m_order[size_t(row)] : -1; }

qint64 MemoryStore::rowOfKey(qint64 key) const
{
    // This is a linear scan, costing O(n) for each lookup.
    const auto it = std::find(m_order.begin(), m_order.end(), key);
    return it == m_order.end() ? -1 : qint64(it - m_order.begin());
}

void MemoryStore::sort(const platform::SortKeys &keys)
{
    m_order.resize(m_rows.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = qint64(i);
    if (keys.isEmpty())
        return;
    // The stable sort keeps rows that tie on every key in the statement's order.
    std::stable_sort(m_order.begin(), m_order.end(), [&](qint64 a, qint64 b) {
        for (const platform::SortKey &k : keys) {
            const int c = compareValues(m_rows[size_t(a)].value(k.column), m_rows[size_t(b)].value(k.column));
            if (c != 0)
                return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
}

void MemoryStore::forEachRow(const std::function<void(const QVariantList &)> &fn) const
{
    // A copy of the order: `fn` may sort this very result.
    const std::vector<qint64> order = m_order;
    for (const qint64 i : order)
        fn(m_rows[size_t(i)]);
}

qint64 MemoryStore::findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const
{
    // A negative `from` starts the search at row 0.
    for (qint64 row = std::max<qint64>(0, from); row < m_size; ++row)
        if (matches(pickColumns(m_rows[size_t(m_order[size_t(row)])], columns)))
            return row;
    return -1;
}

QList<double> MemoryStore::computeSums(const QList<int> &columns) const
{
    QList<double> out;
    for (const int c : columns) {
        FooterSum sum;
        // The sums run over every held row in statement order, whatever sort is shown.
        for (const QVariantList &r : m_rows)
            sum.add(m_conn, r.value(c));
        out << sum.value();
    }
    return out;
}

} // namespace data
