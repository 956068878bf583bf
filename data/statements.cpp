/*
 * Moves values and statements between Qt and SQLite. bindValue maps a QVariant onto a parameter,
 * valueOf and columnValue map a result back, and FooterSum adds column values as whole millionths.
 * StatementCache keeps reset, prepared statements keyed by their text in a most-recently-used
 * list, and links every leased Statement into its own doubly linked list. A Statement takes its
 * statement from the cache in its constructor and gives it back, or finalizes it, in its
 * destructor. clear() advances an epoch so that statements leased before it are finalized rather
 * than kept when they come back.
 */
#include "data/statements.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/statementticker.h"
#include "data/values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <limits>
#include <sqlite3.h>

namespace data {

namespace {

bool isNullVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // Qt 6 no longer calls a variant holding a null text null; the windows
    // pass one for an empty optional field and rely on it being stored as NULL.
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    case QMetaType::QDateTime: return v.toDateTime().isNull();
    default: return false;
    }
}

// The message is read before finalizing, so the DbError carries the prepare's own error.
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, unsigned flags)
{
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"));
    refuseInsideTick(db);
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), flags, &st, nullptr) != SQLITE_OK) {
        const QString why = sqliteMessage(db);
        sqlite3_finalize(st);
        throw DbError(why);
    }
    if (!st) // only blanks or a comment
        throw DbError(QStringLiteral("空的语句"));
    return st;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is a local that
// goes away on return.
int bindText(sqlite3_stmt *st, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text64(st, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

} // namespace

QVariant nullValue() { return QVariant(QMetaType::fromType<QString>()); }

void bindValue(sqlite3_stmt *st, int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    // Null is tested before the type switch, so a null QString becomes SQL NULL and not empty
    // text.
    if (isNullVariant(v)) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: rc = sqlite3_bind_int64(st, index, v.toLongLong()); break;
        // INTEGER is a signed 64-bit value. A larger unsigned value, such as 2^63, is bound as a
        // REAL.
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            rc = u <= qulonglong(std::numeric_limits<qint64>::max()) ? sqlite3_bind_int64(st, index, qint64(u))
                                                                     : sqlite3_bind_double(st, index, double(u));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(st, index, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: rc = bindText(st, index, dateText(v.toDate())); break;
        case QMetaType::QTime: rc = bindText(st, index, timeText(v.toTime())); break;
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            rc = bindText(st, index, dateText(t.date()) + u' ' + timeText(t.time()));
            break;
        }
        default: rc = bindText(st, index, v.toString());
        }
    }
    if (rc != SQLITE_OK)
        throw DbError(sqliteMessage(sqlite3_db_handle(st)));
}

QVariant valueOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL: return nullValue();
    case SQLITE_BLOB: {
        const void *p = sqlite3_value_blob(v);
        // A zero-length blob gives a null pointer, so the length falls back to 0 and the result is
        // an empty QByteArray.
        return QVariant(QByteArray(static_cast<const char *>(p), p ? sqlite3_value_bytes(v) : 0));
    }
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        // A null text pointer reads as empty text, not as nullValue().
        return QVariant(text ? QString::fromUtf8(text, sqlite3_value_bytes(v)) : QStringLiteral(""));
    }
    }
}

// Through the column's value: one call into the statement per column, where
// asking the statement for the type, the text and its length would take
// the connection's lock three times. The value is read at once, on the
// statement's own thread, before the statement moves on.
QVariant columnValue(sqlite3_stmt *st, int i) { return valueOf(sqlite3_column_value(st, i)); }

// ------------------------------------------------------------- FooterSum

void FooterSum::add(sqlite3_value *v)
{
    // sqlite3_value_double applies SQLite's own REAL conversion, so text such as '12abc' adds 12.
    if (sqlite3_value_type(v) != SQLITE_NULL)
        addReal(sqlite3_value_double(v));
}

void FooterSum::add(Connection &c, const QVariant &v)
{
    if (isNullVariant(v))
        return;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool: addReal(v.toDouble()); return;
    default: break;
    }
    // Text in a number column (SQLite stores it without complaint): SQLite
    // reads it, so the sum is the one its own pass over the rows gives.
    Statement st(c, QStringLiteral("SELECT ?"));
    st.bind({v});
    if (st.next())
        add(st.raw(0));
}

