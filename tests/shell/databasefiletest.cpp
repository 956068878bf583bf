/*
 * Reads one value from a database file through a connection separate from the program's own.
 */
#include "tests/shell/databasefiletest.h"

#include "tests/support/otherconnection.h"

QVariant DatabaseFileTest::valueIn(const QString &file, const QString &sql) const
{
    return OtherConnection(file, m_access == Access::ReadOnly ? OtherConnection::ReadOnly : OtherConnection::ReadWrite)
        .value(sql);
}
