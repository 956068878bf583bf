/*
 * A named query that is also the Qt table model of a grid. open reads at most one page plus one
 * row through a LIMIT. build then picks the store: a result within a page stays in memory, a plain
 * keyed select on an existing table gets a KeyStore, and anything else gets a CopyStore. The
 * cursor, field list and sort keys belong to the query, while rows, counts and sums come from
 * m_store, which a pass under way may also hold; close therefore moves the pointer out instead of
 * changing the store. Each open, and each close of an open query, runs inside a model reset
 * followed by stateChanged.
 */
#include "data/sharedquery.h"

#include "data/connection.h"
#include "data/copystore.h"
#include "data/dberror.h"
#include "data/keystore.h"
#include "data/memorystore.h"
#include "data/select.h"
#include "data/sqltext.h"
#include "data/statements.h"
#include "data/values.h"

#include <QTimer>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace data {

// build decides between memory and paged storage by kPageSize, so the query's page constants must
// equal the store's.
static_assert(SharedQuery::kPageSize == ResultStore::kPageSize && SharedQuery::kMaxPages == ResultStore::kMaxPages);

SharedQuery::SharedQuery(QString name, Connection &conn, QString designSql, QObject *parent)
    : QAbstractTableModel(parent), m_name(std::move(name)), m_conn(conn), m_sql(std::move(designSql))
{
    setObjectName(m_name);
}

SharedQuery::~SharedQuery() = default;

void SharedQuery::setSql(const QString &sql)
{
    // Closing first means no store built from the old statement outlives it; sort keys are dropped
    // because the new columns may differ. Footer sums are kept.
    close();
    m_sql = sql;
    m_bindings.clear();
    m_sortKeys.clear();
}

void SharedQuery::bindValue(const QString &placeholder, const QVariant &value)
{
    // Binding a name again replaces its value instead of adding a second entry; positional values
    // are appended with an empty name, so the order of addBindValue calls is the parameter order.
    for (auto &[name, bound] : m_bindings)
        if (name == placeholder) {
            bound = value;
            return;
        }
    m_bindings.emplace_back(placeholder, value);
}

void SharedQuery::addBindValue(const QVariant &value) { m_bindings.emplace_back(QString(), value); }

void SharedQuery::addFooterSums(const QStringList &fields)
{
    // Case-insensitive, so "Amount" and "amount" are one footer field.
    for (const QString &f : fields)
        if (!m_footerSums.contains(f, Qt::CaseInsensitive))
            m_footerSums << f;
}

void SharedQuery::open() { openWith(false); }

// A title-click sort stays through a reopen of the same columns.
void SharedQuery::reopen() { openWith(true); }

void SharedQuery::openWith(bool keepSort)
{
    close();
    // Opening a statement that returns no rows is a mistake of the caller's:
    // it must not run as a write that nobody asked for.
    if (!sqltext::isSelect(m_sql))
        throw std::logic_error("SharedQuery::open: " + m_name.toStdString() + " holds no query: " + m_sql.toStdString());
    beginResetModel();
    // Kept to tell whether a reopen gives the same columns, which decides whether the sort
    // survives.
    const QStringList before = m_fields;
    try {
        // One row beyond the page tells whether the result is larger.
        m_fields.clear();
        std::vector<QVariantList> rows;
        {
            // kPageSize + 1 = 257 rows at most: a 257th row tells build the result is larger than
            // a page. The inner scope finishes the statement before build runs its own reads.
            Statement st(m_conn, sqltext::limited(m_sql, kPageSize + 1));
            st.bindNamed(m_bindings);
            const int n = st.columns();
            for (int i = 0; i < n; ++i)
                m_fields << st.columnName(i);
            while (st.next())
                rows.push_back(data::rowValues(st, n));
        }
        build(std::move(rows));
        // The sort is only reapplied on reopen with identical columns; a changed column list drops
        // it.
        if (keepSort && !m_sortKeys.isEmpty() && m_fields == before)
            m_store->sort(m_sortKeys);
        else
            m_sortKeys.clear();
    } catch (...) {
        // On failure the query ends closed, views get an empty model and the signal, and the error
        // is rethrown.
        resetState();
        m_sortKeys.clear();
        m_fields.clear();
        endResetModel();
        emit stateChanged();
        throw;
    }
    m_cursor = 0;
    endResetModel();
    emit stateChanged();
}

