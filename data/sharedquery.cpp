#include "data/sharedquery.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/values.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <utility>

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

QString unquoted(const QString &identifier)
{
    if (identifier.size() >= 2) {
        const QChar a = identifier.front();
        const QChar b = identifier.back();
        if ((a == u'"' && b == u'"') || (a == u'`' && b == u'`'))
            return identifier.mid(1, identifier.size() - 2).replace(QString(2, a), QString(a));
        if (a == u'[' && b == u']')
            return identifier.mid(1, identifier.size() - 2);
    }
    return identifier;
}

// Money and points are summed as whole millionths, so a thousand rows of 0.1
// give 100 and not 99.9999999999986.
QString millionths(const QString &expr)
{
    return QStringLiteral("CAST(ROUND(%1 * 1000000) AS INTEGER)").arg(expr);
}

// The same sum over rows held in memory, as SQLite works it out.
bool addMillionths(const QVariant &v, double *sum)
{
    if (v.isNull() || !v.isValid())
        return false;
    double x = 0;
    switch (v.typeId()) {
    case QMetaType::QString: {
        bool ok = false;
        x = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            x = 0;
        break;
    }
    case QMetaType::QByteArray: x = 0; break;
    default: x = v.toDouble();
    }
    *sum += double(qint64(std::round(x * 1000000)));
    return true;
}

// SQLite's order: NULL, numbers, text (binary), blobs.
int storageClass(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString: return 2;
    case QMetaType::QByteArray: return 3;
    default: return 1;
    }
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const int ca = storageClass(a);
    const int cb = storageClass(b);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ca) {
    case 1: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2: {
        const int c = a.toString().toUtf8().compare(b.toString().toUtf8());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 3: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: return 0;
    }
}

// "SELECT * FROM table [WHERE ...] [ORDER BY ...]": such a result is listed
// by the table's rowids. Anything else is copied.
struct KeyedSelect {
    QString table;
    QString rest;
};

