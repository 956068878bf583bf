#pragma once
#include "platform/gridsource.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class QSqlQuery;

namespace data {

namespace native {
class KeySet;
struct Gather;
}

class Connection;

// One shared query of the data module. It is also the table model of the grid
// bound to it, so a grid shows whatever the last window put into it.
//
// Years of history must stay quick and small wherever the operator scrolls:
// - a result that fits one page is read whole and held;
// - a larger plain "SELECT * FROM table ..." gets, once per open, the list of
//   its rows' rowids in the result's order, held in memory (8 bytes a row) and
//   gathered by the same pass over the rows that counts them and sums the
//   footers. Row n is then one rowid seek away, so the model reports every
//   row, the scroll bar, Ctrl+End and any jump are exact, and a page at the
//   end costs what a page at the start does. Only a window of pages is held.
//   The rows the list names stay the result until the next open: rows written
//   since (the SMS gateway, another window) do not slip in.
// - any other statement larger than a page is copied into a TEMP table.
// - a title-click sort sorts once per click; a find is one statement over the
//   result in its current order.
// Every statement is read to its end, so no read statement stays open on the
// file (the SMS gateway writes it, and a half-read statement would keep the
// WAL from being checkpointed).
class SharedQuery : public QAbstractTableModel, public platform::GridSource {
    Q_OBJECT
public:
    SharedQuery(QString name, Connection &conn, QString designSql = {}, QObject *parent = nullptr);
    ~SharedQuery() override;

    const QString &name() const { return m_name; }

    // The statement. Setting it closes the query and forgets the bound values.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    // Values: named (":card") or, in order, for "?" placeholders.
    void bindValue(const QString &placeholder, const QVariant &value);
    void addBindValue(const QVariant &value);

    // Runs the statement; the cursor stands on the first row (eof() when none).
    void open();
    // Runs the same statement with the same values again ("refresh"),
    // keeping a title-click sort when the columns stay the same.
    void reopen();
    // Runs a statement that returns no rows; gives the number of rows changed.
    int execSql();
    void close();

    bool isOpen() const { return m_open; }
    bool eof() const;
    bool isEmpty() const;
    void first();
    void next();
    int recNo() const { return m_cursor; }
    // Moves the cursor to a row (a grid's current row).
    void setRecNo(int row);

    // The current row's fields by name; an empty result reads as empty text, 0 or false.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    double number(const QString &field) const;
    bool yesNo(const QString &field) const;

    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    QVariant valueAt(int row, int column) const;
    QVariantList rowValues(int row) const;

    // Over the whole result, worked out once per open.
    qint64 totalRows() const;
    double sumOf(const QString &field) const;
    // The row count and the sums of some fields.
    std::pair<qint64, QList<double>> totalsOf(const QStringList &sumFields) const;
    // Fields whose sums the open works out with the count (a grid's footer).
    void addFooterSums(const QStringList &fields);
    // A forward-only pass over every row in the current order (exports,
    // reports), in pieces that each run to their end, so the callback may run
    // other statements.
    void forEachRow(const std::function<void(const QVariantList &)> &fn) const;

    // Orders the result by one of its own columns; -1 for the statement's own
    // order. Gives the new row of the record that stood at `keepRow` (-1: none).
    int setSortColumn(int column, Qt::SortOrder order, int keepRow = -1);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    static constexpr int kPageSize = 256;
    // Pages held at most; older ones are dropped and read again when needed.
    static constexpr int kMaxPages = 32;
    // Pages held now, and dropping them (for tests and benchmarks).
    int heldPages() const { return int(m_pages.size()); }
    void forgetPages();

