// Backups, restores and the data initialisation beside the SMS gateway and
// under kills: the database is always whole, the gateway loses nothing it
// commits after a restore, and no half-written copy outlives the next start.
#include "data/backup.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "platform/environment.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "tests/shell/databasefiletest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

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

// The pages a database file's header counts, and their size in bytes (the
// file read as it lies on the disk, while no program has it open).
qint64 bytesCountedBy(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return -1;
    const qint64 pageSize = qFromBigEndian<quint16>(h.constData() + 16);
    return qint64(qFromBigEndian<quint32>(h.constData() + 28)) * (pageSize == 1 ? 65536 : pageSize);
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
    // The program's start-up, "0001" logging in: false when it ends itself.
    bool startProgram(bool login = true)
    {
        DM1->ADOConnection1->close();
        if (login)
            onModal([](QDialog *d) {
                auto *dialog = qobject_cast<Tloginform *>(d);
                dialog->edtpassword->setText(QString());
                dialog->button1->click();
                return dialog->result();
            });
        MAIN = new TMAIN;
        const bool started = MAIN->FormCreate();
        MAIN->Timer1->stop();
        return started;
    }
    void endProgram()
    {
        delete MAIN;
        MAIN = nullptr;
        delete loginform;
        loginform = nullptr;
        DM1->ADOConnection1->close();
    }
    // One save of the books' kind: a takings row in a write transaction.
    void save(double amount)
    {
        data::Transaction t(*DM1->ADOConnection1);
        exec(QStringLiteral("INSERT INTO 收款记录 (金额, 类别) VALUES (?, '测试')"), {amount});
        t.commit();
    }
    // The database file alone, as a new file (new inode), with no log.
    void putBack(const QString &copy)
    {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(databasePath() + QString::fromLatin1(suffix));
        ASSERT_TRUE(QFile::copy(copy, databasePath()));
        QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // The logs set aside in a program folder (this test's by default).
    QStringList setAside(const QString &programFolder = {}) const
    {
        return QDir((programFolder.isEmpty() ? folder() : programFolder) + QStringLiteral("/database"))
            .entryList({QStringLiteral("database.mdb-wal.*"), QStringLiteral("database.mdb-shm.*")}, QDir::Files);
    }
    // The SMS gateway stand-in, committing every `intervalMs`, its first
    // commit in the log (however slow the machine).
    QProcess *gateway(int intervalMs)
    {
        auto *p = new QProcess;
        m_children.emplace_back(p);
        p->start(QStringLiteral(SMS_GATEWAY_STANDIN), {databasePath(), QString::number(intervalMs)});
        EXPECT_TRUE(waitForLine(*p, "ready", 30000)) << p->readAllStandardError().toStdString();
        const QString log = databasePath() + QStringLiteral("-wal");
        for (QDeadlineTimer patience(30000); QFileInfo(log).size() <= 32 + 24 && !patience.hasExpired();)
            QThread::msleep(20);
        QThread::msleep(100);
        return p;
    }
    // The whole program folder copied as a shop copies it: every file anew,
    // times and modes kept.
    void copyFolder(const QString &to)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), folder() + u'.', to}), 0);
    }
    std::vector<std::unique_ptr<QProcess>> m_children;
};

