/*
 * This gives each test a fresh program folder, with the database, backup and image folders and a
 * copy of one database created per test program. It also sets a fixed clock and a connected DM1.
 * SetUp builds all of this and TearDown deletes DM1 and clears the clock. exec() and scalar() then
 * go through DM1's connection.
 */
#include "tests/support/datatest.h"

#include "data/connection.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "data/select.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>

// This one password both creates the template database and is written into each test folder, so
// the copies open with it.
const QString DataTest::kDatabasePassword = QStringLiteral("test-db-password");

namespace {
// One database made per test program; each test gets a copy.
QString templateDatabase()
{
    // The static directory lives until the program exits, so the template outlives every test.
    static QTemporaryDir dir;
    static QString path;
    // The database is created only on the first call. Later calls return the path already stored.
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("template.mdb"));
        data::createDatabaseFile(path, DataTest::kDatabasePassword);
    }
    return path;
}
} // namespace

void DataTest::SetUp()
{
    // Each fixture has its own temporary directory. If it could not be created, the test stops
    // here.
    ASSERT_TRUE(m_dir.isValid());
    platform::setProgramDir(m_dir.path());
    // QFile::copy does not create missing folders, so the database folder must exist before the
    // copy below.
    QDir(m_dir.path()).mkpath(QStringLiteral("database"));
    QDir(m_dir.path()).mkpath(QStringLiteral("backup"));
    QDir(m_dir.path()).mkpath(QStringLiteral("image"));
    ASSERT_TRUE(QFile::copy(templateDatabase(), databasePath()));
    // This gives the owner read and write access to the copy, so the connection can write to it.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    data::writeDatabasePassword(m_dir.path(), kDatabasePassword);

    platform::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 0)));

    DM1 = new TDM1;
    // If the open fails, DM1 is still set, and TearDown deletes it.
    ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword));
}

void DataTest::TearDown()
{
    delete DM1;
    DM1 = nullptr;
    // This passes an empty QDateTime in place of the fixed time set in SetUp.
    platform::setFixedNow({});
}

QString DataTest::folder() const { return m_dir.path() + u'/'; }
QString DataTest::databasePath() const { return folder() + QStringLiteral("database/database.mdb"); }

int DataTest::exec(const QString &sql, const QVariantList &values)
{
    return DM1->ADOConnection1->exec(sql, values);
}

QVariant DataTest::scalar(const QString &sql, const QVariantList &values)
{
    // When the query returns no row, this gives an invalid QVariant.
    return data::firstValue(*DM1->ADOConnection1, sql, values).value_or(QVariant());
}
