/*
 * Runs the main window's maintenance entries against a real database file in a temporary folder
 * opened through DatabaseFileTest. The entries are the backup taken on exit with its optional
 * second copy, the manual backup, restore, initialisation, points clearing and history clearing.
 * Questions are answered in the order they are asked, file dialogs are filled through hooks, and
 * the files written are read back with marker, which lists the member card numbers a file holds.
 * Restore and initialisation end the program; the tests count that through terminations and check
 * the result by reconnecting. Further tests hold each step to one transaction, keep the
 * administrator-only entries from other operators, and trace bill numbers across history clearing.
 */
#include "data/backup.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "platform/environment.h"
#include "shell/helpfrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/maintenance.h"
#include "shell/zhenglifrm.h"
#include "platform/dbgrideh.h"
#include "sales/duihuanfrm.h"
#include "sales/xiangxijilufrm.h"
#include "sales/xiaofeijifenfrm.h"
#include "tests/shell/databasefiletest.h"
#include "tests/support/builders.h"
#include "tests/support/otherconnection.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTextBrowser>

#include <unistd.h>

namespace {

const QString kExitQuestion = QStringLiteral("确实要退出本系统吗？");
// The second question asked after a successful exit backup, offering a further manual copy;
// compared as a whole text.
const QString kSecondCopy = QStringLiteral(
    "退出系统前软件已经自动进行数据备份！，备份文件名称为当前日期，备份文件存放地址为软件安装目录下的“backup”文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，点击“取消”不再次备份！");

// A folder that is missing, or is a file, read as the shop reads it.
const QString kCannotWrite = QStringLiteral("文件或它所在的文件夹是只读的，或者无法打开！");

} // namespace

class MaintenanceTest : public DatabaseFileTest {
protected:
    MaintenanceTest() : DatabaseFileTest(Access::ReadOnly) {}

    // The card numbers a file holds, in order.
    QString marker(const QString &file) const
    {
        // group_concat over an ordered subquery gives, for a file holding cards B2 and A1, the
        // string A1,B2; the query runs on the file named, not the live connection.
        return valueIn(file, QStringLiteral("SELECT group_concat(卡号) FROM (SELECT 卡号 FROM 会员卡信息 ORDER BY 卡号)"))
            .toString();
    }

    void addMember(const QString &card, double points = 0)
    {
        build::Member(card).points(points).add();
    }
    // The exit backup is named after the current day, which the tests hold fixed, under backup/ in
    // the test folder.
    QString exitBackup() const { return folder() + QStringLiteral("backup/2024-03-05.bak"); }
    // The database file as it is on disk after the program's connection is gone.
    void reconnect() { ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword)); }
};

TEST_F(MaintenanceTest, ExitBackupOnOkOnlyAndALaterCloseReplacesIt)
{
    createMain();
    addMember(QStringLiteral("A1"));
    // Cancel to the exit question: the window stays and no backup file is written.
    answer(platform::Answer::Cancel);
    MAIN->close();
    EXPECT_TRUE(MAIN->isVisible());
    EXPECT_FALSE(QFile::exists(exitBackup())) << "no backup when the exit is cancelled";

    // OK to exit and Cancel to the second copy: the window closes and the second-copy question is
    // the third message shown.
    answer(platform::Answer::Ok);
    answer(platform::Answer::Cancel);
    MAIN->close();
    EXPECT_FALSE(MAIN->isVisible());
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[2].text, kSecondCopy);
    EXPECT_EQ(messages()[2].caption, QStringLiteral("提示"));
    EXPECT_EQ(messages()[2].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(marker(exitBackup()), QStringLiteral("A1"));
    // The exit backup is readable by its owner and closed to group and others.
    const QFile::Permissions perms = QFile::permissions(exitBackup());
    EXPECT_TRUE(perms & QFile::ReadOwner);
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    // Closing again the same day: OK to the second copy runs the manual backup.
    MAIN->show();
    addMember(QStringLiteral("B2"));
    // SaveDialog1FileName is the name the save dialog proposes; the hook checks it arrives
    // unchanged, then answers with copy in the test folder, to which .bak is appended.
    MAIN->SaveDialog1FileName = QStringLiteral("2024-03-05");
    QString proposed;
    onFileDialog([&](platform::FileDialogRequest &r) {
        proposed = r.fileName;
        EXPECT_EQ(r.objectName, QStringLiteral("SaveDialog1"));
        EXPECT_EQ(r.filter, QStringLiteral("BAK文件|*.BAK|所有文件|*.*"));
        r.fileName = folder() + QStringLiteral("copy");
        return true;
    });
    answer(platform::Answer::Ok);
    answer(platform::Answer::Ok);
    MAIN->close();
    EXPECT_EQ(proposed, QStringLiteral("2024-03-05"));
    // A second exit on the same day overwrites that day's backup, now holding both cards, and the
    // manual copy holds the same.
    EXPECT_EQ(marker(exitBackup()), QStringLiteral("A1,B2"));
    EXPECT_EQ(marker(folder() + QStringLiteral("copy.bak")), QStringLiteral("A1,B2"));
    EXPECT_EQ(lastMessage(), QStringLiteral("备份数据成功！"));
    const QStringList left = QDir(folder() + QStringLiteral("backup")).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("2024-03-05.bak")}) << "no temporary files stay";
}

