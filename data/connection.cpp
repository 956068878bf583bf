#include "data/connection.h"

#include "data/bulkio.h"
#include "data/dberror.h"
#include "data/dbpassword.h"
#include "data/schema.h"
#include "data/statements.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}

// Whether closing the connection may checkpoint its log into the file.
void allowCheckpointOnClose(sqlite3 *h, bool allow)
{
    if (h)
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, allow ? 0 : 1, nullptr);
}

quint32 be32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

enum class FileState { Whole, Short, Unreadable };

// The file on disk against its own header: a database file holds at least
// the pages its header counts (the header is rewritten when a checkpoint
// grows the file, so a short file is one that was cut).
FileState fileState(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileState::Unreadable;
    unsigned char h[100];
    struct stat st {};
    const bool read = ::pread(fd, h, sizeof h, 0) == ssize_t(sizeof h) && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!read || std::memcmp(h, "SQLite format 3", 16) != 0)
        return FileState::Short;
    quint64 pageSize = quint64(h[16]) << 8 | h[17];
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = be32(h + 28);
    // The page count is valid only when written with the change counter.
    if (pages > 0 && be32(h + 24) == be32(h + 92) && quint64(st.st_size) < pages * pageSize)
        return FileState::Short;
    return FileState::Whole;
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

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

sqlite3 *Connection::handle() const
{
    if (!isOpen())
        return nullptr;
    const QVariant v = database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

bool Connection::open(const QString &path, const QString &password, QString *why)
{
    auto fail = [&](const QString &reason) {
        if (why)
            *why = reason;
        // Nothing of a refused file's log goes into it on closing.
        allowCheckpointOnClose(handle(), false);
        close();
        return false;
    };
    close();
    // Never create the file: a missing database is a connection failure.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("数据库文件不存在"));
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // mode=rw: SQLite must not create a file that vanished after the check.
    // The VFS lets a backup or restore copy in large reads and writes.
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + QStringLiteral("?mode=rw&vfs=") + QString::fromLatin1(bulkio::vfsName()));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return fail(errorText(db.lastError()));
    allowCheckpointOnClose(handle(), false);
    {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return fail(errorText(probe.lastError()));
        // A statement left open holds a read transaction: the journal mode
        // of a file not yet in WAL mode could not be changed below.
        probe.finish();
        QSqlQuery verifier(db);
        if (!verifier.exec(QStringLiteral("SELECT value FROM dbinfo WHERE key = 'password'")) || !verifier.next())
            return fail(QStringLiteral("不是本系统的数据库"));
        const QString stored = verifier.value(0).toString();
        verifier.finish();
        if (!databasePasswordMatches(stored, password))
            return fail(QStringLiteral("数据库密码不正确"));
        QSqlQuery pragma(db);
        for (const char *p : {"PRAGMA journal_mode=WAL", "PRAGMA busy_timeout=5000", "PRAGMA synchronous=FULL",
                              "PRAGMA foreign_keys=OFF"}) {
            if (!pragma.exec(QString::fromLatin1(p)))
                return fail(errorText(pragma.lastError()));
            pragma.finish();
        }
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_password = password;
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return fail(QStringLiteral("数据库文件不存在"));
    m_device = st.st_dev;
    m_inode = st.st_ino;
    try {
        if (schemaNeedsUpgrade(db)) {
            Transaction t(*this);
            upgradeSchema(db);
            t.commit();
            clearStatements();
        }
    } catch (const DbError &e) {
        return fail(e.text());
    }
    allowCheckpointOnClose(handle(), true);
    return true;
}

void Connection::close()
{
    // Every statement goes with the handle, leased ones too: Qt's driver
    // cannot close a handle that still has one.
    m_statements->clear(true);
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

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

void Connection::refuseFile(const QString &why)
{
    rollback();
    throw DbError(why);
}

void Connection::checkFile()
{
    sqlite3 *h = handle();
    if (!h)
        throw DbError(QStringLiteral("数据库没有连接"));
    int moved = 0;
    sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_path);
    if (moved || ::stat(path.constData(), &st) != 0 || quint64(st.st_dev) != m_device
        || quint64(st.st_ino) != m_inode)
        refuseFile(QStringLiteral("数据库文件已被移走或替换，不能保存！请退出软件，检查数据库文件后重新启动。"));
    // Another program's checkpoint may be growing the file just now: a short
    // file is only believed when it stays short.
    FileState state = fileState(path);
    for (int i = 0; i < 10 && state != FileState::Whole; ++i) {
        QThread::msleep(20);
        state = fileState(path);
    }
    if (state != FileState::Whole) {
        // Nothing more goes into a damaged file, not even at closing.
        allowCheckpointOnClose(h, false);
        refuseFile(QStringLiteral("数据库文件已被截断或损坏，不能保存！请退出软件，检查数据库文件后重新启动。"));
    }
}

void Connection::beginTransaction()
{
    if (inTransaction())
        throw DbError(QStringLiteral("已有一个事务在进行中"));
    // The file is checked once, inside the transaction.
    run(QStringLiteral("BEGIN IMMEDIATE"), {}, false);
    checkFile();
}

void Connection::commit()
{
    if (!inTransaction())
        throw DbError(QStringLiteral("没有进行中的事务"));
    exec(QStringLiteral("COMMIT"));
}

bool Connection::reopen() noexcept
{
    const QString path = m_path;
    const QString password = m_password;
    try {
        close();
        return open(path, password);
    } catch (...) {
        return false;
    }
}

void Connection::rollback() noexcept
{
    sqlite3 *h = handle();
    if (!h || sqlite3_get_autocommit(h))
        return;
    {
        QSqlQuery q(database());
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
    }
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
