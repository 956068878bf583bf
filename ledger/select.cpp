/*
 * Runs the reads a save needs. selectRows goes through the connection's cached Qt statement and
 * collects every row before marking it done, so no read stays open. firstRow bypasses Qt: it steps
 * a raw SQLite statement from the same connection once, converts each column the way Qt's driver
 * would, and resets the statement on every exit. cardExists is built on selectRows, and the three
 * field readers turn a record's value into text, a number or yes/no through the data helpers.
 */
#include "ledger/select.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/values.h"

#include <QSqlError>
#include <QScopeGuard>
#include <QSqlQuery>
#include <sqlite3.h>

namespace ledger {

namespace {
QString errorText(const QSqlError &e)
{
    // Prefers the database's own message and falls back to Qt's text when the driver left that
    // empty.
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}
} // namespace

std::vector<QSqlRecord> selectRows(data::Connection &c, const QString &sql, const QVariantList &values)
{
    // Reused from the connection's cache: the saves run the same few reads again and again.
    data::Connection::Statement st(c, sql, QString::number(values.size()));
    QSqlQuery &q = st.query();
    // Bound by position from 0 in the order of `values`, so the SQL's `?` marks must follow that
    // order.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw data::DbError(errorText(q.lastError()));
    std::vector<QSqlRecord> rows;
    while (q.next())
        rows.push_back(q.record());
    // next() also returns false when a step fails, so the error is checked after the loop instead
    // of taking the end of rows as success.
    if (q.lastError().isValid())
        throw data::DbError(errorText(q.lastError()));
    st.done();
    return rows;
}

namespace {

// SQLite parameters count from 1, which is why firstRow passes i + 1. Bool and every integer width
// bind as 64-bit integers (true binds 1), and float and double bind as doubles. Anything else
// binds as its UTF-16 text, whose length is given in bytes: a 3-character string binds 6 bytes.
void bind(sqlite3_stmt *st, int i, const QVariant &v)
{
    // Tested before the type, so a null QVariant that has an integer type binds NULL rather than
    // 0.
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: sqlite3_bind_int64(st, i, v.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); return;
    default: {
        const QString t = v.toString();
        // SQLITE_TRANSIENT makes SQLite copy the text, because `t` is destroyed at the end of this
        // block.
        sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

// A column as Qt SQL's SQLite driver gives it: integer, real, text, bytes or null.
QVariant column(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    // Integers come back as qlonglong, never int.
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    // Only SQLITE_TEXT is left here; bytes16 counts bytes, so it is halved to get UTF-16 units.
    default:
        return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(st, i)),
                                  sqlite3_column_bytes16(st, i) / 2);
    }
}

} // namespace

std::optional<std::vector<QVariant>> firstRow(data::Connection &c, const QString &sql, const QVariantList &values,
                                              int columns)
{
    sqlite3_stmt *st = c.rawStatement(sql);
    // Reset on every way out: a statement left on a row keeps a read open.
    const auto reset = qScopeGuard([st] {
        sqlite3_reset(st);
        // Clearing the bindings sets them to NULL, so a later use that binds fewer values does not
        // inherit this call's values.
        sqlite3_clear_bindings(st);
    });
    for (int i = 0; i < values.size(); ++i)
        bind(st, i + 1, values[i]);
    // Steps only once: rows after the first are never read, and the reset guard ends the
    // statement.
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    // Any code other than ROW or DONE is an error, reported with the message of the statement's
    // own database handle.
    if (rc != SQLITE_ROW)
        throw data::DbError(QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(sqlite3_db_handle(st)))));
    std::vector<QVariant> row;
    row.reserve(size_t(columns));
    // Columns count from 0, unlike parameters.
    for (int i = 0; i < columns; ++i)
        row.push_back(column(st, i));
    return row;
}

bool cardExists(data::Connection &c, const QString &card)
{
    // LIMIT 1 ends the read at the first match.
    return !selectRows(c, QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ? LIMIT 1"), {card}).empty();
}

QString textOf(const QSqlRecord &r, const QString &field) { return data::variantText(r.value(field)); }
double numberOf(const QSqlRecord &r, const QString &field) { return data::variantNumber(r.value(field)); }
bool yesNoOf(const QSqlRecord &r, const QString &field) { return data::variantYesNo(r.value(field)); }

} // namespace ledger