TEST_F(MaintenanceTest, ExitBackupFailureEndsWithoutTheSecondQuestion)
{
    // Three ways the backup folder can be unwritable: absent, a plain file in its place, or a
    // folder without write permission.
    enum class Backup { Missing, AFile, ReadOnly };
    for (const Backup how : {Backup::Missing, Backup::AFile, Backup::ReadOnly}) {
        SCOPED_TRACE(int(how));
        const QString dir = folder() + QStringLiteral("backup");
        // Write permission is given back first, so the previous round's read-only folder can be
        // removed.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(dir).removeRecursively();
        QFile::remove(dir);
        if (how == Backup::AFile) {
            QFile f(dir);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        if (how == Backup::ReadOnly) {
            if (::geteuid() == 0)
                continue; // permissions do not hold for root
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        }
        // A fresh main window per round, with messages cleared, so the counts below cover only
        // this close.
        delete MAIN;
        MAIN = nullptr;
        delete loginform;
        loginform = nullptr;
        createMain();
        clearMessages();
        answer(platform::Answer::Ok);
        MAIN->close();
        EXPECT_FALSE(MAIN->isVisible());
        // Only the exit question and the failure appear: a failed exit backup skips the
        // second-copy question and still closes the program.
        ASSERT_EQ(messages().size(), 2u);
        // The reason follows, in Chinese.
        EXPECT_TRUE(messages()[1].text.startsWith(QStringLiteral("备份数据失败，请重试！\n无法创建 ")))
            << messages()[1].text.toStdString();
        EXPECT_TRUE(messages()[1].text.contains(kCannotWrite)) << messages()[1].text.toStdString();
        EXPECT_EQ(messages()[1].caption, QStringLiteral("错误"));
        EXPECT_EQ(messages()[1].icon, platform::Icon::Error);
    }
}

TEST_F(MaintenanceTest, ManualBackupAppendsBakAndReportsFailure)
{
    createMain();
    addMember(QStringLiteral("A1"));
    QString startsIn;
    onFileDialog([&](platform::FileDialogRequest &r) {
        startsIn = r.initialDir;
        r.fileName = folder() + QStringLiteral("x.bak");
        return true;
    });
    // The dialog returns x.bak and the handler appends .bak anyway, writing x.bak.bak; x.bak
    // itself is never created.
    MAIN->N3->trigger();
    // The save dialog starts in the backup folder.
    EXPECT_EQ(startsIn, folder() + QStringLiteral("backup"));
    EXPECT_EQ(marker(folder() + QStringLiteral("x.bak.bak")), QStringLiteral("A1"));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("x.bak")));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Information);

    // The file written exists: asked first, as the export does.
    addMember(QStringLiteral("B2"));
    const QString question = QStringLiteral("%1 已存在。\n要替换它吗？").arg(folder() + QStringLiteral("x.bak.bak"));
    // No keeps the earlier file, still holding A1, and ends after the question; Yes overwrites it
    // with A1,B2 and adds a success message, hence one message and then two.
    for (const platform::Answer a : {platform::Answer::No, platform::Answer::Yes}) {
        clearMessages();
        chooseFile(folder() + QStringLiteral("x.bak"), 1);
        answer(a);
        MAIN->N3->trigger();
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages()[0].text, question);
        EXPECT_EQ(messages()[0].caption, QStringLiteral("确认另存为"));
        EXPECT_EQ(marker(folder() + QStringLiteral("x.bak.bak")),
                  a == platform::Answer::No ? QStringLiteral("A1") : QStringLiteral("A1,B2"));
        EXPECT_EQ(messages().size(), a == platform::Answer::No ? 1u : 2u);
    }

    // A path inside a missing folder fails, and the error carries the same reason text as a failed
    // exit backup.
    chooseFile(folder() + QStringLiteral("nowhere/y"), 1);
    MAIN->N3->trigger();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("备份数据失败，请重试！!\n"))) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(kCannotWrite)) << lastMessage().toStdString();
    EXPECT_EQ(messages().back().caption, QStringLiteral("错误！"));

    // Cancel and an empty name do nothing.
    clearMessages();
    // A dialog that returns false, and one that returns an empty name, both end with no message at
    // all.
    onFileDialog([](platform::FileDialogRequest &) { return false; });
    MAIN->N3->trigger();
    chooseFile(QString(), 1);
    MAIN->N3->trigger();
    EXPECT_TRUE(messages().empty());
}

