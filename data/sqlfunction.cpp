/*
 * Registers C++ functions with SQLite. Each defineFunction call allocates a Defined record holding
 * the handle, the name and the function, and lists it in defined_ under mutex_, so a second
 * definition of the same name on the same handle is skipped. SQLite receives the record as user
 * data. call converts the arguments with valueOf and the result with setResult. forget, which
 * SQLite calls when the function is dropped, unlists and deletes the record.
 */
#include "data/sqlfunction.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/statements.h"

#include <mutex>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace data {

namespace {

struct Defined {
    sqlite3 *db;
    std::string name;
    SqlFunction f;
};

// The functions defined on open handles. SQLite drops an entry (forget) when
// its handle closes, so a new handle at the same address starts without any.
std::mutex mutex_;
std::vector<Defined *> defined_;

void setResult(sqlite3_context *cx, const QVariant &v)
{
    // A null QVariant or a null QString becomes SQL NULL; an empty, non-null string stays text.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull())) {
        sqlite3_result_null(cx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    // Bool, Int and LongLong are all stored as 64-bit integers, so true becomes 1.
    case QMetaType::LongLong: sqlite3_result_int64(cx, v.toLongLong()); return;
    case QMetaType::Double: sqlite3_result_double(cx, v.toDouble()); return;
    default: {
        const QString t = v.toString();
        // Every other type goes through toString as UTF-16; the byte length is size * 2, and
        // SQLITE_TRANSIENT makes SQLite copy the text before t is destroyed.
        sqlite3_result_text16(cx, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

void call(sqlite3_context *cx, int n, sqlite3_value **values)
{
    const auto *d = static_cast<const Defined *>(sqlite3_user_data(cx));
    QVariantList arguments;
    arguments.reserve(n);
    for (int i = 0; i < n; ++i)
        arguments << valueOf(values[i]);
    try {
        setResult(cx, d->f(arguments));
    } catch (const std::exception &e) {
        // Only std::exception is turned into an SQL error carrying its message, with -1 meaning
        // the message runs to its terminator.
        sqlite3_result_error(cx, e.what(), -1);
    }
}

void forget(void *p)
{
    auto *d = static_cast<Defined *>(p);
    {
        const std::lock_guard lock(mutex_);
        // The entry is unlisted under the lock before being deleted, so a lookup never meets a
        // freed record.
        std::erase(defined_, d);
    }
    delete d;
}

} // namespace

void defineFunction(Connection &c, const char *name, int arguments, SqlFunction f)
{
    sqlite3 *db = c.handle();
    if (!db)
        throw DbError(QStringLiteral("数据库没有连接"));
    auto *d = new Defined{db, name, f};
    {
        const std::lock_guard lock(mutex_);
        // Matched by handle address and name; a duplicate is deleted unregistered and the existing
        // definition stays.
        for (const Defined *e : defined_)
            if (e->db == db && e->name == d->name) {
                delete d;
                return;
            }
        defined_.push_back(d);
    }
    // On failure SQLite calls forget itself.
    if (sqlite3_create_function_v2(db, name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, d,
                                   call, nullptr, nullptr, forget)
        != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace data
