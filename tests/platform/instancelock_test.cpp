/*
 * Tests platform::InstanceLock, a lock keyed by a folder and a name. A second holder in the same
 * folder is refused, another folder is granted, and destroying the holder frees the lock. The
 * built program is also run next to a held lock and must end quietly.
 */
#include "platform/instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InstanceLock, SecondHolderInTheSameFolderIsRefused)
{
    QTemporaryDir dir;
    platform::InstanceLock first;
    // The checks that follow depend on this lock being held.
    ASSERT_TRUE(first.tryLock(dir.path(), QStringLiteral("qingluhuiyuanjifenguanlixt")));
    platform::InstanceLock second;
    EXPECT_FALSE(second.tryLock(dir.path(), QStringLiteral("qingluhuiyuanjifenguanlixt")));

    QTemporaryDir other;
    platform::InstanceLock elsewhere;
    // The same name in another folder is a separate lock.
    EXPECT_TRUE(elsewhere.tryLock(other.path(), QStringLiteral("qingluhuiyuanjifenguanlixt")));
}

TEST(InstanceLock, ReleasedWhenTheHolderGoes)
{
    QTemporaryDir dir;
    {
        platform::InstanceLock first;
        ASSERT_TRUE(first.tryLock(dir.path(), QStringLiteral("x")));
    }
    platform::InstanceLock again;
    EXPECT_TRUE(again.tryLock(dir.path(), QStringLiteral("x")));
}

// The real program, started while another copy holds its folder's lock, ends
// at once without a window, a message or any output.
TEST(InstanceLock, SecondCopyOfTheProgramEndsSilently)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("huiyuan"));
    // The copy sits in the temporary folder, so the lock it meets is the one held there.
    ASSERT_TRUE(QFile::copy(QStringLiteral(HUIYUAN_EXECUTABLE), exe));
    platform::InstanceLock running;
    ASSERT_TRUE(running.tryLock(dir.path(), QStringLiteral("qingluhuiyuanjifenguanlixt")));

    QProcess p;
    p.setProgram(exe);
    p.start();
    // Allows 30 seconds; a copy that hangs fails here.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    // No database entry appears, so the copy ended before doing any work in its folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("database"))));
}