TEST_F(MaintenanceTest, BackupHoldsRowsAnotherConnectionLeftInTheLog)
{
    createMain();
    {
        OtherConnection other(databasePath());
        ASSERT_TRUE(other.isOpen());
        // The other connection's row W1 sits only in the write-ahead log, which the -wal size
        // check confirms; the backup is taken while that connection is still open and must hold
        // W1.
        ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号) VALUES ('W1')")));
        ASSERT_GT(QFileInfo(databasePath() + QStringLiteral("-wal")).size(), 0);
        chooseFile(folder() + QStringLiteral("live"), 1);
        MAIN->N3->trigger();
    }
    EXPECT_EQ(marker(folder() + QStringLiteral("live.bak")), QStringLiteral("W1"));
}

TEST_F(MaintenanceTest, RestoreWritesTheBackupIntoTheDatabaseAndEndsTheProgram)
{
    createMain();
    addMember(QStringLiteral("A1"));
    // good.bak holds A1 only; B2 is added afterwards, so a working restore shows as B2 gone.
    data::backupDatabase(*DM1->ADOConnection1, folder() + QStringLiteral("good.bak"));
    addMember(QStringLiteral("B2"));

    // Cancel to the restore confirmation stops before any file dialog opens.
    answer(platform::Answer::Cancel);
    MAIN->N12->trigger();
    EXPECT_EQ(messages().back().caption, QStringLiteral("数据恢复"));

    // The open dialog starts where the backups are.
    answer(platform::Answer::Ok);
    QString startsIn;
    onFileDialog([&](platform::FileDialogRequest &r) {
        startsIn = r.initialDir;
        r.fileName = folder() + QStringLiteral("good.bak");
        return true;
    });
    MAIN->N12->trigger();
    EXPECT_EQ(QDir(startsIn), QDir(folder() + QStringLiteral("backup")));
    // Success ends the program once, closes the connection and leaves no -wal file behind.
    EXPECT_EQ(lastMessage(), QStringLiteral("恢复数据成功！请重新启动软件！")) << lastMessage().toStdString();
    EXPECT_EQ(terminations(), 1);
    EXPECT_FALSE(DM1->ADOConnection1->isOpen());
    EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal")));
    // Beside the file only the record of which file its log is written for.
    EXPECT_EQ(QDir(folder() + QStringLiteral("database")).entryList({QStringLiteral("database.mdb*")}, QDir::Files),
              (QStringList{QStringLiteral("database.mdb"), QStringLiteral("database.mdb.log-owner")}));
    // The restored database file is not readable by group or others.
    EXPECT_FALSE(QFile::permissions(databasePath()) & (QFile::ReadGroup | QFile::ReadOther));
    // Reconnecting reads the file on disk, which now holds only A1, the backup's content.
    reconnect();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(卡号) FROM 会员卡信息")).toString(), QStringLiteral("A1"));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("good.bak"))) << "the backup itself stays";
}

TEST_F(MaintenanceTest, RestoreOfTheLiveDatabaseItselfLosesNoLoggedRow)
{
    createMain();
    addMember(QStringLiteral("A1"));
    // A1 is still only in the log when the live database file itself is chosen as the backup;
    // after restore and reconnect A1 must be there.
    ASSERT_GT(QFileInfo(databasePath() + QStringLiteral("-wal")).size(), 0);
    answer(platform::Answer::Ok);
    chooseFile(databasePath(), 1);
    MAIN->N12->trigger();
    EXPECT_EQ(terminations(), 1);
    reconnect();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(卡号) FROM 会员卡信息")).toString(), QStringLiteral("A1"));
}

