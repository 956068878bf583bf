#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "tests/support/testapp.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using ConnectionTest = AppTest;

TEST_F(ConnectionTest, OpensOnlyAnExistingDatabaseOfThisProgram)
{
    QTemporaryDir dir;
    data::Connection c(QStringLiteral("probe"));
    QString why;

    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    EXPECT_FALSE(c.open(missing, kDatabasePassword, &why));
    EXPECT_FALSE(QFile::exists(missing)) << "a missing database must not be created";

    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write("Standard Jet DB, or anything that is not SQLite");
    f.close();
    EXPECT_FALSE(c.open(text, kDatabasePassword, &why));

    // A SQLite file without our verifier is not ours.
    const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(foreign);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    EXPECT_FALSE(c.open(foreign, kDatabasePassword, &why));

    EXPECT_FALSE(c.open(databasePath(), QStringLiteral("wrong"), &why));
    EXPECT_EQ(why, QStringLiteral("数据库密码不正确"));
    EXPECT_TRUE(c.open(databasePath(), kDatabasePassword, &why));
}

TEST_F(ConnectionTest, ConnectionIsWalWithBusyTimeoutAndFullSync)
{
    QSqlQuery q(DM1->ADOConnection1->database());
    q.exec(QStringLiteral("PRAGMA journal_mode"));
    q.next();
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    q.exec(QStringLiteral("PRAGMA busy_timeout"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 5000);
    q.exec(QStringLiteral("PRAGMA synchronous"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_F(ConnectionTest, NewDatabaseHoldsTheInitialRows)
{
    EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 FROM 操作员 WHERE 操作员 = '0001'")).toString(),
              QStringLiteral("系统管理员"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 密码 FROM 操作员 WHERE 操作员 = '0001'")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 系统设置")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 店铺 FROM 系统设置")).toString(), QStringLiteral("墨川软件工作室"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 打印机 FROM 系统设置")).toString(), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 每日提醒 FROM 系统设置")).toString(), QStringLiteral("是"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 背景 FROM 系统设置")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 现金比例 FROM 现金比例")).toDouble(), 1.0);
    for (const QString &t : data::programTables())
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"), {t})
                      .toInt(),
                  1)
            << t.toStdString();
    EXPECT_EQ(data::programTables().size(), 22);
    // The keys refuse a second row of the same number.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO 操作员 (操作员) VALUES ('0001')")), data::DbError);
    exec(QStringLiteral("INSERT INTO 卡类别 (卡类别) VALUES ('金卡')"));
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO 卡类别 (卡类别) VALUES ('金卡')")), data::DbError);
    exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号) VALUES ('001')"));
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号) VALUES ('001')")), data::DbError);
}

TEST_F(ConnectionTest, DatabaseFileIsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.mdb"));
    data::createDatabaseFile(path, QStringLiteral("pw"));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_THROW(data::createDatabaseFile(path, QStringLiteral("pw")), data::DbError);
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted)
{
    {
        data::Transaction t(*DM1->ADOConnection1);
        exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (5)"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 收款记录")).toInt(), 0);
    EXPECT_FALSE(DM1->ADOConnection1->inTransaction());
    {
        data::Transaction t(*DM1->ADOConnection1);
        exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (5)"));
        t.commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 收款记录")).toInt(), 1);
}

// BEGIN IMMEDIATE takes the write lock at the start: a second writer waits for
// it rather than failing midway through its own save.
TEST_F(ConnectionTest, WriteTransactionsTakeTheWriteLockAtOnce)
{
    data::Transaction t(*DM1->ADOConnection1);
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gateway"));
    other.setDatabaseName(databasePath());
    other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO sms_send (mobile, msg) VALUES ('1', 'x')")));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("gateway"));
    t.commit();
}

TEST_F(ConnectionTest, AFileOfOursInRollbackJournalModeOpensInWal)
{
    // Copies made by VACUUM INTO (the backups) are not in WAL mode.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    DM1->ADOConnection1->exec(QStringLiteral("VACUUM INTO ?"), {copy});
    data::Connection c(QStringLiteral("copy"));
    QString why;
    ASSERT_TRUE(c.open(copy, kDatabasePassword, &why)) << why.toStdString();
    QSqlQuery q(c.database());
    q.exec(QStringLiteral("PRAGMA journal_mode"));
    q.next();
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
}
