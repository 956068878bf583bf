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
// the new file. So a log is replayed only into a file it fits, judged by what
// SQLite itself keeps in the log and in the file's first page, never by where
// the file lies: a copy of the shop's folder, or a disk that comes back under
// another device number, keeps its log and every sale in it.
//  - The log's page size is the file's, and the file is in WAL mode.
//  - The program records beside the database, whenever the log starts over
//    (new salts) or the file's header changes, the log's salts and the file's
//    100-byte header, and the header the file is left with when it closes the
//    file last. A checkpoint writes into the file only pages of the log, so
//    while the log is the one recorded, the file's header is the recorded one
//    or that of a page 1 the log commits.
//  - A log the program never saw (another program started it over later)
//    began on the whole file: the file's header is that of a page 1 the log
//    commits, or the file is the one its first page 1 was written on top of,
//    of the shop recorded or of that page 1. A connection writes page 1 with
//    one more than the change counter of the page 1 it last read from the
//    file or the log, and keeps that count while it holds the page in its
//    cache: a writer that stays open (the gateway, the program) commits many
//    page 1s with one counter, checkpoints them and starts the log over with
//    the same counter again. So the log's first page 1 carries the file's
//    counter or one more. Without a page 1 in the log the file must be of the
//    shop recorded (the application id every page 1 carries, random per
//    shop) and no older than the record (counters never go down).
// Without a record (a first start) nothing speaks against a log: SQLite
// replays it, as it always has.
//
// What no check can tell: an older copy of the same file whose change counter
// is the one the log began on, or one less where the log's first page 1
// carries the begin counter itself, is to the log the file it began on; so is,
// for a log without a page 1, any copy whose counter is no older than the
// record. The header's other fields do not help: a writer's own commits
// change them under one counter.
namespace data {

struct LogOwner {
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

// A refusal of the file (moved or replaced, cut, rewritten, a damaged page),
// kept beside the database at `databasePath` (owner-only, synced) so that the
// next start checks the file before anything is written to it. `kind` names
// the refusal; rememberedRefusal() gives it back, or nothing when none is
// kept. Written without opening the database file; false when it could not be.
bool rememberRefusal(const QString &databasePath, const QByteArray &kind);
QByteArray rememberedRefusal(const QString &databasePath);
bool forgetRefusal(const QString &databasePath);

// After the program closed its connection to the database at `databasePath`:
// when no log is left beside it (the connection folded it in as the last one
// to close), the record takes the file's header as it now stands (and no
// log's salts), so that an older copy put in its place later is told apart.
void recordClosedFile(const QString &databasePath);

// Run at start-up, before the database at `databasePath` is opened. A log that
// a running program has open beside this very file is left to SQLite. A log
// left behind (its program killed, or the file replaced under it) and written
// for another file is moved aside, with its shared-memory file, under names
// carrying `now`, so that SQLite never replays it; the database file itself is
// not touched. Returns what the operator is told (empty when the log stays);
// throws DbError when such a log cannot be moved (the file must not be opened).
QString setAsideStrangerLog(const QString &databasePath, const QDateTime &now);

} // namespace data