void FooterSum::addReal(double x)
{
    // ROUND as SQLite rounds (half away from zero), then to whole millionths.
    const double r = x * 1000000.0;
    constexpr double kLimit = 9223372036854775807.0 - 1;
    qint64 n = 0;
    if (r >= 0 && r < kLimit)
        n = qint64(r + 0.5);
    else if (r < 0 && -r < kLimit)
        n = -qint64(-r + 0.5);
    else
        n = r > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    qint64 sum = 0;
    // On overflow the exact sum moves into the long double m_spill, and n starts a fresh exact
    // sum.
    if (__builtin_add_overflow(m_exact, n, &sum)) {
        m_spill += m_exact;
        m_exact = n;
    } else {
        m_exact = sum;
    }
}

double FooterSum::value() const
{
    // Without spill, a single division of the exact count: 100000000 / 10^6 = 100.
    if (m_spill == 0)
        return double(m_exact) / 1000000.0;
    return double((m_spill + m_exact) / 1000000.0L);
}

// -------------------------------------------------------- StatementCache

StatementCache::StatementCache(int capacity) : m_capacity(capacity) {}

StatementCache::~StatementCache() { clear(true); }

void StatementCache::clear(bool leasedToo)
{
    // Kept statements go at once. The epoch bump makes giveBack finalize anything leased before
    // this call.
    for (const Idle &i : m_idle)
        sqlite3_finalize(i.stmt);
    m_idle.clear();
    m_index.clear();
    ++m_epoch;
    if (!leasedToo)
        return;
    // The handle is going: a statement left on it would keep it open.
    for (Statement *s = m_leased; s; s = s->m_next) {
        // With the handle nulled, live() throws on later use and the destructor skips both
        // finalize and giveBack.
        sqlite3_finalize(s->m_stmt);
        s->m_stmt = nullptr;
    }
}

sqlite3_stmt *StatementCache::take(sqlite3 *db, const QString &sql, bool keep, quint64 *epoch)
{
    *epoch = m_epoch;
    if (keep) {
        const auto found = m_index.constFind(sql);
        if (found != m_index.cend()) {
            const auto it = found.value();
            sqlite3_stmt *st = it->stmt;
            // The statement leaves the idle list, so a second lease of the same text prepares its
            // own statement.
            m_index.erase(found);
            m_idle.erase(it);
            return st;
        }
    }
    // m_prepared counts only fresh prepares, not statements reused from the idle list.
    sqlite3_stmt *st = prepare(db, sql, keep ? SQLITE_PREPARE_PERSISTENT : 0);
    ++m_prepared;
    return st;
}

void StatementCache::giveBack(const QString &sql, sqlite3_stmt *st, quint64 epoch)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // A statement is not kept when clear() has run since its lease, or when another statement of
    // the same text is already idle.
    if (epoch != m_epoch || m_index.contains(sql)) {
        sqlite3_finalize(st);
        return;
    }
    m_idle.push_front({sql, st});
    m_index.insert(sql, m_idle.begin());
    // The least recently used statements are evicted from the back. With capacity 0, every
    // statement given back is finalized straight away.
    while (int(m_idle.size()) > m_capacity) {
        m_index.remove(m_idle.back().sql);
        sqlite3_finalize(m_idle.back().stmt);
        m_idle.pop_back();
    }
}

void StatementCache::enlist(Statement *s)
{
    s->m_next = m_leased;
    if (m_leased)
        m_leased->m_prev = s;
    m_leased = s;
    ++m_leasedCount;
}

void StatementCache::delist(Statement *s)
{
    if (s->m_prev)
        s->m_prev->m_next = s->m_next;
    else
        m_leased = s->m_next;
    if (s->m_next)
        s->m_next->m_prev = s->m_prev;
    s->m_prev = s->m_next = nullptr;
    --m_leasedCount;
}

// ------------------------------------------------------------- Statement

Statement::Statement(Connection &c, const QString &sql, Use use)
    : m_cache(&c.statements()), m_sql(sql), m_keep(use == Cached)
{
    // take() may throw. enlist runs only after take() succeeds, so a Statement whose constructor
    // fails is never linked into the list.
    m_stmt = m_cache->take(c.handle(), sql, m_keep, &m_epoch);
    m_cache->enlist(this);
}

Statement::Statement(sqlite3 *db, const QString &sql)
    : m_cache(nullptr), m_sql(sql), m_stmt(prepare(db, sql, 0)), m_keep(false)
{
}

Statement::~Statement()
{
    if (!m_cache) {
        sqlite3_finalize(m_stmt);
        return;
    }
    m_cache->delist(this);
    // Null here only after clear(true), which has already finalized the statement.
    if (!m_stmt)
        return;
    if (m_keep)
        m_cache->giveBack(m_sql, m_stmt, m_epoch);
    else
        sqlite3_finalize(m_stmt);
}

sqlite3_stmt *Statement::live() const
{
    if (!m_stmt)
        throw DbError(QStringLiteral("数据库没有连接"));
    return m_stmt;
}