// The gateway commits every 2 ms on its own connection while the operator
// restores a backup: the restore succeeds (or says clearly that it did not),
// and every row the gateway commits after it is in the database. The last
// round restores the same backup rebuilt in pages of another size.
TEST_F(DataSafetyTest, RestoreBesideACommittingGatewayLosesNothingItWritesAfterwards)
{
    fill(QStringLiteral("R"), 2000, 20000);
    const QString backup = folder() + QStringLiteral("backup/r.bak");
    data::backupDatabase(*DM1->ADOConnection1, backup);
    fill(QStringLiteral("L"), 10, 0);
    const int pageSize = scalar(QStringLiteral("PRAGMA page_size")).toInt();
    const QString otherPages = folder() + QStringLiteral("backup/r-1k.bak");
    ASSERT_TRUE(QFile::copy(backup, otherPages));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"), {otherPages, QStringLiteral("PRAGMA page_size = 1024; VACUUM")}),
              0);
    ASSERT_EQ(valueIn(otherPages, QStringLiteral("PRAGMA page_size")).toInt(), 1024);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess gateway;
        gateway.start(QStringLiteral(SMS_GATEWAY_STANDIN), {databasePath(), QStringLiteral("2")});
        ASSERT_TRUE(waitForLine(gateway, "ready", 30000)) << gateway.readAllStandardError().toStdString();
        QThread::msleep(100);

        createMain();
        clearMessages();
        answer(platform::Answer::Ok);
        chooseFile(round == 2 ? otherPages : backup, 1);
        MAIN->N12->trigger();
        const QString said = lastMessage();
        EXPECT_TRUE(said == QStringLiteral("恢复数据成功！请重新启动软件！")
                    || said == QStringLiteral("恢复数据失败，请重试！!"))
            << said.toStdString();
        const bool restored = said == QStringLiteral("恢复数据成功！请重新启动软件！");
        if (round == 2) {
            EXPECT_TRUE(restored) << "a backup of another page size is restored";
        }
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
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA page_size")).toInt(), pageSize);
        if (restored) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT min(卡号) || ' ' || count(*) FROM 会员卡信息")).toString(),
                      QStringLiteral("R000001 2000"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 流水记录")).toInt(), 20000);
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

// A restore ended in the middle of its final checkpoint (by the system, on the
// checkpoint's first write past the old end of the file): the header counts
// the restored pages, the file holds fewer, the log holds them all. SQLite
// reads that database whole; the next start opens it, saves, and the finished
// checkpoint mends the file.
TEST_F(DataSafetyTest, ARestoreKilledInItsFinalCheckpointOpensAndSavesAtTheNextStart)
{
    fill(QStringLiteral("B"), 3000, 60000);
    const QString b = folder() + QStringLiteral("b.bak");
    data::backupDatabase(*DM1->ADOConnection1, b);
    // A live file smaller than the backup: the checkpoint has to grow it.
    exec(QStringLiteral("DELETE FROM 流水记录"));
    fill(QStringLiteral("A"), 100, 0);
    exec(QStringLiteral("VACUUM"));
    DM1->ADOConnection1->close();

    QProcess *p = child({QStringLiteral("restore-cut"), b});
    ASSERT_TRUE(waitForLine(*p, "copied", 60000)) << p->readAllStandardError().toStdString();
    ASSERT_TRUE(p->waitForFinished(60000));
    ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << "the restore finished its checkpoint";
    const qint64 size = QFileInfo(databasePath()).size();
    ASSERT_GT(bytesCountedBy(databasePath()), size) << "the header counts more pages than the file holds";
    ASSERT_GT(QFileInfo(databasePath() + QStringLiteral("-wal")).size(), size) << "the log holds them";

    // The shop copies its folder as it was left; the copy starts first.
    QTemporaryDir copy;
    copyFolder(copy.path());
    for (const QString &where : {copy.path() + u'/', folder(), folder()}) {
        SCOPED_TRACE(where.toStdString());
        platform::setProgramDir(where);
        clearMessages();
        ASSERT_TRUE(startProgram());
        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
        EXPECT_TRUE(DM1->ADOConnection1->refusal().isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT min(卡号) || ' ' || count(*) FROM 会员卡信息")).toString(),
                  QStringLiteral("B000001 3000"));
        EXPECT_NO_THROW(save(1));
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        endProgram();
        const QString file = where + QStringLiteral("database/database.mdb");
        EXPECT_LE(bytesCountedBy(file), QFileInfo(file).size()) << "the file is whole again";
        EXPECT_TRUE(setAside(where).isEmpty()) << "the log was the file's own";
    }
    platform::setProgramDir(folder());
    EXPECT_EQ(valueIn(databasePath(), QStringLiteral("SELECT count(*) FROM 收款记录 WHERE 类别 = '测试'")).toInt(), 2);
}

// A program writing the database is killed; the file at the path is either
// still its file or another one was renamed over it just before: a backup,
// another shop's database, or an older copy of this one (taken before the
// file's first page last changed). Its own log is replayed at the next start;
// the log of a replaced file is set aside, under a dated name, and the
// operator is told. The writer is the program itself (another till's
// process) or the SMS gateway.
TEST_F(DataSafetyTest, ALogLeftBesideAReplacedFileIsSetAsideAndAFilesOwnLogReplayed)
{
    fill(QStringLiteral("N"), 5, 0);
    const QString backup = folder() + QStringLiteral("replacement.bak");
    data::backupDatabase(*DM1->ADOConnection1, backup);
    fill(QStringLiteral("O"), 7, 0);
    DM1->ADOConnection1->close();
    const QString original = folder() + QStringLiteral("original.mdb");
    ASSERT_TRUE(QFile::copy(databasePath(), original));
    const QString otherShop = folder() + QStringLiteral("othershop.mdb");
    data::createDatabaseFile(otherShop, kDatabasePassword);
    const QString writerRows = QStringLiteral(
        "SELECT (SELECT count(*) FROM 收款记录 WHERE 类别 = '子程序') + (SELECT count(*) FROM sms_send) "
        "+ (SELECT count(*) FROM sms_accept)");
    const QString members = QStringLiteral("SELECT ifnull(group_concat(卡号), '') FROM 会员卡信息");

    const struct {
        const char *kind;
        QString file; // moved onto the path; none: the file stays
        QString members;
    } replacements[] = {
        {"none", {}, QStringLiteral("O000001,O000002,O000003,O000004,O000005,O000006,O000007")},
        {"a backup", backup, QStringLiteral("N000001,N000002,N000003,N000004,N000005")},
        {"another shop's file", otherShop, QString()},
        {"an older copy", original, QStringLiteral("O000001,O000002,O000003,O000004,O000005,O000006,O000007")},
    };
    for (const bool gateway : {false, true}) {
        for (const auto &r : replacements) {
            SCOPED_TRACE(testing::Message() << (gateway ? "gateway, " : "till, ") << r.kind);
            putBack(original);
            for (const QString &name : setAside())
                QFile::remove(folder() + QStringLiteral("database/") + name);
            // The program has had this file open before; since the older copy
            // was taken its first page has changed (the file grew).
            ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword));
            if (r.file == original)
                fill(QStringLiteral("P"), 300, 3000);
            DM1->ADOConnection1->close();

            QProcess *writer;
            if (gateway) {
                writer = this->gateway(2);
            } else {
                writer = child({QStringLiteral("save"), QStringLiteral("100")});
                ASSERT_TRUE(waitForLine(*writer, "done 2", 30000));
            }
            if (!r.file.isEmpty()) {
                const QString copy = databasePath() + QStringLiteral(".new");
                QFile::remove(copy);
                ASSERT_TRUE(QFile::copy(r.file, copy));
                ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(databasePath()).constData()),
                          0);
            }
            kill(writer);
            ASSERT_GT(QFileInfo(databasePath() + QStringLiteral("-wal")).size(), 0);

            clearMessages();
            ASSERT_TRUE(startProgram()) << messageTexts().join(u'\n').toStdString();
            if (!r.file.isEmpty()) {
                ASSERT_EQ(messages().size(), 1u) << messageTexts().join(u'\n').toStdString();
                EXPECT_TRUE(lastMessage().contains(QStringLiteral("database.mdb-wal.20240305-103000")))
                    << lastMessage().toStdString();
                EXPECT_EQ(messages()[0].icon, platform::Icon::Warning);
                EXPECT_TRUE(setAside().contains(QStringLiteral("database.mdb-wal.20240305-103000")));
                EXPECT_EQ(scalar(writerRows).toInt(), 0) << "nothing of the old file's log";
            } else {
                EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
                EXPECT_TRUE(setAside().isEmpty());
                EXPECT_GE(scalar(writerRows).toInt(), gateway ? 1 : 3) << "the writer's commits are in";
            }
            EXPECT_EQ(scalar(members).toString(), r.members);
            EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_NO_THROW(save(1));
            endProgram();
        }
    }
}