std::optional<KeyedSelect> keyedSelect(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+("(?:[^"]|"")+"|\[[^\]]+\]|`[^`]+`|[\w]+)\s*(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression restStart(QStringLiteral(R"(^(where|order\s+by)\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unsafe(
        QStringLiteral(R"(\b(group|limit|offset|union|intersect|except|having|join|window|select)\b|--|/\*|;)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    const QString rest = m.captured(2).trimmed();
    if (!rest.isEmpty() && !restStart.match(rest).hasMatch())
        return std::nullopt;
    if (unsafe.match(rest).hasMatch())
        return std::nullopt;
    return KeyedSelect{unquoted(m.captured(1)), rest};
}

bool hasOrderBy(const QString &rest)
{
    static const QRegularExpression re(QStringLiteral(R"(\border\s+by\b)"), QRegularExpression::CaseInsensitiveOption);
    return re.match(rest).hasMatch();
}

int g_tempTables = 0;
} // namespace

SharedQuery::SharedQuery(QString name, Connection &conn, QString designSql, QObject *parent)
    : QAbstractTableModel(parent), m_name(std::move(name)), m_conn(conn), m_sql(std::move(designSql))
{
    setObjectName(m_name);
}

SharedQuery::~SharedQuery()
{
    try {
        dropTempTables();
    } catch (...) {
    }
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

void SharedQuery::addFooterSums(const QStringList &fields)
{
    for (const QString &f : fields)
        if (!m_footerSums.contains(f, Qt::CaseInsensitive))
            m_footerSums << f;
}

void SharedQuery::bindTo(QSqlQuery &q, bool bind, const QVariantList &extra) const
{
    // Positions counted here, not by the query: a reused one starts at 0 too.
    int pos = 0;
    if (bind)
        for (const Binding &b : m_bindings) {
            if (b.name.isEmpty())
                q.bindValue(pos++, b.value);
            else
                q.bindValue(b.name, b.value);
        }
    for (const QVariant &v : extra)
        q.bindValue(pos++, v);
}

// Which values a run binds, and how: a cached statement is reused only by a
// run that binds every one of its values again.
QString SharedQuery::bindingOf(bool bind, const QVariantList &extra) const
{
    QString sig;
    if (bind)
        for (const Binding &b : m_bindings)
            sig += (b.name.isEmpty() ? QStringLiteral("?") : b.name) + u'\x1f';
    return sig + QString::number(extra.size());
}

void SharedQuery::prepareAndBind(QSqlQuery &q, const QString &sql, bool bind, const QVariantList &extra) const
{
    if (!m_conn.isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    bindTo(q, bind, extra);
}

void SharedQuery::runSelect(const QString &sql, bool bind, const QVariantList &extra,
                            const std::function<void(QSqlQuery &)> &onRow, QStringList *fields, bool reuse) const
{
    std::optional<Connection::Statement> st;
    std::optional<QSqlQuery> own;
    if (reuse) {
        st.emplace(m_conn, sql, bindingOf(bind, extra));
        bindTo(st->query(), bind, extra);
    } else {
        own.emplace(m_conn.database());
        prepareAndBind(*own, sql, bind, extra);
    }
    QSqlQuery &q = reuse ? st->query() : *own;
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    if (fields) {
        const QSqlRecord rec = q.record();
        fields->clear();
        for (int i = 0; i < rec.count(); ++i)
            fields->append(rec.fieldName(i));
    }
    if (onRow)
        while (q.next())
            onRow(q);
    if (q.lastError().isValid())
        throw DbError(errorText(q.lastError()));
    if (st)
        st->done();
    else
        q.finish();
}

QString SharedQuery::pagedSql(int limit) const
{
    const QString sql = stripped(m_sql);
    // A plain SELECT takes the LIMIT itself; wrapping it as a subquery would
    // cost a second parse of the statement on every open (a lookup's main cost).
    // Statements with a LIMIT or a comment of their own, and VALUES, are wrapped.
    static const QRegularExpression plainSelect(QStringLiteral(R"(^\s*(select|with)\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ownLimit(QStringLiteral(R"(\blimit\b|--|/\*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (plainSelect.match(sql).hasMatch() && !ownLimit.match(sql).hasMatch())
        return QStringLiteral("%1 LIMIT %2").arg(sql).arg(limit);
    return QStringLiteral("SELECT * FROM (%1) LIMIT %2").arg(sql).arg(limit);
}

QString SharedQuery::newTempTable() const { return QStringLiteral("hyq_%1").arg(++g_tempTables); }

void SharedQuery::dropTemp(QString &table) const
{
    if (table.isEmpty())
        return;
    if (m_conn.isOpen()) {
        QSqlQuery q(m_conn.database());
        q.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoted(table)));
    }
    table.clear();
}

void SharedQuery::dropTempTables()
{
    dropTemp(m_sorted);
    dropTemp(m_keys);
    dropTemp(m_copy);
}

void SharedQuery::resetState()
{
    m_open = false;
    m_cursor = 0;
    m_total = 0;
    m_store = Store::Memory;
    m_small.clear();
    m_smallOrder.clear();
    m_table.clear();
    m_sumFields.clear();
    m_sums.clear();
    m_pages.clear();
    m_recent.clear();
    dropTempTables();
}

namespace {
// Set by reopen() for the open it runs.
bool g_keepSort = false;
} // namespace

void SharedQuery::open()
{
    const bool keepSort = std::exchange(g_keepSort, false);
    close();
    if (!isSelect(m_sql)) {
        execSql();
        return;
    }
    beginResetModel();
    const QStringList before = m_fields;
    try {
        // One row beyond the page tells whether the result is larger.
        m_fields.clear();
        std::vector<QVariantList> rows;
        runSelect(
            pagedSql(kPageSize + 1), true, {},
            [&](QSqlQuery &q) {
                QVariantList row;
                const int n = int(m_fields.size());
                row.reserve(n);
                for (int i = 0; i < n; ++i)
                    row.append(q.value(i));
                rows.push_back(std::move(row));
            },
            &m_fields, true);
        if (int(rows.size()) <= kPageSize) {
            m_store = Store::Memory;
            m_small = std::move(rows);
            m_total = qint64(m_small.size());
            m_smallOrder.resize(m_small.size());
            for (size_t i = 0; i < m_small.size(); ++i)
                m_smallOrder[i] = qint64(i);
        } else {
            build();
        }
        // A title-click sort stays through a reopen of the same columns.
        if (keepSort && m_sortColumn >= 0 && m_fields == before)
            applySort(m_sortColumn, m_sortOrder);
        else
            m_sortColumn = -1;
    } catch (...) {
        resetState();
        m_sortColumn = -1;
        m_fields.clear();
        endResetModel();
        emit stateChanged();
        throw;
    }
    m_open = true;
    m_cursor = 0;
    endResetModel();
    emit stateChanged();
}

// The key list (or copy) of a result larger than a page, and the count with
// the footers' sums in the same open.
void SharedQuery::build()
{
    QStringList sums;
    for (const QString &f : m_footerSums)
        if (fieldIndex(f) >= 0)
            sums << m_fields[fieldIndex(f)];

    QSqlQuery ddl(m_conn.database());
    auto run = [&](const QString &sql) {
        if (!ddl.exec(sql))
            throw DbError(errorText(ddl.lastError()));
    };
    auto runBound = [&](const QString &sql) {
        QSqlQuery q(m_conn.database());
        prepareAndBind(q, sql, true, {});
        if (!q.exec())
            throw DbError(errorText(q.lastError()));
        q.finish();
    };

    const QString sql = stripped(m_sql);
    std::optional<KeyedSelect> keyed = keyedSelect(sql);
    if (keyed) {
        bool isTable = false;
        runSelect(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), false,
                  {keyed->table}, [&](QSqlQuery &) { isTable = true; }, nullptr, true);
        if (!isTable)
            keyed.reset();
    }

    QStringList sumColumns;
    QString aggregateFrom;
    if (keyed) {
        m_store = Store::Keys;
        m_table = keyed->table;
        m_keys = newTempTable();
        QStringList columns{QStringLiteral("hy_pos INTEGER PRIMARY KEY"), QStringLiteral("hy_key INTEGER")};
        QStringList names{QStringLiteral("hy_key")};
        QStringList values{QStringLiteral("_rowid_")};
        for (int i = 0; i < sums.size(); ++i) {
            columns << QStringLiteral("hy_s%1").arg(i);
            names << QStringLiteral("hy_s%1").arg(i);
            values << millionths(quoted(sums[i]));
            sumColumns << QStringLiteral("hy_s%1").arg(i);
        }
        run(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoted(m_keys), columns.join(QStringLiteral(", "))));
        const QString order = hasOrderBy(keyed->rest) ? QStringLiteral(", _rowid_") : QStringLiteral(" ORDER BY _rowid_");
        runBound(QStringLiteral("INSERT INTO temp.%1 (%2) SELECT %3 FROM %4 %5%6")
                     .arg(quoted(m_keys), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                          quoted(m_table), keyed->rest, order));
        aggregateFrom = QStringLiteral("temp.") + quoted(m_keys);
    } else {
        m_store = Store::Copy;
        m_copy = newTempTable();
        QStringList columns{QStringLiteral("hy_pos INTEGER PRIMARY KEY")};
        QStringList names;
        for (int i = 0; i < m_fields.size(); ++i) {
            columns << QStringLiteral("c%1").arg(i);
            names << QStringLiteral("c%1").arg(i);
        }
        for (const QString &f : sums)
            sumColumns << millionths(QStringLiteral("c%1").arg(fieldIndex(f)));
        run(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoted(m_copy), columns.join(QStringLiteral(", "))));
        runBound(QStringLiteral("INSERT INTO temp.%1 (%2) %3").arg(quoted(m_copy), names.join(QStringLiteral(", ")), sql));
        aggregateFrom = QStringLiteral("temp.") + quoted(m_copy);
    }

    QStringList aggregate{QStringLiteral("COUNT(*)")};
    for (const QString &c : sumColumns)
        aggregate << QStringLiteral("TOTAL(%1) / 1000000.0").arg(c);
    runSelect(QStringLiteral("SELECT %1 FROM %2").arg(aggregate.join(QStringLiteral(", ")), aggregateFrom), false, {},
              [&](QSqlQuery &q) {
                  m_total = q.value(0).toLongLong();
                  m_sums.clear();
                  for (int i = 0; i < sums.size(); ++i)
                      m_sums << q.value(i + 1).toDouble();
              });
    m_sumFields = sums;
}

void SharedQuery::reopen()
{
    g_keepSort = true;
    open();
}

int SharedQuery::execSql()
{
    close();
    Connection::Statement st(m_conn, stripped(m_sql), bindingOf(true, {}));
    QSqlQuery &q = st.query();
    bindTo(q, true, {});
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    const int n = q.numRowsAffected();
    st.done();
    return n;
}

void SharedQuery::close()
{
    const bool wasOpen = m_open || m_total > 0;
    if (wasOpen)
        beginResetModel();
    resetState();
    if (wasOpen) {
        endResetModel();
        emit stateChanged();
    }
}

bool SharedQuery::eof() const { return !m_open || m_cursor < 0 || m_cursor >= m_total; }
bool SharedQuery::isEmpty() const { return !m_open || m_total == 0; }

void SharedQuery::first() { m_cursor = 0; }

void SharedQuery::next()
{
    if (m_open && m_cursor < m_total)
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

QString SharedQuery::rowsSql() const
{
    if (m_store == Store::Keys) {
        const QString order = m_sorted.isEmpty() ? m_keys : m_sorted;
        return QStringLiteral("SELECT b.*, o.hy_key FROM temp.%1 AS o LEFT JOIN %2 AS b ON b._rowid_ = o.hy_key "
                              "WHERE o.hy_pos BETWEEN ? AND ? ORDER BY o.hy_pos")
            .arg(quoted(order), quoted(m_table));
    }
    QStringList columns;
    for (int i = 0; i < m_fields.size(); ++i)
        columns << QStringLiteral("m.c%1").arg(i);
    if (m_sorted.isEmpty())
        return QStringLiteral("SELECT %1, m.hy_pos FROM temp.%2 AS m WHERE m.hy_pos BETWEEN ? AND ? ORDER BY m.hy_pos")
            .arg(columns.join(QStringLiteral(", ")), quoted(m_copy));
    return QStringLiteral("SELECT %1, o.hy_key FROM temp.%2 AS o JOIN temp.%3 AS m ON m.hy_pos = o.hy_key "
                          "WHERE o.hy_pos BETWEEN ? AND ? ORDER BY o.hy_pos")
        .arg(columns.join(QStringLiteral(", ")), quoted(m_sorted), quoted(m_copy));
}

// Rows at positions firstPos..lastPos (from 1) of the shown order.
SharedQuery::Page SharedQuery::readRows(qint64 firstPos, qint64 lastPos) const
{
    Page p;
    const int n = int(m_fields.size());
    runSelect(rowsSql(), false, {firstPos, lastPos}, [&](QSqlQuery &q) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        p.rows.push_back(std::move(row));
        p.keys.push_back(q.value(n).toLongLong());
    });
    return p;
}

const SharedQuery::Page &SharedQuery::page(int index) const
{
    auto it = m_pages.find(index);
    if (it != m_pages.end()) {
        if (m_recent.front() != index) {
            m_recent.remove(index);
            m_recent.push_front(index);
        }
        return it->second;
    }
    const qint64 firstPos = qint64(index) * kPageSize + 1;
    Page p = readRows(firstPos, std::min(m_total, firstPos + kPageSize - 1));
    while (int(m_pages.size()) >= kMaxPages && !m_recent.empty()) {
        m_pages.erase(m_recent.back());
        m_recent.pop_back();
    }
    m_recent.push_front(index);
    return m_pages.emplace(index, std::move(p)).first->second;
}

QVariantList SharedQuery::rowValues(int row) const
{
    if (!m_open || row < 0 || row >= m_total)
        return {};
    if (m_store == Store::Memory)
        return m_small[size_t(m_smallOrder[size_t(row)])];
    const Page &p = page(row / kPageSize);
    const size_t i = size_t(row % kPageSize);
    return i < p.rows.size() ? p.rows[i] : QVariantList();
}

qint64 SharedQuery::keyAt(int row) const
{
    if (!m_open || row < 0 || row >= m_total)
        return -1;
    if (m_store == Store::Memory)
        return m_smallOrder[size_t(row)];
    const Page &p = page(row / kPageSize);
    const size_t i = size_t(row % kPageSize);
    return i < p.keys.size() ? p.keys[i] : -1;
}

int SharedQuery::rowOfKey(qint64 key) const
{
    if (key < 0)
        return -1;
    if (m_store == Store::Memory) {
        const auto it = std::find(m_smallOrder.begin(), m_smallOrder.end(), key);
        return it == m_smallOrder.end() ? -1 : int(it - m_smallOrder.begin());
    }
    QString order = m_sorted;
    if (order.isEmpty()) {
        if (m_store == Store::Copy)
            return int(key - 1);
        order = m_keys;
    }
    qint64 pos = 0;
    runSelect(QStringLiteral("SELECT hy_pos FROM temp.%1 WHERE hy_key = ? LIMIT 1").arg(quoted(order)), false, {key},
              [&](QSqlQuery &q) { pos = q.value(0).toLongLong(); });
    return int(pos - 1);
}

QVariant SharedQuery::value(const QString &field) const
{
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
    if (column < 0 || column >= m_fields.size())
        return {};
    return rowValues(row).value(column);
}

qint64 SharedQuery::totalRows() const { return m_open ? m_total : 0; }

double SharedQuery::sumOf(const QString &field) const { return totalsOf({field}).second.value(0); }

void SharedQuery::computeTotals(const QStringList &fields) const
{
    QStringList missing;
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            throw DbError(QStringLiteral("%1: 找不到字段“%2”").arg(m_name, f));
        if (!m_sumFields.contains(m_fields[i]) && !missing.contains(m_fields[i]))
            missing << m_fields[i];
    }
    if (missing.isEmpty())
        return;
    QList<double> sums(missing.size(), 0.0);
    if (m_store == Store::Memory) {
        for (const QVariantList &row : m_small)
            for (int k = 0; k < missing.size(); ++k)
                addMillionths(row.value(fieldIndex(missing[k])), &sums[k]);
        for (double &s : sums)
            s /= 1000000.0;
    } else {
        QStringList columns;
        for (const QString &f : missing)
            columns << QStringLiteral("TOTAL(%1) / 1000000.0")
                           .arg(millionths(m_store == Store::Keys ? QStringLiteral("b.") + quoted(f)
                                                                  : QStringLiteral("m.c%1").arg(fieldIndex(f))));
        const QString from = m_store == Store::Keys
                                 ? QStringLiteral("temp.%1 AS o LEFT JOIN %2 AS b ON b._rowid_ = o.hy_key")
                                       .arg(quoted(m_keys), quoted(m_table))
                                 : QStringLiteral("temp.%1 AS m").arg(quoted(m_copy));
        runSelect(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), from), false, {},
                  [&](QSqlQuery &q) {
                      for (int k = 0; k < sums.size(); ++k)
                          sums[k] = q.value(k).toDouble();
                  });
    }
    m_sumFields << missing;
    m_sums << sums;
}

