#pragma once
#include "data/dberror.h"

#include <QString>
#include <QStringList>
#include <functional>

// Backups and restores through SQLite's online backup API on the program's
// own connection: never a copy of the live file, never a file swapped under
// the SMS gateway.
namespace data {

class Connection;

// Pages copied so far, of how many (0 while not known).
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// A file chosen for a restore that is not a whole backup of this program's
// database with the current database password.
class BackupRefused : public DbError {
public:
    using DbError::DbError;
};

// A backup made by a newer version of the program (a newer schema): its text
// says so.
class BackupTooNew : public BackupRefused {
public:
    using BackupRefused::BackupRefused;
};

// Writes one consistent copy of the live database to `target`: into an
// owner-only temporary file beside it, synced, then renamed over `target`.
// Rows other programs commit meanwhile go on into the database, not into the
// copy. Throws DbError on failure (FileRefused while the connection refuses
// its file); `target` is then as it was.
void backupDatabase(Connection &c, const QString &target, const CopyProgress &progress = {});

// Checks a file chosen for a restore without writing to it: it must open
// with `password` and pass quick_check. Throws BackupRefused.
void checkBackupFile(const QString &source, const QString &password);

// Checks `source`, then writes it into the live database in one transaction
// of `c`. A second program connected to the database sees the restored data
// and keeps writing into it. A backup of another page size is first copied
// into the database's own (a database in WAL mode keeps its page size). Throws
// BackupRefused for a file that is not ours (BackupTooNew for a newer
// program's), FileRefused when the path no longer names the file the
// connection has open, and DbError for other failures; the database is then
// as it was. A file refused as cut, rewritten or damaged is restored into, and
// a restore that commits ends its refusal (the one remembered beside it too).
void restoreDatabase(Connection &c, const QString &source, const QString &password,
                     const CopyProgress &progress = {});

// Removes the temporary files of backups that never finished (a killed
// program): those listed beside the database at `databasePath`, and any in
// `folders`. Run at start-up, before the database is opened.
void removeUnfinishedCopies(const QString &databasePath, const QStringList &folders);

} // namespace data
