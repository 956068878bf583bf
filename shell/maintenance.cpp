#include "shell/maintenance.h"

#include "data/connection.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/terminator.h"
#include "shell/login.h"
#include "shell/helpfrm.h"
#include "shell/mainfrm.h"
#include "shell/rights.h"
#include "shell/zhenglifrm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kBakFilter = QStringLiteral("BAK文件|*.BAK|所有文件|*.*");

[[noreturn]] void fail(const QString &why) { throw platform::Error(why); }

// An empty owner-only file beside `target`, closed, for a new copy to land in
// before it is renamed over the target.
QString reserveTemporary(QTemporaryFile &tmp, const QString &target)
{
    const QFileInfo fi(target);
    tmp.setFileTemplate(fi.absolutePath() + u'/' + fi.fileName() + QStringLiteral(".XXXXXX.tmp"));
    if (!tmp.open())
        fail(tmp.errorString());
    tmp.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString path = tmp.fileName();
    // SQLite's own locks must not be dropped by this handle closing later.
    tmp.close();
    return path;
}

void syncFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        fail(QStringLiteral("无法写入 %1").arg(path));
}

void renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The new name must survive a power cut as well as the content.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool isAdministrator() { return loginform && loginform->OperatorNo == kAdministratorNo; }

} // namespace

void BackupDatabase(data::Connection &conn, const QString &target)
{
    QTemporaryFile tmp;
    const QString path = reserveTemporary(tmp, target);
    // VACUUM INTO reads through the connection: committed rows still in the
    // WAL are in the copy, and the copy is whole or fails.
    conn.exec(QStringLiteral("VACUUM INTO ?"), {path});
    syncFile(path);
    renameOver(path, target);
    tmp.setAutoRemove(false);
}

QString ExitBackupPath()
{
    return platform::programDir() + QStringLiteral("backup/") + platform::today().toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".bak");
}

bool RestoreDatabase(data::Connection &conn, const QString &databasePath, const QString &password,
                     const QString &source, QString *why, bool *notOurs)
{
    if (notOurs)
        *notOurs = false;
    try {
        QTemporaryFile tmp;
        const QString path = reserveTemporary(tmp, databasePath);
        if (QFileInfo(source).canonicalFilePath() == QFileInfo(databasePath).canonicalFilePath()) {
            // The live database itself: its file alone may lack rows still in the WAL.
            conn.exec(QStringLiteral("VACUUM INTO ?"), {path});
            syncFile(path);
        } else {
            QFile in(source);
            QFile out(path);
            if (!in.open(QIODevice::ReadOnly))
                fail(in.errorString());
            if (!out.open(QIODevice::WriteOnly))
                fail(out.errorString());
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(1 << 20);
                if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                    fail(in.errorString());
                if (out.write(chunk) != chunk.size())
                    fail(out.errorString());
            }
            if (!out.flush() || ::fsync(out.handle()) != 0)
                fail(out.errorString());
        }
        {
            // The same check as at start-up: a file that does not open with
            // this database password is never swapped in.
            data::Connection check(QStringLiteral("restore-check-") + QUuid::createUuid().toString());
            QString reason;
            if (!check.open(path, password, &reason)) {
                if (notOurs)
                    *notOurs = true;
                fail(reason);
            }
            // A damaged or cut-off copy is not swapped in either.
            QSqlQuery q(check.database());
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()
                || q.value(0).toString() != QStringLiteral("ok")) {
                if (notOurs)
                    *notOurs = true;
                fail(QStringLiteral("备份文件已损坏"));
            }
            q.finish();
            check.close();
        }
        const QString wal = databasePath + QStringLiteral("-wal");
        const QString shm = databasePath + QStringLiteral("-shm");
        {
            QSqlQuery q(conn.database());
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        if (DM1 && &conn == DM1->ADOConnection1)
            DM1->closeAll();
        conn.close();
        // Another program still writing its WAL: the old database is not
        // quiet, so it is not replaced.
        if (QFileInfo(wal).size() > 0) {
            QString reason;
            conn.open(databasePath, password, &reason);
            fail(QStringLiteral("数据库正在被其他程序使用"));
        }
        // The old database's log files must not be applied to the new file.
        QFile::remove(wal);
        QFile::remove(shm);
        try {
            renameOver(path, databasePath);
        } catch (...) {
            conn.open(databasePath, password);
            throw;
        }
        tmp.setAutoRemove(false);
        return true;
    } catch (const platform::Error &e) {
        if (why)
            *why = e.text();
        return false;
    }
}

TMaintenance::TMaintenance(TMAIN *main) : QObject(main), m_main(main)
{
    setObjectName(QStringLiteral("Maintenance"));
    SaveDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Save, this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setFilter(kBakFilter);
    // The name chosen is not the file written (".bak" follows).
    SaveDialog1->setOverwritePrompt(false);
    OpenDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Open, this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setFilter(kBakFilter);
}