// The store of the open, with the count and the footers' sums of a larger
// result worked out in the same pass.
void SharedQuery::build(std::vector<QVariantList> firstRows)
{
    // Up to 256 rows are held whole; 257 rows mean more may follow and a paged store is built.
    if (int(firstRows.size()) <= kPageSize) {
        m_store = std::make_shared<MemoryStore>(m_conn, std::move(firstRows));
        return;
    }
    const QList<int> sums = columnsOf(m_footerSums);
    // The store reads the unlimited, stripped statement, so its count and sums cover the whole
    // result.
    ResultSource source{m_conn, sqltext::stripped(m_sql), m_bindings, m_fields};
    std::optional<sqltext::KeyedSelect> keyed = sqltext::keyedSelect(source.sql);
    // A name that sqlite_master does not list as a table, such as a view, falls back to copying.
    if (keyed
        && !anyRow(m_conn, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                   {keyed->table}))
        keyed.reset();
    // The spare key list's room goes to the new KeyStore, leaving m_spareKeys empty.
    if (keyed)
        m_store = std::make_shared<KeyStore>(std::move(source), std::move(*keyed), sums, std::exchange(m_spareKeys, {}));
    else
        m_store = std::make_shared<CopyStore>(std::move(source), sums);
}

QList<int> SharedQuery::columnsOf(const QStringList &fields) const
{
    QList<int> columns;
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        // Unknown and duplicate fields are skipped, so each column is summed once.
        if (i >= 0 && !columns.contains(i))
            columns << i;
    }
    return columns;
}

int SharedQuery::execSql()
{
    close();
    // Run without a LIMIT and without the query's store; any open result is closed first.
    Statement st(m_conn, sqltext::stripped(m_sql));
    st.bindNamed(m_bindings);
    return m_conn.exec(st);
}

void SharedQuery::close()
{
    const bool wasOpen = m_store != nullptr;
    // Closing a closed query neither resets the model nor emits stateChanged.
    if (wasOpen)
        beginResetModel();
    resetState();
    if (wasOpen) {
        endResetModel();
        emit stateChanged();
    }
}

void SharedQuery::resetState()
{
    m_cursor = 0;
    // Moving the pointer out makes the query read as closed while this local copy keeps the store
    // alive until the end of the function.
    std::shared_ptr<ResultStore> store = std::move(m_store);
    // A search closes and opens again at once: the next open refills the
    // same key list, whose pages are already there. Kept only until the
    // events are handled. Not while a pass over the store is under way.
    auto *keys = dynamic_cast<KeyStore *>(store.get());
    // use_count() == 1 means no forEachRow or findRow pass still holds the store, so its keys can
    // be taken. Room is kept only when it is larger than what is spare now. clear() keeps the
    // capacity, and swapping with an empty vector on the next event-loop turn releases it.
    if (keys && store.use_count() == 1) {
        std::vector<qint64> room = keys->takeKeys();
        if (room.capacity() > m_spareKeys.capacity()) {
            m_spareKeys.swap(room);
            m_spareKeys.clear();
            QTimer::singleShot(0, this, [this] { std::vector<qint64>().swap(m_spareKeys); });
        }
    }
}

// The cursor can be any number through setRecNo; negative or past-the-end reads as eof.
bool SharedQuery::eof() const { return !m_store || m_cursor < 0 || m_cursor >= m_store->size(); }
bool SharedQuery::isEmpty() const { return !m_store || m_store->size() == 0; }

void SharedQuery::first() { m_cursor = 0; }

void SharedQuery::next()
{
    // Stops one past the last row, so repeated next() never runs further.
    if (m_store && m_cursor < m_store->size())
        ++m_cursor;
}

void SharedQuery::setRecNo(int row) { m_cursor = row; }

