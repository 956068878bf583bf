/*
 * Runs SQLite statements directly, and lets a statement call back into C++ for each row through
 * two custom SQL functions. A Statement registers hy_find and hy_gather on its handle, prepares
 * the SQL and binds values. bindContext then hands a Gather or Find to the SQL through the :hy_ctx
 * parameter. As next() steps, gatherStep counts rows, keeps keys and adds columns into Millionths,
 * while findRow tests values with the Find's matcher. KeySet limits both functions to member keys,
 * and no exception is let through SQLite.
 */
#include "data/nativeselect.h"

#include "data/dberror.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <sys/mman.h>
#include <cstdint>
#include <unordered_set>

namespace data::native {

namespace {

constexpr const char *kGatherType = "hy_gather";
constexpr const char *kFindType = "hy_find";

void gatherStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // sqlite3_value_pointer gives null unless argv[0] was bound by sqlite3_bind_pointer with this
    // same type string, so a Find or a plain value is refused here; argc > 1 makes argv[1]
    // readable.
    auto *g = static_cast<Gather *>(argc > 1 ? sqlite3_value_pointer(argv[0], kGatherType) : nullptr);
    if (!g) {
        sqlite3_result_error(ctx, "hy_gather: no context", -1);
        return;
    }
    const qint64 key = sqlite3_value_int64(argv[1]);
    // Rows outside the member set are not counted, kept or summed.
    if (g->members && g->members->slot(key) < 0)
        return;
    ++g->rows;
    if (g->keys) {
        // Nothing may be thrown through SQLite.
        try {
            g->keys->push_back(key);
        } catch (...) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    // Columns beyond the prepared sums are ignored, and sums with no column passed stay untouched.
    const size_t n = std::min(g->sums.size(), size_t(argc - 2));
    for (size_t i = 0; i < n; ++i)
        g->sums[i].add(argv[i + 2]);
}

// The aggregate's own result is NULL; everything it gathered is left in the Gather the caller
// bound.
void gatherFinal(sqlite3_context *ctx) { sqlite3_result_null(ctx); }

void findRow(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *f = static_cast<Find *>(argc > 1 ? sqlite3_value_pointer(argv[0], kFindType) : nullptr);
    // Once a matcher has failed, every later row errors too, so the first stored exception is the
    // one kept.
    if (!f || f->error) {
        sqlite3_result_error(ctx, "hy_find: no context", -1);
        return;
    }
    if (f->members && f->members->slot(sqlite3_value_int64(argv[1])) < 0) {
        // Non-members give 0 without building the value list or calling the matcher.
        sqlite3_result_int(ctx, 0);
        return;
    }
    QVariantList values;
    values.reserve(argc - 2);
    for (int i = 2; i < argc; ++i)
        values.append(toVariant(argv[i]));
    // Nothing may be thrown through SQLite: the error is kept and thrown after.
    try {
        sqlite3_result_int(ctx, f->matches(values) ? 1 : 0);
    } catch (...) {
        f->error = std::current_exception();
        sqlite3_result_error(ctx, "hy_find: failed", -1);
    }
}

// Handles the functions are registered on; a handle leaves when it closes.
std::unordered_set<sqlite3 *> &registered()
{
    static std::unordered_set<sqlite3 *> handles;
    return handles;
}

// Given as hy_gather's destroy callback with the handle as user data; SQLite calls it when the
// function is dropped, closing the handle included, so a later handle at the same address is
// registered again.
void forget(void *db) { registered().erase(static_cast<sqlite3 *>(db)); }

void registerFunctions(sqlite3 *db)
{
    // Registration runs once per handle.
    if (registered().count(db))
        return;
    // SQLITE_DIRECTONLY lets the functions run only from top-level SQL, not from triggers or
    // views.
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    if (sqlite3_create_function_v2(db, "hy_find", -1, flags, db, findRow, nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(db, "hy_gather", -1, flags, db, nullptr, gatherStep, gatherFinal, forget)
               != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Recorded only after both functions were created; a failure throws and leaves the handle
    // unrecorded, so the next Statement tries again.
    registered().insert(db);
}

} // namespace

// ---------------------------------------------------------------- KeySet

KeySet::KeySet(const std::vector<qint64> &keys)
{
    // An empty set stays dense with no bits, so slot() gives -1 for every key and slotCount() is
    // 0.
    if (keys.empty())
        return;
    const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
    m_min = *lo;
    // A bit per key in the range while that stays small beside the keys
    // themselves; sparse keys are searched.
    const unsigned long long range = (unsigned long long)(*hi) - (unsigned long long)(*lo) + 1;
    // Example: 1000 keys from 0 to 50000 give a range of 50001, under 64*1000+4096 = 68096, so a
    // 50001-bit vector is used; the same count spread over a billion values is sorted instead.
    m_dense = range <= 64ull * keys.size() + 4096;
    if (m_dense) {
        m_bits.assign(size_t(range), false);
        for (const qint64 k : keys)
            m_bits[size_t(k - m_min)] = true;
    } else {
        // Duplicates are removed so each key has one slot.
        m_sorted = keys;
        std::sort(m_sorted.begin(), m_sorted.end());
        m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
    }
}

qint64 KeySet::slot(qint64 key) const
{
    if (m_dense) {
        if (key < m_min || (unsigned long long)(key - m_min) >= m_bits.size())
            return -1;
        // Dense slots are offsets from m_min, so they are distinct but not consecutive, and
        // slotCount() is the whole range.
        return m_bits[size_t(key - m_min)] ? key - m_min : -1;
    }
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key);
    // Sparse slots are positions among the sorted distinct keys, from 0 to slotCount() - 1.
    return it != m_sorted.end() && *it == key ? qint64(it - m_sorted.begin()) : -1;
}

qint64 KeySet::slotCount() const { return m_dense ? qint64(m_bits.size()) : qint64(m_sorted.size()); }

// ------------------------------------------------------------ Millionths

void Millionths::add(sqlite3_value *v)
{
    // NULL adds nothing, as in SQL's SUM.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return;
    // ROUND as SQLite rounds (half away from zero), then CAST to an integer.
    const double r = sqlite3_value_double(v) * 1000000.0;
    // Rounding adds 0.5 to the magnitude and truncates: r = 2.5 gives 3, r = -2.5 gives -3.
    // Magnitudes at or past the limit clamp by sign to the qint64 maximum or minimum, and NaN
    // gives the minimum, so the conversion never sees an out-of-range value.
    constexpr double kLimit = 9223372036854775807.0 - 1;
    qint64 n = 0;
    if (r >= 0 && r < kLimit)
        n = qint64(r + 0.5);
    else if (r < 0 && -r < kLimit)
        n = -qint64(-r + 0.5);
    else
        n = r > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    qint64 sum = 0;
    // When the exact total would overflow, it moves into the long double spill and n starts a new
    // exact total, so no addition wraps around.
    if (__builtin_add_overflow(m_exact, n, &sum)) {
        m_spill += m_exact;
        m_exact = n;
    } else {
        m_exact = sum;
    }
}

double Millionths::value() const
{
    // Without a spill the total is one exact integer divided once; otherwise spill and exact part
    // are joined in long double before scaling.
    if (m_spill == 0)
        return double(m_exact) / 1000000.0;
    return double((m_spill + m_exact) / 1000000.0L);
}

void preferHugePages(void *data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kPage = 4096;
    // The start is rounded up and the end down to 4 KB boundaries, so only whole pages inside the
    // buffer are advised; data at 0x1001 gives from = 0x2000.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    // Only aligned spans larger than 2 MiB, the size of one huge page, are advised.
    if (to > from + (uintptr_t(2) << 20))
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE); // a hint: failing is harmless
#else
    (void)data;
    (void)bytes;
#endif
}

// -------------------------------------------------------------- values

QVariant toVariant(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    // SQLITE_NULL and any other type give a null QVariant of QString type.
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

// ------------------------------------------------------------- Statement

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"));
    registerFunctions(db);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // The message is copied before finalizing; finalizing a null statement does nothing.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(why);
    }
    const int n = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= n; ++i) {
        const char *name = sqlite3_bind_parameter_name(m_stmt, i);
        // Only anonymous "?" and numbered "?NNN" parameters are positional; ":name", "@name" and
        // "$name" are bound by name only.
        if (!name || name[0] == '?')
            m_positional.push_back(i);
    }
}

