#pragma once
#include <QString>
#include <QVariant>

struct sqlite3;

// Another program's connection to a database file, beside the program's own
// (the SMS gateway, an older or newer program, a tool): plain SQLite with
// none of the program's checks. Values bind and read through the data
// module, so they read as they do everywhere in the program.
class OtherConnection {
public:
    enum Mode { ReadWrite, ReadOnly, Create };
    explicit OtherConnection(const QString &path, Mode mode = ReadWrite, int busyTimeoutMs = 5000);
    ~OtherConnection();
    OtherConnection(const OtherConnection &) = delete;
    OtherConnection &operator=(const OtherConnection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // Runs one statement to its end; false when SQLite refused it (a lock
    // another connection holds, say).
    bool exec(const QString &sql, const QVariantList &values = {});
    // The first row's first value; invalid when there is no row or the
    // statement failed.
    QVariant value(const QString &sql, const QVariantList &values = {});
    void close();

private:
    sqlite3 *m_db = nullptr;
};
