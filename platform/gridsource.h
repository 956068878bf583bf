#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <Qt>
#include <functional>
#include <utility>

class QAbstractItemModel;

namespace platform {

// One column of a title-click sort and its direction.
struct SortKey {
    int column;
    Qt::SortOrder order;
    bool operator==(const SortKey &) const = default;
};
// The columns the rows are ordered by: the first decides, each next one
// orders the rows that all before it leave tied; ties left over keep the
// statement's order. Empty: the statement's own order.
using SortKeys = QList<SortKey>;

// What a data grid needs of the data set it is bound to. The rows are a
// table model of the whole result that reads its rows on demand (one column
// per field, Qt::EditRole the stored value, a model reset on every open, close
// and sort); counts, sums and exports go over the whole result.
class GridSource {
public:
    virtual ~GridSource() = default;

    virtual QAbstractItemModel *gridModel() = 0;
    // The model column of a field (names compare ignoring case); -1 if none.
    virtual int gridFieldIndex(const QString &field) const = 0;
    virtual qint64 gridTotalRows() const = 0;
    virtual double gridSum(const QString &field) const = 0;
    // The row count and the sums of `sumFields` together, so a footer with a
    // count and sums goes over the result once.
    virtual std::pair<qint64, QList<double>> gridTotals(const QStringList &sumFields) const
    {
        QList<double> sums;
        for (const QString &f : sumFields)
            sums.append(gridSum(f));
        return {gridTotalRows(), sums};
    }
    // The fields a footer sums: the data set may work them out with its count.
    virtual void gridWantSums(const QStringList &) {}
    // A forward-only pass over every row, in the current order, all fields.
    virtual void gridForEachRow(const std::function<void(const QVariantList &)> &fn) const = 0;
    // Orders the rows by model columns (the model is reset); gives the new
    // row of the record that stood at `keepRow` (-1 when none).
    virtual int gridSort(const SortKeys &keys, int keepRow) = 0;
    // The model columns the rows are ordered by (none: the statement's order).
    virtual SortKeys gridSortKeys() const = 0;
    // The grid's current row changed (-1: none): the data set's cursor follows.
    virtual void gridCurrentRowChanged(int row) = 0;
    // The first row at or after `fromRow`, in the current order, whose values
    // of the model columns `columns` (-1: a null) satisfy `matches`; -1 when
    // none. One pass by the data set, not a walk through the model's rows.
    virtual int gridFindRow(int fromRow, const QList<int> &columns,
                            const std::function<bool(const QVariantList &)> &matches) const = 0;
};

} // namespace platform