std::pair<qint64, QList<double>> SharedQuery::totalsOf(const QStringList &sumFields) const
{
    QList<double> sums(sumFields.size(), 0.0);
    if (!m_open)
        return {0, sums};
    computeTotals(sumFields);
    for (int i = 0; i < sumFields.size(); ++i)
        sums[i] = m_sums.value(int(m_sumFields.indexOf(m_fields[fieldIndex(sumFields[i])])));
    return {m_total, sums};
}

void SharedQuery::forEachRow(const std::function<void(const QVariantList &)> &fn) const
{
    if (!m_open)
        return;
    if (m_store == Store::Memory) {
        // A copy: the callback may reopen this very query.
        const std::vector<QVariantList> rows = m_small;
        const std::vector<qint64> order = m_smallOrder;
        for (const qint64 i : order)
            fn(rows[size_t(i)]);
        return;
    }
    // Pieces by position in the key list: each one an index seek, whatever
    // its place in the result, and each statement finished before its rows
    // go to the callback. Read through SQLite itself: the driver's cache of
    // every value cost more than the rest of an export. The values are of
    // the driver's kinds (integer, double, text, bytes; NULL as a null text).
    sqlite3 *db = m_conn.isOpen() ? m_conn.handle() : nullptr;
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"));
    const QByteArray sql = rowsSql().toUtf8();
    const int n = int(m_fields.size());
    constexpr qint64 kChunk = 4096;
    const qint64 total = m_total;
    std::vector<QVariantList> rows;
    rows.reserve(size_t(std::min(total, kChunk)));
    for (qint64 first = 1; first <= total; first += kChunk) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_bind_int64(st, 1, first);
        sqlite3_bind_int64(st, 2, std::min(total, first + kChunk - 1));
        rows.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row.append(QVariant(qlonglong(sqlite3_column_int64(st, i)))); break;
                case SQLITE_FLOAT: row.append(QVariant(sqlite3_column_double(st, i))); break;
                case SQLITE_NULL: row.append(QVariant(QMetaType::fromType<QString>())); break;
                case SQLITE_BLOB:
                    row.append(QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                                                   sqlite3_column_bytes(st, i))));
                    break;
                default:
                    if (const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i)))
                        row.append(QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, i))));
                    else
                        row.append(QVariant(QStringLiteral("")));
                }
            }
            rows.push_back(std::move(row));
        }
        const QString why = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw DbError(why);
        for (const QVariantList &row : rows)
            fn(row);
    }
}