void TMaintenance::FormClose()
{
    try {
        BackupDatabase(*DM1->ADOConnection1, ExitBackupPath());
    } catch (const platform::Error &) {
        platform::messageBox(QStringLiteral("备份数据失败，请重试！"), QStringLiteral("错误"), platform::Icon::Error);
        return;
    }
    if (platform::askOkCancel(
            QStringLiteral("退出系统前软件已经自动进行数据备份！，备份文件名称为当前日期，备份文件存放地址为软件安装目录下的“backup”文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，点击“取消”不再次备份！"),
            QStringLiteral("提示"), m_main)
        && m_main->N3->isEnabled())
        N3Click();
}

void TMaintenance::N3Click()
{
    if (!m_saveNamed) {
        SaveDialog1->setFileName(m_main->SaveDialog1FileName);
        m_saveNamed = true;
    }
    if (!SaveDialog1->execute(m_main) || SaveDialog1->fileName().isEmpty())
        return;
    try {
        BackupDatabase(*DM1->ADOConnection1, SaveDialog1->fileName() + QStringLiteral(".bak"));
    } catch (const platform::Error &) {
        platform::messageBox(QStringLiteral("备份数据失败，请重试！!"), QStringLiteral("错误！"), platform::Icon::Error);
        return;
    }
    platform::messageBox(QStringLiteral("备份数据成功！"), QStringLiteral("提示！"), platform::Icon::Information);
}

void TMaintenance::N12Click()
{
    if (!platform::askOkCancel(QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？"),
                               QStringLiteral("数据恢复"), m_main))
        return;
    if (!OpenDialog1->execute(m_main) || OpenDialog1->fileName().isEmpty())
        return;
    const QString dir = platform::programDir();
    QString why;
    bool notOurs = false;
    if (!RestoreDatabase(*DM1->ADOConnection1, dir + QStringLiteral("database/database.mdb"),
                         data::readDatabasePassword(dir), OpenDialog1->fileName(), &why, &notOurs)) {
        if (notOurs)
            platform::messageBox(
                QStringLiteral("所选文件不是本系统完好的数据备份，或者它的数据库密码与当前的不同，不能用它恢复！"),
                QStringLiteral("错误"), platform::Icon::Error);
        else
            platform::messageBox(QStringLiteral("恢复数据失败，请重试！!"), QStringLiteral("错误"),
                                 platform::Icon::Error);
        return;
    }
    platform::showInfo(QStringLiteral("恢复数据成功！请重新启动软件！"));
    platform::terminateProgram();
}

void TMaintenance::N4Click()
{
    if (!isAdministrator()) {
        platform::showError(
            QStringLiteral("只有系统管理员有数据初始化的权限！请用系统管理员身份登陆后进行本次操作！"));
        return;
    }
    if (!platform::askOkCancel(
            QStringLiteral("确实进行数据初始化？该操作将清空数据库的全部内容，该操作不可恢复！请谨慎操作！"),
            QStringLiteral("数据初始化"), m_main))
        return;
    // One statement at a time, no transaction: an error stops at that statement.
    data::Connection *conn = DM1->ADOConnection1;
    for (const QString &table : data::programTables()) {
        if (table == QStringLiteral("口头挂失记录"))
            continue;
        conn->exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
    data::writeInitialData(conn->database());
    platform::showInfo(QStringLiteral("初始化成功！请关闭软件后重新登陆软件！"));
    platform::terminateProgram();
}

void TMaintenance::N5Click()
{
    if (!isAdministrator()) {
        platform::showError(
            QStringLiteral("只有系统管理员有积分手动清零的权限！请用系统管理员身份登陆后进行本次操作！"));
        return;
    }
    if (!platform::askYesNo(QStringLiteral("确实进行积分手动清零？"), QStringLiteral("清零询问"), m_main))
        return;
    if (!platform::askOkCancel(
            QStringLiteral("确实进行积分手动清零？该操作将使全部会员的积分变为0，该操作不可恢复！请谨慎操作！"),
            QStringLiteral("清零提示"), m_main))
        return;
    DM1->ADOConnection1->exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 0"));
    platform::showInfo(QStringLiteral("积分手动清零成功！"));
}

void TMaintenance::N6Click()
{
    if (!isAdministrator()) {
        platform::showError(
            QStringLiteral("只有系统管理员有历史数据清除的权限！请用系统管理员身份登陆后进行本次操作！"));
        return;
    }
    m_main->openChild<Tzhengli>(QStringLiteral("数据整理"));
}

void TMaintenance::N27Click() { showProgramHelp(m_main); }
