#include "data/backup.h"

#include "data/connection.h"
#include "data/copytarget.h"
#include "data/dbpassword.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <cerrno>
#include <future>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

// Pages per backup step: large enough that the steps cost nothing, small
// enough that the progress bar moves.
constexpr int kPagesPerStep = 2048;

const QString kUnfinishedSuffix = QStringLiteral(".unfinished");

struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

void run(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(sqliteMessage(db));
}

// Every connection the program opens syncs fully at its commits: a copy's own
// file gets its one sync at the end of the copy.
int openHandle(Handle &h, const QByteArray &name, int flags, const char *vfs = nullptr)
{
    const int rc = sqlite3_open_v2(name.constData(), &h.db, flags, vfs);
    if (rc == SQLITE_OK)
        sqlite3_exec(h.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return rc;
}

// Names of the temporary files a backup may have left, listed beside the database.
QString registryOf(const QString &databasePath) { return databasePath + QStringLiteral(".unfinished-copies"); }

QStringList readRegistry(const QString &registry)
{
    QFile f(registry);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void writeRegistry(const QString &registry, const QStringList &paths)
{
    if (paths.isEmpty()) {
        QFile::remove(registry);
        return;
    }
    QFile f(registry);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(registry, f.errorString()));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write((paths.join(u'\n') + u'\n').toUtf8());
}

// An owner-only empty file beside `target`, listed first so that a kill at
// any moment leaves nothing that the next start does not find.
class Unfinished {
public:
    Unfinished(const QString &databasePath, const QString &target) : m_registry(registryOf(databasePath))
    {
        const QFileInfo fi(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = fi.absolutePath() + u'/' + fi.fileName() + u'.'
                                 + QString::number(QRandomGenerator::global()->generate() % 1000000) + kUnfinishedSuffix;
            if (QFileInfo::exists(name))
                continue;
            QStringList listed = readRegistry(m_registry);
            listed << name;
            writeRegistry(m_registry, listed);
            const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                const int err = errno;
                forget(name);
                if (err == EEXIST)
                    continue;
                throw DbError(QStringLiteral("无法创建 %1：%2").arg(name, systemMessage(err)));
            }
            ::close(fd);
            m_path = name;
            return;
        }
        throw DbError(QStringLiteral("无法创建临时文件"));
    }
    ~Unfinished()
    {
        if (m_path.isEmpty())
            return;
        if (!m_kept)
            QFile::remove(m_path);
        try {
            forget(m_path);
        } catch (const DbError &) {
        }
    }
    const QString &path() const { return m_path; }
    void kept() { m_kept = true; }

private:
    void forget(const QString &name)
    {
        QStringList listed = readRegistry(m_registry);
        listed.removeAll(name);
        writeRegistry(m_registry, listed);
    }

    QString m_registry;
    QString m_path;
    bool m_kept = false;
};

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(path, systemMessage(err)));
    }
    ::close(fd);
}

void renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(systemMessage(errno));
    // The new name must survive a power cut as well as the content.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The copy keeps the live file's header, which marks it for a write-ahead
// log: a backup is a plain file that opens read-only without one.
void markRollbackJournal(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw DbError(systemMessage(errno));
    unsigned char versions[2];
    bool ok = ::pread(fd, versions, 2, 18) == 2;
    if (ok && (versions[0] == 2 || versions[1] == 2)) {
        const unsigned char legacy[2] = {1, 1};
        ok = ::pwrite(fd, legacy, 2, 18) == 2;
    }
    ::close(fd);
    if (!ok)
        throw DbError(QStringLiteral("无法写入 %1").arg(path));
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Steps a backup to its end. Every step reports the pages done.
void copyPages(sqlite3_backup *b, sqlite3 *errorsOf, const CopyProgress &progress)
{
    for (;;) {
        const int rc = sqlite3_backup_step(b, kPagesPerStep);
        if (rc == SQLITE_DONE)
            break;
        // Busy too: the busy handler has already waited for another program.
        if (rc != SQLITE_OK) {
            sqlite3_backup_finish(b);
            throw DbError(sqliteMessage(rc));
        }
        if (progress) {
            const int total = sqlite3_backup_pagecount(b);
            progress(total - sqlite3_backup_remaining(b), total);
        }
    }
    if (sqlite3_backup_finish(b) != SQLITE_OK)
        throw DbError(sqliteMessage(errorsOf));
}

QByteArray uriOf(const QString &path, const char *parameters)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + parameters;
}

