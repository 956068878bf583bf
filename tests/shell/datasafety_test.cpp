// Backups, restores and the data initialisation beside the SMS gateway and
// under kills: the database is always whole, the gateway loses nothing it
// commits after a restore, and no half-written copy outlives the next start.
#include "data/backup.h"
#include "data/connection.h"
#include "data/dm1frm.h"
#include "shell/mainfrm.h"
#include "tests/shell/databasefiletest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

namespace {

bool waitForLine(QProcess &p, const QByteArray &prefix, int ms, QByteArray *line = nullptr)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        while (p.canReadLine()) {
            const QByteArray l = p.readLine().trimmed();
            if (l.startsWith(prefix)) {
                if (line)
                    *line = l;
                return true;
            }
        }
        if (p.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        p.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace

class DataSafetyTest : public DatabaseFileTest {
protected:
    // A file a killed process left is rolled back before it is read.
    DataSafetyTest() : DatabaseFileTest(Access::ReadWrite) {}

    // The members of a file as "first..last count", and its check.
    QString membersOf(const QString &file) const
    {
        return valueIn(file, QStringLiteral("SELECT min(卡号) || '..' || max(卡号) || ' ' || count(*) FROM 会员卡信息"))
            .toString();
    }
    QString checkOf(const QString &file) const { return valueIn(file, QStringLiteral("PRAGMA quick_check")).toString(); }

    // Members prefix1..prefixN, and a history long enough that copying the
    // file takes a while.
    void fill(const QString &prefix, int members, int journalRows)
    {
        exec(QStringLiteral("DELETE FROM 会员卡信息"));
        exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号, 会员姓名) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i < ?) SELECT ? || printf('%06d', i), '会员' || i FROM n"),
             {members, prefix});
        exec(QStringLiteral("INSERT INTO 流水记录 (编号, 卡号, 增减积分, 增减原因, 日期, 时间, 经手人) WITH RECURSIVE "
                            "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT printf('%010d', i), "
                            "'A' || (i % 1000), 1, '购物消费', '2024-01-01', '10:00:00', '收银员' FROM n"),
             {journalRows});
    }
    QProcess *child(const QStringList &args)
    {
        auto *p = new QProcess;
        m_children.emplace_back(p);
        p->start(QStringLiteral(MAINTENANCE_CHILD), QStringList{folder()} + args);
        EXPECT_TRUE(waitForLine(*p, "ready", 30000)) << p->readAllStandardError().toStdString();
        return p;
    }
    void kill(QProcess *p)
    {
        p->kill();
        p->waitForFinished(10000);
    }
    std::vector<std::unique_ptr<QProcess>> m_children;
};

// The gateway commits every 2 ms on its own connection while the operator
// restores a backup: the restore succeeds (or says clearly that it did not),
// and every row the gateway commits after it is in the database.
TEST_F(DataSafetyTest, RestoreBesideACommittingGatewayLosesNothingItWritesAfterwards)
{
    fill(QStringLiteral("R"), 2000, 20000);
    const QString backup = folder() + QStringLiteral("backup/r.bak");
    data::backupDatabase(*DM1->ADOConnection1, backup);
    fill(QStringLiteral("L"), 10, 0);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess gateway;
        gateway.start(QStringLiteral(SMS_GATEWAY_STANDIN), {databasePath(), QStringLiteral("2")});
        ASSERT_TRUE(waitForLine(gateway, "ready", 30000)) << gateway.readAllStandardError().toStdString();
        QThread::msleep(100);

        createMain();
        clearMessages();
        answer(platform::Answer::Ok);
        chooseFile(backup, 1);
        MAIN->N12->trigger();
        const QString said = lastMessage();
        EXPECT_TRUE(said == QStringLiteral("恢复数据成功！请重新启动软件！")
                    || said == QStringLiteral("恢复数据失败，请重试！!"))
            << said.toStdString();
        const bool restored = said == QStringLiteral("恢复数据成功！请重新启动软件！");
        // The gateway goes on for a while after the restore: long enough for
        // a good run of its commits to land, however busy the machine is.
        const QString gatewayRows = QStringLiteral(
            "SELECT (SELECT count(*) FROM sms_send WHERE msg LIKE '网关消息%') "
            "+ (SELECT count(*) FROM sms_accept WHERE msg LIKE '网关消息%')");
        QThread::msleep(300);
        for (QDeadlineTimer patience(20000); restored && !patience.hasExpired();
             QThread::msleep(50))
            if (valueIn(databasePath(), gatewayRows).toLongLong() > 40)
                break;
        gateway.terminate();
        ASSERT_TRUE(gateway.waitForFinished(10000));
        long committed = -1, failed = -1;
        QByteArray result;
        ASSERT_TRUE(waitForLine(gateway, "committed", 1000, &result));
        std::sscanf(result.constData(), "committed %ld failed %ld", &committed, &failed);
        EXPECT_EQ(failed, 0);

        delete MAIN;
        MAIN = nullptr;
        if (!DM1->ADOConnection1->isOpen()) {
            ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword));
        }
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        if (restored) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT min(卡号) || ' ' || count(*) FROM 会员卡信息")).toString(),
                      QStringLiteral("R000001 2000"));
        }
        // The gateway's rows in the database: an unbroken run up to its last commit.
        const QString numbers = QStringLiteral(
            "SELECT %1 FROM (SELECT CAST(substr(msg, 5) AS INTEGER) AS k FROM (SELECT msg FROM sms_send UNION ALL "
            "SELECT msg FROM sms_accept) WHERE msg LIKE '网关消息%')");
        const long first = scalar(numbers.arg(QStringLiteral("min(k)"))).toLongLong();
        const long last = scalar(numbers.arg(QStringLiteral("max(k)"))).toLongLong();
        const long count = scalar(numbers.arg(QStringLiteral("count(*)"))).toLongLong();
        EXPECT_EQ(last, committed - 1) << "the last commit of the gateway is in the database";
        EXPECT_EQ(count, last - first + 1) << "no commit after the restore is missing";
        if (restored) {
            EXPECT_GT(count, 20) << "the gateway went on writing into the restored database";
        }
        exec(QStringLiteral("DELETE FROM sms_send"));
        exec(QStringLiteral("DELETE FROM sms_accept"));
        fill(QStringLiteral("L"), 10, 0);
    }
}

