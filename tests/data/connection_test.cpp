#include "data/backup.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "data/select.h"
#include "data/sharedquery.h"
#include "ledger/docnumber.h"
#include "tests/support/datatest.h"
#include "tests/support/otherconnection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Runs statements on a file through a connection of its own that leaves its
// log behind on closing, as a program killed before its checkpoint does.
void runLeavingTheLog(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The change counter of the first page 1 a log holds, 0 when it holds none.
// Frames past the log's end (of a log before it started over) do not count.
quint32 firstPage1Counter(const QString &wal)
{
    QFile f(wal);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray log = f.readAll();
    if (log.size() < 32)
        return 0;
    const qint64 frame = 24 + qFromBigEndian<quint32>(log.constData() + 8);
    for (qint64 at = 32; at + frame <= log.size(); at += frame) {
        if (log.mid(at + 8, 8) != log.mid(16, 8))
            break;
        if (qFromBigEndian<quint32>(log.constData() + at) == 1)
            return qFromBigEndian<quint32>(log.constData() + at + 24 + 24);
    }
    return 0;
}

// Whether a log holds a frame of page 1, the page with the file's header.
bool logHoldsPage1(const QString &wal) { return firstPage1Counter(wal) != 0; }

// The change counter of the file's header.
quint32 fileCounter(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? qFromBigEndian<quint32>(f.read(100).constData() + 24) : 0;
}

// Every ROLLBACK on the connection fails, as a failing disk would make it.
void denyRollback(data::Connection &c)
{
    sqlite3_set_authorizer(
        c.handle(),
        [](void *, int action, const char *what, const char *, const char *, const char *) {
            return action == SQLITE_TRANSACTION && qstrcmp(what, "ROLLBACK") == 0 ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
}

// Every connection opened in this process, as it closes: its file and its
// synchronous level (SQLite keeps them until the very end).
struct ClosedConnection {
    std::string file;
    int synchronous;
};
std::mutex g_closedMutex;
std::vector<ClosedConnection> g_closed;

int noteClose(unsigned type, void *, void *p, void *)
{
    if (type != SQLITE_TRACE_CLOSE)
        return 0;
    auto *db = static_cast<sqlite3 *>(p);
    int level = -1;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA synchronous", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        level = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    const char *file = sqlite3_db_filename(db, "main");
    std::lock_guard lock(g_closedMutex);
    g_closed.push_back({file ? file : "", level});
    return 0;
}

int watchConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, noteClose, nullptr);
    return SQLITE_OK;
}

} // namespace

using ConnectionTest = DataTest;

// A sale the customer paid for survives a power cut: every connection the
// program opens (the database's, after a failed rollback too, and those of
// backups, restores and their checks, a backup of another page size
// included) syncs fully at its commits.
TEST_F(ConnectionTest, EveryConnectionTheProgramOpensSyncsFully)
{
    const auto entry = reinterpret_cast<void (*)()>(watchConnection);
    ASSERT_EQ(sqlite3_auto_extension(entry), SQLITE_OK);
    {
        std::lock_guard lock(g_closedMutex);
        g_closed.clear();
    }
    {
        data::Connection c(QStringLiteral("watched"));
        ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
        c.exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (1)"));
        denyRollback(c);
        {
            data::Transaction t(c);
            c.exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (2)"));
        }
        const QString backup = folder() + QStringLiteral("watched.bak");
        data::backupDatabase(c, backup);
        data::checkBackupFile(backup, kDatabasePassword);
        data::restoreDatabase(c, backup, kDatabasePassword);
        // Another page size: restored from a copy in the database's own.
        QProcess::execute(QStringLiteral("sqlite3"), {backup, QStringLiteral("PRAGMA page_size = 1024; VACUUM")});
        data::restoreDatabase(c, backup, kDatabasePassword);
        c.close();
    }
    sqlite3_cancel_auto_extension(entry);
    std::lock_guard lock(g_closedMutex);
    EXPECT_GE(g_closed.size(), 10u);
    for (const ClosedConnection &closed : g_closed)
        EXPECT_EQ(closed.synchronous, 2) << closed.file;
}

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
    OtherConnection(foreign, OtherConnection::Create).exec(QStringLiteral("CREATE TABLE t (a)"));
    EXPECT_FALSE(c.open(foreign, kDatabasePassword, &why));

    EXPECT_FALSE(c.open(databasePath(), QStringLiteral("wrong"), &why));
    EXPECT_EQ(why, QStringLiteral("数据库密码不正确"));
    EXPECT_TRUE(c.open(databasePath(), kDatabasePassword, &why));
}