std::vector<qint64> SharedQuery::smallOrder(int column, Qt::SortOrder order) const
{
    std::vector<qint64> idx(m_small.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = qint64(i);
    if (column < 0)
        return idx;
    std::stable_sort(idx.begin(), idx.end(), [&](qint64 a, qint64 b) {
        const int c = compareValues(m_small[size_t(a)].value(column), m_small[size_t(b)].value(column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    return idx;
}

void SharedQuery::applySort(int column, Qt::SortOrder order)
{
    m_pages.clear();
    m_recent.clear();
    if (m_store == Store::Memory) {
        m_smallOrder = smallOrder(column, order);
        return;
    }
    dropTemp(m_sorted);
    if (column < 0)
        return;
    // One sort per click: the sorted key list, ties in the statement's order.
    const QString sorted = newTempTable();
    QSqlQuery q(m_conn.database());
    if (!q.exec(QStringLiteral("CREATE TEMP TABLE %1 (hy_pos INTEGER PRIMARY KEY, hy_key INTEGER)").arg(quoted(sorted))))
        throw DbError(errorText(q.lastError()));
    m_sorted = sorted;
    const QString dir = order == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString fill =
        m_store == Store::Keys
            ? QStringLiteral("INSERT INTO temp.%1 (hy_key) SELECT o.hy_key FROM temp.%2 AS o "
                             "LEFT JOIN %3 AS b ON b._rowid_ = o.hy_key ORDER BY b.%4 %5, o.hy_pos")
                  .arg(quoted(sorted), quoted(m_keys), quoted(m_table), quoted(m_fields[column]), dir)
            : QStringLiteral("INSERT INTO temp.%1 (hy_key) SELECT hy_pos FROM temp.%2 ORDER BY c%3 %4, hy_pos")
                  .arg(quoted(sorted), quoted(m_copy))
                  .arg(column)
                  .arg(dir);
    if (!q.exec(fill)) {
        const QString why = errorText(q.lastError());
        dropTemp(m_sorted);
        throw DbError(why);
    }
}

int SharedQuery::setSortColumn(int column, Qt::SortOrder order, int keepRow)
{
    if (!m_open)
        return -1;
    if (column >= m_fields.size())
        column = -1;
    const qint64 key = keyAt(keepRow);
    beginResetModel();
    try {
        applySort(column, order);
    } catch (...) {
        m_sortColumn = -1;
        try {
            applySort(-1, order);
        } catch (...) {
        }
        endResetModel();
        throw;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    m_cursor = 0;
    endResetModel();
    return key < 0 ? -1 : rowOfKey(key);
}

int SharedQuery::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_open ? 0 : int(m_total);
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