void Statement::fail() const
{
    sqlite3 *db = sqlite3_db_handle(live());
    // Masking reduces an extended code to its primary one, so SQLITE_CORRUPT_VTAB counts as
    // SQLITE_CORRUPT. Damage is recorded only for cached statements and is reported through
    // takeDamage().
    const int code = sqlite3_errcode(db) & 0xff;
    if (m_cache && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB))
        m_cache->m_damaged = true;
    throw DbError(sqliteMessage(db));
}

// Binding starts a new run of the statement.
sqlite3_stmt *Statement::rewound() const
{
    sqlite3_stmt *st = live();
    sqlite3_reset(st);
    return st;
}

// Reset keeps earlier bindings, so several bindAt calls can fill one run together.
void Statement::bindAt(int index, const QVariant &value) { bindValue(rewound(), index, value); }

void Statement::bindPointer(const char *name, void *pointer, const char *type)
{
    sqlite3_stmt *st = rewound();
    const int i = sqlite3_bind_parameter_index(st, name);
    if (i <= 0 || sqlite3_bind_pointer(st, i, pointer, type, nullptr) != SQLITE_OK)
        fail();
    // The index is remembered so that bindNamed counts the pointer parameter as already bound.
    m_pointer = i;
}

void Statement::bind(const QVariantList &values)
{
    sqlite3_stmt *st = rewound();
    const int n = sqlite3_bind_parameter_count(st);
    // A mismatch throws before any value is bound.
    if (values.size() != n)
        throw DbError(QStringLiteral("语句需要 %1 个值，给了 %2 个").arg(n).arg(values.size()));
    for (int i = 0; i < n; ++i)
        bindValue(st, i + 1, values[i]);
}

void Statement::bindNamed(const std::vector<std::pair<QString, QVariant>> &values, const QVariantList &extra)
{
    sqlite3_stmt *st = rewound();
    const int n = sqlite3_bind_parameter_count(st);
    // Slots run from 1 to n, matching SQLite's parameter indexes; slot 0 is unused.
    std::vector<bool> bound(size_t(n) + 1, false);
    if (m_pointer > 0 && m_pointer <= n)
        bound[size_t(m_pointer)] = true;
    int nextAnonymous = 1;
    auto anonymous = [&](const QVariant &v) {
        // Named parameters (":card", "@x") are skipped, and plain "?" parameters are filled in
        // order. Example: for "a = :card AND b = ?", n is 2, so the first anonymous value skips
        // index 1 and goes to index 2.
        while (nextAnonymous <= n) {
            const char *name = sqlite3_bind_parameter_name(st, nextAnonymous);
            if (!name || name[0] == '?')
                break;
            ++nextAnonymous;
        }
        if (nextAnonymous > n)
            throw DbError(QStringLiteral("语句需要 %1 个值，给得太多").arg(n));
        bindValue(st, nextAnonymous, v);
        bound[size_t(nextAnonymous++)] = true;
    };
    for (const auto &[name, value] : values) {
        if (name.isEmpty()) {
            anonymous(value);
            continue;
        }
        const int i = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
        if (i <= 0)
            throw DbError(QStringLiteral("语句中没有参数“%1”").arg(name));
        bindValue(st, i, value);
        bound[size_t(i)] = true;
    }
    for (const QVariant &v : extra)
        anonymous(v);
    // Any slot left unbound throws, even when every name given matched.
    for (int i = 1; i <= n; ++i)
        if (!bound[size_t(i)])
            throw DbError(QStringLiteral("语句需要 %1 个值，给得太少").arg(n));
}

bool Statement::next()
{
    sqlite3_stmt *st = live();
    // A step inside a ticker's tick on the same handle is refused before SQLite is entered.
    refuseInsideTick(sqlite3_db_handle(st));
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return true;
    // Any result other than a row or the end, for example SQLITE_BUSY, throws through fail().
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

int Statement::run()
{
    while (next()) {
    }
    // The count SQLite keeps for the connection's most recent change.
    return sqlite3_changes(sqlite3_db_handle(m_stmt));
}

int Statement::columns() const { return sqlite3_column_count(live()); }

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(live(), column));
}

QVariant Statement::value(int column) const { return columnValue(live(), column); }
// SQLite converts the column directly, and NULL reads as 0.
qint64 Statement::integer(int column) const { return sqlite3_column_int64(live(), column); }
// The pointer stays valid only until the statement steps or is reset.
sqlite3_value *Statement::raw(int column) const { return sqlite3_column_value(live(), column); }
// True for any statement that sqlite3_stmt_readonly does not call read-only.
bool Statement::writes() const { return !sqlite3_stmt_readonly(live()); }

} // namespace data
