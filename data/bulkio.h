#pragma once

struct sqlite3;

// Large sequential copies (backups, restores, the checkpoint after a restore)
// through SQLite move one page per read and per write: a quarter of a million
// system calls each way for a shop's database. Files opened through this VFS
// (a thin layer over SQLite's own) can be put in bulk mode for such a copy:
// sequential reads are served from a read-ahead buffer and contiguous writes
// are gathered into large ones. Every buffered write reaches the file before
// SQLite syncs it, reads it, asks its size, or takes or releases a lock (the
// moments another connection could look at it); read-ahead is dropped at the
// same moments. Outside bulk mode every call goes straight through, except
// that a write-ahead log's writes are gathered the same way: a commit's
// frames, two writes each, reach the file as one write at the commit's sync.
namespace data::bulkio {

// The VFS name for a "vfs=" URI parameter; registered on the first call.
const char *vfsName();

// Bulk mode on or off for `db`'s main database file and, when it is open, its
// write-ahead log. Turning it off writes out what is buffered and returns
// SQLite's result code of that. Files of another VFS are left alone.
int setBulk(sqlite3 *db, bool on);

// Bulk mode for the span of a scope; turned off at its end.
class Scope {
public:
    explicit Scope(sqlite3 *db) : m_db(db) { setBulk(m_db, true); }
    ~Scope()
    {
        if (m_db)
            setBulk(m_db, false);
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    // Ends bulk mode now; SQLite's result code of the last writes.
    int end()
    {
        const int rc = setBulk(m_db, false);
        m_db = nullptr;
        return rc;
    }

private:
    sqlite3 *m_db;
};

} // namespace data::bulkio