TEST_F(MaintenanceTest, RestoreRefusesAFileThatIsNotOursAndKeepsTheDatabase)
{
    createMain();
    addMember(QStringLiteral("A1"));
    {
        QFile text(folder() + QStringLiteral("notes.bak"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a database at all");
    }
    // A real database file made under a different password.
    data::createDatabaseFile(folder() + QStringLiteral("other.bak"), QStringLiteral("another password"));
    {
        // A database file with no password at all, holding an unrelated table.
        OtherConnection plain(folder() + QStringLiteral("plain.bak"), OtherConnection::Create);
        ASSERT_TRUE(plain.isOpen());
        plain.exec(QStringLiteral("CREATE TABLE t (x)"));
    }

    // A good backup cut off halfway.
    data::backupDatabase(*DM1->ADOConnection1, folder() + QStringLiteral("cut.bak"));
    {
        QFile cut(folder() + QStringLiteral("cut.bak"));
        // Half of a good backup.
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    // A backup of a newer program's schema.
    data::backupDatabase(*DM1->ADOConnection1, folder() + QStringLiteral("newer.bak"));
    {
        OtherConnection newer(folder() + QStringLiteral("newer.bak"));
        ASSERT_TRUE(newer.isOpen());
        // user_version 3 marks a schema newer than this program knows; the expected message names
        // version 2 as the newest it reads.
        newer.exec(QStringLiteral("PRAGMA user_version = 3"));
    }

    struct Case {
        QString file;
        QString message;
    };
    // One refusal text covers every file that is not an intact backup under the current password;
    // a missing file and a newer schema each get their own text.
    const QString refused = QStringLiteral("所选文件不是本系统完好的数据备份，或者它的数据库密码与当前的不同，不能用它恢复！");
    for (const Case &c : {Case{QStringLiteral("notes.bak"), refused}, Case{QStringLiteral("other.bak"), refused},
                          Case{QStringLiteral("plain.bak"), refused},
                          Case{QStringLiteral("missing.bak"),
                               QStringLiteral("恢复数据失败，请重试！!\n文件不存在：") + folder()
                                   + QStringLiteral("missing.bak")},
                          Case{QStringLiteral("cut.bak"), refused},
                          Case{QStringLiteral("newer.bak"),
                               QStringLiteral("所选备份是新版本的软件做的（数据库版本 3，本软件只认识到版本 2），"
                                              "本软件不能用它恢复！请使用新版本的软件。")}}) {
        SCOPED_TRACE(c.file.toStdString());
        answer(platform::Answer::Ok);
        chooseFile(folder() + c.file, 1);
        MAIN->N12->trigger();
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(messages().back().caption, QStringLiteral("错误"));
        EXPECT_EQ(messages().back().icon, platform::Icon::Error);
        // After each refusal the program does not end, the connection stays open and A1 is still
        // there.
        EXPECT_EQ(terminations(), 0);
        ASSERT_TRUE(DM1->ADOConnection1->isOpen());
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(卡号) FROM 会员卡信息")).toString(), QStringLiteral("A1"));
    }
    // No file named with .unfinished may remain in the database folder after the refusals.
    const QStringList left = QDir(folder() + QStringLiteral("database")).entryList(QDir::Files);
    EXPECT_TRUE(left.filter(QStringLiteral(".unfinished")).isEmpty()) << left.join(u' ').toStdString();
}

TEST_F(MaintenanceTest, InitialisationLeavesTheAdministratorAndTheDefaults)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QStringLiteral("x"), {QStringLiteral("数据备份")});
    addMember(QStringLiteral("A1"), 50);
    build::CardType(QStringLiteral("金卡")).add();
    build::Journal().card(QStringLiteral("A1")).date(QStringLiteral("2024-03-01")).add();
    build::VerbalLoss(QStringLiteral("A1")).add();
    build::SmsOut(QStringLiteral("13800000000")).add();
    // Shop name and cash ratio are set away from their defaults, so the reset shows.
    exec(QStringLiteral("UPDATE 系统设置 SET 店铺 = '我的店'"));
    exec(QStringLiteral("UPDATE 现金比例 SET 现金比例 = 5"));
    createMain();

    // Cancel to the initialisation question leaves the member table as it was.
    answer(platform::Answer::Cancel);
    MAIN->N4->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 会员卡信息")).toInt(), 1);

    answer(platform::Answer::Ok);
    MAIN->N4->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("初始化成功！请关闭软件后重新登陆软件！"));
    EXPECT_EQ(terminations(), 1);
    // Every program table is checked: the four kept tables hold exactly one row each and all
    // others are empty.
    for (const QString &table : data::programTables()) {
        SCOPED_TRACE(table.toStdString());
        const int rows = scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
        const bool kept = table == QStringLiteral("操作员") || table == QStringLiteral("系统设置")
                          || table == QStringLiteral("现金比例") || table == QStringLiteral("口头挂失记录");
        EXPECT_EQ(rows, kept ? 1 : 0);
    }
    // The only operator left is the administrator, with a null password.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '/' || 姓名 FROM 操作员")).toString(),
              QStringLiteral("0001/系统管理员"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 密码 FROM 操作员")).isNull());
    // The shop name and the cash ratio are back to their default values, the ratio at 1.0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 店铺 FROM 系统设置")).toString(), QStringLiteral("墨川软件工作室"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 现金比例 FROM 现金比例")).toDouble(), 1.0);
    // dbinfo is checked on its own and keeps its single row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM dbinfo")).toInt(), 1) << "the password verifier stays";
}

// Each step is one transaction: a failure after its first statements (here
// the disk filling up) shows the error and leaves every row as it was.
TEST_F(MaintenanceTest, AFailedMaintenanceStepShowsItsErrorAndChangesNothing)
{
    addMember(QStringLiteral("A1"), 50);
    addMember(QStringLiteral("B2"), 7);
    build::Goods(QStringLiteral("6901")).name(QStringLiteral("苹果")).add();
    build::Sale().card(QStringLiteral("A1")).date(QStringLiteral("2024-03-01")).add();
    build::Journal().card(QStringLiteral("A1")).date(QStringLiteral("2024-03-01")).add();
    createMain();
    // One string joins operators, the settings count, each card with its points, and the goods,
    // sales and journal counts, so a single comparison covers every table the steps touch.
    const QString snapshot = QStringLiteral(
        "SELECT (SELECT group_concat(操作员) FROM 操作员) || '|' || (SELECT count(*) FROM 系统设置) || '|' || "
        "(SELECT group_concat(卡号 || ':' || 积分) FROM 会员卡信息) || '|' || (SELECT count(*) FROM 商品档案) || '|' || "
        "(SELECT count(*) FROM 消费记录) || '|' || (SELECT count(*) FROM 流水记录)");
    const QString before = scalar(snapshot).toString();
    ASSERT_EQ(before, QStringLiteral("0001|1|A1:50.0,B2:7.0|1|1|1"));
    // Dropping the previous trigger first leaves one failure point per case; the RAISE text is
    // what each error message must contain.
    auto failOn = [&](const QString &when) {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS full_disk"));
        exec(QStringLiteral("CREATE TEMP TRIGGER full_disk %1 BEGIN SELECT RAISE(ABORT, '磁盘已满'); END").arg(when));
    };

    // Initialisation fails on its last delete; the program does not end and every earlier delete
    // is undone.
    failOn(QStringLiteral("BEFORE DELETE ON 商品档案")); // the initialisation's last delete
    answer(platform::Answer::Ok);
    MAIN->N4->trigger();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("磁盘已满"))) << lastMessage().toStdString();
    EXPECT_EQ(terminations(), 0);
    EXPECT_EQ(scalar(snapshot).toString(), before);

    // Points clearing fails on B2, possibly after A1 was already zeroed; the snapshot still shows
    // A1:50.0, so the whole clearing rolled back.
    failOn(QStringLiteral("BEFORE UPDATE ON 会员卡信息 WHEN OLD.卡号 = 'B2'"));
    answer(platform::Answer::Yes);
    answer(platform::Answer::Ok);
    MAIN->N5->trigger();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(scalar(snapshot).toString(), before);

    // History clearing with box 6 removes sales lines first and fails on the journal; the sales
    // row is back and no transaction is left open.
    failOn(QStringLiteral("BEFORE DELETE ON 流水记录")); // after the sales lines
    MAIN->N6->trigger();
    auto *form = MAIN->findChild<Tzhengli *>();
    form->CheckBox6->setChecked(true);
    answer(platform::Answer::Ok);
    form->BitBtn1->click();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(scalar(snapshot).toString(), before);
    EXPECT_FALSE(DM1->ADOConnection1->inTransaction());
}