TEST_F(ConnectionTest, ConnectionIsWalWithBusyTimeoutAndFullSync)
{
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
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
    {
        OtherConnection other(databasePath(), OtherConnection::ReadWrite, 50);
        ASSERT_TRUE(other.isOpen());
        EXPECT_FALSE(other.exec(QStringLiteral("INSERT INTO sms_send (mobile, msg) VALUES ('1', 'x')")));
    }
    t.commit();
}

// What SQLite reports reads in Chinese where a shop can act on it, with
// SQLite's own text after it; other reports stay as SQLite words them. A save
// that waits past the busy timeout for another program's write lock says so.
TEST_F(ConnectionTest, TroublesOfTheDiskOrTheFileAreToldInChinese)
{
    const struct {
        int code;
        QString starts;
    } cases[] = {
        {SQLITE_FULL, QStringLiteral("磁盘已满")},
        {SQLITE_IOERR_WRITE, QStringLiteral("读写磁盘出错")},
        {SQLITE_READONLY_DIRECTORY, QStringLiteral("文件或它所在的文件夹是只读的")},
        {SQLITE_CANTOPEN, QStringLiteral("文件或它所在的文件夹是只读的，或者无法打开")},
        {SQLITE_BUSY_SNAPSHOT, QStringLiteral("数据库正被另一个程序（例如短信网关）占用")},
        {SQLITE_LOCKED, QStringLiteral("数据库正被另一个程序（例如短信网关）占用")},
        {SQLITE_CORRUPT, QStringLiteral("文件已损坏，或者不是数据库文件")},
        {SQLITE_NOTADB, QStringLiteral("文件已损坏，或者不是数据库文件")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        const QString said = data::sqliteMessage(k.code);
        EXPECT_TRUE(said.startsWith(k.starts)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("（SQLite：%1）").arg(QString::fromUtf8(sqlite3_errstr(k.code)))))
            << said.toStdString();
    }
    EXPECT_EQ(data::sqliteMessage(SQLITE_CONSTRAINT), QString::fromUtf8(sqlite3_errstr(SQLITE_CONSTRAINT)));

    sqlite3 *gateway = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &gateway, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(gateway, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    try {
        data::Transaction t(*DM1->ADOConnection1);
        ADD_FAILURE() << "the write lock was taken twice";
    } catch (const data::DbError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("数据库正被另一个程序（例如短信网关）占用，请稍后重试。\n（SQLite："
                                                       "database is locked）")))
            << e.text().toStdString();
    }
    sqlite3_exec(gateway, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(gateway);
}

TEST_F(ConnectionTest, AFileOfOursInRollbackJournalModeOpensInWal)
{
    // Copies made by VACUUM INTO (older backups) are not in WAL mode.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    DM1->ADOConnection1->exec(QStringLiteral("VACUUM INTO ?"), {copy});
    data::Connection c(QStringLiteral("copy"));
    QString why;
    ASSERT_TRUE(c.open(copy, kDatabasePassword, &why)) << why.toStdString();
    EXPECT_EQ(data::firstValue(c, QStringLiteral("PRAGMA journal_mode")).value_or(QVariant()).toString(),
              QStringLiteral("wal"));
}

