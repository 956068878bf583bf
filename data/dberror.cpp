/*
 * Turns SQLite result codes and errno values into operator text. Codes a shop can act on get a
 * fixed sentence, with SQLite's or the system's own text appended in parentheses. Any other code
 * gets that text alone.
 */
#include "data/dberror.h"

#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace data {

QString sqliteTrouble(int code)
{
    // Masking keeps the primary code, so an extended code such as SQLITE_IOERR_WRITE (778 = 3<<8 |
    // 10) is treated as SQLITE_IOERR (10).
    switch (code & 0xff) {
    case SQLITE_FULL: return QStringLiteral("磁盘已满，无法写入！请腾出磁盘空间后重试。");
    case SQLITE_IOERR: return QStringLiteral("读写磁盘出错！请检查磁盘和文件。");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("文件或它所在的文件夹是只读的，或者无法打开！请检查文件和文件夹的权限。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("数据库正被另一个程序（例如短信网关）占用，请稍后重试。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("文件已损坏，或者不是数据库文件！");
    default: return {};
    }
}

QString sqliteMessage(int code, const QString &sqliteText)
{
    const QString trouble = sqliteTrouble(code);
    return trouble.isEmpty() ? sqliteText : trouble + QStringLiteral("\n（SQLite：%1）").arg(sqliteText);
}

QString sqliteMessage(sqlite3 *db)
{
    return sqliteMessage(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

QString sqliteMessage(int code) { return sqliteMessage(code, QString::fromUtf8(sqlite3_errstr(code))); }

QString systemMessage(int error)
{
    // An errno not listed below stays SQLITE_ERROR, which has no sentence, so only strerror's text
    // comes back.
    int code = SQLITE_ERROR;
    switch (error) {
    case ENOSPC:
    case EDQUOT: code = SQLITE_FULL; break;
    case EIO: code = SQLITE_IOERR; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case EISDIR:
    case ENOTDIR: code = SQLITE_CANTOPEN; break;
    default: break;
    }
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    const QString trouble = sqliteTrouble(code);
    return trouble.isEmpty() ? text : trouble + QStringLiteral("\n（%1）").arg(text);
}

} // namespace data