    // The first row at or after `fromRow` in the shown order whose values of
    // `columns` (-1: a null) satisfy `matches`; -1 when none.
    int findRow(int fromRow, const QList<int> &columns,
                const std::function<bool(const QVariantList &)> &matches) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // platform::GridSource: what a data grid bound to this query reads.
    QAbstractItemModel *gridModel() override { return this; }
    int gridFieldIndex(const QString &field) const override { return fieldIndex(field); }
    qint64 gridTotalRows() const override { return totalRows(); }
    double gridSum(const QString &field) const override { return sumOf(field); }
    std::pair<qint64, QList<double>> gridTotals(const QStringList &sumFields) const override
    {
        return totalsOf(sumFields);
    }
    void gridWantSums(const QStringList &fields) override { addFooterSums(fields); }
    void gridForEachRow(const std::function<void(const QVariantList &)> &fn) const override { forEachRow(fn); }
    int gridSort(int column, Qt::SortOrder order, int keepRow) override
    {
        return setSortColumn(column, order, keepRow);
    }
    int gridSortColumn() const override { return m_sortColumn; }
    Qt::SortOrder gridSortOrder() const override { return m_sortOrder; }
    void gridCurrentRowChanged(int row) override
    {
        if (row >= 0)
            setRecNo(row);
    }
    int gridFindRow(int fromRow, const QList<int> &columns,
                    const std::function<bool(const QVariantList &)> &matches) const override
    {
        return findRow(fromRow, columns, matches);
    }

signals:
    // After every open or close, so views bound to the query can follow.
    void stateChanged();

private:
    struct Binding {
        QString name; // empty for positional
        QVariant value;
    };
    struct Page {
        std::vector<QVariantList> rows;
        std::vector<qint64> keys;
    };
    // How a result larger than a page is read.
    enum class Store { Memory, Keys, Copy };

    QString pagedSql(int limit) const;
    // `reuse`: the statement comes from the connection's cache (statements
    // whose text comes back; not those naming this open's temp tables).
    void runSelect(const QString &sql, bool bind, const QVariantList &extra,
                   const std::function<void(QSqlQuery &)> &onRow, QStringList *fields = nullptr,
                   bool reuse = false) const;
    void prepareAndBind(QSqlQuery &q, const QString &sql, bool bind, const QVariantList &extra) const;
    void bindTo(QSqlQuery &q, bool bind, const QVariantList &extra) const;
    QString bindingOf(bool bind, const QVariantList &extra) const;
    void build();
    void computeTotals(const QStringList &fields) const;
    const Page &page(int index) const;
    Page readRows(qint64 firstPos, qint64 lastPos) const;
    QString rowsSql() const;
    Page readKeyedRows(qint64 firstPos, qint64 lastPos) const;
    // Runs a read through SQLite itself, to its end; `n` values of each row
    // (and the key after them) go to `onRow`. `cached`: the statement text
    // comes back (it names no temp table of this open).
    void gather(native::Gather &g, const QStringList &sumFields) const;
    void runNative(const QString &sql, const QVariantList &values, bool cached,
                   const std::function<void(QVariantList &&row, qint64 key)> &onRow) const;
    void gatherKeys(const QStringList &sums);
    std::vector<std::pair<QString, QVariant>> nativeBindings() const;
    QString whereClause(const QString &also = {}) const;
    const std::vector<qint64> &shownKeys() const { return m_sortedKeys.empty() ? m_keyList : m_sortedKeys; }
    const native::KeySet &members() const;
    void sortKeys(int column, Qt::SortOrder order);
    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const;
    QString newTempTable() const;
    void dropTemp(QString &table) const;
    void dropTempTables();
    void resetState();
    std::vector<qint64> smallOrder(int column, Qt::SortOrder order) const;
    void applySort(int column, Qt::SortOrder order);

    QString m_name;
    Connection &m_conn;
    QString m_sql;
    std::vector<Binding> m_bindings;
    QStringList m_fields;
    bool m_open = false;
    int m_cursor = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_footerSums;

    // The open result.
    Store m_store = Store::Memory;
    qint64 m_total = 0;
    std::vector<QVariantList> m_small; // Memory: every row, in the statement's order
    std::vector<qint64> m_smallOrder;  // Memory: indexes into m_small in the shown order
    QString m_table;                   // Keys: the table the rowids belong to
    QString m_where;                   // Keys: the statement's condition (may be empty)
    QString m_orderBy;                 // Keys: the statement's own ORDER BY terms (may be empty)
    std::vector<qint64> m_keyList;     // Keys: rowids in the statement's order
    std::vector<qint64> m_sortedKeys;  // Keys: rowids in a title-click order (empty: none)
    std::vector<qint64> m_spareKeys;   // the last list's room, for an open that follows a close
    mutable std::unique_ptr<native::KeySet> m_members; // Keys: m_keyList as a set, made when needed
    QString m_copy;                    // Copy: the rows, in the statement's order
    QString m_sorted;                  // Copy: positions in the sorted order
    mutable QStringList m_sumFields;   // sums known for this open
    mutable QList<double> m_sums;

    mutable std::unordered_map<int, Page> m_pages;
    mutable std::list<int> m_recent; // most recently used page first
};

} // namespace data
