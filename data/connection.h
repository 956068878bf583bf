#pragma once
#include "data/logowner.h"

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;

namespace data {

class Statement;
class StatementCache;

// The program's one connection to the database file (ADOConnection1).
class Connection {
public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing database file of this program, checking the database
    // password against the verifier kept in the file, and brings a file of an
    // older schema up to date. False on any failure (missing file, not a
    // database, not ours, wrong password, a newer schema); `why` says which.
    // A file that fails here is never written to, and keeps beside it only the
    // log files it had before. A file refused for damage opens (refusal()).
    bool open(const QString &path, const QString &password, QString *why = nullptr);
    void close();
    bool isOpen() const;
    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    // SQLite's own handle of the open connection (null when closed).
    sqlite3 *handle() const;

    // Write transactions begin IMMEDIATE, so a save that reads first and writes
    // later waits for the SMS gateway's write lock instead of failing midway.
    // Each begins by checking that the file is still the one opened.
    void beginTransaction();
    void commit();
    // A rollback that fails would keep the write lock: the connection is then
    // closed and opened again.
    void rollback() noexcept;
    // Follows SQLite's own state, so a transaction SQLite ended itself (or
    // one left open by a failed rollback) is seen as it is.
    bool inTransaction() const;

    // Throws FileRefused when the database file is no longer the one opened
    // (moved or replaced), was rewritten under the running program, or is cut
    // short or damaged. The file is judged as SQLite sees it: a header that
    // counts more pages than the file holds is damage only when SQLite cannot
    // read every page (quick_check), since an unfinished checkpoint leaves
    // just that while the log still holds the pages. A refusal stays for the
    // run and is remembered beside the file: the next open() runs quick_check
    // before anything is written and refuses the file again until it passes.
    void checkFile();
    // Why the file was refused, in the operator's words; empty while it is not.
    // A file refused at opening (one an earlier run refused and that still
    // fails quick_check, or one cut short) is open all the same, for reading
    // and for a restore; nothing else is written to it.
    const QString &refusal() const { return m_refusal; }
    // Why the last open() failed, when SQLite reported a trouble of the disk
    // or the file (full, read-only, a disk error, locked, damaged) or the
    // upgrade failed: in the shop's words, then SQLite's. Empty otherwise.
    const QString &openProblem() const { return m_openProblem; }

    // Before a restore writes every page into the file: throws FileRefused
    // when the path no longer names the file SQLite has open. A file refused
    // as cut, rewritten or damaged is restored into: that mends it.
    void checkRestoreTarget();
    // A restore has committed every page: the file is whole again and its
    // refusal, here and beside the file, is over.
    void restored();

    // Runs one statement with positional values; returns the rows changed.
    // A statement that writes outside a transaction first checks the file,
    // as beginTransaction does.
    int exec(const QString &sql, const QVariantList &values = {});

    // Runs a leased statement, its values bound, to its end; returns the rows
    // changed. One that writes outside a transaction first checks the file.
    int exec(Statement &st);

    // Prepared statements, leased by their text (data/statements.h): the most
    // recently used ones up to this many are kept. Closing, reopening and a
    // change of the schema empty the cache.
    static constexpr int kCachedStatements = 64;
    StatementCache &statements() { return *m_statements; }
    void clearStatements();
    int cachedStatements() const;
    // Statements prepared since the connection object was made (tests, benchmarks).
    quint64 statementsPrepared() const;

private:
    int run(const QString &sql, const QVariantList &values, bool checked);
    void checkBeforeWriting(const Statement &st);
    bool openFile(const QString &path, const QString &password, QString *why);
    QString judgeFile();
    bool namesOpenFile(qint64 *size = nullptr) const;
    void noteRefusal(const QString &why);
    [[noreturn]] void refuseFile(const QString &why, bool sealed);
    void refuseIfDamaged();
    void noteDamage();
    void afterCommit();
    bool reopen() noexcept;

    QString m_name;
    QString m_path;
    QByteArray m_nativePath; // m_path as the file system spells it
    QString m_password;
    // The file SQLite has open, as the path named it at opening (within a run
    // only: a copy of the folder is the same database under another inode).
    quint64 m_device = 0;
    quint64 m_inode = 0;
    int m_pageSize = 0;
    // The highest change counter seen in the file's header: it only rises.
    quint32 m_changeCounter = 0;
    QString m_refusal;
    QString m_openProblem;
    // The file was short of its header's pages while the log held them (an
    // unfinished checkpoint): the next commit finishes the checkpoint.
    bool m_checkpointWanted = false;
    LogOwner m_logOwner;

    std::unique_ptr<StatementCache> m_statements;
    sqlite3 *m_handle = nullptr; // while open
};

// RAII transaction: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_conn;
    bool m_done = false;
};

} // namespace data
