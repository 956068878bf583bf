#pragma once
#include "data/resultstore.h"

namespace data {

// A larger result of any other statement (a join, a grouping, a view), whose
// rows no rowid names: copied once per open into a TEMP table, in the
// statement's order, and read from there by position.
class CopyStore : public PagedStore {
public:
    CopyStore(ResultSource source, const QList<int> &sumColumns);
    ~CopyStore() override;

    qint64 rowOfKey(qint64 key) const override;
    void sort(const platform::SortKeys &keys) override;
    qint64 findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const override;

protected:
    Page readRows(qint64 firstPos, qint64 lastPos) const override;
    QList<double> computeSums(const QList<int> &columns) const override;

private:
    QString rowsSql() const;
    void dropTemp(QString &table) const;

    ResultSource m_source;
    QString m_copy;   // the rows, in the statement's order
    QString m_sorted; // positions in a title-click order (empty: none)
};

} // namespace data