TEST_F(MaintenanceTest, PointsClearingKeepsTheJournal)
{
    addMember(QStringLiteral("A1"), 50);
    addMember(QStringLiteral("B2"), -3.5);
    build::Journal().card(QStringLiteral("A1")).date(QStringLiteral("2024-03-01")).add();
    createMain();

    // No to the question ends at once; Yes then Cancel also changes nothing, leaving the sum at 50
    // + (-3.5) = 46.5.
    answer(platform::Answer::No);
    MAIN->N5->trigger();
    answer(platform::Answer::Yes);
    answer(platform::Answer::Cancel);
    MAIN->N5->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(积分) FROM 会员卡信息")).toDouble(), 46.5);

    answer(platform::Answer::Yes);
    answer(platform::Answer::Ok);
    MAIN->N5->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("积分手动清零成功！"));
    // Both cards, the negative one included, go to 0 while the journal row stays.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 会员卡信息 WHERE 积分 = 0")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 流水记录")).toInt(), 1);
    // The last three messages are the Yes/No question, the OK/Cancel prompt, and the success
    // message.
    const auto &m = messages();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[m.size() - 3].caption, QStringLiteral("清零询问"));
    EXPECT_EQ(m[m.size() - 3].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(m[m.size() - 2].caption, QStringLiteral("清零提示"));
}

