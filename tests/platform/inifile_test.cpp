/*
 * Tests platform::IniFile: writeString changes are checked only after save() writes them, and a
 * second IniFile on the same path reads them back. The exact bytes on disk are compared, so any
 * change to encoding, line endings or key order fails here. Other cases cover keeping unrelated
 * lines, defaults for a missing file or key, reading a GBK file, and values that hold a line
 * break.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Returns the raw bytes so each test compares exactly what save() wrote, encoding and line endings
// included.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// Puts raw bytes on disk before an IniFile opens the path, so a test controls the input's exact
// encoding and line endings.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

// Chinese sections and keys must survive as plain UTF-8 a person can edit.
TEST(IniFile, WritesPlainUtf8AndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("myini.ini"));
    platform::IniFile ini(path);
    ini.writeString(QStringLiteral("程序参数"), QStringLiteral("滚动字幕"), QStringLiteral("欢迎光临"));
    ini.writeString(QStringLiteral("程序参数"), QStringLiteral("积分规则"), QStringLiteral("取整"));
    ini.save();
    // One section header, keys in the order written, LF endings, and no BOM, since toUtf8 adds
    // none.
    EXPECT_EQ(readAll(path), QStringLiteral("[程序参数]\n滚动字幕=欢迎光临\n积分规则=取整\n").toUtf8());
    platform::IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("程序参数"), QStringLiteral("积分规则")), QStringLiteral("取整"));
}

TEST(IniFile, KeepsOtherLinesAndReplacesInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("myini.ini"));
    // A CRLF comment line and an unrelated section come first, and 积分规则 precedes 滚动字幕. The
    // expected output shows the CRLF turned into LF and the replaced key keeping its place.
    writeAll(path, QStringLiteral("; 注释\r\n[其他]\na=1\n[程序参数]\n积分规则=四舍五入\n滚动字幕=旧\n").toUtf8());
    platform::IniFile ini(path);
    ini.writeString(QStringLiteral("程序参数"), QStringLiteral("积分规则"), QStringLiteral("取整"));
    ini.save();
    EXPECT_EQ(readAll(path),
              QStringLiteral("; 注释\n[其他]\na=1\n[程序参数]\n积分规则=取整\n滚动字幕=旧\n").toUtf8());
}

TEST(IniFile, MissingFileOrKeyGivesTheDefault)
{
    QTemporaryDir dir;
    platform::IniFile ini(dir.filePath(QStringLiteral("none.ini")));
    // With no default given, a missing file yields a null QString.
    EXPECT_EQ(ini.readString(QStringLiteral("程序参数"), QStringLiteral("滚动字幕")), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("程序参数"), QStringLiteral("积分规则"), QStringLiteral("四舍五入")),
              QStringLiteral("四舍五入"));
}

// A file written by a Windows editor in the local code page still reads.
TEST(IniFile, ReadsGbEncodedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("myini.ini"));
    // "[程序参数]\n滚动字幕=欢迎\n" in GBK
    writeAll(path, QByteArray::fromHex("5bb3ccd0f2b2cecafd5d0ab9f6b6afd7d6c4bb3dbbb6d3ad0a"));
    platform::IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("程序参数"), QStringLiteral("滚动字幕")), QStringLiteral("欢迎"));
}

// A value with a line break must not create a new key on the next read.
TEST(IniFile, ValuesStayOnOneLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("myini.ini"));
    platform::IniFile ini(path);
    // The value embeds a newline followed by text shaped like another key line.
    ini.writeString(QStringLiteral("程序参数"), QStringLiteral("滚动字幕"), QStringLiteral("a\n积分规则=取整"));
    ini.save();
    platform::IniFile again(path);
    // Getting the default back proves that the embedded text did not become a key.
    EXPECT_EQ(again.readString(QStringLiteral("程序参数"), QStringLiteral("积分规则"), QStringLiteral("默认")),
              QStringLiteral("默认"));
}