// A file of the first version has no document counter: it is seeded from the
// largest number that any numbered table holds, and the schema's indexes are
// made, all in one transaction at the first opening.
TEST_F(ConnectionTest, AnOlderFileIsUpgradedWithTheCounterSeededFromEveryNumberedTable)
{
    struct Case {
        QString table, column, largest;
        QString next;
    };
    const Case cases[] = {
        {QStringLiteral("流水记录"), QStringLiteral("编号"), QStringLiteral("0000000041"), QStringLiteral("0000000042")},
        {QStringLiteral("消费记录"), QStringLiteral("编号"), QStringLiteral("0000000052"), QStringLiteral("0000000053")},
        {QStringLiteral("储值卡刷卡记录"), QStringLiteral("编号"), QStringLiteral("0000000063"), QStringLiteral("0000000064")},
        {QStringLiteral("礼品使用记录"), QStringLiteral("单据号"), QStringLiteral("0000000074"), QStringLiteral("0000000075")},
        // Read as numbers: eleven digits are more than ten.
        {QStringLiteral("流水记录"), QStringLiteral("编号"), QStringLiteral("10000000000"), QStringLiteral("10000000001")},
    };
    data::Connection &c = *DM1->ADOConnection1;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.largest.toStdString());
        for (const char *t : {"流水记录", "消费记录", "储值卡刷卡记录", "礼品使用记录"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(t)));
        // Texts that are no number, and smaller numbers elsewhere, count for nothing.
        exec(QStringLiteral("INSERT INTO 流水记录 (编号) VALUES (''), (NULL), ('abc'), ('0000000009')"));
        exec(QStringLiteral("INSERT INTO 礼品使用记录 (单据号) VALUES ('12x'), ('0000000010')"));
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(k.table, k.column), {k.largest});
        exec(QStringLiteral("DROP TABLE docnumber"));
        exec(QStringLiteral("DROP INDEX 流水记录_编号"));
        exec(QStringLiteral("PRAGMA user_version = 0"));
        c.close();
        ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), data::schemaVersion());
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '流水记录_编号'")).toInt(), 1);
        EXPECT_EQ(ledger::nextDocumentNumber(c), k.next);
    }
    // An index missing from a file of the current version is made as well.
    exec(QStringLiteral("DROP INDEX 消费记录_日期"));
    c.close();
    ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '消费记录_日期'")).toInt(), 1);
    EXPECT_EQ(ledger::nextDocumentNumber(c), QStringLiteral("10000000001")) << "the counter is not seeded twice";
}

// A file of version 1 has no last-purchase table: the upgrade fills it from
// the sales lines and keeps it from then on.
TEST_F(ConnectionTest, AnOlderFileGetsTheLastPurchaseOfEverySalesGroup)
{
    exec(QStringLiteral("INSERT INTO 消费记录 (卡号, 会员姓名, 移动电话, 日期) VALUES ('A', '甲', '131', '2023-01-02'), "
                        "('A', '甲', '131', '2023-05-06'), ('A', '甲', NULL, '2022-01-01'), ('B', NULL, '1', NULL)"));
    for (const char *trigger : {"lastsale_insert", "lastsale_delete", "lastsale_update"})
        exec(QStringLiteral("DROP TRIGGER %1").arg(QString::fromLatin1(trigger)));
    exec(QStringLiteral("DROP TABLE lastsale"));
    exec(QStringLiteral("PRAGMA user_version = 1"));
    data::Connection &c = *DM1->ADOConnection1;
    c.close();
    ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), data::schemaVersion());
    const QString kept = QStringLiteral("SELECT group_concat(卡号 || '|' || IFNULL(会员姓名, '-') || '|' || "
                                        "IFNULL(移动电话, '-') || '|' || IFNULL(最大日期, '-'), ' ') FROM "
                                        "(SELECT * FROM lastsale ORDER BY 卡号, 会员姓名, 移动电话)");
    EXPECT_EQ(scalar(kept).toString(), QStringLiteral("A|甲|-|2022-01-01 A|甲|131|2023-05-06 B|-|1|-"));
    exec(QStringLiteral("INSERT INTO 消费记录 (卡号, 会员姓名, 移动电话, 日期) VALUES ('B', NULL, '1', '2024-03-05')"));
    EXPECT_EQ(scalar(kept).toString(), QStringLiteral("A|甲|-|2022-01-01 A|甲|131|2023-05-06 B|-|1|2024-03-05"));
}

// A file that fails the checks is not written to, not even by the checkpoint
// of a log that another program left beside it.
TEST_F(ConnectionTest, ARefusedFileIsNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("left.mdb"));
    DM1->ADOConnection1->close();
    ASSERT_TRUE(QFile::copy(databasePath(), path));
    runLeavingTheLog(path, "INSERT INTO 会员卡信息 (卡号) VALUES ('W1')");
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    const QByteArray before = fileHash(path);
    const qint64 log = QFileInfo(path + QStringLiteral("-wal")).size();

    data::Connection c(QStringLiteral("refused"));
    QString why;
    EXPECT_FALSE(c.open(path, QStringLiteral("another password"), &why));
    EXPECT_EQ(fileHash(path), before);
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), log);

    ASSERT_TRUE(c.open(path, kDatabasePassword, &why)) << why.toStdString();
    EXPECT_EQ(data::firstValue(c, QStringLiteral("SELECT 卡号 FROM 会员卡信息")).value_or(QVariant()).toString(),
              QStringLiteral("W1"));
}