int SharedQuery::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int SharedQuery::heldPages() const { return m_store ? m_store->heldPages() : 0; }

void SharedQuery::forgetPages()
{
    if (m_store)
        m_store->forgetPages();
}

QVariantList SharedQuery::rowValues(int row) const { return m_store ? m_store->row(row) : QVariantList(); }

QVariant SharedQuery::value(const QString &field) const
{
    // On eof an unknown field name reads as an invalid value instead of throwing.
    if (eof())
        return {};
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("%1: 找不到字段“%2”").arg(m_name, field));
    return rowValues(m_cursor).value(i);
}

QString SharedQuery::text(const QString &field) const { return variantText(value(field)); }
double SharedQuery::number(const QString &field) const { return variantNumber(value(field)); }
bool SharedQuery::yesNo(const QString &field) const { return variantYesNo(value(field)); }

QVariant SharedQuery::valueAt(int row, int column) const
{
    // A column outside the fields reads as an invalid value.
    if (column < 0 || column >= m_fields.size())
        return {};
    return rowValues(row).value(column);
}

qint64 SharedQuery::totalRows() const { return m_store ? m_store->size() : 0; }

double SharedQuery::sumOf(const QString &field) const { return totalsOf({field}).second.value(0); }

std::pair<qint64, QList<double>> SharedQuery::totalsOf(const QStringList &sumFields) const
{
    // A closed query reports zero rows and a 0 for each requested field.
    if (!m_store)
        return {0, QList<double>(sumFields.size(), 0.0)};
    QList<int> columns;
    for (const QString &f : sumFields) {
        const int i = fieldIndex(f);
        if (i < 0)
            throw DbError(QStringLiteral("%1: 找不到字段“%2”").arg(m_name, f));
        columns << i;
    }
    return {m_store->size(), m_store->sums(columns)};
}

void SharedQuery::forEachRow(const std::function<void(const QVariantList &)> &fn) const
{
    // Held here: `fn` may reopen this very query.
    const std::shared_ptr<ResultStore> store = m_store;
    if (store)
        store->forEachRow(fn);
}

int SharedQuery::findRow(int fromRow, const QList<int> &columns,
                         const std::function<bool(const QVariantList &)> &matches) const
{
    const std::shared_ptr<ResultStore> store = m_store;
    // A negative start is clamped to row 0.
    fromRow = std::max(0, fromRow);
    if (!store || fromRow >= store->size())
        return -1;
    return int(store->findRow(fromRow, columns, matches));
}

int SharedQuery::setSort(platform::SortKeys keys, int keepRow)
{
    if (!m_store)
        return -1;
    // Keys naming a column outside the result are dropped before sorting.
    keys.removeIf([this](const platform::SortKey &k) { return k.column < 0 || k.column >= m_fields.size(); });
    // The record's key is read before the sort so its new row can be found afterwards.
    const qint64 key = m_store->keyAt(keepRow);
    beginResetModel();
    try {
        m_store->sort(keys);
    } catch (...) {
        // After a failed sort the statement's own order is attempted, and a second failure is
        // swallowed so that the first one is rethrown.
        m_sortKeys.clear();
        try {
            m_store->sort({});
        } catch (...) {
        }
        endResetModel();
        throw;
    }
    m_sortKeys = std::move(keys);
    m_cursor = 0;
    endResetModel();
    // -1 when keepRow had no key, for example keepRow = -1.
    return key < 0 ? -1 : int(m_store->rowOfKey(key));
}

int SharedQuery::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() || !m_store ? 0 : int(m_store->size());
}

int SharedQuery::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant SharedQuery::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    QVariant v;
    // Views ask from the event loop: an error must not escape into Qt.
    try {
        v = valueAt(index.row(), index.column());
    } catch (const DbError &e) {
        qWarning("%s: %s", qPrintable(m_name), qPrintable(e.text()));
        return {};
    }
    // The display role gets text via variantText, while the edit role gets the raw value.
    if (role == Qt::DisplayRole)
        return variantText(v);
    return v;
}

QVariant SharedQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace data
