/*
 * Runs the main window's maintenance entries against DM1's connection: the exit backup, the manual
 * backup, restore, data initialisation, points clearing, opening the history-clearing window and
 * help. Backup and restore run under a platform::Progress that the copy's callback feeds.
 * Initialisation and points clearing run under a MaintenanceProgress instead. Initialisation,
 * points clearing and history clearing are refused unless the logged-in operator is the
 * administrator. A successful restore or initialisation ends the program, because this run's open
 * data no longer matches the database.
 */
#include "shell/maintenance.h"

#include "data/backup.h"
#include "data/connection.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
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

namespace {

// Written as label|pattern pairs: .BAK files first, then all files. Both file dialogs use it.
const QString kBakFilter = QStringLiteral("BAK文件|*.BAK|所有文件|*.*");

// Without a login form every operator counts as a non-administrator.
bool isAdministrator() { return loginform && loginform->OperatorNo == kAdministratorNo; }

// The copy's pages as the progress dialog's steps.
data::CopyProgress showing(platform::Progress &p)
{
    // The callback holds p by reference, so it must not outlive the Progress it was made from.
    // Both callers use it only inside the try block where that Progress lives.
    return [&p](qint64 done, qint64 total) {
        // A total of zero or less leaves the dialog's earlier total in place. For example, (3, 0)
        // only moves the value to 3.
        if (total > 0)
            p.setTotal(total);
        p.setValue(done);
    };
}

// What failed, on the lines after a copy's message: the disk full, a folder
// that cannot be written, the database file refused.
QString withReason(const platform::Error &e) { return e.text().isEmpty() ? QString() : u'\n' + e.text(); }

} // namespace

// m_progress is declared before m_ticker, so the dialog already exists when the ticker's callback
// is handed to it.
MaintenanceProgress::MaintenanceProgress(const QString &caption, const QString &label)
    : m_progress(caption, label), m_ticker(*DM1->ADOConnection1, [this] { m_progress.keepPainted(); })
{
}

ledger::StepProgress MaintenanceProgress::steps()
{
    // Unlike showing(), this always sets the total, even when it is zero. The callback captures
    // this, so it must not outlive the MaintenanceProgress.
    return [this](qint64 done, qint64 total) {
        m_progress.setTotal(total);
        m_progress.setValue(done);
        // Where a question just closed, before the dialog is up.
        m_progress.keepPainted();
    };
}

// programDir() is joined with no separator of its own, so it must already end in one.
QString ExitBackupPath()
{
    return platform::programDir() + QStringLiteral("backup/") + platform::today().toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".bak");
}

// Parented to the main window. Both dialogs start in the program's backup folder.
TMaintenance::TMaintenance(TMAIN *main) : QObject(main), m_main(main)
{
    setObjectName(QStringLiteral("Maintenance"));
    SaveDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Save, this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setFilter(kBakFilter);
    SaveDialog1->setInitialDir(platform::programDir() + QStringLiteral("backup"));
    // The name chosen is not the file written (".bak" follows): the question
    // is asked about the file written.
    SaveDialog1->setOverwritePrompt(false);
    OpenDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Open, this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setFilter(kBakFilter);
    // Where the exit backup and the manual backup's dialog put the copies.
    OpenDialog1->setInitialDir(platform::programDir() + QStringLiteral("backup"));
}

// If the automatic backup fails, the error is shown and the question about a second copy is never
// asked.
void TMaintenance::FormClose()
{
    try {
        platform::Progress progress(QStringLiteral("数据备份"), QStringLiteral("正在备份数据……"));
        data::backupDatabase(*DM1->ADOConnection1, ExitBackupPath(), showing(progress));
    } catch (const platform::Error &e) {
        platform::messageBox(QStringLiteral("备份数据失败，请重试！") + withReason(e), QStringLiteral("错误"),
                             platform::Icon::Error);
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
    // The main window's default name goes into the dialog only once. After that the dialog keeps
    // the name last chosen.
    if (!m_saveNamed) {
        SaveDialog1->setFileName(m_main->SaveDialog1FileName);
        m_saveNamed = true;
    }
    // Cancelling, or an empty name, ends the step with no backup and no message.
    if (!SaveDialog1->execute(m_main) || SaveDialog1->fileName().isEmpty())
        return;
    // ".bak" is always appended, so a name typed as x.bak writes x.bak.bak.
    const QString target = SaveDialog1->fileName() + QStringLiteral(".bak");
    // The dialog's own overwrite prompt is off, so the real target is checked here. Answering No
    // writes nothing.
    if (QFileInfo::exists(target)
        && !platform::askYesNo(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(target)),
                               QStringLiteral("确认另存为"), m_main))
        return;
    try {
        platform::Progress progress(QStringLiteral("数据备份"), QStringLiteral("正在备份数据……"));
        data::backupDatabase(*DM1->ADOConnection1, target, showing(progress));
    } catch (const platform::Error &e) {
        platform::messageBox(QStringLiteral("备份数据失败，请重试！!") + withReason(e), QStringLiteral("错误！"),
                             platform::Icon::Error);
        return;
    }
    platform::messageBox(QStringLiteral("备份数据成功！"), QStringLiteral("提示！"), platform::Icon::Information);
}