// A backup copied over the database file while the program runs (cp, in
// place): the program refuses every later save, and at its next start its own
// log, written on top of the old content, is set aside; the copy opens as it is.
TEST_F(DataSafetyTest, ABackupCopiedOverTheRunningProgramsFileStopsItsSaves)
{
    fill(QStringLiteral("C"), 3, 0);
    const QString backup = folder() + QStringLiteral("c.bak");
    data::backupDatabase(*DM1->ADOConnection1, backup);
    fill(QStringLiteral("D"), 4, 200);
    save(1);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {backup, databasePath()}), 0);

    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            save(2);
            ADD_FAILURE() << "a save went into the rewritten file";
        } catch (const data::FileRefused &e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("数据库文件在软件运行时被改写了"))) << e.text().toStdString();
        }
    }
    EXPECT_THROW(exec(QStringLiteral("UPDATE 系统设置 SET 店铺 = 'x'")), data::FileRefused);
    // Nor does a copy of it replace a good backup.
    EXPECT_THROW(data::backupDatabase(*DM1->ADOConnection1, backup), data::FileRefused);
    EXPECT_EQ(membersOf(backup), QStringLiteral("C000001..C000003 3"));
    DM1->ADOConnection1->close();

    ASSERT_TRUE(startProgram());
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_FALSE(setAside().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(卡号) FROM 会员卡信息")).toString(),
              QStringLiteral("C000001,C000002,C000003"));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_NO_THROW(save(3));
}