TEST_F(MaintenanceTest, HistoryClearingDeletesEachBoxsRowsBeforeTheDay)
{
    struct Table {
        QString name, column;
        int box;
    };
    // Each table with its date column and the check box that clears it; box 6 covers two tables.
    const Table tables[] = {
        {QStringLiteral("充值记录"), QStringLiteral("日期"), 1},
        {QStringLiteral("储值卡刷卡记录"), QStringLiteral("日期"), 2},
        {QStringLiteral("挂失记录"), QStringLiteral("挂失日期"), 3},
        {QStringLiteral("换卡记录"), QStringLiteral("日期"), 4},
        {QStringLiteral("礼品使用记录"), QStringLiteral("日期"), 5},
        {QStringLiteral("消费记录"), QStringLiteral("日期"), 6},
        {QStringLiteral("流水记录"), QStringLiteral("日期"), 6},
        {QStringLiteral("收款记录"), QStringLiteral("日期"), 7},
    };
    auto count = [&](const Table &t) {
        return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t.name)).toInt();
    };
    createMain();
    MAIN->N6->trigger();
    auto *form = qobject_cast<Tzhengli *>(MAIN->mdiArea()->subWindowList().value(0)->widget());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("数据整理"));
    EXPECT_EQ(form->DateTimePicker1->date(), QDate(2024, 3, 5));
    // A second trigger brings back the form already open instead of a second one.
    MAIN->N6->trigger();
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 1);

    // Delete with no box ticked only gives an error.
    form->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("至少要选择一种要删除的数据！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);

    form->DateTimePicker1->setDate(QDate(2024, 2, 10));
    for (int box = 1; box <= 7; ++box) {
        SCOPED_TRACE(box);
        for (const Table &t : tables) {
            exec(QStringLiteral("DELETE FROM %1").arg(t.name));
            // Four rows per table around the cut-off day: two before it, one on it, one after.
            // Only rows before the chosen day go, so a cleared table keeps 2, the earliest being
            // the cut-off day.
            for (const char *day : {"2023-12-31", "2024-02-09", "2024-02-10", "2024-02-11"})
                build::Row(t.name).set(t.column, QString::fromLatin1(day)).add();
        }
        auto *tick = form->findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(box));
        tick->setChecked(true);
        // Cancel to the confirmation deletes nothing in any table.
        answer(platform::Answer::Cancel);
        form->BitBtn1->click();
        for (const Table &t : tables)
            EXPECT_EQ(count(t), 4);
        answer(platform::Answer::Ok);
        form->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("历史记录删除成功！"));
        EXPECT_TRUE(tick->isChecked()) << "the boxes stay as they are";
        for (const Table &t : tables) {
            SCOPED_TRACE(t.name.toStdString());
            EXPECT_EQ(count(t), t.box == box ? 2 : 4);
            if (t.box == box) {
                EXPECT_EQ(scalar(QStringLiteral("SELECT min(%2) FROM %1").arg(t.name, t.column)).toString(),
                          QStringLiteral("2024-02-10"));
            }
        }
        // Unticking before the next round keeps each round to one box's tables.
        tick->setChecked(false);
    }
    form->BitBtn2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(MAIN->mdiArea()->subWindowList().isEmpty());
}

TEST_F(MaintenanceTest, AdministratorEntriesRefuseOtherOperators)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QStringLiteral("x"));
    addMember(QStringLiteral("A1"), 50);
    createMain(QStringLiteral("0002"), QStringLiteral("收银员"));
    const std::pair<QAction *, QString> cases[] = {
        {MAIN->N4, QStringLiteral("只有系统管理员有数据初始化的权限！请用系统管理员身份登陆后进行本次操作！")},
        {MAIN->N5, QStringLiteral("只有系统管理员有积分手动清零的权限！请用系统管理员身份登陆后进行本次操作！")},
        {MAIN->N6, QStringLiteral("只有系统管理员有历史数据清除的权限！请用系统管理员身份登陆后进行本次操作！")},
    };
    for (const auto &[entry, text] : cases) {
        // These entries are off for 0002, so each is switched on by hand to reach the handler's
        // own check; all three refuse with an error and change nothing.
        entry->setEnabled(true);
        entry->trigger();
        EXPECT_EQ(lastMessage(), text);
        EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    }
    EXPECT_EQ(messages().size(), 3u);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 积分 FROM 会员卡信息")).toDouble(), 50.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 操作员")).toInt(), 2);
    EXPECT_TRUE(MAIN->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(terminations(), 0);
}

TEST_F(MaintenanceTest, SecondCopyWithoutTheBackupRightJustEnds)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QStringLiteral("x"));
    createMain(QStringLiteral("0002"), QStringLiteral("收银员"));
    // Without the backup right N3 is off; OK to the second copy then just closes, yet the exit
    // backup was written.
    ASSERT_FALSE(MAIN->N3->isEnabled());
    answer(platform::Answer::Ok);
    answer(platform::Answer::Ok);
    MAIN->close();
    EXPECT_FALSE(MAIN->isVisible());
    EXPECT_TRUE(QFile::exists(exitBackup()));
    EXPECT_EQ(lastMessage(), kSecondCopy);
}

