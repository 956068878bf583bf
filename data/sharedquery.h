#pragma once
#include "platform/gridsource.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace data {

class Connection;
class ResultStore;

// One shared query of the data module. It is also the table model of the grid
// bound to it, so a grid shows whatever the last window put into it.
//
// The rows of an open are held by a result store (data/resultstore.h), chosen
// by the result's size and statement:
// - a result that fits one page is read whole and held (MemoryStore);
// - a larger plain "SELECT * FROM table ..." is listed by its rows' rowids
//   (KeyStore): every row is reached at the same cost and only a window of
//   pages is held;
// - any other statement larger than a page is copied into a TEMP table
//   (CopyStore).
// A title-click sort sorts once per click; counts and footer sums are worked
// out once per open. Every statement is read to its end, so no read statement
// stays open on the file (the SMS gateway writes it, and a half-read
// statement would keep the WAL from being checkpointed).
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
    // A statement that is no query (SELECT, WITH or VALUES) is a programming
    // error (std::logic_error, nothing run): it goes through execSql.
    void open();
    // Runs the same statement with the same values again ("refresh"),
    // keeping a title-click sort when the columns stay the same.
    void reopen();
    // Runs a statement that returns no rows; gives the number of rows changed.
    int execSql();
    void close();

    bool isOpen() const { return m_store != nullptr; }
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

    // Orders the result by some of its own columns (keys naming no column
    // are left out); none for the statement's own order. Gives the new row of
    // the record that stood at `keepRow` (-1: none).
    int setSort(platform::SortKeys keys, int keepRow = -1);
    const platform::SortKeys &sortKeys() const { return m_sortKeys; }

    // Rows of a page (a result of at most one page is held whole), and pages
    // held at most; older ones are dropped and read again when needed.
    static constexpr int kPageSize = 256;
    static constexpr int kMaxPages = 32;
    // Pages held now, and dropping them (for tests and benchmarks).
    int heldPages() const;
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
    int gridSort(const platform::SortKeys &keys, int keepRow) override { return setSort(keys, keepRow); }
    platform::SortKeys gridSortKeys() const override { return m_sortKeys; }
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
    void openWith(bool keepSort);
    void build(std::vector<QVariantList> firstRows);
    QList<int> columnsOf(const QStringList &fields) const;
    void resetState();

    QString m_name;
    Connection &m_conn;
    QString m_sql;
    std::vector<std::pair<QString, QVariant>> m_bindings; // name empty for "?"
    QStringList m_fields;
    int m_cursor = 0;
    platform::SortKeys m_sortKeys;
    QStringList m_footerSums;

    // The open result; shared with a pass over it that is under way, which
    // may reopen this query from its callback.
    std::shared_ptr<ResultStore> m_store;
    std::vector<qint64> m_spareKeys; // the last key list's room, for an open that follows a close
};

} // namespace data
