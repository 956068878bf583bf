#pragma once
#include "data/resultstore.h"

namespace data {

// A result that fits one page: read whole at the open and held.
class MemoryStore : public ResultStore {
public:
    MemoryStore(Connection &conn, std::vector<QVariantList> rows);

    QVariantList row(qint64 row) const override;
    qint64 keyAt(qint64 row) const override;
    qint64 rowOfKey(qint64 key) const override;
    void sort(const platform::SortKeys &keys) override;
    void forEachRow(const std::function<void(const QVariantList &)> &fn) const override;
    qint64 findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const override;

protected:
    QList<double> computeSums(const QList<int> &columns) const override;

private:
    Connection &m_conn;
    std::vector<QVariantList> m_rows; // in the statement's order
    std::vector<qint64> m_order;      // indexes into m_rows in the shown order
};

} // namespace data
