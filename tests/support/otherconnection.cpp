/*
 * This opens a second, plain SQLite connection to a database file, beside the program's own
 * connection. Each statement runs through data::Statement, and the DbError it throws is turned
 * into a false or an invalid result.
 */
#include "tests/support/otherconnection.h"

#include "data/dberror.h"
#include "data/statements.h"

#include <QFile>
#include <sqlite3.h>

OtherConnection::OtherConnection(const QString &path, Mode mode, int busyTimeoutMs)
{
    // ReadWrite opens only an existing file. Create also makes the file if it is missing.
    const int flags = mode == ReadOnly ? SQLITE_OPEN_READONLY
                                       : SQLITE_OPEN_READWRITE | (mode == Create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // The open can leave a handle even when it fails. close() frees it and sets m_db to null,
        // so isOpen() reports false.
        close();
        return;
    }
    // A locked database is retried for up to this many milliseconds before the statement fails.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
}

OtherConnection::~OtherConnection() { close(); }

void OtherConnection::close()
{
    // The destructor calls close() again after an explicit close. Closing a null handle does
    // nothing.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool OtherConnection::exec(const QString &sql, const QVariantList &values)
{
    try {
        data::Statement st(m_db, sql);
        st.bind(values);
        st.run();
        return true;
    } catch (const data::DbError &) {
        return false;
    }
}

QVariant OtherConnection::value(const QString &sql, const QVariantList &values)
{
    try {
        data::Statement st(m_db, sql);
        st.bind(values);
        // When there is no row, the result is an invalid QVariant, the same as when the statement
        // fails.
        return st.next() ? st.value(0) : QVariant();
    } catch (const data::DbError &) {
        return {};
    }
}
