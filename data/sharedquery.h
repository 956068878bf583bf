#pragma once
#include "platform/gridsource.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QSqlQuery;

namespace data {

class Connection;

// One shared query of the data module. It is also the table model of the grid
// bound to it, so a grid shows whatever the last window put into it.
//
// A SELECT is read in pages on demand; each page is a statement read to its
// end, so no read statement stays open on the file (the SMS gateway writes it,
// and a half-read statement would keep the WAL from being checkpointed).
// Counts and sums come from aggregates over the same statement, never from
// the rows loaded so far.
class SharedQuery : public QAbstractTableModel, public platform::GridSource {
    Q_OBJECT
public:
    SharedQuery(QString name, Connection &conn, QString designSql = {}, QObject *parent = nullptr);

    const QString &name() const { return m_name; }

    // The statement. Setting it closes the query and forgets the bound values.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    // Values: named (":card") or, in order, for "?" placeholders.
    void bindValue(const QString &placeholder, const QVariant &value);
    void addBindValue(const QVariant &value);

    // Runs the statement; the cursor stands on the first row (eof() when none).
    void open();
    // Runs the same statement with the same values again ("refresh").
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
    // Moves the cursor to a loaded row (a grid's current row).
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
    // Loads every row up to `row` (inclusive) if it exists.
    bool ensureLoaded(int row);

    // Over the whole result (not just the loaded rows).
    qint64 totalRows() const;
    double sumOf(const QString &field) const;
    // The row count and the sums of some fields in one statement.
    std::pair<qint64, QList<double>> totalsOf(const QStringList &sumFields) const;
    // A forward-only pass over every row in the current order (exports, reports).
    void forEachRow(const std::function<void(const QVariantList &)> &fn) const;

    // Orders the result by one of its own columns; -1 for the statement's own order.
    void setSortColumn(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    static constexpr int kPageSize = 256;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // platform::GridSource: what a data grid bound to this query reads.
    QAbstractItemModel *gridModel() override { return this; }
    int gridFieldIndex(const QString &field) const override { return fieldIndex(field); }
    qint64 gridTotalRows() const override { return totalRows(); }
    double gridSum(const QString &field) const override { return sumOf(field); }
    std::pair<qint64, QList<double>> gridTotals(const QStringList &sumFields) const override
    {
        return totalsOf(sumFields);
    }
    void gridForEachRow(const std::function<void(const QVariantList &)> &fn) const override { forEachRow(fn); }
    void gridSort(int column, Qt::SortOrder order) override { setSortColumn(column, order); }
    int gridSortColumn() const override { return m_sortColumn; }
    Qt::SortOrder gridSortOrder() const override { return m_sortOrder; }
    void gridCurrentRowChanged(int row) override
    {
        if (row >= 0)
            setRecNo(row);
    }

signals:
    // After every open or close, so views bound to the query can follow.
    void stateChanged();

private:
    struct Binding {
        QString name; // empty for positional
        QVariant value;
    };
    QString pagedSql(int offset, int limit) const;
    QString orderedSql() const;
    QString sumExpression(const QString &field) const;
    void fetchPage();
    std::vector<QVariantList> readPage(int offset, int limit, bool *more, QStringList *fields) const;
    void resetWithFirstPage(bool readFields);
    void runSelect(const QString &sql, const std::function<void(QSqlQuery &)> &onRow,
                   QStringList *fields = nullptr) const;
    void prepareAndBind(QSqlQuery &q, const QString &sql) const;

    QString m_name;
    Connection &m_conn;
    QString m_sql;
    std::vector<Binding> m_bindings;
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    bool m_open = false;
    bool m_atEnd = true;
    int m_cursor = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace data