// The gateway starts the log over after the program last recorded it (a
// checkpoint of the whole log), commits and is killed; the shop copies its
// folder (every file a new inode), where the record may still be the first
// version's, which named the file's device and inode. Whether or not the log
// holds the file's first page, it is the file's own: kept, and every commit
// in it is there.
TEST_F(ConnectionTest, ALogAnotherProgramStartedOverIsKeptInACopyOfTheFolder)
{
    const char *const oneRow = "INSERT INTO sms_send (mobile, msg) VALUES ('1', '网关')";
    const char *const manyRows = "INSERT INTO sms_send (mobile, msg) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                 "SELECT i + 1 FROM n WHERE i < 2000) SELECT i, '网关' FROM n";
    const struct {
        const char *sql;
        int rows;
        bool page1, firstRecord;
    } cases[] = {
        {oneRow, 1, false, false},
        {manyRows, 2000, true, false},
        {oneRow, 1, false, true},
        {manyRows, 2000, true, true},
    };
    data::Connection &c = *DM1->ADOConnection1;
    const QString record = databasePath() + QStringLiteral(".log-owner");
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << (k.firstRecord ? " first record" : ""));
        exec(QStringLiteral("DELETE FROM sms_send"));
        exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (1)"));
        c.close();
        runLeavingTheLog(databasePath(), k.sql);
        ASSERT_EQ(logHoldsPage1(databasePath() + QStringLiteral("-wal")), k.page1);
        QTemporaryDir copy;
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), folder() + QStringLiteral("database"),
                                                           copy.path()}),
                  0);
        const QString copied = copy.filePath(QStringLiteral("database/database.mdb"));
        if (k.firstRecord) {
            QFile f(copied + QStringLiteral(".log-owner"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QList<QByteArray> v2 = f.readAll().simplified().split(' ');
            ASSERT_EQ(v2.size(), 4);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(databasePath()).constData(), &st), 0);
            f.resize(0);
            f.write("v1 " + QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + ' '
                    + v2[1] + ' ' + v2[2] + ' ' + v2[3] + '\n');
        }
        EXPECT_EQ(data::setAsideStrangerLog(copied, QDateTime::currentDateTime()), QString());
        data::Connection other(QStringLiteral("copy"));
        ASSERT_TRUE(other.open(copied, kDatabasePassword));
        EXPECT_EQ(data::firstValue(other, QStringLiteral("SELECT count(*) FROM sms_send WHERE msg = '网关'"))->toInt(),
                  k.rows);
        other.close();
        ASSERT_TRUE(QFile::exists(record));
        ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
    }
}

