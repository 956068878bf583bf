#include "data/bulkio.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace data::bulkio {

namespace {

// SQLite's unix VFS moves at most 128 KiB per call.
constexpr int kBufferBytes = 64 * 1024;
// A copy's written pages are handed to the disk in runs this long: one call
// per 64 KiB costs the copying thread more than the writing it starts.
constexpr sqlite3_int64 kWritebackBytes = 8 * 1024 * 1024;
// A read this far past the previous one still counts as sequential: the
// checkpoint reads a log's pages and skips each frame's header.
constexpr sqlite3_int64 kSequentialGap = 64 * 1024;

sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;
// By the version of the file methods of the VFS underneath (1 to 3).
sqlite3_io_methods g_methods[4];

struct File {
    sqlite3_file base; // first: SQLite sees a File as its sqlite3_file
    sqlite3_file *real = nullptr;
    bool isWal = false;
    bool bulk = false;
    // A log's frames arrive two writes each (header, page), a commit's one
    // after the other: they go out as one write at the commit's sync.
    bool gather = false;
    File *wal = nullptr;   // a main database file's log, while both are open
    File *owner = nullptr; // the main database file of a log

    std::unique_ptr<char[]> writes;
    sqlite3_int64 writeStart = 0;
    int writeLength = 0;

    std::unique_ptr<char[]> reads;
    sqlite3_int64 readStart = 0;
    int readLength = 0;
    sqlite3_int64 lastReadEnd = -1;