// Kills in the middle of backups and restores: the backup file and the
// database are each the old or the new copy, whole; the next start removes
// every half-written copy.
TEST_F(DataSafetyTest, KilledBackupsAndRestoresLeaveWholeFilesAndNoLeftovers)
{
    fill(QStringLiteral("B"), 3000, 60000);
    const QString b = folder() + QStringLiteral("b.bak");
    data::backupDatabase(*DM1->ADOConnection1, b);
    fill(QStringLiteral("A"), 1000, 0);
    const QString a = folder() + QStringLiteral("a.bak");
    data::backupDatabase(*DM1->ADOConnection1, a);
    const QString target = folder() + QStringLiteral("backup/k.bak");
    auto *rng = QRandomGenerator::global();

    for (int k = 0; k < 6; ++k) {
        QProcess *p = child({QStringLiteral("backup"), target});
        QThread::msleep(rng->bounded(5, 400));
        kill(p);
        if (QFile::exists(target)) {
            EXPECT_EQ(checkOf(target), QStringLiteral("ok"));
            EXPECT_EQ(membersOf(target), QStringLiteral("A000001..A001000 1000"));
        }
    }
    DM1->ADOConnection1->close();
    for (int k = 0; k < 6; ++k) {
        QProcess *p = child({QStringLiteral("restore"), b, a});
        QThread::msleep(rng->bounded(5, 400));
        kill(p);
        const QString members = membersOf(databasePath());
        EXPECT_TRUE(members == QStringLiteral("A000001..A001000 1000") || members == QStringLiteral("B000001..B003000 3000"))
            << members.toStdString();
        EXPECT_EQ(checkOf(databasePath()), QStringLiteral("ok"));
    }
    // The next start.
    data::removeUnfinishedCopies(databasePath(), {folder() + QStringLiteral("backup"), folder() + QStringLiteral("database")});
    for (const QString &dir : {folder() + QStringLiteral("backup"), folder() + QStringLiteral("database"), folder()}) {
        const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            EXPECT_FALSE(name.contains(QStringLiteral(".unfinished"))) << (dir + name).toStdString();
    }
    ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword));
}

// Kills during a large data initialisation: the data is either all there or
// all initialised, and the administrator and the settings row always exist.
TEST_F(DataSafetyTest, KilledInitialisationLeavesTheAdministratorAndTheSettings)
{
    fill(QStringLiteral("M"), 2000, 20000);
    exec(QStringLiteral("INSERT INTO sms_send (mobile, msg) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                         "FROM n WHERE i < 300000) SELECT '139' || i, '消息' || i FROM n"));
    DM1->ADOConnection1->close();
    const QString full = folder() + QStringLiteral("full.mdb");
    ASSERT_TRUE(QFile::copy(databasePath(), full));
    auto *rng = QRandomGenerator::global();
    int initialised = 0;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        QProcess *p = child({QStringLiteral("initialise")});
        QThread::msleep(rng->bounded(1, 600));
        kill(p);
        ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || 姓名 FROM 操作员 WHERE 操作员 = '0001'")).toString(),
                  QStringLiteral("0001系统管理员"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 系统设置")).toInt(), 1);
        const QString state = scalar(QStringLiteral("SELECT (SELECT count(*) FROM 会员卡信息) || '/' || "
                                                    "(SELECT count(*) FROM sms_send)"))
                                  .toString();
        EXPECT_TRUE(state == QStringLiteral("2000/300000") || state == QStringLiteral("0/0")) << state.toStdString();
        DM1->ADOConnection1->close();
        if (state == QStringLiteral("0/0")) {
            ++initialised;
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(databasePath() + QString::fromLatin1(suffix));
            ASSERT_TRUE(QFile::copy(full, databasePath()));
        }
    }
    ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword));
}