// "系统帮助": the shop's help.chm when there is one; otherwise the program's
// own guide in a help window; without either, a message.
TEST_F(MaintenanceTest, HelpShowsTheHelpFileOrTheProgramsGuide)
{
    QStringList opened;
    // The hook records each path the program asks to open.
    platform::setDocumentOpener([&](const QString &p) { opened << p; });
    createMain();
    // Neither help.chm nor help.html exists yet, so only a message appears.
    MAIN->RzToolButton14->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("找不到帮助文件！"));
    EXPECT_EQ(MAIN->findChild<THelp *>(), nullptr);

    // With help.html present, help opens in a THelp window showing the guide, and nothing goes to
    // the opener.
    ASSERT_TRUE(QFile::copy(QStringLiteral(HUIYUAN_HELP_GUIDE), folder() + QStringLiteral("help.html")));
    clearMessages();
    MAIN->N27->trigger();
    // The toolbar button reaches the same single help window.
    MAIN->RzToolButton14->click(); // the same window again
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(opened.isEmpty());
    const QList<THelp *> shown = MAIN->findChildren<THelp *>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0]->isVisible());
    EXPECT_EQ(shown[0]->windowTitle(), QStringLiteral("系统帮助"));
    const QString text = shown[0]->Browser->toPlainText();
    for (const char *topic : {"刷卡消费", "会员", "积分兑换", "系统设置", "数据备份"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
    shown[0]->close();

    // An empty help.chm takes priority over help.html and its path is handed to the opener.
    QFile chm(folder() + QStringLiteral("help.chm"));
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    MAIN->N27->trigger();
    platform::setDocumentOpener({});
    EXPECT_EQ(opened, QStringList{folder() + QStringLiteral("help.chm")});
}

// A bill's number names that bill alone: after any history clearing a new
// bill gets a new number, and reversing it touches only its own card.
TEST_F(MaintenanceTest, ClearedHistoriesNeverGiveABillNumberAgain)
{
    // A stored-value card type that earns points and allows gifts, so both sales and redemptions
    // work on these cards.
    build::CardType(QStringLiteral("储值卡")).points(true).stored(true).ratio(1).factor(1).range(0, 99999).gifts(true).add();
    build::Member(QStringLiteral("8001")).name(QStringLiteral("张三")).type(QStringLiteral("储值卡")).balance(100).add();
    build::Member(QStringLiteral("8002")).name(QStringLiteral("李四")).type(QStringLiteral("储值卡")).balance(100).add();
    // One item at 30, so a stored-value sale takes a balance of 100 down to 70.
    build::Goods(QStringLiteral("6901")).name(QStringLiteral("苹果")).initials(QStringLiteral("pg")).unit(QStringLiteral("斤")).category(QStringLiteral("水果")).price(30).add();
    createMain(QStringLiteral("0001"), QStringLiteral("收银员甲"));
    QApplication::setActiveWindow(MAIN);
    auto number = [&](const QString &sql) { return scalar(sql).toDouble(); };
    // Types the card, scans 6901, picks stored value or cash, and F2 completes the sale; returns
    // the newest journal number for that card.
    auto sell = [&](const QString &card, bool storedValue) {
        MAIN->N35->trigger();
        auto *sale = MAIN->findChild<Txiaofeijifen *>();
        sale->Edit1->clear();
        typeText(sale->Edit1, card);
        pressKey(sale->Edit1, Qt::Key_Return);
        typeText(sale->Edit6, QStringLiteral("6901"));
        pressKey(sale->Edit6, Qt::Key_Return);
        (storedValue ? sale->RadioStoredValue : sale->RadioCash)->click();
        pressKey(sale->Edit7, Qt::Key_F2);
        EXPECT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！")) << lastMessage().toStdString();
        return scalar(QStringLiteral("SELECT max(编号) FROM 流水记录 WHERE 卡号 = ?"), {card}).toString();
    };
    // Clears the ticked boxes for rows before the given day, then closes the form and flushes its
    // deletion so the next findChild finds a new one.
    auto clear = [&](const QList<int> &boxes, const QDate &before) {
        MAIN->N6->trigger();
        auto *form = MAIN->findChild<Tzhengli *>();
        form->DateTimePicker1->setDate(before);
        for (int box : boxes)
            form->findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(box))->setChecked(true);
        answer(platform::Answer::Ok);
        form->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("历史记录删除成功！"));
        form->BitBtn2->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Opens the detailed records, moves to the row whose number is the document, and deletes it,
    // answering Yes to the question.
    auto reverse = [&](const QString &document) {
        MAIN->N39->trigger();
        auto *j = MAIN->findChild<Txiangxijilu *>();
        j->CheckBox1->setChecked(true);
        j->CheckBox2->setChecked(true);
        j->SpeedButton1->click();
        shownRows(j->DBGridEh1);
        for (int r = 0; r < j->DBGridEh1->model()->rowCount(); ++r) {
            j->DBGridEh1->setCurrentRow(r);
            if (j->DBGridEh1->currentText(QStringLiteral("编号")) == document)
                break;
        }
        ASSERT_EQ(j->DBGridEh1->currentText(QStringLiteral("编号")), document);
        answer(platform::Answer::Yes);
        j->SpeedButton3->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("历史记录删除成功！如果原来的记录是错误输入请您重新录入！"));
    };

    // Two rounds: one clearing only sales lines, one clearing every kind.
    const QList<int> onlySales{6}, everyKind{1, 2, 3, 4, 5, 6, 7};
    QDate day(2024, 3, 4);
    for (const QList<int> &boxes : {onlySales, everyKind}) {
        SCOPED_TRACE(boxes.size());
        exec(QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = 100, 积分 = 0"));
        // Each sale falls on its own day, so clearing before the next day removes the earlier
        // sale.
        platform::setFixedNow(QDateTime(day, QTime(9, 0)));
        const QString first = sell(QStringLiteral("8001"), true);
        ASSERT_EQ(number(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'")), 70);
        day = day.addDays(1);
        platform::setFixedNow(QDateTime(day, QTime(9, 0)));
        clear(boxes, day);
        const QString second = sell(QStringLiteral("8002"), false);
        // The number continues past the cleared bill: a first bill numbered 5 gives a second
        // numbered 6.
        EXPECT_EQ(second.toLongLong(), first.toLongLong() + 1);
        const int swipesOf8001 = scalar(QStringLiteral("SELECT count(*) FROM 储值卡刷卡记录 WHERE 卡号 = '8001'")).toInt();
        // The stored-value swipe of 8001 belongs to box 2, so it survives the sales-only round (1)
        // and goes in the full round (0).
        EXPECT_EQ(swipesOf8001, boxes == onlySales ? 1 : 0);

        // Reversing 8002's cash bill touches 8002 alone: 8001 stays at 70 with its swipe count
        // unchanged, and 8002 is back to 100 with no points.
        reverse(second);
        EXPECT_EQ(number(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'")), 70);
        EXPECT_EQ(number(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8002'")), 100);
        EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8002'")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 储值卡刷卡记录 WHERE 卡号 = '8001'")).toInt(), swipesOf8001);
        day = day.addDays(1);
    }

    // A redemption's gift lines outlive its journal row: the next redemption
    // gets its own number, and its gift lines are its card's alone.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 100"));
    // A gift priced at 10 in the redemption form.
    build::Gift(QStringLiteral("雨伞"), QStringLiteral("把"), 10).add();
    auto redeem = [&](const QString &card) {
        MAIN->N37->trigger();
        auto *w = MAIN->findChild<Tduihuan *>();
        w->Edit1->clear();
        w->Edit1->setFocus();
        typeText(w->Edit1, card);
        pressKey(w->Edit1, Qt::Key_Return);
        w->Edit7->setText(QStringLiteral("雨"));
        pressKey(w->Edit7, Qt::Key_Return);
        w->DBGridEh2->setCurrentRow(0);
        emit w->DBGridEh2->doubleClicked(w->DBGridEh2->currentIndex());
        w->Edit13->setText(QStringLiteral("10"));
        pressKey(w->Edit13, Qt::Key_F2);
        EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
        return scalar(QStringLiteral("SELECT max(单据号) FROM 礼品使用记录 WHERE 卡号 = ?"), {card}).toString();
    };
    platform::setFixedNow(QDateTime(day, QTime(9, 0)));
    const QString third = redeem(QStringLiteral("8001"));
    day = day.addDays(1);
    platform::setFixedNow(QDateTime(day, QTime(9, 0)));
    // Only box 6 is cleared, which removes the journal rows while the gift lines of box 5 stay.
    clear(onlySales, day);
    const QString fourth = redeem(QStringLiteral("8002"));
    // The new redemption gets a number unlike the earlier one, and its gift lines belong to 8002
    // alone.
    EXPECT_NE(fourth, third);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(卡号) FROM 礼品使用记录 WHERE 单据号 = ?"), {fourth}).toString(),
              QStringLiteral("8002"));
    reverse(fourth);
    // 8001 keeps its redemption at 100 - 10 = 90, while reversing the fourth bill returns 8002 to
    // 100.
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 90);
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8002'")), 100);
}