    // Written in bulk mode, not yet handed to the disk.
    sqlite3_int64 writebackStart = -1;
    sqlite3_int64 writebackEnd = 0;
    int writebackFd = -1;
};

constexpr int kFileBytes = int((sizeof(File) + 15) / 16 * 16);

File *asFile(sqlite3_file *f) { return reinterpret_cast<File *>(f); }

bool ours(sqlite3_file *f)
{
    if (!f || !f->pMethods)
        return false;
    for (const sqlite3_io_methods &m : g_methods)
        if (f->pMethods == &m)
            return true;
    return false;
}

// The descriptor of the last write this thread made through SQLite's unix
// VFS, caught at its pwrite: SQLite does not give it out.
using Pwrite = ssize_t (*)(int, const void *, size_t, off_t);
Pwrite g_pwrite = nullptr;
thread_local int t_lastWriteFd = -1;

ssize_t catchingPwrite(int fd, const void *buf, size_t n, off_t offset)
{
    t_lastWriteFd = fd;
    return g_pwrite(fd, buf, n, offset);
}

// Starts writing the pages of the pending run to the disk now, beside the
// rest of the copy, instead of all of them at the sync that ends it.
void startWriteback(File *f)
{
#ifdef SYNC_FILE_RANGE_WRITE
    if (f->writebackStart >= 0 && f->writebackFd >= 0)
        ::sync_file_range(f->writebackFd, f->writebackStart, f->writebackEnd - f->writebackStart,
                          SYNC_FILE_RANGE_WRITE);
#endif
    f->writebackStart = -1;
}

int flushWrites(File *f)
{
    if (f->writeLength == 0)
        return SQLITE_OK;
    const int n = f->writeLength;
    const sqlite3_int64 start = f->writeStart;
    f->writeLength = 0;
    t_lastWriteFd = -1;
    const int rc = f->real->pMethods->xWrite(f->real, f->writes.get(), n, start);
    if (rc != SQLITE_OK || !f->bulk || t_lastWriteFd < 0)
        return rc;
    if (f->writebackStart >= 0 && (start != f->writebackEnd || t_lastWriteFd != f->writebackFd))
        startWriteback(f);
    if (f->writebackStart < 0) {
        f->writebackStart = start;
        f->writebackFd = t_lastWriteFd;
    }
    f->writebackEnd = start + n;
    if (f->writebackEnd - f->writebackStart >= kWritebackBytes)
        startWriteback(f);
    return rc;
}

void dropReads(File *f)
{
    f->readLength = 0;
    f->lastReadEnd = -1;
}

// Before anything another connection could observe: the buffered writes go
// out, the read-ahead is forgotten. A main database file settles its log too
// (the log's locks are taken on the main file).
int settle(File *f)
{
    int rc = flushWrites(f);
    dropReads(f);
    if (f->wal) {
        const int walRc = flushWrites(f->wal);
        dropReads(f->wal);
        if (rc == SQLITE_OK)
            rc = walRc;
    }
    return rc;
}

void leaveBulk(File *f)
{
    startWriteback(f);
    f->bulk = false;
    if (!f->gather)
        f->writes.reset();
    f->reads.reset();
    f->writeLength = 0;
    dropReads(f);
}

int xClose(sqlite3_file *file)
{
    File *f = asFile(file);
    settle(f);
    if (f->owner)
        f->owner->wal = nullptr;
    if (f->wal)
        f->wal->owner = nullptr;
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    f->~File();
    file->pMethods = nullptr;
    return rc;
}

int xRead(sqlite3_file *file, void *buf, int amount, sqlite3_int64 offset)
{
    File *f = asFile(file);
    sqlite3_file *r = f->real;
    if (const int rc = flushWrites(f); rc != SQLITE_OK)
        return rc;
    if (!f->bulk)
        return r->pMethods->xRead(r, buf, amount, offset);
    if (f->readLength > 0 && offset >= f->readStart && offset + amount <= f->readStart + f->readLength) {
        std::memcpy(buf, f->reads.get() + (offset - f->readStart), size_t(amount));
        f->lastReadEnd = offset + amount;
        return SQLITE_OK;
    }
    const bool sequential = f->lastReadEnd >= 0 && offset >= f->lastReadEnd && offset - f->lastReadEnd <= kSequentialGap;
    f->lastReadEnd = offset + amount;
    f->readLength = 0;
    sqlite3_int64 size = 0;
    if (!sequential || amount >= kBufferBytes || r->pMethods->xFileSize(r, &size) != SQLITE_OK)
        return r->pMethods->xRead(r, buf, amount, offset);
    const int n = int(std::min<sqlite3_int64>(kBufferBytes, size - offset));
    if (n < amount)
        return r->pMethods->xRead(r, buf, amount, offset);
    if (!f->reads)
        f->reads.reset(new char[kBufferBytes]);
    if (r->pMethods->xRead(r, f->reads.get(), n, offset) != SQLITE_OK)
        return r->pMethods->xRead(r, buf, amount, offset);
    f->readStart = offset;
    f->readLength = n;
    std::memcpy(buf, f->reads.get(), size_t(amount));
    return SQLITE_OK;
}

int xWrite(sqlite3_file *file, const void *buf, int amount, sqlite3_int64 offset)
{
    File *f = asFile(file);
    sqlite3_file *r = f->real;
    if (!f->bulk && !f->gather)
        return r->pMethods->xWrite(r, buf, amount, offset);
    dropReads(f);
    if (f->writeLength > 0 && offset == f->writeStart + f->writeLength
        && f->writeLength + amount <= kBufferBytes) {
        std::memcpy(f->writes.get() + f->writeLength, buf, size_t(amount));
        f->writeLength += amount;
        return SQLITE_OK;
    }
    if (const int rc = flushWrites(f); rc != SQLITE_OK)
        return rc;
    if (amount >= kBufferBytes)
        return r->pMethods->xWrite(r, buf, amount, offset);
    if (!f->writes)
        f->writes.reset(new char[kBufferBytes]);
    std::memcpy(f->writes.get(), buf, size_t(amount));
    f->writeStart = offset;
    f->writeLength = amount;
    return SQLITE_OK;
}

// The call passed on to the file underneath once the buffers are settled;
// a failed write of what was buffered fails the call.
template <typename... Params, typename... Args>
int settledCall(sqlite3_file *file, int (*sqlite3_io_methods::*method)(sqlite3_file *, Params...), Args... args)
{
    File *f = asFile(file);
    if (const int rc = settle(f); rc != SQLITE_OK)
        return rc;
    return (f->real->pMethods->*method)(f->real, args...);
}

int xTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return settledCall(file, &sqlite3_io_methods::xTruncate, size);
}

int xSync(sqlite3_file *file, int flags)
{
    return settledCall(file, &sqlite3_io_methods::xSync, flags);
}

int xFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    File *f = asFile(file);
    if (const int rc = flushWrites(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}

int xLock(sqlite3_file *file, int lock)
{
    return settledCall(file, &sqlite3_io_methods::xLock, lock);
}

int xUnlock(sqlite3_file *file, int lock)
{
    File *f = asFile(file);
    // Released whatever the writes did: a failed write fails the sync first.
    settle(f);
    return f->real->pMethods->xUnlock(f->real, lock);
}

int xCheckReservedLock(sqlite3_file *file, int *out)
{
    File *f = asFile(file);
    return f->real->pMethods->xCheckReservedLock(f->real, out);
}

int xFileControl(sqlite3_file *file, int op, void *arg)
{
    return settledCall(file, &sqlite3_io_methods::xFileControl, op, arg);
}

int xSectorSize(sqlite3_file *file)
{
    File *f = asFile(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int xDeviceCharacteristics(sqlite3_file *file)
{
    File *f = asFile(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}

int xShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    return settledCall(file, &sqlite3_io_methods::xShmMap, region, size, extend, out);
}

int xShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    File *f = asFile(file);
    const int rc = settle(f);
    if (rc != SQLITE_OK && !(flags & SQLITE_SHM_UNLOCK))
        return rc;
    return f->real->pMethods->xShmLock(f->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file *file)
{
    File *f = asFile(file);
    settle(f);
    f->real->pMethods->xShmBarrier(f->real);
}

int xShmUnmap(sqlite3_file *file, int deleteFlag)
{
    File *f = asFile(file);
    settle(f);
    return f->real->pMethods->xShmUnmap(f->real, deleteFlag);
}

int xFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    File *f = asFile(file);
    // A mapped page would bypass the buffers.
    if (f->bulk) {
        *out = nullptr;
        return settle(f);
    }
    return f->real->pMethods->xFetch(f->real, offset, amount, out);
}

int xUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *p)
{
    File *f = asFile(file);
    return f->real->pMethods->xUnfetch(f->real, offset, p);
}

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    File *f = new (file) File;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kFileBytes);
    f->real->pMethods = nullptr;
    f->isWal = (flags & SQLITE_OPEN_WAL) != 0;
    f->gather = f->isWal;
    const int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        f->~File();
        file->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // A log's gathered frames must reach it before its database's shared
    // memory says they exist: the main file settles its log.
    if (f->isWal && name) {
        if (sqlite3_file *main = sqlite3_database_file_object(name); ours(main) && !asFile(main)->wal) {
            f->owner = asFile(main);
            f->owner->wal = f;
            f->bulk = f->owner->bulk;
        }
    }
    file->pMethods = &g_methods[std::clamp(f->real->pMethods->iVersion, 1, 3)];
    return SQLITE_OK;
}

void registerVfs()
{
    g_base = sqlite3_vfs_find(nullptr);
    // Every call but xOpen goes to the VFS underneath as it is.
    g_vfs = *g_base;
    g_vfs.pNext = nullptr;
    g_vfs.szOsFile = kFileBytes + g_base->szOsFile;
    g_vfs.zName = "huiyuan-bulk";
    g_vfs.xOpen = xOpen;
    for (int v = 1; v <= 3; ++v) {
        sqlite3_io_methods &m = g_methods[v];
        m = {};
        m.iVersion = v;
        m.xClose = xClose;
        m.xRead = xRead;
        m.xWrite = xWrite;
        m.xTruncate = xTruncate;
        m.xSync = xSync;
        m.xFileSize = xFileSize;
        m.xLock = xLock;
        m.xUnlock = xUnlock;
        m.xCheckReservedLock = xCheckReservedLock;
        m.xFileControl = xFileControl;
        m.xSectorSize = xSectorSize;
        m.xDeviceCharacteristics = xDeviceCharacteristics;
        if (v >= 2) {
            m.xShmMap = xShmMap;
            m.xShmLock = xShmLock;
            m.xShmBarrier = xShmBarrier;
            m.xShmUnmap = xShmUnmap;
        }
        if (v >= 3) {
            m.xFetch = xFetch;
            m.xUnfetch = xUnfetch;
        }
    }
    // The same call under both names that the unix VFS may use.
    for (const char *name : {"pwrite", "pwrite64"}) {
        if (sqlite3_syscall_ptr p = g_base->xGetSystemCall ? g_base->xGetSystemCall(g_base, name) : nullptr) {
            if (!g_pwrite)
                g_pwrite = reinterpret_cast<Pwrite>(p);
            if (reinterpret_cast<Pwrite>(p) == g_pwrite)
                g_base->xSetSystemCall(g_base, name, reinterpret_cast<sqlite3_syscall_ptr>(catchingPwrite));
        }
    }
    sqlite3_vfs_register(&g_vfs, 0);
}

} // namespace

const char *vfsName()
{
    static std::once_flag once;
    std::call_once(once, registerVfs);
    return g_vfs.zName;
}

int setBulk(sqlite3 *db, bool on)
{
    sqlite3_file *main = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &main) != SQLITE_OK || !ours(main))
        return SQLITE_OK;
    sqlite3_mutex_enter(sqlite3_db_mutex(db));
    File *m = asFile(main);
    int rc = SQLITE_OK;
    if (on) {
        m->bulk = true;
        if (m->wal)
            m->wal->bulk = true;
    } else {
        rc = settle(m);
        if (m->wal)
            leaveBulk(m->wal);
        leaveBulk(m);
    }
    sqlite3_mutex_leave(sqlite3_db_mutex(db));
    return rc;
}

} // namespace data::bulkio