// A connection that stays open (the gateway, the program itself) writes every
// page 1 with one more than the counter it read once, commits after commits:
// after it checkpoints the whole log and starts it over, the new log's first
// page 1 carries the very counter the file already has, or the file's header
// has the counter of the record under other contents. The folder copied while
// the program and the gateway hold the file keeps the log and every row.
TEST_F(ConnectionTest, ALogStartedOverByAWriterThatStaysOpenIsKeptInACopyOfTheFolder)
{
    const QString manyRows = QStringLiteral(
        "INSERT INTO sms_send (mobile, msg) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM n WHERE i < 2000) SELECT i, '网关' FROM n");
    const QString oneRow = QStringLiteral("INSERT INTO sms_send (mobile, msg) VALUES ('1', '网关')");
    const QString wal = databasePath() + QStringLiteral("-wal");
    data::Connection &c = *DM1->ADOConnection1;
    auto checkpoint = [&] {
        int log = -1, done = -2;
        ASSERT_EQ(sqlite3_wal_checkpoint_v2(c.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done), SQLITE_OK);
        ASSERT_EQ(log, done) << "the whole log went into the file";
    };
    auto copyKeepsEveryRow = [&](int rows) {
        QTemporaryDir copy;
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), folder() + QStringLiteral("database"),
                                                           copy.path()}),
                  0);
        const QString copied = copy.filePath(QStringLiteral("database/database.mdb"));
        EXPECT_EQ(data::setAsideStrangerLog(copied, QDateTime::currentDateTime()), QString());
        data::Connection other(QStringLiteral("copy"));
        ASSERT_TRUE(other.open(copied, kDatabasePassword));
        EXPECT_EQ(data::firstValue(other, QStringLiteral("SELECT count(*) FROM sms_send WHERE msg = '网关'"))->toInt(),
                  rows);
    };

    {
        SCOPED_TRACE("the gateway");
        OtherConnection gateway(databasePath());
        ASSERT_TRUE(gateway.exec(manyRows));
        ASSERT_TRUE(gateway.value(QStringLiteral("PRAGMA wal_checkpoint")).isValid());
        ASSERT_TRUE(gateway.exec(manyRows));
        ASSERT_EQ(firstPage1Counter(wal), fileCounter(databasePath()));
        copyKeepsEveryRow(4000);
    }
    exec(QStringLiteral("DELETE FROM sms_send"));
    checkpoint();
    {
        SCOPED_TRACE("the program, then the gateway");
        // The record takes the header after the first checkpoint; the second
        // puts a page 1 of the same counter on the file.
        auto save = [&] {
            data::Transaction t(c);
            exec(manyRows);
            t.commit();
        };
        save();
        checkpoint();
        save();
        checkpoint();
        const QByteArray record = [&] {
            QFile f(databasePath() + QStringLiteral(".log-owner"));
            return f.open(QIODevice::ReadOnly) ? QByteArray::fromHex(f.readAll().simplified().split(' ').value(3))
                                               : QByteArray();
        }();
        ASSERT_EQ(record.size(), 100);
        ASSERT_EQ(qFromBigEndian<quint32>(record.constData() + 24), fileCounter(databasePath()));
        OtherConnection gateway(databasePath());
        ASSERT_TRUE(gateway.exec(oneRow));
        ASSERT_FALSE(logHoldsPage1(wal));
        copyKeepsEveryRow(4001);
    }
}

