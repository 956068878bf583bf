/*
 * Registers a SQLite VFS that copies the default one and replaces only the main database file's
 * I/O; every other file SQLite opens goes to the default VFS. Writes that follow each other are
 * gathered in a 1 MiB buffer and written with pwrite, and written ranges are handed to the kernel
 * for writeback in runs of up to 8 MiB, so the closing fsync has less left to do. A read,
 * truncate, size query, sync or close first writes out the gathered bytes, so each sees the file
 * as SQLite wrote it. vfsName registers the VFS once per process and returns the name to open
 * with.
 */
#include "data/copytarget.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data::copytarget {

namespace {

// Pages gathered per write.
constexpr int kBufferBytes = 1 << 20;
// Written pages are handed to the disk in runs this long, so that the final
// sync finds most of them written already.
constexpr sqlite3_int64 kWritebackBytes = 8 << 20;

sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// xOpen builds a File in place inside the storage SQLite gives for each file; xClose destroys it.
// The buffer holds the file's bytes from start to start + length.
struct File {
    sqlite3_file base; // first: SQLite sees a File as its sqlite3_file
    int fd = -1;
    std::unique_ptr<char[]> buffer;
    sqlite3_int64 start = 0; // of the gathered bytes
    int length = 0;
    // -1 means no run is waiting to be handed to the disk.
    sqlite3_int64 writtenFrom = -1; // the run not yet handed to the disk
    sqlite3_int64 writtenTo = 0;
    int error = SQLITE_OK; // once a write failed, every later call fails
};

File *asFile(sqlite3_file *f) { return reinterpret_cast<File *>(f); }

// Loops until every byte is written, as pwrite may write only part of them and is retried when
// interrupted.
bool writeAll(int fd, const char *p, sqlite3_int64 n, sqlite3_int64 offset)
{
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, p, size_t(n), off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // Nothing written and no error: no room left.
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        p += done;
        n -= done;
        offset += done;
    }
    return true;
}

void startWriteback(File *f)
{
    if (f->writtenFrom >= 0)
        ::sync_file_range(f->fd, f->writtenFrom, f->writtenTo - f->writtenFrom, SYNC_FILE_RANGE_WRITE);
    f->writtenFrom = -1;
}

int writeOut(File *f, const char *p, sqlite3_int64 n, sqlite3_int64 offset)
{
    if (f->error != SQLITE_OK)
        return f->error;
    // A full disk or quota becomes SQLITE_FULL and any other failure a write error; kept in
    // f->error, so later calls fail the same way.
    if (!writeAll(f->fd, p, n, offset))
        return f->error = errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    // A write that does not continue the waiting run hands that run over first, so each run is one
    // range: after 0 to 4096, a write at 8192 hands over 0 to 4096 and starts a new run at 8192.
    if (f->writtenFrom >= 0 && offset != f->writtenTo)
        startWriteback(f);
    if (f->writtenFrom < 0)
        f->writtenFrom = offset;
    f->writtenTo = offset + n;
    if (f->writtenTo - f->writtenFrom >= kWritebackBytes)
        startWriteback(f);
    return SQLITE_OK;
}

int flush(File *f)
{
    // With nothing gathered it returns any earlier failure, so that failure still reaches the
    // caller.
    if (f->length == 0)
        return f->error;
    const int n = f->length;
    // Emptied before writing, so the gathered bytes are written at most once.
    f->length = 0;
    return writeOut(f, f->buffer.get(), n, f->start);
}

int xClose(sqlite3_file *file)
{
    File *f = asFile(file);
    // Gathered bytes are written before the descriptor closes; pMethods is then cleared with the
    // destroyed File.
    flush(f);
    ::close(f->fd);
    f->~File();
    file->pMethods = nullptr;
    return SQLITE_OK;
}