// Finalizing ends any read the statement holds open on the file.
Statement::~Statement() { sqlite3_finalize(m_stmt); }

// Reads the handle's latest error, so it must follow the failing call directly.
void Statement::fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

namespace {
int bindOne(sqlite3_stmt *s, int i, const QVariant &v)
{
    // Invalid and null variants both bind SQL NULL.
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(s, i);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    // Every integer-like type, bool included, binds as a 64-bit integer.
    case QMetaType::UChar: return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is destroyed on return.
        return sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(s, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}
} // namespace

void Statement::bind(const std::vector<std::pair<QString, QVariant>> &values, const QVariantList &extra)
{
    size_t pos = 0;
    // Each positional value takes the next "?" index in order; values past the last placeholder
    // are dropped without error.
    auto positional = [&](const QVariant &v) {
        if (pos < m_positional.size() && bindOne(m_stmt, m_positional[pos], v) != SQLITE_OK)
            fail();
        ++pos;
    };
    for (const auto &[name, value] : values) {
        if (name.isEmpty()) {
            positional(value);
            continue;
        }
        // A name with no matching parameter gives 0 and is ignored.
        const int i = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
        if (i > 0 && bindOne(m_stmt, i, value) != SQLITE_OK)
            fail();
    }
    // extra continues where the empty-named values stopped: with two "?" and one empty-named
    // value, extra's first value fills the second.
    for (const QVariant &v : extra)
        positional(v);
}

void Statement::bindPointer(void *p, const char *type)
{
    // The SQL must contain :hy_ctx, or this throws. The null destructor leaves the object with the
    // caller, who must keep it alive until stepping ends.
    const int i = sqlite3_bind_parameter_index(m_stmt, ":hy_ctx");
    if (i <= 0 || sqlite3_bind_pointer(m_stmt, i, p, type, nullptr) != SQLITE_OK)
        fail();
}

void Statement::bindContext(Gather *g) { bindPointer(g, kGatherType); }
void Statement::bindContext(Find *f) { bindPointer(f, kFindType); }

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, an error raised by hy_find or hy_gather included, throws; the return after
    // it is never reached.
    fail();
    return false;
}

qint64 Statement::key(int column) const { return sqlite3_column_int64(m_stmt, column); }
// The value belongs to the statement and stays valid only until the next step or finalize.
sqlite3_value *Statement::value(int column) const { return sqlite3_column_value(m_stmt, column); }
int Statement::columns() const { return sqlite3_column_count(m_stmt); }

} // namespace data::native
