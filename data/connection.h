#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace data {

// The program's one connection to the database file (ADOConnection1).
class Connection {
public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing database file of this program, checking the database
    // password against the verifier kept in the file. False on any failure
    // (missing file, not a database, not ours, wrong password); `why` says which.
    bool open(const QString &path, const QString &password, QString *why = nullptr);
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    const QString &name() const { return m_name; }

    // Write transactions begin IMMEDIATE, so a save that reads first and writes
    // later waits for the SMS gateway's write lock instead of failing midway.
    void beginTransaction();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return m_inTransaction; }

    // Runs one statement with positional values; returns the rows changed.
    int exec(const QString &sql, const QVariantList &values = {});

private:
    QString m_name;
    bool m_inTransaction = false;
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
