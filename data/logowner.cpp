#include "data/logowner.h"

#include "data/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace data {

namespace {

constexpr int kLogHeader = 32;
constexpr int kFrameHeader = 24;
constexpr int kFileHeader = 100;

quint32 be32(const uchar *p) { return qFromBigEndian<quint32>(p); }

QString recordOf(const QString &databasePath) { return databasePath + QStringLiteral(".log-owner"); }
QString refusalOf(const QString &databasePath) { return databasePath + QStringLiteral(".refused"); }

// Replaces the file at `path` whole, owner-only, never half written: a new
// file renamed over it. The database file itself is not opened.
bool replaceBeside(const QString &path, const QByteArray &text, bool sync)
{
    const QString fresh = path + QStringLiteral(".new");
    const int fd = ::open(QFile::encodeName(fresh).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size())
                         && (!sync || ::fsync(fd) == 0);
    if (::close(fd) != 0 || !written
        || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        return false;
    }
    if (sync) {
        const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

// A file opened through SQLite's own VFS, the way SQLite opens it: the
// database file shares SQLite's record of its locks, so closing it drops no
// lock of a connection of this process.
class VfsFile {
public:
    VfsFile(const QString &path, int flags) : m_name(QFile::encodeName(path))
    {
        m_vfs = sqlite3_vfs_find(nullptr);
        m_memory = std::make_unique<char[]>(size_t(m_vfs->szOsFile));
        m_file = reinterpret_cast<sqlite3_file *>(m_memory.get());
        m_file->pMethods = nullptr;
        int out = 0;
        if (m_vfs->xOpen(m_vfs, m_name.constData(), m_file, flags, &out) != SQLITE_OK && m_file->pMethods) {
            m_file->pMethods->xClose(m_file);
            m_file->pMethods = nullptr;
        }
    }
    ~VfsFile()
    {
        if (m_file->pMethods) {
            if (m_locked)
                m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
            m_file->pMethods->xClose(m_file);
        }
    }
    VfsFile(const VfsFile &) = delete;
    VfsFile &operator=(const VfsFile &) = delete;

    bool isOpen() const { return m_file->pMethods != nullptr; }
    qint64 size() const
    {
        sqlite3_int64 n = 0;
        return m_file->pMethods->xFileSize(m_file, &n) == SQLITE_OK ? n : -1;
    }
    // Exactly `n` bytes at `offset`, or false.
    bool read(void *into, int n, qint64 offset) const
    {
        return m_file->pMethods->xRead(m_file, into, n, offset) == SQLITE_OK;
    }
    // A connection in WAL mode holds a shared lock on the database file for
    // as long as it is open: the exclusive lock is had only when no program
    // has the file open (SQLite asks the same before it removes a log).
    bool lockExclusive()
    {
        if (m_file->pMethods->xLock(m_file, SQLITE_LOCK_SHARED) != SQLITE_OK)
            return false;
        m_locked = true;
        return m_file->pMethods->xLock(m_file, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
    }

private:
    QByteArray m_name; // SQLite keeps the name until the file is closed
    sqlite3_vfs *m_vfs = nullptr;
    std::unique_ptr<char[]> m_memory;
    sqlite3_file *m_file = nullptr;
    bool m_locked = false;
};

// What SQLite would replay of a log: its committed frames.
struct LogScan {
    bool committed = false;
    int pageSize = 0;
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    // The headers of the committed page 1s, in the order of the log.
    std::vector<QByteArray> page1Headers;
};

// SQLite's log checksum: pairs of 32-bit words, in the byte order the log's
// magic number names.
void checksum(bool bigEndian, const uchar *p, int n, quint32 &s1, quint32 &s2)
{
    for (int i = 0; i + 8 <= n; i += 8) {
        const quint32 a = bigEndian ? qFromBigEndian<quint32>(p + i) : qFromLittleEndian<quint32>(p + i);
        const quint32 b = bigEndian ? qFromBigEndian<quint32>(p + i + 4) : qFromLittleEndian<quint32>(p + i + 4);
        s1 += a + s2;
        s2 += b + s1;
    }
}

// Reads the log as SQLite's recovery does: a header of the current version
// with its checksum, then frames while their salts match and their checksums
// follow on; what counts ends with the last commit frame.
LogScan scanLog(const VfsFile &wal)
{
    LogScan scan;
    const qint64 size = wal.size();
    uchar h[kLogHeader];
    if (size < kLogHeader || !wal.read(h, kLogHeader, 0))
        return scan;
    const quint32 magic = be32(h);
    const int pageSize = int(be32(h + 8));
    if ((magic & 0xfffffffeu) != 0x377f0682u || be32(h + 4) != 3007000u || pageSize < 512 || pageSize > 65536
        || (pageSize & (pageSize - 1)) != 0)
        return scan;
    const bool bigEndian = (magic & 1) != 0;
    quint32 s1 = 0, s2 = 0;
    checksum(bigEndian, h, 24, s1, s2);
    if (s1 != be32(h + 24) || s2 != be32(h + 28))
        return scan;
    scan.pageSize = pageSize;
    scan.salt1 = be32(h + 16);
    scan.salt2 = be32(h + 20);

    const qint64 frameSize = kFrameHeader + pageSize;
    const qint64 frames = (size - kLogHeader) / frameSize;
    // Many frames per read: a log after a restore holds the whole database.
    const qint64 perRead = std::max<qint64>(1, (1 << 20) / frameSize);
    std::vector<uchar> buffer(size_t(perRead * frameSize));
    std::vector<QByteArray> pending; // page 1s since the last commit
    for (qint64 first = 0; first < frames; first += perRead) {
        const qint64 count = std::min(perRead, frames - first);
        if (!wal.read(buffer.data(), int(count * frameSize), kLogHeader + first * frameSize))
            return scan;
        for (qint64 i = 0; i < count; ++i) {
            const uchar *f = buffer.data() + i * frameSize;
            if (std::memcmp(f + 8, h + 16, 8) != 0 || be32(f) == 0)
                return scan;
            checksum(bigEndian, f, 8, s1, s2);
            checksum(bigEndian, f + kFrameHeader, pageSize, s1, s2);
            if (s1 != be32(f + 16) || s2 != be32(f + 20))
                return scan;
            if (be32(f) == 1)
                pending.emplace_back(reinterpret_cast<const char *>(f + kFrameHeader), kFileHeader);
            if (be32(f + 4) != 0) {
                scan.committed = true;
                for (QByteArray &header : pending)
                    scan.page1Headers.push_back(std::move(header));
                pending.clear();
            }
        }
    }
    return scan;
}

// The record as the program writes it: "v2", the log's salts and the file's
// header. One of the first version also names the file's device and inode,
// which a copy of the folder changes: they are not read.
std::optional<LogOwner> readLogOwner(const QString &databasePath)
{
    QFile f(recordOf(databasePath));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList parts = QString::fromLatin1(f.read(1024)).simplified().split(u' ');
    if (parts.size() == 6 && parts[0] == QStringLiteral("v1"))
        parts.remove(1, 2);
    else if (parts.size() != 4 || parts[0] != QStringLiteral("v2"))
        return std::nullopt;
    LogOwner owner;
    bool ok[2] = {};
    owner.salt1 = parts[1].toUInt(&ok[0]);
    owner.salt2 = parts[2].toUInt(&ok[1]);
    owner.header = QByteArray::fromHex(parts[3].toLatin1());
    if (!ok[0] || !ok[1] || owner.header.size() != kFileHeader)
        return std::nullopt;
    return owner;
}

bool isDatabaseHeader(const QByteArray &h)
{
    return h.size() == kFileHeader && h.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

int pageSizeOf(const QByteArray &h)
{
    const int size = int(quint8(h[16])) << 8 | quint8(h[17]);
    return size == 1 ? 65536 : size;
}

quint32 changeCounter(const QByteArray &h) { return be32(reinterpret_cast<const uchar *>(h.constData()) + 24); }
quint32 applicationId(const QByteArray &h) { return be32(reinterpret_cast<const uchar *>(h.constData()) + 68); }

// A log is only ever written on top of a file in WAL mode.
bool isWalFile(const QByteArray &h) { return isDatabaseHeader(h) && h[18] == 2 && h[19] == 2; }

// The judgement described in the header.
bool logBelongs(const LogScan &log, const QByteArray &file, const std::optional<LogOwner> &record)
{
    if (!isWalFile(file) || pageSizeOf(file) != log.pageSize)
        return false;
    const std::vector<QByteArray> &page1s = log.page1Headers;
    const bool checkpointed = std::find(page1s.begin(), page1s.end(), file) != page1s.end();
    if (record && record->salt1 == log.salt1 && record->salt2 == log.salt2)
        return checkpointed || file == record->header;
    if (checkpointed)
        return true;
    if (!page1s.empty()) {
        const quint32 first = changeCounter(page1s.front());
        return (changeCounter(file) + 1 == first || changeCounter(file) == first)
               && (!record || applicationId(file) == applicationId(record->header)
                   || applicationId(file) == applicationId(page1s.front()));
    }
    return !record
           || (applicationId(file) == applicationId(record->header)
               && changeCounter(file) >= changeCounter(record->header));
}

// The suffix under which the log and its shared-memory file are set aside:
// the time, and a number when that is taken.
QString asideSuffix(const QString &databasePath, const QDateTime &now)
{
    const QString stamp = u'.' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString suffix = stamp;
    for (int n = 2; QFileInfo::exists(databasePath + QStringLiteral("-wal") + suffix)
                    || QFileInfo::exists(databasePath + QStringLiteral("-shm") + suffix);
         ++n)
        suffix = stamp + u'-' + QString::number(n);
    return suffix;
}

} // namespace

bool writeLogOwner(const QString &databasePath, const LogOwner &owner)
{
    // No sync: a record lost to a power cut is an older one, which the
    // judgement at start-up still fits (the log's page 1s carry the headers
    // since).
    return replaceBeside(recordOf(databasePath),
                         "v2 " + QByteArray::number(owner.salt1) + ' ' + QByteArray::number(owner.salt2) + ' '
                             + owner.header.toHex() + '\n',
                         false);
}

bool rememberRefusal(const QString &databasePath, const QByteArray &kind)
{
    return replaceBeside(refusalOf(databasePath), kind + '\n', true);
}

QByteArray rememberedRefusal(const QString &databasePath)
{
    QFile f(refusalOf(databasePath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Whatever it holds, the file was refused.
    const QByteArray kind = f.read(64).trimmed();
    return kind.isEmpty() ? QByteArrayLiteral("?") : kind;
}

bool forgetRefusal(const QString &databasePath)
{
    const QString path = refusalOf(databasePath);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

void recordClosedFile(const QString &databasePath)
{
    if (QFileInfo::exists(databasePath + QStringLiteral("-wal")))
        return;
    LogOwner owner;
    owner.header = QByteArray(kFileHeader, '\0');
    VfsFile db(databasePath, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB);
    if (db.isOpen() && db.read(owner.header.data(), kFileHeader, 0) && isDatabaseHeader(owner.header))
        writeLogOwner(databasePath, owner);
}

QString setAsideStrangerLog(const QString &databasePath, const QDateTime &now)
{
    const QString walPath = databasePath + QStringLiteral("-wal");
    if (!QFileInfo::exists(walPath))
        return {};
    VfsFile db(databasePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB);
    if (!db.isOpen())
        return {};
    // A program has the file open: the log is that program's, for this file.
    if (!db.lockExclusive())
        return {};
    // A file too short for a header is no log's (SQLite would delete the log
    // of an empty file): the log is kept aside.
    QByteArray header(kFileHeader, '\0');
    if (db.size() < kFileHeader || !db.read(header.data(), kFileHeader, 0))
        header.clear();
    LogScan log;
    {
        VfsFile wal(walPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_WAL);
        if (!wal.isOpen())
            return {};
        log = scanLog(wal);
    }
    // Nothing that SQLite would replay, beside a file in WAL mode. (Beside a
    // file that is not, any log, even an empty one, would keep SQLite in WAL
    // mode on a file whose header says otherwise: no log of its own.)
    if (!log.committed && isWalFile(header))
        return {};
    if (log.committed && logBelongs(log, header, readLogOwner(databasePath)))
        return {};

    const QString suffix = asideSuffix(databasePath, now);
    const QString aside = walPath + suffix;
    if (std::rename(QFile::encodeName(walPath).constData(), QFile::encodeName(aside).constData()) != 0)
        throw DbError(QStringLiteral("数据库文件旁的日志文件 %1 不是为这个数据库文件写的（数据库文件在使用中被替换过），"
                                     "但无法把它移开，不能打开数据库！请检查数据库文件夹后重新启动。")
                          .arg(QDir::toNativeSeparators(walPath)));
    // Its index would describe the log set aside.
    const QString shmPath = databasePath + QStringLiteral("-shm");
    if (QFileInfo::exists(shmPath))
        std::rename(QFile::encodeName(shmPath).constData(), QFile::encodeName(shmPath + suffix).constData());
    return QStringLiteral("数据库文件旁的日志文件不是为现在这个数据库文件写的（数据库文件在软件或短信网关使用它时被替换过）。"
                          "为保护数据库，日志里的内容没有写入数据库，日志文件已改名保存为：\n%1\n数据库文件本身没有改动。")
        .arg(QDir::toNativeSeparators(aside));
}

} // namespace data