// A file cut under the running program and grown back (another program's
// checkpoint can do that) is refused for the run and at every start after
// it, with the same message, before anything is written to it: the program
// starts for reading and for 数据恢复 alone, saves and backups refused. A
// restore mends the file and ends the refusal: the next start is quiet and
// saves again.
TEST_F(DataSafetyTest, ACutFileStaysRefusedAtEveryStartUntilARestoreMendsIt)
{
    fill(QStringLiteral("G"), 500, 20000);
    const QString good = folder() + QStringLiteral("backup/good.bak");
    data::backupDatabase(*DM1->ADOConnection1, good);
    DM1->ADOConnection1->close();
    ASSERT_TRUE(startProgram());
    save(1);
    const qint64 size = QFileInfo(databasePath()).size();
    for (const qint64 to : {size / 2, size}) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(to), databasePath()}),
                  0);
        EXPECT_THROW(save(2), data::FileRefused);
    }
    const QString refusal = DM1->ADOConnection1->refusal();
    ASSERT_TRUE(refusal.startsWith(QStringLiteral("数据库文件已被截断或损坏"))) << refusal.toStdString();
    endProgram();
    auto contentOf = [this] {
        QFile f(databasePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray cut = contentOf();

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        clearMessages();
        ASSERT_TRUE(startProgram()) << messageTexts().join(u'\n').toStdString();
        ASSERT_EQ(messages().size(), 1u) << messageTexts().join(u'\n').toStdString();
        EXPECT_TRUE(messages()[0].text.startsWith(refusal + u'\n')) << messages()[0].text.toStdString();
        EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
        EXPECT_EQ(DM1->ADOConnection1->refusal(), refusal);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 操作员")).toInt(), 1) << "the data can be read";
        try {
            save(3);
            ADD_FAILURE() << "a save went into the cut file";
        } catch (const data::FileRefused &e) {
            EXPECT_EQ(e.text(), refusal);
        }
        clearMessages();
        chooseFile(folder() + QStringLiteral("backup/refused"), 1);
        MAIN->N3->trigger();
        EXPECT_EQ(lastMessage(), QStringLiteral("备份数据失败，请重试！!\n") + refusal);
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("backup/refused.bak")));
        endProgram();
        EXPECT_TRUE(contentOf() == cut) << "nothing was written into the file";
    }

    ASSERT_TRUE(startProgram());
    clearMessages();
    answer(platform::Answer::Ok);
    chooseFile(good, 1);
    MAIN->N12->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("恢复数据成功！请重新启动软件！"));
    endProgram();
    EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral(".refused")));

    clearMessages();
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(DM1->ADOConnection1->refusal().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT min(卡号) || ' ' || count(*) FROM 会员卡信息")).toString(),
              QStringLiteral("G000001 500"));
    EXPECT_NO_THROW(save(4));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    endProgram();
}

// A backup that cannot be written whole (a full disk: the system refuses every
// write past a size) fails, says so, and leaves the earlier backup of that
// name as it was and no half-written copy behind.
TEST_F(DataSafetyTest, ABackupThatCannotBeWrittenWholeFailsAndKeepsTheEarlierOne)
{
    fill(QStringLiteral("E"), 2, 0);
    const QString target = folder() + QStringLiteral("backup/e.bak");
    data::backupDatabase(*DM1->ADOConnection1, target);
    fill(QStringLiteral("F"), 3000, 60000);
    const qint64 size = QFileInfo(databasePath()).size() + QFileInfo(databasePath() + QStringLiteral("-wal")).size();
    QProcess *p = child({QStringLiteral("backup-limited"), target, QString::number(size / 2)});
    QByteArray line;
    ASSERT_TRUE(waitForLine(*p, "error", 60000, &line)) << "the backup did not fail";
    p->waitForFinished(10000);
    EXPECT_EQ(membersOf(target), QStringLiteral("E000001..E000002 2"));
    EXPECT_EQ(checkOf(target), QStringLiteral("ok"));
    for (const QString &dir : {folder() + QStringLiteral("backup"), folder() + QStringLiteral("database")}) {
        const QStringList left = QDir(dir).entryList(QDir::Files);
        EXPECT_TRUE(left.filter(QStringLiteral(".unfinished")).isEmpty()) << left.join(u' ').toStdString();
    }
}