// A backup put in by hand while both programs are closed, beside a log that
// holds nothing (the gateway killed right after a checkpoint emptied it): any
// log beside it would keep SQLite in WAL mode on a file whose header says it
// is not. The log is set aside; the file opens as it is and takes saves.
TEST_F(ConnectionTest, AnEmptyLogBesideABackupPutInByHandIsSetAside)
{
    data::Connection &c = *DM1->ADOConnection1;
    const QString backup = folder() + QStringLiteral("by-hand.bak");
    data::backupDatabase(c, backup);
    c.close();
    QFile::remove(databasePath());
    ASSERT_TRUE(QFile::copy(backup, databasePath()));
    QFile log(databasePath() + QStringLiteral("-wal"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    EXPECT_FALSE(data::setAsideStrangerLog(databasePath(), QDateTime::currentDateTime()).isEmpty());
    ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
    EXPECT_TRUE(c.refusal().isEmpty()) << c.refusal().toStdString();
    EXPECT_NO_THROW(exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (1)")));
}

// A ROLLBACK that fails would keep the write lock: the connection starts over,
// the lock goes, and the next transaction begins.
TEST_F(ConnectionTest, AFailedRollbackReopensTheConnection)
{
    data::Connection &c = *DM1->ADOConnection1;
    denyRollback(c);
    {
        data::Transaction t(c);
        exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (5)"));
        EXPECT_TRUE(c.inTransaction());
    }
    EXPECT_FALSE(c.inTransaction());
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 收款记录")).toInt(), 0);
    {
        OtherConnection other(databasePath(), OtherConnection::ReadWrite, 50);
        ASSERT_TRUE(other.isOpen());
        EXPECT_TRUE(other.exec(QStringLiteral("INSERT INTO sms_send (mobile, msg) VALUES ('1', 'x')")))
            << "the write lock is gone";
    }
    data::Transaction t(c);
    exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (6)"));
    t.commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(金额) FROM 收款记录")).toDouble(), 6);
}

// The database file replaced or cut under the running program (by another
// process): every write transaction is refused with a clear message, and
// nothing goes into the file. A refusal stays when the file is made long
// enough again (another program's checkpoint could do that).
TEST_F(ConnectionTest, AFileReplacedOrCutUnderTheProgramRefusesEverySave)
{
    enum class Change { Replaced, Emptied, Halved };
    data::Connection &c = *DM1->ADOConnection1;
    c.close();
    const QString fresh = folder() + QStringLiteral("fresh.mdb");
    ASSERT_TRUE(QFile::copy(databasePath(), fresh));
    auto hashOfFile = [&] {
        QProcess sum;
        sum.start(QStringLiteral("sha1sum"), {databasePath()});
        sum.waitForFinished();
        return sum.readAllStandardOutput().left(40);
    };
    auto truncateTo = [&](qint64 size) {
        return QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(size), databasePath()});
    };
    for (const Change change : {Change::Replaced, Change::Emptied, Change::Halved}) {
        SCOPED_TRACE(int(change));
        c.close();
        QFile::remove(databasePath() + QStringLiteral("-wal"));
        QFile::remove(databasePath() + QStringLiteral("-shm"));
        QFile::remove(databasePath());
        ASSERT_TRUE(QFile::copy(fresh, databasePath()));
        QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
        exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (1)"));
        const qint64 size = QFileInfo(databasePath()).size();
        QString expected;
        if (change == Change::Replaced) {
            const QString other = folder() + QStringLiteral("other.mdb");
            QFile::remove(other);
            ASSERT_TRUE(QFile::copy(fresh, other));
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(databasePath()).constData()), 0);
            expected = QStringLiteral("数据库文件已被移走或替换");
        } else {
            ASSERT_EQ(truncateTo(change == Change::Emptied ? 0 : size / 2), 0);
            expected = QStringLiteral("数据库文件已被截断或损坏");
        }
        auto refused = [&](const char *what, const std::function<void()> &save) {
            SCOPED_TRACE(what);
            try {
                save();
                ADD_FAILURE() << "the save went through";
            } catch (const data::FileRefused &e) {
                EXPECT_TRUE(e.text().startsWith(expected)) << e.text().toStdString();
            }
            EXPECT_FALSE(c.inTransaction());
        };
        auto everySaveRefused = [&] {
            for (int attempt = 0; attempt < 2; ++attempt) {
                refused("transaction", [&] {
                    data::Transaction t(c);
                    exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (2)"));
                    t.commit();
                });
                // Saves made outside a transaction (a settings window's UPDATE).
                refused("exec", [&] { exec(QStringLiteral("UPDATE 收款记录 SET 金额 = 3")); });
                refused("execSql", [&] {
                    DM1->ADOQuery1->setSql(QStringLiteral("UPDATE 收款记录 SET 金额 = 4"));
                    DM1->ADOQuery1->execSql();
                });
            }
        };
        everySaveRefused();
        EXPECT_EQ(c.refusal().left(expected.size()), expected);
        if (change != Change::Replaced) {
            SCOPED_TRACE("long enough again");
            ASSERT_EQ(truncateTo(size), 0);
            everySaveRefused();
        }
        const QByteArray before = hashOfFile();
        c.close();
        EXPECT_EQ(hashOfFile(), before) << "nothing went into the file, not even at closing";
    }
}

// An older copy of the running file (taken while it ran, whole after a
// checkpoint) copied back over it in place: the same page size, WAL mode,
// the same inode; only its change counter is older than one the program has
// seen since. Every later save is refused; none goes into the mixture of the
// old pages and the new log.
TEST_F(ConnectionTest, AnOlderCopyOfTheFileCopiedOverItInPlaceIsRefused)
{
    data::Connection &c = *DM1->ADOConnection1;
    scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString older = folder() + QStringLiteral("older.mdb");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {databasePath(), older}), 0);
    // The file grows (its first page changes) and a checkpoint writes it; the
    // next save sees the newer header.
    exec(QStringLiteral("INSERT INTO 流水记录 (编号, 增减原因) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                        "FROM n WHERE i < 2000) SELECT printf('%010d', i), '购物消费' FROM n"));
    scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (1)"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {older, databasePath()}), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            data::Transaction t(c);
            exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (2)"));
            t.commit();
            ADD_FAILURE() << "the save went into the older copy";
        } catch (const data::FileRefused &e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("数据库文件在软件运行时被改写了"))) << e.text().toStdString();
        }
    }
}