void TMaintenance::N12Click()
{
    if (!platform::askOkCancel(QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？"),
                               QStringLiteral("数据恢复"), m_main))
        return;
    // The overwrite warning comes before the file is chosen. Cancelling at either point leaves the
    // database untouched.
    if (!OpenDialog1->execute(m_main) || OpenDialog1->fileName().isEmpty())
        return;
    const QString dir = platform::programDir();
    data::Connection &c = *DM1->ADOConnection1;
    try {
        platform::Progress progress(QStringLiteral("数据恢复"), QStringLiteral("正在恢复数据……"));
        // The restore is checked against the database password stored in the program folder.
        // Handlers are tried in order, so the three specific refusals must stay above
        // platform::Error if they derive from it.
        data::restoreDatabase(c, OpenDialog1->fileName(), data::readDatabasePassword(dir), showing(progress));
    } catch (const data::BackupTooNew &e) {
        // No retry and no other password can help: the text says why.
        platform::messageBox(e.text(), QStringLiteral("错误"), platform::Icon::Error);
        return;
    } catch (const data::FileRefused &e) {
        platform::messageBox(e.text(), QStringLiteral("错误"), platform::Icon::Error);
        return;
    } catch (const data::BackupRefused &) {
        platform::messageBox(
            QStringLiteral("所选文件不是本系统完好的数据备份，或者它的数据库密码与当前的不同，不能用它恢复！"),
            QStringLiteral("错误"), platform::Icon::Error);
        return;
    } catch (const platform::Error &e) {
        platform::messageBox(QStringLiteral("恢复数据失败，请重试！!") + withReason(e), QStringLiteral("错误"),
                             platform::Icon::Error);
        return;
    }
    // The program ends: nothing more of this run reads the database.
    DM1->closeAll();
    c.close();
    platform::showInfo(QStringLiteral("恢复数据成功！请重新启动软件！"));
    platform::terminateProgram();
}

void TMaintenance::N4Click()
{
    // The rights check comes first, so a non-administrator is never asked to confirm.
    if (!isAdministrator()) {
        platform::showError(
            QStringLiteral("只有系统管理员有数据初始化的权限！请用系统管理员身份登陆后进行本次操作！"));
        return;
    }
    if (!platform::askOkCancel(
            QStringLiteral("确实进行数据初始化？该操作将清空数据库的全部内容，该操作不可恢复！请谨慎操作！"),
            QStringLiteral("数据初始化"), m_main))
        return;
    {
        // All or nothing: an error is shown by the guard and changes nothing.
        MaintenanceProgress progress(QStringLiteral("数据初始化"), QStringLiteral("正在进行数据初始化……"));
        // The block ends the progress dialog and its ticker before the success box appears. A
        // throw leaves the function, so there is no success box and the program does not end.
        ledger::initialiseData(*DM1->ADOConnection1, progress.steps());
    }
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
    // Two confirmations, yes/no and then OK/Cancel. Refusing either one clears nothing.
    if (!platform::askYesNo(QStringLiteral("确实进行积分手动清零？"), QStringLiteral("清零询问"), m_main))
        return;
    if (!platform::askOkCancel(
            QStringLiteral("确实进行积分手动清零？该操作将使全部会员的积分变为0，该操作不可恢复！请谨慎操作！"),
            QStringLiteral("清零提示"), m_main))
        return;
    {
        MaintenanceProgress progress(QStringLiteral("积分手动清零"), QStringLiteral("正在清零积分……"));
        // No progress callback is passed, so the dialog shows no steps. Its ticker still keeps it
        // painted.
        ledger::clearPoints(*DM1->ADOConnection1);
    }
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
