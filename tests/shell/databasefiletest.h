#pragma once
#include "tests/support/testapp.h"

#include <QString>
#include <QVariant>

// Backups, restores and the database as another process left it: the tests
// read such files through connections of their own, beside the program's.
class DatabaseFileTest : public AppTest {
protected:
    // Read-only leaves a file exactly as it is; read-write lets SQLite first
    // roll back what a killed writer left half done.
    enum class Access { ReadOnly, ReadWrite };
    explicit DatabaseFileTest(Access access) : m_access(access) {}

    // One value from a database file (null when it cannot be read).
    QVariant valueIn(const QString &file, const QString &sql) const;

private:
    Access m_access;
};
