#pragma once
#include "platform/error.h"

struct sqlite3;

namespace data {

// A statement the database refused, or a value that could not be converted;
// carries the text the operator sees.
class DbError : public platform::Error {
public:
    using platform::Error::Error;
};

// The database file itself is refused (moved, replaced, cut, damaged,
// rewritten under the running program, or made by a newer version): no retry
// succeeds until the file is put right.
class FileRefused : public DbError {
public:
    using DbError::DbError;
};

// What SQLite reported (a result code and SQLite's own text) as the shop reads
// it: for the troubles of a disk or a file that a shop can act on (a full
// disk, a disk error, a read-only file or folder, a file another program holds
// locked, a damaged file) a Chinese sentence followed by SQLite's text; any
// other report as SQLite words it.
QString sqliteMessage(int code, const QString &sqliteText);
// The last report of a connection.
QString sqliteMessage(sqlite3 *db);
// A result code with SQLite's text for it.
QString sqliteMessage(int code);
// The same for a failed system call on a file of the program (its errno).
QString systemMessage(int error);
// The sentence alone for such a code, empty for any other.
QString sqliteTrouble(int code);

} // namespace data
