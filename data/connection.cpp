#include "data/connection.h"

#include "data/dberror.h"
#include "data/dbpassword.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace data {

namespace {
QString errorText(const QSqlError &e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}
} // namespace

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::open(const QString &path, const QString &password, QString *why)
{
    auto fail = [&](const QString &reason) {
        if (why)
            *why = reason;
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
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return fail(errorText(db.lastError()));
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
    return true;
}

void Connection::close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    m_inTransaction = false;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

int Connection::exec(const QString &sql, const QVariantList &values)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    QSqlQuery q(database());
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

void Connection::beginTransaction()
{
    if (m_inTransaction)
        throw DbError(QStringLiteral("已有一个事务在进行中"));
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
}

void Connection::commit()
{
    if (!m_inTransaction)
        throw DbError(QStringLiteral("没有进行中的事务"));
    exec(QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void Connection::rollback() noexcept
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!isOpen())
        return;
    QSqlQuery q(database());
    q.exec(QStringLiteral("ROLLBACK"));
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
        // A failed COMMIT leaves the transaction open: undo it here.
        m_conn.rollback();
        m_done = true;
        throw;
    }
    m_done = true;
}

} // namespace data