// A page that SQLite finds damaged while reading (the header and the file's
// length still look right) fails that read, and the file is refused from then
// on: no later save is reported saved into it.
TEST_F(ConnectionTest, APageFoundDamagedRefusesEveryLaterSave)
{
    data::Connection &c = *DM1->ADOConnection1;
    for (int i = 0; i < 50; ++i)
        exec(QStringLiteral("INSERT INTO 商品档案 (商品编号, 商品名称) VALUES (?, ?)"),
             {QString::number(i), QStringLiteral("商品%1").arg(i)});
    scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const int page = scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '商品档案'")).toInt();
    const int pageSize = scalar(QStringLiteral("PRAGMA page_size")).toInt();
    ASSERT_GT(page, 1);
    // Nothing of the table in the connection's cache.
    c.close();
    ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
    // Another program scribbles over the table's first page.
    ASSERT_EQ(QProcess::execute(QStringLiteral("dd"),
                                {QStringLiteral("if=/dev/urandom"), QStringLiteral("of=") + databasePath(),
                                 QStringLiteral("bs=%1").arg(pageSize), QStringLiteral("seek=%1").arg(page - 1),
                                 QStringLiteral("count=1"), QStringLiteral("conv=notrunc"), QStringLiteral("status=none")}),
              0);
    EXPECT_THROW(data::firstValue(c, QStringLiteral("SELECT count(*) FROM 商品档案 WHERE 商品名称 <> ''")), data::DbError);
    const QString damaged = QStringLiteral("数据库文件已被截断或损坏");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            data::Transaction t(c);
            exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (1)"));
            t.commit();
            ADD_FAILURE() << "the save went through";
        } catch (const data::FileRefused &e) {
            EXPECT_TRUE(e.text().startsWith(damaged)) << e.text().toStdString();
        }
        EXPECT_THROW(exec(QStringLiteral("UPDATE 收款记录 SET 金额 = 2")), data::FileRefused);
    }
    EXPECT_EQ(c.refusal().left(damaged.size()), damaged);
}

// Prepared statements are reused by their text, every value bound again on
// each run; a run that fails leaves nothing behind; the cache stays bounded.
TEST_F(ConnectionTest, StatementsAreReusedWithEveryValueBoundAgain)
{
    data::Connection &c = *DM1->ADOConnection1;
    const QString insert = QStringLiteral("INSERT INTO 收款记录 (金额, 类别) VALUES (?, ?)");
    const quint64 before = c.statementsPrepared();
    exec(insert, {5, QStringLiteral("a")});
    exec(insert, {6, QVariant()});
    EXPECT_EQ(c.statementsPrepared(), before + 1) << "the second run reuses the first one's statement";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 收款记录 WHERE 金额 = 6 AND 类别 IS NULL")).toInt(), 1);
    // Fewer values than the statement takes: refused, never the last run's.
    EXPECT_THROW(exec(insert, {7}), data::DbError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 收款记录 WHERE 金额 = 7")).toInt(), 0);

    // A failed run gives its statement back reset: the next run of the text
    // reuses it, and nothing of the failed run stays open.
    const QString counter = QStringLiteral("INSERT INTO docnumber (id, last) VALUES (?, ?)");
    EXPECT_THROW(exec(counter, {2, 1}), data::DbError);
    const quint64 prepared = c.statementsPrepared();
    EXPECT_THROW(exec(counter, {2, 1}), data::DbError);
    EXPECT_FALSE(c.inTransaction());
    exec(QStringLiteral("DELETE FROM docnumber WHERE id = 1"));
    EXPECT_EQ(exec(counter, {1, 5}), 1);
    EXPECT_EQ(c.statementsPrepared(), prepared + 1) << "only the DELETE is new";

    for (int i = 0; i < data::Connection::kCachedStatements + 10; ++i)
        exec(QStringLiteral("UPDATE 收款记录 SET 金额 = 金额 + %1 WHERE 0").arg(i));
    EXPECT_EQ(c.cachedStatements(), data::Connection::kCachedStatements);
    const quint64 afterFill = c.statementsPrepared();
    exec(insert, {8, QStringLiteral("b")});
    EXPECT_EQ(c.statementsPrepared(), afterFill + 1) << "the least recently used statement went";
}

// Closing, reopening (also after a failed rollback), a schema change and a
// restore all empty the cache.
TEST_F(ConnectionTest, TheStatementCacheIsEmptiedWhenTheConnectionOrTheSchemaChanges)
{
    data::Connection &c = *DM1->ADOConnection1;
    const QString read = QStringLiteral("UPDATE 收款记录 SET 金额 = ? WHERE 0");
    auto fill = [&] {
        exec(read, {1});
        ASSERT_GT(c.cachedStatements(), 0);
    };
    fill();
    exec(QStringLiteral("CREATE TABLE extra (x)"));
    EXPECT_EQ(c.cachedStatements(), 0) << "schema change";

    fill();
    const QString backup = folder() + QStringLiteral("copy.bak");
    data::backupDatabase(c, backup);
    fill();
    data::restoreDatabase(c, backup, kDatabasePassword);
    EXPECT_EQ(c.cachedStatements(), 0) << "restore";

    fill();
    c.close();
    EXPECT_EQ(c.cachedStatements(), 0) << "close";
    ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));

    denyRollback(c);
    {
        data::Transaction t(c);
        fill();
    }
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(c.cachedStatements(), 0) << "reopen after a failed rollback";
    exec(read, {2});
}

