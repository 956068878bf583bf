#include "data/connection.h"

#include "data/dberror.h"
#include "data/dbpassword.h"
#include "data/schema.h"
#include "data/statements.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

namespace data {

namespace {

const QString kMoved = QStringLiteral("数据库文件已被移走或替换，不能保存！请退出软件，检查数据库文件后重新启动。");
const QString kDamaged =
    QStringLiteral("数据库文件已被截断或损坏，不能保存！请用“数据恢复”换上一份完好的备份。");
const QString kRewritten = QStringLiteral(
    "数据库文件在软件运行时被改写了（例如被复制了一份备份文件），不能保存！请退出软件，检查数据库文件后重新启动。"
    "用备份恢复数据请使用“数据恢复”。");

// The refusals remembered beside the file, by the names they are kept under.
struct Remembered {
    const char *kind;
    const QString &text;
};
const Remembered kRemembered[] = {{"moved", kMoved}, {"damaged", kDamaged}, {"rewritten", kRewritten}};

QByteArray kindOf(const QString &refusal)
{
    for (const Remembered &r : kRemembered)
        if (r.text == refusal)
            return r.kind;
    return {};
}

QString textOf(const QByteArray &kind)
{
    for (const Remembered &r : kRemembered)
        if (kind == r.kind)
            return r.text;
    return kDamaged;
}

QString tooNew(int version)
{
    return QStringLiteral("数据库文件是新版本的软件建立的（数据库版本 %1，本软件只认识到版本 %2），本软件不能使用它！"
                          "请使用新版本的软件。")
        .arg(version)
        .arg(schemaVersion());
}

constexpr int kFileHeader = 100;

// Whether closing the connection may checkpoint its log into the file.
void allowCheckpointOnClose(sqlite3 *h, bool allow)
{
    if (h)
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, allow ? 0 : 1, nullptr);
}

quint32 be32(const QByteArray &b, int at) { return qFromBigEndian<quint32>(b.constData() + at); }

// `n` bytes at `offset` of a file SQLite has open, read through SQLite's own
// file object: a descriptor of our own would, on closing, drop every lock
// SQLite holds on the file. Empty when the file is shorter.
QByteArray readThroughSqlite(sqlite3 *h, int op, int n, qint64 offset)
{
    sqlite3_file *f = nullptr;
    if (sqlite3_file_control(h, "main", op, &f) != SQLITE_OK || !f || !f->pMethods)
        return {};
    QByteArray out(n, '\0');
    sqlite3_mutex_enter(sqlite3_db_mutex(h));
    const bool read = f->pMethods->xRead(f, out.data(), n, offset) == SQLITE_OK;
    sqlite3_mutex_leave(sqlite3_db_mutex(h));
    return read ? out : QByteArray();
}

qint64 fileSize(sqlite3 *h)
{
    sqlite3_file *f = nullptr;
    sqlite3_int64 size = -1;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return -1;
    sqlite3_mutex_enter(sqlite3_db_mutex(h));
    if (f->pMethods->xFileSize(f, &size) != SQLITE_OK)
        size = -1;
    sqlite3_mutex_leave(sqlite3_db_mutex(h));
    return size;
}

bool isDatabaseHeader(const QByteArray &h)
{
    return h.size() == kFileHeader && h.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

int pageSizeOf(const QByteArray &h)
{
    const int size = int(quint8(h[16])) << 8 | quint8(h[17]);
    return size == 1 ? 65536 : size;
}

// The file holds at least the pages its header counts. The count is valid only
// when written with the change counter; a checkpoint rewrites it as it grows
// the file, so outside a checkpoint a shorter file is a cut one.
bool holdsItsPages(const QByteArray &header, qint64 size)
{
    if (!isDatabaseHeader(header))
        return false;
    const quint64 pages = be32(header, 28);
    return pages == 0 || be32(header, 24) != be32(header, 92) || pages * quint64(pageSizeOf(header)) <= quint64(size);
}

// Every page as the file and the log hold it now: pages SQLite keeps in its
// cache would pass for a file cut under it.
bool passesQuickCheck(sqlite3 *h)
{
    sqlite3_db_release_memory(h);
    sqlite3_stmt *s = nullptr;
    bool ok = sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK
              && sqlite3_step(s) == SQLITE_ROW
              && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") == 0;
    ok = ok && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
}

// Statements that change the schema: the cached ones may no longer fit it.
bool changesSchema(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(create|drop|alter)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

Connection::Connection(QString name)
    : m_name(std::move(name)), m_statements(std::make_unique<StatementCache>(kCachedStatements))
{
}

Connection::~Connection() { close(); }

sqlite3 *Connection::handle() const { return m_handle; }

bool Connection::open(const QString &path, const QString &password, QString *why)
{
    // A new start: the file is judged afresh.
    m_refusal.clear();
    m_statements->takeDamage();
    return openFile(path, password, why);
}

bool Connection::openFile(const QString &path, const QString &password, QString *why)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A log that was there belongs to another program (or to this one's last
    // run) and holds its commits: it stays as it is.
    const bool logWasThere = QFileInfo::exists(absolute + QStringLiteral("-wal"));
    m_openProblem.clear();
    auto fail = [&](const QString &reason, bool fileRefused = false) {
        if (why)
            *why = reason;
        if (fileRefused)
            m_refusal = reason;
        // Nothing of another program's log goes into a refused file on
        // closing. A log this connection made holds nothing: SQLite removes
        // it, with its index, when no other program has the file open.
        allowCheckpointOnClose(handle(), !logWasThere);
        close();
        return false;
    };
    // What SQLite reported, in the shop's words when it is a trouble of the
    // disk or the file.
    auto failInSqlite = [&](const QString &text) {
        if (!sqliteTrouble(m_handle ? sqlite3_errcode(m_handle) : SQLITE_CANTOPEN).isEmpty())
            m_openProblem = text;
        return fail(text);
    };
    close();
    // Never create the file: a missing database is a connection failure.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("数据库文件不存在"));
    // Without SQLITE_OPEN_CREATE SQLite never makes a file that vanished after
    // the check. SQLite's own VFS as it is: nothing between the file and SQLite.
    const int opened = sqlite3_open_v2(QFile::encodeName(absolute).constData(), &m_handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE,
                                       nullptr);
    if (opened != SQLITE_OK) {
        const QString text = m_handle ? sqliteMessage(m_handle) : sqliteMessage(opened);
        if (!sqliteTrouble(opened).isEmpty())
            m_openProblem = text;
        sqlite3_close(m_handle);
        m_handle = nullptr;
        return fail(text);
    }
    sqlite3_extended_result_codes(m_handle, 1);
    sqlite3_busy_timeout(m_handle, 5000);
    allowCheckpointOnClose(m_handle, false);
    // A refusal of an earlier run stays until the file passes the check,
    // made before anything is written to it. Each statement here is given
    // back at once: one left open holds a read transaction, and the journal
    // mode of a file not yet in WAL mode could not be changed below.
    const QByteArray remembered = rememberedRefusal(absolute);
    auto single = [&](const char *sql) {
        Statement st(*this, QString::fromLatin1(sql), Statement::Once);
        return st.next() ? st.value(0) : QVariant();
    };
    try {
        single("SELECT count(*) FROM sqlite_master");
    } catch (const DbError &e) {
        return failInSqlite(e.text());
    }
    QVariant stored;
    try {
        stored = single("SELECT value FROM dbinfo WHERE key = 'password'");
    } catch (const DbError &) {
    }
    if (!stored.isValid())
        return fail(QStringLiteral("不是本系统的数据库"));
    if (!databasePasswordMatches(stored.toString(), password))
        return fail(QStringLiteral("数据库密码不正确"));
    try {
        // A newer program's file may hold what this one would break.
        const int fileVersion = single("PRAGMA user_version").toInt();
        if (fileVersion > schemaVersion())
            return fail(tooNew(fileVersion), true);
        // "Moved or replaced" speaks of the last run's file: the file the path
        // names now and that fails the check is a damaged one, which
        // 数据恢复 mends.
        if (!remembered.isEmpty() && m_refusal.isEmpty() && !passesQuickCheck(m_handle))
            m_refusal = remembered == kindOf(kMoved) ? kDamaged : textOf(remembered);
        for (const char *p : {"PRAGMA journal_mode=WAL", "PRAGMA busy_timeout=5000", "PRAGMA synchronous=FULL",
                              "PRAGMA foreign_keys=OFF"}) {
            // A refused file keeps its journal mode: switching writes page 1.
            if (!m_refusal.isEmpty() && qstrcmp(p, "PRAGMA journal_mode=WAL") == 0)
                continue;
            single(p);
        }
        m_pageSize = single("PRAGMA page_size").toInt();
    } catch (const DbError &e) {
        return failInSqlite(e.text());
    }
    m_path = absolute;
    m_nativePath = QFile::encodeName(m_path);
    m_password = password;
    // The file SQLite opened is the one the path names now: the path names the
    // same file before and after SQLite compares it with its own. Each save
    // then compares the path with that file's device and inode alone (an open
    // file keeps its inode number to itself).
    int moved = 0;
    struct stat before {}, after {};
    if (::stat(m_nativePath.constData(), &before) != 0)
        return fail(QStringLiteral("数据库文件不存在"));
    sqlite3_file_control(handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    if (moved || ::stat(m_nativePath.constData(), &after) != 0 || before.st_dev != after.st_dev
        || before.st_ino != after.st_ino)
        return fail(QStringLiteral("数据库文件不存在"));
    m_device = after.st_dev;
    m_inode = after.st_ino;
    m_changeCounter = 0;
    m_checkpointWanted = false;
    m_logOwner = {};
    if (m_refusal.isEmpty())
        m_refusal = judgeFile();
    if (!m_refusal.isEmpty()) {
        // Open for reading and for 数据恢复, which mends the file; nothing
        // else is written to it, not even at closing.
        rememberRefusal(m_path, kindOf(m_refusal));
        m_checkpointWanted = false;
        if (why)
            *why = m_refusal;
        return true;
    }
    if (!remembered.isEmpty())
        forgetRefusal(m_path);
    // The checkpoint that a killed program left unfinished.
    if (m_checkpointWanted)
        sqlite3_wal_checkpoint_v2(handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    m_checkpointWanted = false;
    try {
        if (schemaNeedsUpgrade(*this)) {
            Transaction t(*this);
            upgradeSchema(*this);
            t.commit();
            clearStatements();
        }
    } catch (const DbError &e) {
        m_openProblem = e.text();
        return fail(e.text());
    }
    allowCheckpointOnClose(handle(), true);
    afterCommit();
    return true;
}

void Connection::close()
{
    // Every statement goes with the handle, leased ones too: SQLite closes
    // (and checkpoints the log) only a handle that has none left.
    m_statements->clear(true);
    if (m_handle && sqlite3_close(m_handle) != SQLITE_OK) {
        qWarning("data: the database connection still had statements at closing: %s", sqlite3_errmsg(m_handle));
        sqlite3_close_v2(m_handle);
    }
    m_handle = nullptr;
    // The record follows the file to the end of the connection that kept it.
    if (!m_logOwner.header.isEmpty() && m_refusal.isEmpty())
        recordClosedFile(m_path);
    m_logOwner = {};
}

bool Connection::isOpen() const { return m_handle != nullptr; }

bool Connection::inTransaction() const
{
    sqlite3 *h = handle();
    return h && !sqlite3_get_autocommit(h);
}

int Connection::exec(const QString &sql, const QVariantList &values) { return run(sql, values, true); }

int Connection::run(const QString &sql, const QVariantList &values, bool checked)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    if (changesSchema(sql)) {
        clearStatements();
        Statement st(*this, sql, Statement::Once);
        st.bind(values);
        if (checked)
            checkBeforeWriting(st);
        return st.run();
    }
    Statement st(*this, sql);
    st.bind(values);
    if (checked)
        checkBeforeWriting(st);
    return st.run();
}

int Connection::exec(Statement &st)
{
    checkBeforeWriting(st);
    return st.run();
}

// A save made outside a transaction (a settings window's UPDATE) must not go
// into a file that is no longer the database, just as a transaction's would not.
void Connection::checkBeforeWriting(const Statement &st)
{
    sqlite3 *h = handle();
    if (!st.writes() || !h || !sqlite3_get_autocommit(h))
        return;
    checkFile();
}

void Connection::clearStatements() { m_statements->clear(); }
int Connection::cachedStatements() const { return m_statements->kept(); }
quint64 Connection::statementsPrepared() const { return m_statements->prepared(); }

// The file as SQLite's own file object sees it; the refusal's text, or empty.
QString Connection::judgeFile()
{
    sqlite3 *h = handle();
    // The header first, then the size: a checkpoint writes the header's page
    // count before the pages, so the size is read after the count it must hold.
    QByteArray header = readThroughSqlite(h, SQLITE_FCNTL_FILE_POINTER, kFileHeader, 0);
    qint64 size = 0;
    if (!namesOpenFile(&size))
        return kMoved;
    // Rewritten in place (a backup copied over the running program's file):
    // the header no longer fits the file SQLite has open. In WAL mode SQLite
    // changes the header only by a checkpoint, which keeps the page size and
    // the log's mark and never lowers the change counter.
    auto rewritten = [&](const QByteArray &header) {
        return isDatabaseHeader(header)
               && (pageSizeOf(header) != m_pageSize || header[18] != 2 || header[19] != 2
                   || be32(header, 24) < m_changeCounter);
    };
    if (rewritten(header))
        return kRewritten;
    // Another program's checkpoint may be growing the file just now: a short
    // file is only believed when it stays short.
    for (int i = 0; i < 10 && !holdsItsPages(header, size); ++i) {
        QThread::msleep(20);
        header = readThroughSqlite(h, SQLITE_FCNTL_FILE_POINTER, kFileHeader, 0);
        if (rewritten(header))
            return kRewritten;
        size = fileSize(h);
    }
    if (!holdsItsPages(header, size)) {
        // A checkpoint killed midway leaves the file shorter than its header
        // says while the log still holds the pages: SQLite reads them from
        // the log, and finishing the checkpoint mends the file.
        if (!passesQuickCheck(h))
            return kDamaged;
        m_checkpointWanted = true;
    }
    if (isDatabaseHeader(header))
        m_changeCounter = std::max(m_changeCounter, be32(header, 24));
    return {};
}

// The path still names the file SQLite has open (compared at opening): one
// stat of the path says so, and gives that file's size.
bool Connection::namesOpenFile(qint64 *size) const
{
    struct stat st {};
    if (::stat(m_nativePath.constData(), &st) != 0 || quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode)
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

// A refusal stays for the run and is remembered beside the file for the next
// start.
void Connection::noteRefusal(const QString &why)
{
    if (m_refusal == why)
        return;
    m_refusal = why;
    rememberRefusal(m_path, kindOf(why));
}

void Connection::refuseFile(const QString &why, bool sealed)
{
    noteRefusal(why);
    // Nothing more goes into a damaged or rewritten file, not even at closing.
    // A moved or replaced one is still SQLite's own file: its log may go into
    // it when the program ends.
    if (sealed)
        allowCheckpointOnClose(handle(), false);
    rollback();
    throw FileRefused(why);
}

void Connection::checkFile()
{
    sqlite3 *h = handle();
    if (!h)
        throw DbError(QStringLiteral("数据库没有连接"));
    noteDamage();
    if (!m_refusal.isEmpty())
        refuseFile(m_refusal, m_refusal != kMoved);
    if (const QString refused = judgeFile(); !refused.isEmpty())
        refuseFile(refused, refused != kMoved);
}

// SQLite itself found the file damaged (a statement that begins or ends a
// transaction reads its first page): no later save goes into it.
void Connection::refuseIfDamaged()
{
    sqlite3 *h = handle();
    const int code = h ? sqlite3_errcode(h) & 0xff : SQLITE_OK;
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        refuseFile(kDamaged, true);
}

void Connection::checkRestoreTarget()
{
    if (!handle())
        throw DbError(QStringLiteral("数据库没有连接"));
    noteDamage();
    if (m_refusal == kMoved || !namesOpenFile())
        refuseFile(kMoved, false);
    if (m_refusal.isEmpty()) {
        if (const QString refused = judgeFile(); !refused.isEmpty()) {
            noteRefusal(refused);
            allowCheckpointOnClose(handle(), false);
        }
    }
}

void Connection::restored()
{
    m_refusal.clear();
    forgetRefusal(m_path);
    // The restored header counts on from what SQLite read of the old one.
    m_changeCounter = 0;
    allowCheckpointOnClose(handle(), true);
}

void Connection::beginTransaction()
{
    if (inTransaction())
        throw DbError(QStringLiteral("已有一个事务在进行中"));
    if (!m_refusal.isEmpty())
        checkFile();
    try {
        run(QStringLiteral("BEGIN IMMEDIATE"), {}, false);
    } catch (const DbError &) {
        refuseIfDamaged();
        throw;
    }
    // The file is checked once, inside the transaction.
    checkFile();
}

void Connection::commit()
{
    if (!inTransaction())
        throw DbError(QStringLiteral("没有进行中的事务"));
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        refuseIfDamaged();
        throw;
    }
    afterCommit();
}

// After a commit: an unfinished checkpoint is finished, and the record of the
// file the log is written for follows a log started over or a header changed.
void Connection::afterCommit()
{
    sqlite3 *h = handle();
    if (!h)
        return;
    if (m_checkpointWanted)
        sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    m_checkpointWanted = false;
    LogOwner owner;
    const QByteArray log = readThroughSqlite(h, SQLITE_FCNTL_JOURNAL_POINTER, 32, 0);
    if (log.size() == 32) {
        owner.salt1 = be32(log, 16);
        owner.salt2 = be32(log, 20);
    }
    owner.header = readThroughSqlite(h, SQLITE_FCNTL_FILE_POINTER, kFileHeader, 0);
    if (owner != m_logOwner && writeLogOwner(m_path, owner))
        m_logOwner = owner;
}

bool Connection::reopen() noexcept
{
    const QString path = m_path;
    const QString password = m_password;
    try {
        close();
        // A refusal outlives the reopening.
        return openFile(path, password, nullptr);
    } catch (...) {
        return false;
    }
}

// A statement that SQLite found reading a damaged page failed its save; the
// file stays refused, as one the checks found damaged.
void Connection::noteDamage()
{
    if (m_statements->takeDamage() && m_refusal.isEmpty()) {
        noteRefusal(kDamaged);
        allowCheckpointOnClose(handle(), false);
    }
}

void Connection::rollback() noexcept
{
    noteDamage();
    sqlite3 *h = handle();
    if (!h || sqlite3_get_autocommit(h))
        return;
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(h))
        return;
    // Still inside the transaction: its write lock would keep the gateway and
    // every later save out until a restart. Closing ends it.
    reopen();
}

Transaction::Transaction(Connection &c) : m_conn(c) { m_conn.beginTransaction(); }

Transaction::~Transaction()
{
    if (!m_done)
        m_conn.rollback();
}

void Transaction::commit()
{
    try {
        m_conn.commit();
    } catch (...) {
        // A failed COMMIT may leave the transaction open: undo it here.
        m_conn.rollback();
        m_done = true;
        throw;
    }
    m_done = true;
}

} // namespace data
