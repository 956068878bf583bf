#include "data/bulkio.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

void run(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

// The first value of the first row, or the error.
std::string single(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
    else
        out = sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return out;
}

// Rows of 3000 bytes each, many more than the cache holds: pages go to the
// log before the commit.
constexpr const char *kInsertRows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                    "INSERT INTO t SELECT i, randomblob(3000) FROM n";

} // namespace

// The gateway's connection (SQLite's own VFS) beside one in bulk mode: it sees
// every commit at once, whole, and never a write that was rolled back, even
// without a sync to push the gathered writes out.
TEST(BulkIoTest, AnotherConnectionSeesEveryCommitWholeAndNoUndoneWrite)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bulk.db")));
    sqlite3 *bulk = nullptr, *gateway = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &bulk, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              data::bulkio::vfsName()),
              SQLITE_OK);
    run(bulk, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA cache_size=20; "
              "CREATE TABLE t(a INTEGER, b BLOB)");
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &gateway, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(gateway, 2000);
    data::bulkio::setBulk(bulk, true);

    run(bulk, "BEGIN");
    run(bulk, kInsertRows);
    run(bulk, "COMMIT");
    EXPECT_EQ(single(gateway, "SELECT count(*) FROM t"), "2000");
    EXPECT_EQ(single(gateway, "PRAGMA quick_check"), "ok");

    // Undone: its pages in the log must not land over the gateway's later,
    // larger commit.
    run(bulk, "BEGIN");
    run(bulk, "INSERT INTO t SELECT a, randomblob(3000) FROM t WHERE a <= 300");
    run(bulk, "ROLLBACK");
    run(gateway, "INSERT INTO t SELECT -a, b FROM t WHERE a <= 1000");
    EXPECT_EQ(single(bulk, "SELECT count(*) FROM t WHERE a < 0"), "1000");
    EXPECT_EQ(single(bulk, "PRAGMA quick_check"), "ok");

    // A checkpoint in bulk mode: the gateway then reads the file itself.
    EXPECT_EQ(single(bulk, "PRAGMA wal_checkpoint(TRUNCATE)"), "0");
    EXPECT_EQ(single(gateway, "SELECT count(*) FROM t WHERE a < 0"), "1000");
    EXPECT_EQ(data::bulkio::setBulk(bulk, false), SQLITE_OK);
    EXPECT_EQ(single(gateway, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(single(gateway, "SELECT count(*) FROM t"), "3000");
    sqlite3_close(bulk);
    sqlite3_close(gateway);

    sqlite3 *later = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &later, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(single(later, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(single(later, "SELECT count(*) FROM t"), "3000");
    sqlite3_close(later);
}

// Outside bulk mode a log still gathers a commit's frames. Without a sync at
// the commit (synchronous=OFF) the frames must still be in the log before the
// gateway can see the commit, and the gateway's own checkpoint must find them.
TEST(BulkIoTest, GatheredLogFramesReachTheFileBeforeTheCommitShows)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("log.db")));
    for (const char *synchronous : {"PRAGMA synchronous=OFF", "PRAGMA synchronous=FULL"}) {
        SCOPED_TRACE(synchronous);
        QFile::remove(QString::fromLocal8Bit(path));
        sqlite3 *program = nullptr, *gateway = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &program, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  data::bulkio::vfsName()),
                  SQLITE_OK);
        run(program, "PRAGMA journal_mode=WAL; CREATE TABLE t(a INTEGER, b BLOB)");
        run(program, synchronous);
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &gateway, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(gateway, 2000);
        for (int i = 1; i <= 40; ++i) {
            run(program, "INSERT INTO t VALUES ((SELECT count(*) + 1 FROM t), randomblob(5000))");
            ASSERT_EQ(single(gateway, "SELECT count(*) FROM t"), std::to_string(i));
            ASSERT_EQ(single(gateway, "SELECT max(a) FROM t"), std::to_string(i));
            if (i % 10 == 0) {
                EXPECT_EQ(single(gateway, "PRAGMA wal_checkpoint"), "0");
            }
        }
        EXPECT_EQ(single(gateway, "PRAGMA integrity_check"), "ok");
        sqlite3_close(program);
        sqlite3_close(gateway);
    }
}