// The chosen file opened read-only, never written (immutable: no lock, no
// log files made beside it).
void openSource(Handle &h, const QString &source)
{
    if (openHandle(h, uriOf(source, "?mode=ro&immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) != SQLITE_OK)
        throw BackupRefused(sqliteMessage(h.db));
}

bool single(sqlite3 *db, const char *sql, QString *out)
{
    sqlite3_stmt *s = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
    if (ok && out)
        *out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return ok;
}

struct Candidate {
    QString verifier; // of its database password
    int pageSize = 0;
};

// A database of this program, of a schema this program knows.
Candidate openCandidate(Handle &h, const QString &source)
{
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("文件不存在：%1").arg(source));
    openSource(h, source);
    if (!single(h.db, "SELECT count(*) FROM sqlite_master", nullptr))
        throw BackupRefused(QStringLiteral("不是数据库文件"));
    Candidate chosen;
    if (!single(h.db, "SELECT value FROM dbinfo WHERE key = 'password'", &chosen.verifier))
        throw BackupRefused(QStringLiteral("不是本系统的数据库"));
    QString version, pageSize;
    if (!single(h.db, "PRAGMA user_version", &version) || !single(h.db, "PRAGMA page_size", &pageSize))
        throw BackupRefused(sqliteMessage(h.db));
    if (version.toInt() > schemaVersion())
        throw BackupTooNew(
            QStringLiteral("所选备份是新版本的软件做的（数据库版本 %1，本软件只认识到版本 %2），本软件不能用它恢复！"
                           "请使用新版本的软件。")
                .arg(version)
                .arg(schemaVersion()));
    chosen.pageSize = pageSize.toInt();
    return chosen;
}

const QString kWrongPassword = QStringLiteral("数据库密码不正确");
const QString kDamaged = QStringLiteral("备份文件已损坏");

// Every page of the file read and its structure checked; given up (false)
// once `stop` is set.
bool passesQuickCheck(const QString &source, const std::atomic<bool> *stop)
{
    Handle h;
    try {
        openSource(h, source);
    } catch (const BackupRefused &) {
        return false;
    }
    if (stop)
        sqlite3_progress_handler(
            h.db, 10000, [](void *p) { return static_cast<const std::atomic<bool> *>(p)->load() ? 1 : 0; },
            const_cast<std::atomic<bool> *>(stop));
    QString verdict;
    return single(h.db, "PRAGMA quick_check", &verdict) && verdict == QStringLiteral("ok");
}

// A check running beside the copy.
class Verdict {
public:
    explicit Verdict(std::future<bool> f) : m_future(std::move(f)) {}
    ~Verdict()
    {
        if (m_future.valid())
            m_future.wait();
    }
    Verdict(const Verdict &) = delete;
    Verdict &operator=(const Verdict &) = delete;
    // Whether it failed; without `wait`, false while it is still running.
    bool refused(bool wait)
    {
        if (!m_passed && (wait || m_future.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            m_passed = m_future.get();
        return m_passed && !*m_passed;
    }

private:
    std::future<bool> m_future;
    std::optional<bool> m_passed;
};

} // namespace

void backupDatabase(Connection &c, const QString &target, const CopyProgress &progress)
{
    sqlite3 *live = c.handle();
    if (!live)
        throw DbError(QStringLiteral("数据库没有连接"));
    if (c.inTransaction())
        throw DbError(QStringLiteral("已有一个事务在进行中"));
    // A copy of a file refused as cut or rewritten would replace a good
    // backup of the same name (the exit backup's) with a damaged one.
    if (!c.refusal().isEmpty())
        throw FileRefused(c.refusal());
    Unfinished tmp(c.path(), target);
    {
        Handle copy;
        if (openHandle(copy, QFile::encodeName(tmp.path()), SQLITE_OPEN_READWRITE, copytarget::vfsName())
            != SQLITE_OK)
            throw DbError(sqliteMessage(copy.db));
        // A throw-away file until it is whole: no journal; the commit at the
        // end of the copy writes out and syncs every page, and fails the copy
        // when any of them could not be written.
        run(copy.db, "PRAGMA journal_mode=OFF");
        run(copy.db, "PRAGMA locking_mode=EXCLUSIVE");
        // One read transaction over the whole copy: the copy is one moment
        // of the database, and the gateway's commits meanwhile do not make
        // the backup start over.
        run(live, "BEGIN");
        try {
            run(live, "SELECT count(*) FROM sqlite_master");
            sqlite3_backup *b = sqlite3_backup_init(copy.db, "main", live, "main");
            if (!b)
                throw DbError(sqliteMessage(copy.db));
            copyPages(b, copy.db, progress);
        } catch (...) {
            sqlite3_exec(live, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_exec(live, "COMMIT", nullptr, nullptr, nullptr);
        if (sqlite3_close(copy.db) != SQLITE_OK)
            throw DbError(sqliteMessage(copy.db));
        copy.db = nullptr;
    }
    markRollbackJournal(tmp.path());
    syncFile(tmp.path());
    renameOver(tmp.path(), target);
    tmp.kept();
}

void checkBackupFile(const QString &source, const QString &password)
{
    Handle h;
    if (!databasePasswordMatches(openCandidate(h, source).verifier, password))
        throw BackupRefused(kWrongPassword);
    if (!passesQuickCheck(source, nullptr))
        throw BackupRefused(kDamaged);
}

namespace {

// The chosen file, copied through SQLite into pages of `pageSize`: its pages
// first as they are (a file of the program's own, in rollback-journal mode),
// then rebuilt by VACUUM INTO, which writes the page size asked for.
void copyInPageSize(const QString &source, const QString &target, const QString &databasePath, int pageSize)
{
    Unfinished pages(databasePath, databasePath);
    {
        Handle from, to;
        openSource(from, source);
        if (openHandle(to, QFile::encodeName(pages.path()), SQLITE_OPEN_READWRITE, copytarget::vfsName())
            != SQLITE_OK)
            throw DbError(sqliteMessage(to.db));
        run(to.db, "PRAGMA journal_mode=OFF");
        sqlite3_backup *b = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!b)
            throw DbError(sqliteMessage(to.db));
        try {
            copyPages(b, to.db, {});
        } catch (const DbError &) {
            throw BackupRefused(kDamaged);
        }
    }
    markRollbackJournal(pages.path());
    Handle h;
    if (openHandle(h, uriOf(pages.path(), "?mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) != SQLITE_OK)
        throw DbError(sqliteMessage(h.db));
    run(h.db, QStringLiteral("PRAGMA page_size = %1").arg(pageSize).toLatin1().constData());
    sqlite3_stmt *vacuum = nullptr;
    if (sqlite3_prepare_v2(h.db, "VACUUM INTO ?", -1, &vacuum, nullptr) != SQLITE_OK)
        throw DbError(sqliteMessage(h.db));
    const QByteArray name = QFile::encodeName(target);
    sqlite3_bind_text(vacuum, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    // A page it cannot read is a damaged file.
    if (rc != SQLITE_DONE)
        throw BackupRefused(kDamaged);
}

} // namespace

void restoreDatabase(Connection &c, const QString &chosen, const QString &password, const CopyProgress &progress)
{
    sqlite3 *live = c.handle();
    if (!live)
        throw DbError(QStringLiteral("数据库没有连接"));
    if (c.inTransaction())
        throw DbError(QStringLiteral("已有一个事务在进行中"));
    // The live database itself holds what it holds already.
    if (sameFile(chosen, c.path()))
        return;
    // The restored file brings its own schema: no statement prepared
    // against the old one is kept, whatever the outcome.
    c.clearStatements();
    struct Forget {
        Connection &c;
        ~Forget() { c.clearStatements(); }
    } forget{c};
    Handle h;
    const Candidate candidate = openCandidate(h, chosen);
    // Nothing goes into a file that is no longer the database; a file
    // refused as damaged or rewritten is what a restore mends.
    c.checkRestoreTarget();
    QString livePageSize;
    if (!single(live, "PRAGMA page_size", &livePageSize))
        throw DbError(sqliteMessage(live));
    // SQLite copies pages as they are into a database in WAL mode, whose page
    // size cannot change while another program shares it: a backup of another
    // page size is restored from a copy in the database's own.
    QString source = chosen;
    std::optional<Unfinished> converted;
    if (candidate.pageSize != livePageSize.toInt()) {
        if (progress)
            progress(0, 0);
        // The chosen file itself is checked first, as for any restore (the
        // copy rebuilds its indexes).
        if (!databasePasswordMatches(candidate.verifier, password))
            throw BackupRefused(kWrongPassword);
        if (!passesQuickCheck(chosen, nullptr))
            throw BackupRefused(kDamaged);
        sqlite3_close_v2(h.db);
        h.db = nullptr;
        // Owner-only and empty: VACUUM INTO writes into an empty file.
        converted.emplace(c.path(), c.path());
        copyInPageSize(chosen, converted->path(), c.path(), livePageSize.toInt());
        source = converted->path();
        openSource(h, source);
    }
    const QString stored = candidate.verifier;
    // The password's verifier (a deliberately slow hash) and the check of
    // every page run beside the copy; the copy's last step, which commits
    // it, waits for both verdicts. A refusal known earlier ends the copy.
    std::atomic<bool> stop{false};
    Verdict passwordMatches{std::async(std::launch::async, databasePasswordMatches, stored, password)};
    Verdict whole{std::async(std::launch::async, passesQuickCheck, source, &stop)};
    // A copy that ends early does not wait for the whole check.
    struct Stop {
        std::atomic<bool> &stop;
        ~Stop() { stop = true; }
    } stopAtEnd{stop};
    auto refusal = [&](bool wait) -> QString {
        if (passwordMatches.refused(wait))
            return kWrongPassword;
        if (whole.refused(wait))
            return kDamaged;
        return {};
    };
    // Every page in one write transaction of the live connection: the
    // gateway waits for it, then goes on in the restored database.
    sqlite3_backup *b = sqlite3_backup_init(live, "main", h.db, "main");
    if (!b)
        throw DbError(sqliteMessage(live));
    // One page first to learn the count; the last page waits (a file of
    // ours has at least two: the schema and the password's verifier).
    int rc = sqlite3_backup_step(b, 1);
    int pages = 0;
    for (;;) {
        if (rc != SQLITE_OK) {
            sqlite3_backup_finish(b);
            // A page that cannot be read is most likely a damaged file.
            if (const QString why = refusal(true); !why.isEmpty())
                throw BackupRefused(why);
            throw DbError(sqliteMessage(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc));
        }
        if (const QString why = refusal(false); !why.isEmpty()) {
            sqlite3_backup_finish(b);
            throw BackupRefused(why);
        }
        const int total = sqlite3_backup_pagecount(b);
        const int remaining = sqlite3_backup_remaining(b);
        pages = total;
        if (progress)
            progress(total - remaining, total);
        if (remaining <= 1)
            break;
        rc = sqlite3_backup_step(b, std::min(kPagesPerStep, remaining - 1));
    }
    if (const QString why = refusal(true); !why.isEmpty()) {
        // Unfinished: the copy's transaction is rolled back.
        sqlite3_backup_finish(b);
        throw BackupRefused(why);
    }
    const int last = sqlite3_backup_step(b, -1);
    const int finished = sqlite3_backup_finish(b);
    if (last != SQLITE_DONE || finished != SQLITE_OK)
        throw DbError(sqliteMessage(last != SQLITE_DONE ? last : finished));
    c.restored();
    // Every page is in: the checkpoint follows.
    if (progress)
        progress(pages, pages);
    // Fold the restored pages into the file now; when another program holds
    // a read open the log keeps them, committed, until a later checkpoint.
    sqlite3_exec(live, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

void removeUnfinishedCopies(const QString &databasePath, const QStringList &folders)
{
    const QString registry = registryOf(databasePath);
    for (const QString &path : readRegistry(registry))
        if (path.endsWith(kUnfinishedSuffix))
            QFile::remove(path);
    QFile::remove(registry);
    for (const QString &folder : folders) {
        QDir dir(folder);
        // Also the copies of older versions, named <file>.XXXXXX.tmp.
        for (const QString &name : dir.entryList({QStringLiteral("*") + kUnfinishedSuffix,
                                                  QStringLiteral("*.??????.tmp")},
                                                 QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
}

} // namespace data