// A reused statement is reset after each run: no read stays open, so another
// program (the SMS gateway) can checkpoint the whole log right after it.
TEST_F(ConnectionTest, AReusedStatementLeavesNoReadOpen)
{
    data::Connection &c = *DM1->ADOConnection1;
    exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号) VALUES ('A1'), ('A2'), ('A3')"));
    const QString read = QStringLiteral("SELECT 卡号 FROM 会员卡信息 ORDER BY 卡号");
    exec(read);
    const quint64 prepared = c.statementsPrepared();
    data::SharedQuery *q = DM1->ADOall;
    for (const char *card : {"A1", "A2"}) {
        q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = :card"));
        q->bindValue(QStringLiteral(":card"), QString::fromLatin1(card));
        q->open();
        EXPECT_EQ(q->text(QStringLiteral("卡号")), QString::fromLatin1(card));
    }
    exec(read); // stops on its first row: only the reset ends its read
    EXPECT_EQ(c.statementsPrepared(), prepared + 1);

    sqlite3 *gateway = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &gateway, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // A first read puts the new connection into the file's WAL mode.
    ASSERT_EQ(sqlite3_exec(gateway, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    // Busy while any reader still holds a snapshot of the log.
    int logFrames = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(gateway, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, nullptr), SQLITE_OK)
        << sqlite3_errmsg(gateway);
    EXPECT_EQ(logFrames, 0);
    sqlite3_close(gateway);
}

// The file is replaced under the running program by a damaged one (the
// refusal remembered is "moved or replaced"). At the next start the path
// names that damaged file, which fails its check: 数据恢复, the remedy, must
// still put a good backup into it.
TEST_F(ConnectionTest, AReplacedFileThatFailsItsCheckAtTheNextStartCanBeRestored)
{
    data::Connection &c = *DM1->ADOConnection1;
    for (int i = 0; i < 50; ++i)
        exec(QStringLiteral("INSERT INTO 商品档案 (商品编号, 商品名称) VALUES (?, ?)"),
             {QString::number(i), QStringLiteral("商品%1").arg(i)});
    const QString good = folder() + QStringLiteral("backup/good.bak");
    data::backupDatabase(c, good);
    scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const int page = scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '商品档案'")).toInt();
    const int pageSize = scalar(QStringLiteral("PRAGMA page_size")).toInt();

    // A damaged copy is put in place of the file while the program runs.
    const QString other = folder() + QStringLiteral("other.mdb");
    ASSERT_TRUE(QFile::copy(databasePath(), other));
    ASSERT_EQ(QProcess::execute(QStringLiteral("dd"),
                                {QStringLiteral("if=/dev/urandom"), QStringLiteral("of=") + other,
                                 QStringLiteral("bs=%1").arg(pageSize), QStringLiteral("seek=%1").arg(page - 1),
                                 QStringLiteral("count=1"), QStringLiteral("conv=notrunc"), QStringLiteral("status=none")}),
              0);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(databasePath()).constData()), 0);
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO 收款记录 (金额) VALUES (1)")), data::FileRefused);
    c.close();

    QString why;
    ASSERT_TRUE(c.open(databasePath(), kDatabasePassword, &why)) << why.toStdString();
    EXPECT_TRUE(c.refusal().startsWith(QStringLiteral("数据库文件已被截断或损坏"))) << c.refusal().toStdString();
    try {
        data::restoreDatabase(c, good, kDatabasePassword);
    } catch (const data::DbError &e) {
        ADD_FAILURE() << "the restore was refused: " << e.text().toStdString();
    }
    EXPECT_TRUE(c.refusal().isEmpty()) << c.refusal().toStdString();
}
