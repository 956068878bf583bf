#include "data/sharedquery.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/nativeselect.h"
#include "data/values.h"

#include <QRegularExpression>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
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
    QString where;   // the condition, without WHERE
    QString orderBy; // the terms, without ORDER BY
};

// Where the statement's own ORDER BY starts in `rest` (outside quotes and
// brackets); -1 when it has none.
qsizetype orderByAt(const QString &rest)
{
    static const QRegularExpression orderBy(QStringLiteral(R"(^order\s+by\b)"), QRegularExpression::CaseInsensitiveOption);
    QChar quote;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`')
            quote = c;
        else if (c == u'[')
            quote = u']';
        else if ((c == u'o' || c == u'O') && (i == 0 || !(rest[i - 1].isLetterOrNumber() || rest[i - 1] == u'_'))
                 && orderBy.match(QStringView(rest).mid(i)).hasMatch())
            return i;
    }
    return -1;
}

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
    KeyedSelect k{unquoted(m.captured(1)), rest, {}, {}};
    const qsizetype order = orderByAt(rest);
    static const QRegularExpression whereWord(QStringLiteral(R"(^where\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderWords(QStringLiteral(R"(^order\s+by\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString where = (order < 0 ? rest : rest.left(order)).trimmed();
    if (!where.isEmpty())
        k.where = where.mid(whereWord.match(where).capturedLength()).trimmed();
    if (order >= 0) {
        const QString terms = rest.mid(order);
        k.orderBy = terms.mid(orderWords.match(terms).capturedLength()).trimmed();
    }
    // A WHERE with nothing after it, or an ORDER BY without terms, is the
    // statement's own error: the copy reports it.
    if ((!where.isEmpty() && k.where.isEmpty()) || (order >= 0 && k.orderBy.isEmpty()))
        return std::nullopt;
    return k;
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
    m_where.clear();
    m_orderBy.clear();
    // A search closes and opens again at once: the next open refills the
    // same list, whose pages are already there. Kept only until the events
    // are handled.
    if (m_keyList.capacity() > m_spareKeys.capacity()) {
        m_spareKeys.swap(m_keyList);
        m_spareKeys.clear();
        QTimer::singleShot(0, this, [this] { std::vector<qint64>().swap(m_spareKeys); });
    }
    std::vector<qint64>().swap(m_keyList);
    std::vector<qint64>().swap(m_sortedKeys);
    m_members.reset();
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

    const QString sql = stripped(m_sql);
    std::optional<KeyedSelect> keyed = keyedSelect(sql);
    if (keyed) {
        bool isTable = false;
        runSelect(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), false,
                  {keyed->table}, [&](QSqlQuery &) { isTable = true; }, nullptr, true);
        if (!isTable)
            keyed.reset();
    }
    if (keyed) {
        m_store = Store::Keys;
        m_table = keyed->table;
        m_where = keyed->where;
        m_orderBy = keyed->orderBy;
        gatherKeys(sums);
        return;
    }

    QSqlQuery ddl(m_conn.database());
    m_store = Store::Copy;
    m_copy = newTempTable();
    QStringList columns{QStringLiteral("hy_pos INTEGER PRIMARY KEY")};
    QStringList names;
    for (int i = 0; i < m_fields.size(); ++i) {
        columns << QStringLiteral("c%1").arg(i);
        names << QStringLiteral("c%1").arg(i);
    }
    QStringList sumColumns;
    for (const QString &f : sums)
        sumColumns << millionths(QStringLiteral("c%1").arg(fieldIndex(f)));
    if (!ddl.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoted(m_copy), columns.join(QStringLiteral(", ")))))
        throw DbError(errorText(ddl.lastError()));
    {
        QSqlQuery q(m_conn.database());
        prepareAndBind(q, QStringLiteral("INSERT INTO temp.%1 (%2) %3").arg(quoted(m_copy), names.join(QStringLiteral(", ")), sql),
                       true, {});
        if (!q.exec())
            throw DbError(errorText(q.lastError()));
        q.finish();
    }

    QStringList aggregate{QStringLiteral("COUNT(*)")};
    for (const QString &c : sumColumns)
        aggregate << QStringLiteral("TOTAL(%1) / 1000000.0").arg(c);
    runSelect(QStringLiteral("SELECT %1 FROM temp.%2").arg(aggregate.join(QStringLiteral(", ")), quoted(m_copy)), false,
              {}, [&](QSqlQuery &q) {
                  m_total = q.value(0).toLongLong();
                  m_sums.clear();
                  for (int i = 0; i < sums.size(); ++i)
                      m_sums << q.value(i + 1).toDouble();
              });
    m_sumFields = sums;
}

std::vector<std::pair<QString, QVariant>> SharedQuery::nativeBindings() const
{
    std::vector<std::pair<QString, QVariant>> values;
    values.reserve(m_bindings.size());
    for (const Binding &b : m_bindings)
        values.emplace_back(b.name, b.value);
    return values;
}

// " WHERE <the statement's condition> [AND <also>]", or less.
QString SharedQuery::whereClause(const QString &also) const
{
    QStringList terms;
    if (!m_where.isEmpty())
        terms << (also.isEmpty() ? m_where : u'(' + m_where + u')');
    if (!also.isEmpty())
        terms << also;
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// The rowids, the count and the footers' sums in one pass over the rows: an
// aggregate that keeps the keys as the rows go by costs about what the plain
// count and sums do, where writing the keys into a table cost twice that.
void SharedQuery::gatherKeys(const QStringList &sums)
{
    native::Gather g;
    g.sums.resize(size_t(sums.size()));
    std::vector<qint64> keys;
    keys.swap(m_spareKeys);
    {
        // Room for every rowid the table holds, reserved up front: growing
        // the list as it fills copies it again and again. Pages of the
        // reservation that no key reaches are never touched.
        // Apart, so each is one seek (together they would scan the table).
        native::Statement range(m_conn.handle(), QStringLiteral("SELECT (SELECT MIN(_rowid_) FROM %1), (SELECT MAX(_rowid_) FROM %1)")
                                                     .arg(quoted(m_table)));
        qint64 span = 0;
        while (range.next())
            span = range.key(1) - range.key(0) + 1;
        const size_t room = size_t(std::clamp<qint64>(span, 0, qint64(1) << 26));
        if (keys.capacity() < room) {
            std::vector<qint64>().swap(keys);
            keys.reserve(room);
            native::preferHugePages(keys.data(), keys.capacity() * sizeof(qint64));
        }
    }
    if (m_orderBy.isEmpty()) {
        g.keys = &keys;
        gather(g, sums);
        // Without an ORDER BY the result is in the table's order; an index
        // the plan went through gives the rows in its own.
        if (!std::is_sorted(keys.begin(), keys.end()))
            std::sort(keys.begin(), keys.end());
    } else {
        // The statement's own order: only stepping through its rows keeps it
        // (an aggregate sees its rows in whatever order the plan gives).
        // "SELECT *" keeps what a term like "ORDER BY 2" names.
        native::Statement st(m_conn.handle(), QStringLiteral("SELECT *, _rowid_ FROM %1%2 ORDER BY %3, _rowid_")
                                                  .arg(quoted(m_table), whereClause(), m_orderBy));
        st.bind(nativeBindings());
        const int keyColumn = st.columns() - 1;
        std::vector<int> sumColumns;
        for (const QString &f : sums)
            sumColumns.push_back(fieldIndex(f));
        while (st.next()) {
            keys.push_back(st.key(keyColumn));
            for (size_t i = 0; i < sumColumns.size(); ++i)
                g.sums[i].add(st.value(sumColumns[i]));
        }
    }
    if (keys.capacity() > keys.size() + keys.size() / 4 + 4096)
        keys.shrink_to_fit();
    m_keyList = std::move(keys);
    m_total = qint64(m_keyList.size());
    m_sums.clear();
    for (const native::Millionths &m : g.sums)
        m_sums << m.value();
    m_sumFields = sums;
}

const native::KeySet &SharedQuery::members() const
{
    if (!m_members)
        m_members = std::make_unique<native::KeySet>(m_keyList);
    return *m_members;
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

// The copy's rows at positions ? to ? of the shown order.
QString SharedQuery::rowsSql() const
{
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
    if (m_store == Store::Keys)
        return readKeyedRows(firstPos, lastPos);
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

// Rows by their rowids. Keys in the table's order that lie close together
// are read as one range; any others by the page's keys. A row deleted since
// the open reads as empty, as it would in the table; rows written since are
// not in the list.
SharedQuery::Page SharedQuery::readKeyedRows(qint64 firstPos, qint64 lastPos) const
{
    Page p;
    const std::vector<qint64> &all = shownKeys();
    const qint64 first = std::max<qint64>(1, firstPos);
    const qint64 last = std::min<qint64>(qint64(all.size()), lastPos);
    if (last < first)
        return p;
    p.keys.assign(all.begin() + (first - 1), all.begin() + last);
    const int n = int(m_fields.size());
    QVariantList empty;
    for (int i = 0; i < n; ++i)
        empty.append(QVariant(QMetaType::fromType<QString>()));
    p.rows.assign(p.keys.size(), empty);
    std::unordered_map<qint64, size_t> at;
    at.reserve(p.keys.size());
    for (size_t i = 0; i < p.keys.size(); ++i)
        at.emplace(p.keys[i], i);
    auto take = [&](QVariantList &&row, qint64 key) {
        const auto it = at.find(key);
        if (it != at.end())
            p.rows[it->second] = std::move(row);
    };
    const qint64 lo = p.keys.front();
    const qint64 hi = p.keys.back();
    if (std::is_sorted(p.keys.begin(), p.keys.end()) && hi - lo < 2 * qint64(p.keys.size()) + 64) {
        runNative(QStringLiteral("SELECT *, _rowid_ FROM %1 WHERE _rowid_ BETWEEN ? AND ?").arg(quoted(m_table)),
                  {lo, hi}, true, take);
        return p;
    }
    // One statement text for every batch, so it is prepared once.
    QStringList marks;
    for (int i = 0; i < kPageSize; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT *, _rowid_ FROM %1 WHERE _rowid_ IN (%2)")
                            .arg(quoted(m_table), marks.join(QStringLiteral(", ")));
    for (size_t from = 0; from < p.keys.size(); from += kPageSize) {
        QVariantList batch;
        batch.reserve(kPageSize);
        for (size_t i = from; i < std::min(p.keys.size(), from + kPageSize); ++i)
            batch.append(p.keys[i]);
        while (batch.size() < kPageSize)
            batch.append(QVariant(QMetaType::fromType<qlonglong>()));
        runNative(sql, batch, true, take);
    }
    return p;
}

void SharedQuery::forgetPages()
{
    m_pages.clear();
    m_recent.clear();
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
    if (m_store == Store::Keys)
        return shownKeys()[size_t(row)];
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
    if (m_store == Store::Keys) {
        const std::vector<qint64> &keys = shownKeys();
        const auto it = std::find(keys.begin(), keys.end(), key);
        return it == keys.end() ? -1 : int(it - keys.begin());
    }
    if (m_sorted.isEmpty())
        return int(key - 1);
    qint64 pos = 0;
    runSelect(QStringLiteral("SELECT hy_pos FROM temp.%1 WHERE hy_key = ? LIMIT 1").arg(quoted(m_sorted)), false, {key},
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
    } else if (m_store == Store::Keys) {
        // Over the rows of the open: rows written since are not members.
        native::Gather g;
        g.members = &members();
        g.sums.resize(size_t(missing.size()));
        gather(g, missing);
        for (int k = 0; k < sums.size(); ++k)
            sums[k] = g.sums[size_t(k)].value();
    } else {
        QStringList columns;
        for (const QString &f : missing)
            columns << QStringLiteral("TOTAL(%1) / 1000000.0").arg(millionths(QStringLiteral("m.c%1").arg(fieldIndex(f))));
        const QString from = QStringLiteral("temp.%1 AS m").arg(quoted(m_copy));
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

// One pass over the open's table and conditions: the keys and sums that
// `g` asks for, in the fields' order.
void SharedQuery::gather(native::Gather &g, const QStringList &sumFields) const
{
    QStringList args{QStringLiteral(":hy_ctx"), QStringLiteral("_rowid_")};
    for (const QString &f : sumFields)
        args << quoted(f);
    native::Statement st(m_conn.handle(), QStringLiteral("SELECT hy_gather(%1) FROM %2%3")
                                              .arg(args.join(QStringLiteral(", ")), quoted(m_table), whereClause()));
    st.bind(nativeBindings());
    st.bindContext(&g);
    while (st.next()) {
    }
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
    // go to the callback.
    constexpr qint64 kChunk = 4096;
    const qint64 total = m_total;
    for (qint64 first = 1; first <= total; first += kChunk) {
        const qint64 last = std::min(total, first + kChunk - 1);
        if (m_store == Store::Keys) {
            const Page p = readKeyedRows(first, last);
            for (const QVariantList &row : p.rows)
                fn(row);
            continue;
        }
        std::vector<QVariantList> rows;
        rows.reserve(size_t(last - first + 1));
        runNative(rowsSql(), {first, last}, false, [&](QVariantList &&row, qint64) { rows.push_back(std::move(row)); });
        for (const QVariantList &row : rows)
            fn(row);
    }
}

namespace {
// A column as the Qt driver gives it: integer, double, text, bytes; NULL as
// a null text.
QVariant nativeValue(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        if (const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i)))
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
        return QVariant(QStringLiteral(""));
    }
}

void bindNative(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.isNull())
        sqlite3_bind_null(st, i);
    else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        sqlite3_bind_int64(st, i, v.toLongLong());
    else if (v.typeId() == QMetaType::Double)
        sqlite3_bind_double(st, i, v.toDouble());
    else {
        const QString t = v.toString();
        sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
    }
}
} // namespace

// Read through SQLite itself: the driver's cache of every value cost more
// than the rest of an export.
void SharedQuery::runNative(const QString &sql, const QVariantList &values, bool cached,
                            const std::function<void(QVariantList &&row, qint64 key)> &onRow) const
{
    sqlite3 *db = m_conn.isOpen() ? m_conn.handle() : nullptr;
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"));
    sqlite3_stmt *st = nullptr;
    if (cached) {
        st = m_conn.rawStatement(sql);
    } else if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    for (int i = 0; i < values.size(); ++i)
        bindNative(st, i + 1, values[i]);
    const int n = int(m_fields.size());
    int rc;
    try {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(nativeValue(st, i));
            onRow(std::move(row), sqlite3_column_int64(st, n));
        }
    } catch (...) {
        cached ? void(sqlite3_reset(st)) : void(sqlite3_finalize(st));
        throw;
    }
    const QString why = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    if (cached) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    } else {
        sqlite3_finalize(st);
    }
    if (rc != SQLITE_DONE)
        throw DbError(why);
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
    if (m_store == Store::Keys) {
        std::vector<qint64>().swap(m_sortedKeys);
        if (column >= 0)
            sortKeys(column, order);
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
    const QString fill = QStringLiteral("INSERT INTO temp.%1 (hy_key) SELECT hy_pos FROM temp.%2 ORDER BY c%3 %4, hy_pos")
                             .arg(quoted(sorted), quoted(m_copy))
                             .arg(column)
                             .arg(dir);
    if (!q.exec(fill)) {
        const QString why = errorText(q.lastError());
        dropTemp(m_sorted);
        throw DbError(why);
    }
}

// One sort per click: the statement's rows ordered by the column, ties in
// the statement's order, kept to the rows of the open. A row of the open
// that the statement no longer gives (deleted since) reads as empty, so it
// goes where an empty value sorts: first, or last when descending.
void SharedQuery::sortKeys(int column, Qt::SortOrder order)
{
    const native::KeySet &set = members();
    std::vector<bool> seen(size_t(set.slotCount()), false);
    std::vector<qint64> sorted;
    sorted.reserve(m_keyList.size());
    native::preferHugePages(sorted.data(), sorted.capacity() * sizeof(qint64));
    const QString dir = order == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString ties = m_orderBy.isEmpty() ? QStringLiteral("_rowid_") : m_orderBy + QStringLiteral(", _rowid_");
    // Only the keys and the sorted column go through the sort unless the
    // statement's own terms may name columns by number.
    const QString what = m_orderBy.isEmpty() ? QStringLiteral("_rowid_") : QStringLiteral("*, _rowid_");
    native::Statement st(m_conn.handle(), QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 %5, %6")
                                              .arg(what, quoted(m_table), whereClause(),
                                                   quoted(m_fields[column]), dir, ties));
    st.bind(nativeBindings());
    const int keyColumn = st.columns() - 1;
    while (st.next()) {
        const qint64 key = st.key(keyColumn);
        const qint64 slot = set.slot(key);
        if (slot < 0 || seen[size_t(slot)])
            continue;
        seen[size_t(slot)] = true;
        sorted.push_back(key);
    }
    if (sorted.size() < m_keyList.size()) {
        std::vector<qint64> gone;
        for (const qint64 key : m_keyList)
            if (!seen[size_t(set.slot(key))])
                gone.push_back(key);
        sorted.insert(order == Qt::AscendingOrder ? sorted.begin() : sorted.end(), gone.begin(), gone.end());
    }
    m_sortedKeys = std::move(sorted);
}

int SharedQuery::findRow(int fromRow, const QList<int> &columns,
                         const std::function<bool(const QVariantList &)> &matches) const
{
    fromRow = std::max(0, fromRow);
    if (!m_open || fromRow >= m_total)
        return -1;
    if (m_store == Store::Memory) {
        for (int row = fromRow; row < m_total; ++row) {
            const QVariantList &values = m_small[size_t(m_smallOrder[size_t(row)])];
            QVariantList picked;
            for (const int c : columns)
                picked.append(c >= 0 && c < values.size() ? values[c] : QVariant());
            if (matches(picked))
                return row;
        }
        return -1;
    }
    native::Find find;
    find.matches = matches;
    auto run = [&](native::Statement &st, const QVariantList &extra, const std::function<void(qint64)> &onRow) {
        st.bind(m_store == Store::Keys ? nativeBindings() : std::vector<std::pair<QString, QVariant>>(), extra);
        st.bindContext(&find);
        try {
            while (st.next())
                onRow(st.key(0));
        } catch (...) {
            if (find.error)
                std::rethrow_exception(find.error);
            throw;
        }
    };
    if (m_store == Store::Copy) {
        // The first match at or after the row, in the shown order: the
        // statement stops there.
        QStringList args{QStringLiteral(":hy_ctx"), QStringLiteral("o.hy_pos")};
        for (const int c : columns)
            args << (c >= 0 && c < m_fields.size() ? QStringLiteral("m.c%1").arg(c) : QStringLiteral("NULL"));
        const QString from = m_sorted.isEmpty()
                                 ? QStringLiteral("temp.%1 AS o JOIN temp.%1 AS m ON m.hy_pos = o.hy_pos").arg(quoted(m_copy))
                                 : QStringLiteral("temp.%1 AS o JOIN temp.%2 AS m ON m.hy_pos = o.hy_key")
                                       .arg(quoted(m_sorted), quoted(m_copy));
        native::Statement st(m_conn.handle(),
                             QStringLiteral("SELECT o.hy_pos FROM %1 WHERE o.hy_pos >= ? AND hy_find(%2) "
                                            "ORDER BY o.hy_pos LIMIT 1")
                                 .arg(from, args.join(QStringLiteral(", "))));
        qint64 pos = 0;
        run(st, {qint64(fromRow) + 1}, [&](qint64 p) { pos = p; });
        return int(pos - 1);
    }
    // Keys: the rows of the open only (rows written since are not members).
    find.members = &members();
    QStringList args{QStringLiteral(":hy_ctx"), QStringLiteral("_rowid_")};
    for (const int c : columns)
        args << (c >= 0 && c < m_fields.size() ? quoted(m_fields[c]) : QStringLiteral("NULL"));
    const QString test = QStringLiteral("hy_find(%1)").arg(args.join(QStringLiteral(", ")));
    const std::vector<qint64> &shown = shownKeys();
    if (m_sortedKeys.empty() && m_orderBy.isEmpty()) {
        // Shown in rowid order: the statement starts at the row's key and
        // stops at the first match.
        native::Statement st(m_conn.handle(),
                             QStringLiteral("SELECT _rowid_ FROM %1%2 ORDER BY _rowid_ LIMIT 1")
                                 .arg(quoted(m_table), whereClause(QStringLiteral("_rowid_ >= ? AND ") + test)));
        qint64 key = -1;
        run(st, {shown[size_t(fromRow)]}, [&](qint64 k) { key = k; });
        if (key < 0)
            return -1;
        const auto it = std::lower_bound(shown.begin(), shown.end(), key);
        return it != shown.end() && *it == key ? int(it - shown.begin()) : -1;
    }
    // Any other order: the matching rows in one statement, then the first
    // of them at or after the row.
    const native::KeySet &set = members();
    std::vector<bool> matched(size_t(set.slotCount()), false);
    native::Statement st(m_conn.handle(),
                         QStringLiteral("SELECT _rowid_ FROM %1%2").arg(quoted(m_table), whereClause(test)));
    run(st, {}, [&](qint64 k) {
        const qint64 slot = set.slot(k);
        if (slot >= 0)
            matched[size_t(slot)] = true;
    });
    for (size_t row = size_t(fromRow); row < shown.size(); ++row) {
        const qint64 slot = set.slot(shown[row]);
        if (slot >= 0 && matched[size_t(slot)])
            return int(row);
    }
    return -1;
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
