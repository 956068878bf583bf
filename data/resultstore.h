#pragma once
#include "platform/gridsource.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace data {

class Connection;
class Statement;

// The values an open binds: named (":card") or, with an empty name, in order.
using Bindings = std::vector<std::pair<QString, QVariant>>;

// A test of a row's values for a find.
using RowMatch = std::function<bool(const QVariantList &)>;

// What a result is read from: the statement as the window set it (without
// trailing semicolons), its values and its columns' names.
struct ResultSource {
    Connection &conn;
    QString sql;
    Bindings bindings;
    QStringList fields;
};

// The rows of one open of a shared query, in the order shown. A store holds
// what the open needs to reach any row at the same cost wherever it lies;
// counts and sums are over the rows of the open, whatever was written since.
class ResultStore {
public:
    static constexpr int kPageSize = 256;
    // Pages held at most by a store that reads its rows in pages.
    static constexpr int kMaxPages = 32;

    virtual ~ResultStore() = default;
    qint64 size() const { return m_size; }

    // Row `row` (from 0) of the shown order; empty past the end.
    virtual QVariantList row(qint64 row) const = 0;
    // What names a row across a sort (-1: none), and back.
    virtual qint64 keyAt(qint64 row) const = 0;
    virtual qint64 rowOfKey(qint64 key) const = 0;
    // Orders the rows by columns of the result, ties in the statement's
    // order; no key for the statement's own order.
    virtual void sort(const platform::SortKeys &keys) = 0;
    // Every row in the shown order, read in pieces that each run to their
    // end, so `fn` may run other statements.
    virtual void forEachRow(const std::function<void(const QVariantList &)> &fn) const = 0;
    // The first row at or after `from` whose values of `columns` (-1: a
    // null) satisfy `matches`; -1 when none.
    virtual qint64 findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const = 0;
    // The footer sums of some columns (data/statements.h FooterSum), worked
    // out once per open.
    QList<double> sums(const QList<int> &columns) const;

    virtual int heldPages() const { return 0; }
    virtual void forgetPages() {}

protected:
    virtual QList<double> computeSums(const QList<int> &columns) const = 0;
    void knowSums(const QList<int> &columns, const QList<double> &sums) const;

    qint64 m_size = 0;

private:
    mutable QHash<int, double> m_sums;
};

// A store that reads its rows in pages on demand and holds a window of them:
// its memory stays bounded wherever the operator scrolls.
class PagedStore : public ResultStore {
public:
    QVariantList row(qint64 row) const override;
    qint64 keyAt(qint64 row) const override;
    // In pieces of consecutive positions, each read by one statement that is
    // finished before its rows go to `fn`.
    void forEachRow(const std::function<void(const QVariantList &)> &fn) const override;
    int heldPages() const override { return int(m_pages.size()); }
    void forgetPages() override;

protected:
    struct Page {
        std::vector<QVariantList> rows;
        std::vector<qint64> keys;
    };
    // The rows at positions firstPos..lastPos (from 1) of the shown order.
    virtual Page readRows(qint64 firstPos, qint64 lastPos) const = 0;

private:
    const Page &page(qint64 index) const;

    mutable std::unordered_map<qint64, Page> m_pages;
    mutable std::list<qint64> m_recent; // most recently used page first
};

// The first `n` columns of the statement's current row.
QVariantList rowValues(const Statement &st, int n);

// The values of `columns` (-1: a null) of a row, as a find tests them.
QVariantList pickColumns(const QVariantList &row, const QList<int> &columns);

} // namespace data
