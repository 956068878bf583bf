#pragma once
#include "data/resultstore.h"
#include "data/sqltext.h"

#include <memory>

namespace data {

class RowKeySet;
struct KeyGather;

// A larger plain "SELECT * FROM table ..." listed by its rows' rowids: the
// list is gathered once per open, in the result's order, by the same pass
// over the rows that counts them and sums the footers, and held in memory
// (8 bytes a row). Row n is then one rowid seek away, so every row, Ctrl+End
// and any jump are exact, and a page at the end costs what a page at the
// start does. The rows the list names stay the result until the next open:
// rows written since (the SMS gateway, another window) do not slip in.
class KeyStore : public PagedStore {
public:
    // `room`: the list of an earlier open, whose memory the new list reuses.
    KeyStore(ResultSource source, sqltext::KeyedSelect select, const QList<int> &sumColumns,
             std::vector<qint64> room = {});
    ~KeyStore() override;

    // The key list's memory, for the next open (the store is then empty).
    std::vector<qint64> takeKeys();

    qint64 keyAt(qint64 row) const override;
    qint64 rowOfKey(qint64 key) const override;
    void sort(const platform::SortKeys &keys) override;
    qint64 findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const override;

protected:
    Page readRows(qint64 firstPos, qint64 lastPos) const override;
    QList<double> computeSums(const QList<int> &columns) const override;

private:
    void gatherKeys(const QList<int> &sumColumns, std::vector<qint64> room);
    void gather(KeyGather &g, const QList<int> &columns) const;
    QString whereClause(const QString &also = {}) const;
    QString columnList(const QList<int> &columns) const;
    const RowKeySet &members() const;
    const std::vector<qint64> &shownKeys() const { return m_sortedKeys.empty() ? m_keyList : m_sortedKeys; }

    ResultSource m_source;
    QString m_table;   // quoted
    QString m_where;   // the statement's condition (may be empty)
    QString m_orderBy; // the statement's own ORDER BY terms (may be empty)
    std::vector<qint64> m_keyList;    // rowids in the statement's order
    std::vector<qint64> m_sortedKeys; // rowids in a title-click order (empty: none)
    mutable std::unique_ptr<RowKeySet> m_members; // m_keyList as a set, made when needed
};

} // namespace data