int xRead(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    File *f = asFile(file);
    // Written out first so the read sees bytes still held in the buffer.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    char *p = static_cast<char *>(out);
    int got = 0;
    while (got < amount) {
        const ssize_t n = ::pread(f->fd, p + got, size_t(amount - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        got += int(n);
    }
    if (got < amount) {
        // SQLite expects the missing part zeroed.
        std::memset(p + got, 0, size_t(amount - got));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int xWrite(sqlite3_file *file, const void *in, int amount, sqlite3_int64 offset)
{
    File *f = asFile(file);
    if (f->error != SQLITE_OK)
        return f->error;
    // Gathers only a write that directly continues the buffer and still fits: 4096-byte pages
    // written at 0, 4096, 8192 and on fill one buffer of 256 pages.
    if (f->length > 0 && offset == f->start + f->length && f->length + amount <= kBufferBytes) {
        std::memcpy(f->buffer.get() + f->length, in, size_t(amount));
        f->length += amount;
        return SQLITE_OK;
    }
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    // A write as large as the buffer goes straight to the file.
    if (amount >= kBufferBytes)
        return writeOut(f, static_cast<const char *>(in), amount, offset);
    std::memcpy(f->buffer.get(), in, size_t(amount));
    f->start = offset;
    f->length = amount;
    return SQLITE_OK;
}

int xTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    File *f = asFile(file);
    // Written out before cutting, so gathered bytes past the new size do not reach the file after
    // it.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return ::ftruncate(f->fd, off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int xSync(sqlite3_file *file, int)
{
    File *f = asFile(file);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    startWriteback(f);
    // A failed fsync is kept, so every later call fails too.
    return ::fsync(f->fd) == 0 ? SQLITE_OK : (f->error = SQLITE_IOERR_FSYNC);
}

int xFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    File *f = asFile(file);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    struct stat st {};
    if (::fstat(f->fd, &st) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = st.st_size;
    return SQLITE_OK;
}

// No other program opens the file: the locks are SQLite's own bookkeeping.
int xLock(sqlite3_file *, int) { return SQLITE_OK; }
int xUnlock(sqlite3_file *, int) { return SQLITE_OK; }
int xCheckReservedLock(sqlite3_file *, int *out)
{
    *out = 0;
    return SQLITE_OK;
}
int xFileControl(sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; }
int xSectorSize(sqlite3_file *) { return 4096; }
int xDeviceCharacteristics(sqlite3_file *) { return 0; }

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // Anything but the copy itself (a temporary file SQLite wants) goes to
    // SQLite's own VFS.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name)
        return g_base->xOpen(g_base, name, file, flags, outFlags);
    // Cleared before anything can fail, so SQLite does not call xClose for a failed open.
    file->pMethods = nullptr;
    // Creates the file if missing, readable and writable by its owner only; existing contents are
    // not cut.
    const int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return SQLITE_CANTOPEN;
    File *f = new (file) File;
    f->fd = fd;
    f->buffer = std::make_unique<char[]>(kBufferBytes);
    if (outFlags)
        *outFlags = flags;
    file->pMethods = &g_methods;
    return SQLITE_OK;
}

void registerVfs()
{
    g_base = sqlite3_vfs_find(nullptr);
    g_vfs = *g_base;
    g_vfs.pNext = nullptr;
    // The larger of the two sizes, so SQLite's storage holds a File as well as a file of the
    // default VFS.
    g_vfs.szOsFile = std::max(int(sizeof(File)), g_base->szOsFile);
    g_vfs.zName = "huiyuan-copy-target";
    g_vfs.xOpen = xOpen;
    g_methods = {};
    // Version 1 offers no shared-memory or memory-mapping methods, so SQLite does not use them on
    // this file.
    g_methods.iVersion = 1;
    g_methods.xClose = xClose;
    g_methods.xRead = xRead;
    g_methods.xWrite = xWrite;
    g_methods.xTruncate = xTruncate;
    g_methods.xSync = xSync;
    g_methods.xFileSize = xFileSize;
    g_methods.xLock = xLock;
    g_methods.xUnlock = xUnlock;
    g_methods.xCheckReservedLock = xCheckReservedLock;
    g_methods.xFileControl = xFileControl;
    g_methods.xSectorSize = xSectorSize;
    g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
    // Registered without becoming the default, so only connections that name it use it.
    sqlite3_vfs_register(&g_vfs, 0);
}

} // namespace

const char *vfsName()
{
    static std::once_flag once;
    // call_once registers the VFS once, even when threads ask for it at the same time.
    std::call_once(once, registerVfs);
    return g_vfs.zName;
}

} // namespace data::copytarget