// The till and the gateway saving, both killed, the shop's folder copied as a
// shop copies it (cp -a: to another folder, to another file system, or while
// the gateway still holds the file): the copy starts with every sale the till
// was told was saved and the gateway's rows, no log set aside and not a word.
TEST_F(DataSafetyTest, ACopiedFolderStartsWithEverySaleOfItsLog)
{
    DM1->ADOConnection1->close();
    const QString original = folder() + QStringLiteral("original.mdb");
    ASSERT_TRUE(QFile::copy(databasePath(), original));
    enum class Copy { OtherFolder, OtherFileSystem, WhileTheGatewayHoldsTheFile };
    for (const Copy how : {Copy::OtherFolder, Copy::OtherFileSystem, Copy::WhileTheGatewayHoldsTheFile}) {
        SCOPED_TRACE(int(how));
        // /dev/shm: a file system of its own, as a stick or another disk.
        QTemporaryDir to(how == Copy::OtherFileSystem ? QStringLiteral("/dev/shm/huiyuan-XXXXXX") : QString());
        struct stat there {}, here {};
        if (how == Copy::OtherFileSystem
            && (!to.isValid() || ::stat(QFile::encodeName(to.path()).constData(), &there) != 0
                || ::stat(QFile::encodeName(folder()).constData(), &here) != 0 || there.st_dev == here.st_dev)) {
            std::printf("no second file system here: copy to another file system not tried\n");
            continue;
        }
        ASSERT_TRUE(to.isValid());
        putBack(original);
        QProcess *till = child({QStringLiteral("save"), QStringLiteral("5")});
        QProcess *gw = gateway(how == Copy::WhileTheGatewayHoldsTheFile ? 600000 : 3);
        ASSERT_TRUE(waitForLine(*till, "done 40", 60000));
        kill(till);
        long acknowledged = 40;
        while (till->canReadLine()) {
            const QByteArray line = till->readLine().trimmed();
            if (line.startsWith("done "))
                acknowledged = std::max(acknowledged, line.mid(5).toLong());
        }
        if (how != Copy::WhileTheGatewayHoldsTheFile)
            kill(gw);
        ASSERT_GT(QFileInfo(databasePath() + QStringLiteral("-wal")).size(), 0);
        copyFolder(to.path());
        if (how == Copy::WhileTheGatewayHoldsTheFile) {
            gw->terminate();
            ASSERT_TRUE(gw->waitForFinished(10000));
        }

        const QString copy = to.path() + u'/';
        platform::setProgramDir(copy);
        clearMessages();
        ASSERT_TRUE(startProgram());
        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
        EXPECT_TRUE(setAside(copy).isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT 金额) FROM 收款记录 WHERE 类别 = '子程序' AND 金额 <= ?"),
                         {qlonglong(acknowledged)})
                      .toLongLong(),
                  acknowledged + 1)
            << "every save the till was told was saved";
        EXPECT_GT(scalar(QStringLiteral("SELECT (SELECT count(*) FROM sms_send) + (SELECT count(*) FROM sms_accept)"))
                      .toInt(),
                  0);
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_NO_THROW(save(1));
        endProgram();
        platform::setProgramDir(folder());
    }
}

// The gateway has the file open while the program starts: its log is live,
// for this very file, and is left to SQLite; the gateway loses nothing.
TEST_F(DataSafetyTest, TheLogOfARunningGatewayIsLeftWhereItIsAtStart)
{
    DM1->ADOConnection1->close();
    QProcess gateway;
    gateway.start(QStringLiteral(SMS_GATEWAY_STANDIN), {databasePath(), QStringLiteral("2")});
    ASSERT_TRUE(waitForLine(gateway, "ready", 30000)) << gateway.readAllStandardError().toStdString();
    QThread::msleep(200);
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_NO_THROW(save(1));
    gateway.terminate();
    ASSERT_TRUE(gateway.waitForFinished(10000));
    QByteArray result;
    ASSERT_TRUE(waitForLine(gateway, "committed", 1000, &result));
    long committed = -1, failed = -1;
    std::sscanf(result.constData(), "committed %ld failed %ld", &committed, &failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT (SELECT count(*) FROM sms_send) + (SELECT count(*) FROM sms_accept)"))
                  .toLongLong(),
              committed);
}
