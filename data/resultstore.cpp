/*
 * Caches footer sums once per open, and reads rows of a paged store on demand. PagedStore reads
 * 256-row pages through the subclass's readRows and keeps at most kMaxPages of them, evicting the
 * least recently used. row() and keyAt() each cost at most one page read. forEachRow reads in
 * independent chunks outside the cache.
 */
#include "data/resultstore.h"

#include "data/statements.h"

#include <algorithm>

namespace data {

// Only columns not yet cached are computed, each once, in a single computeSums call; later calls
// reuse m_sums.
QList<double> ResultStore::sums(const QList<int> &columns) const
{
    QList<int> missing;
    for (const int c : columns)
        if (!m_sums.contains(c) && !missing.contains(c))
            missing << c;
    if (!missing.isEmpty())
        knowSums(missing, computeSums(missing));
    QList<double> out;
    out.reserve(columns.size());
    for (const int c : columns)
        out << m_sums.value(c);
    return out;
}

void ResultStore::knowSums(const QList<int> &columns, const QList<double> &sums) const
{
    // Columns and sums pair by index, stopping at the shorter list.
    for (qsizetype i = 0; i < columns.size() && i < sums.size(); ++i)
        m_sums.insert(columns[i], sums[i]);
}

QVariantList PagedStore::row(qint64 row) const
{
    if (row < 0 || row >= m_size)
        return {};
    // Rows map to pages by division: row 600 is item 88 of page 2.
    const Page &p = page(row / kPageSize);
    const size_t i = size_t(row % kPageSize);
    return i < p.rows.size() ? p.rows[i] : QVariantList();
}

qint64 PagedStore::keyAt(qint64 row) const
{
    if (row < 0 || row >= m_size)
        return -1;
    const Page &p = page(row / kPageSize);
    const size_t i = size_t(row % kPageSize);
    // A page shorter than expected gives -1, as for a row past the end.
    return i < p.keys.size() ? p.keys[i] : -1;
}

void PagedStore::forgetPages()
{
    m_pages.clear();
    m_recent.clear();
}

const PagedStore::Page &PagedStore::page(qint64 index) const
{
    auto it = m_pages.find(index);
    if (it != m_pages.end()) {
        // A hit moves the page to the list's front, so eviction removes the least recently used.
        if (m_recent.front() != index) {
            m_recent.remove(index);
            m_recent.push_front(index);
        }
        return it->second;
    }
    // readRows counts from 1: page 2 reads positions 513 to 768, and the last page stops at
    // m_size.
    const qint64 firstPos = index * kPageSize + 1;
    Page p = readRows(firstPos, std::min(m_size, firstPos + kPageSize - 1));
    // Evicts from the back until there is room, so at most kMaxPages stay held.
    while (int(m_pages.size()) >= kMaxPages && !m_recent.empty()) {
        m_pages.erase(m_recent.back());
        m_recent.pop_back();
    }
    m_recent.push_front(index);
    return m_pages.emplace(index, std::move(p)).first->second;
}

QVariantList rowValues(const Statement &st, int n)
{
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i)
        row.append(st.value(i));
    return row;
}

QVariantList pickColumns(const QVariantList &row, const QList<int> &columns)
{
    QVariantList picked;
    picked.reserve(columns.size());
    for (const int c : columns)
        picked.append(c >= 0 && c < row.size() ? row[c] : nullValue());
    return picked;
}

void PagedStore::forEachRow(const std::function<void(const QVariantList &)> &fn) const
{
    // Chunks bypass the page cache, so a full pass neither evicts nor fills it.
    constexpr qint64 kChunk = 4096;
    const qint64 total = m_size;
    for (qint64 first = 1; first <= total; first += kChunk) {
        const Page p = readRows(first, std::min(total, first + kChunk - 1));
        for (const QVariantList &row : p.rows)
            fn(row);
    }
}

} // namespace data
