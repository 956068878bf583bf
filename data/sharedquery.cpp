#include "data/sharedquery.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/values.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace data {

namespace {
QString errorText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

bool isSelect(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*\(*\s*(select|with|values)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString stripped(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.chopped(1).trimmed();
    return sql;
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}
} // namespace

SharedQuery::SharedQuery(QString name, Connection &conn, QString designSql, QObject *parent)
    : QAbstractTableModel(parent), m_name(std::move(name)), m_conn(conn), m_sql(std::move(designSql))
{
    setObjectName(m_name);
}

void SharedQuery::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_bindings.clear();
    m_sortColumn = -1;
}

void SharedQuery::bindValue(const QString &placeholder, const QVariant &value)
{
    for (Binding &b : m_bindings)
        if (b.name == placeholder) {
            b.value = value;
            return;
        }
    m_bindings.push_back({placeholder, value});
}

void SharedQuery::addBindValue(const QVariant &value) { m_bindings.push_back({QString(), value}); }

void SharedQuery::prepareAndBind(QSqlQuery &q, const QString &sql) const
{
    if (!m_conn.isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (const Binding &b : m_bindings) {
        if (b.name.isEmpty())
            q.addBindValue(b.value);
        else
            q.bindValue(b.name, b.value);
    }
}

void SharedQuery::runSelect(const QString &sql, const std::function<void(QSqlQuery &)> &onRow,
                            QStringList *fields) const
{
    QSqlQuery q(m_conn.database());
    prepareAndBind(q, sql);
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    if (fields) {
        const QSqlRecord rec = q.record();
        fields->clear();
        for (int i = 0; i < rec.count(); ++i)
            fields->append(rec.fieldName(i));
    }
    while (q.next())
        onRow(q);
    if (q.lastError().isValid())
        throw DbError(errorText(q.lastError()));
    q.finish();
}

QString SharedQuery::orderedSql() const
{
    const QString base = stripped(m_sql);
    if (m_sortColumn < 0 || m_sortColumn >= m_fields.size())
        return base;
    return QStringLiteral("SELECT * FROM (%1) ORDER BY %2 %3")
        .arg(base, quoted(m_fields[m_sortColumn]),
             m_sortOrder == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

QString SharedQuery::pagedSql(int offset, int limit) const
{
    const QString sql = orderedSql();
    // A plain SELECT takes the LIMIT itself; wrapping it as a subquery would
    // cost a second parse of the statement on every open (a lookup's main cost).
    // Statements with a LIMIT or a comment of their own, and VALUES, are wrapped.
    static const QRegularExpression plainSelect(QStringLiteral(R"(^\s*(select|with)\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ownLimit(QStringLiteral(R"(\blimit\b|--|/\*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (plainSelect.match(sql).hasMatch() && !ownLimit.match(sql).hasMatch())
        return QStringLiteral("%1 LIMIT %2 OFFSET %3").arg(sql).arg(limit).arg(offset);
    return QStringLiteral("SELECT * FROM (%1) LIMIT %2 OFFSET %3").arg(sql).arg(limit).arg(offset);
}

void SharedQuery::fetchPage()
{
    bool more = false;
    std::vector<QVariantList> page = readPage(int(m_rows.size()), kPageSize, &more, nullptr);
    m_atEnd = !more;
    if (page.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(page.size()) - 1);
    for (auto &r : page)
        m_rows.push_back(std::move(r));
    endInsertRows();
}

std::vector<QVariantList> SharedQuery::readPage(int offset, int limit, bool *more, QStringList *fields) const
{
    // One row beyond the page tells whether another page follows.
    QSqlQuery q(m_conn.database());
    prepareAndBind(q, pagedSql(offset, limit + 1));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    if (fields) {
        fields->clear();
        for (int i = 0; i < n; ++i)
            fields->append(rec.fieldName(i));
    }
    std::vector<QVariantList> page;
    bool further = false;
    while (q.next()) {
        if (int(page.size()) == limit) {
            further = true;
            continue;
        }
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        page.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw DbError(errorText(q.lastError()));
    q.finish();
    if (more)
        *more = further;
    return page;
}

void SharedQuery::resetWithFirstPage(bool readFields)
{
    beginResetModel();
    m_rows.clear();
    m_atEnd = true;
    bool more = false;
    try {
        m_rows = readPage(0, kPageSize, &more, readFields ? &m_fields : nullptr);
    } catch (...) {
        m_fields.clear();
        m_open = false;
        m_cursor = 0;
        endResetModel();
        emit stateChanged();
        throw;
    }
    m_atEnd = !more;
    m_open = true;
    m_cursor = 0;
    endResetModel();
    emit stateChanged();
}

void SharedQuery::open()
{
    close();
    if (!isSelect(m_sql)) {
        execSql();
        return;
    }
    m_fields.clear();
    resetWithFirstPage(true);
}

void SharedQuery::reopen()
{
    const int sort = m_sortColumn;
    const Qt::SortOrder order = m_sortOrder;
    const QStringList fields = m_fields;
    open();
    // Keep a grid's sort when the columns are the same.
    if (sort >= 0 && fields == m_fields)
        setSortColumn(sort, order);
}

int SharedQuery::execSql()
{
    close();
    QSqlQuery q(m_conn.database());
    prepareAndBind(q, stripped(m_sql));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

void SharedQuery::close()
{
    const bool wasOpen = m_open || !m_rows.empty();
    if (wasOpen)
        beginResetModel();
    m_open = false;
    m_rows.clear();
    m_atEnd = true;
    m_cursor = 0;
    if (wasOpen) {
        endResetModel();
        emit stateChanged();
    }
}

bool SharedQuery::eof() const { return !m_open || m_cursor >= int(m_rows.size()); }
bool SharedQuery::isEmpty() const { return !m_open || m_rows.empty(); }

void SharedQuery::first() { m_cursor = 0; }

void SharedQuery::next()
{
    if (!m_open)
        return;
    ++m_cursor;
    if (m_cursor >= int(m_rows.size()) && !m_atEnd)
        fetchPage();
}

void SharedQuery::setRecNo(int row)
{
    if (row >= 0)
        ensureLoaded(row);
    m_cursor = row;
}

bool SharedQuery::ensureLoaded(int row)
{
    while (m_open && row >= int(m_rows.size()) && !m_atEnd)
        fetchPage();
    return row >= 0 && row < int(m_rows.size());
}

int SharedQuery::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant SharedQuery::value(const QString &field) const
{
    if (eof())
        return {};
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("%1: 找不到字段“%2”").arg(m_name, field));
    return m_rows[size_t(m_cursor)][i];
}

QString SharedQuery::text(const QString &field) const { return variantText(value(field)); }
double SharedQuery::number(const QString &field) const { return variantNumber(value(field)); }
bool SharedQuery::yesNo(const QString &field) const { return variantYesNo(value(field)); }

QVariant SharedQuery::valueAt(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[size_t(row)][column];
}

QVariantList SharedQuery::rowValues(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return m_rows[size_t(row)];
}

qint64 SharedQuery::totalRows() const
{
    if (!m_open)
        return 0;
    qint64 n = 0;
    runSelect(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(stripped(m_sql)),
              [&](QSqlQuery &q) { n = q.value(0).toLongLong(); });
    return n;
}

QString SharedQuery::sumExpression(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("%1: 找不到字段“%2”").arg(m_name, field));
    // Money and points: summed as whole millionths, so a thousand rows of 0.1
    // give 100 and not 99.9999999999986.
    return QStringLiteral("TOTAL(CAST(ROUND(%1 * 1000000) AS INTEGER)) / 1000000.0").arg(quoted(m_fields[i]));
}

double SharedQuery::sumOf(const QString &field) const
{
    if (!m_open)
        return 0;
    double sum = 0;
    runSelect(QStringLiteral("SELECT %1 FROM (%2)").arg(sumExpression(field), stripped(m_sql)),
              [&](QSqlQuery &q) { sum = q.value(0).toDouble(); });
    return sum;
}

std::pair<qint64, QList<double>> SharedQuery::totalsOf(const QStringList &sumFields) const
{
    QList<double> sums(sumFields.size(), 0.0);
    if (!m_open)
        return {0, sums};
    QStringList columns{QStringLiteral("COUNT(*)")};
    for (const QString &f : sumFields)
        columns << sumExpression(f);
    qint64 rows = 0;
    runSelect(QStringLiteral("SELECT %1 FROM (%2)").arg(columns.join(QStringLiteral(", ")), stripped(m_sql)),
              [&](QSqlQuery &q) {
                  rows = q.value(0).toLongLong();
                  for (int i = 0; i < sums.size(); ++i)
                      sums[i] = q.value(i + 1).toDouble();
              });
    return {rows, sums};
}

void SharedQuery::forEachRow(const std::function<void(const QVariantList &)> &fn) const
{
    if (!m_open)
        return;
    // Read in pages so the callback may run other statements between them.
    constexpr int kChunk = 4096;
    for (int offset = 0;; offset += kChunk) {
        bool more = false;
        const std::vector<QVariantList> page = readPage(offset, kChunk, &more, nullptr);
        for (const QVariantList &row : page)
            fn(row);
        if (!more)
            break;
    }
}

void SharedQuery::setSortColumn(int column, Qt::SortOrder order)
{
    if (!m_open)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    resetWithFirstPage(false);
}

int SharedQuery::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SharedQuery::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant SharedQuery::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant v = valueAt(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return variantText(v);
    if (role == Qt::EditRole)
        return v;
    return {};
}

QVariant SharedQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SharedQuery::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void SharedQuery::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Views call this from the event loop: an error must not escape into Qt.
    try {
        fetchPage();
    } catch (const DbError &e) {
        m_atEnd = true;
        qWarning("%s: %s", qPrintable(m_name), qPrintable(e.text()));
    }
}

} // namespace data
