#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Which database file a write-ahead log ("-wal") belongs to.
//
// SQLite replays a log it finds beside a database into that database, whatever
// file the log was written for. When the file was replaced while a program had
// it open (renamed over, or copied over in place) and that program was then
// killed, the old file's log sits beside the new file, and replaying it damages
// the new file. So a log is replayed only into the file it was written on top
// of, judged by what SQLite itself keeps in the log and in the file's first
// page:
//  - the log's page size is the file's;
//  - the program records beside the database, whenever the log starts over
//    (new salts) or the file's header changes, the file it has open (device,
//    inode), the log's salts and the file's 100-byte header. A checkpoint
//    writes into the file only pages of the log, so while the log is the one
//    recorded, the file is the one recorded and its header is the recorded one
//    or that of a page 1 in the log;
//  - a log the program never saw (another program started it over later) is
//    checked against the file's change counter: a commit that writes page 1
//    into the log sets it to one more than the counter of the page 1 it read,
//    and a log starts over only on a file that holds all of the old one, so
//    the file's counter lies between the log's first page 1 less one and its
//    last; and the file must be the one recorded.
// Without a record (a first start) nothing speaks against a log: SQLite
// replays it, as it always has.
namespace data {

struct LogOwner {
    quint64 device = 0;
    quint64 inode = 0;
    // The log's salts; 0 and 0 while the file has no log yet.
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    // The first 100 bytes of the file itself (not of the log).
    QByteArray header;
    bool operator==(const LogOwner &) const = default;
};

// The record kept beside the database at `databasePath` (owner-only, replaced
// whole). The connection writes it when it opens the file and after a commit
// that finds the log started over or the file's header changed; false when it
// could not be written.
bool writeLogOwner(const QString &databasePath, const LogOwner &owner);

// Run at start-up, before the database at `databasePath` is opened. A log that
// a running program has open beside this very file is left to SQLite. A log
// left behind (its program killed, or the file replaced under it) and written
// for another file is moved aside, with its shared-memory file, under names
// carrying `now`, so that SQLite never replays it; the database file itself is
// not touched. Returns what the operator is told (empty when the log stays);
// throws DbError when such a log cannot be moved (the file must not be opened).
QString setAsideStrangerLog(const QString &databasePath, const QDateTime &now);

} // namespace data
