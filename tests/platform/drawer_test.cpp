/*
 * Tests the cash-drawer pulse: how a port name turns into candidate devices, which device paths
 * may be written, the bytes sent for a pulse count, and the sink hook. Each test gets a fresh
 * temporary directory as the program directory, and mapPorts writes myini.ini into it. A FIFO
 * opened for reading without blocking stands in for the printer port, so received() can read back
 * what a pulse wrote. TearDown closes that reader, clears the program directory and removes the
 * sink, so the next test starts from the defaults.
 */
#include "platform/drawer.h"
#include "platform/environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT here stops the test before anything touches the program directory.
        ASSERT_TRUE(m_dir.isValid());
        platform::setProgramDir(m_dir.path());
    }
    void TearDown() override
    {
        // m_reader stays -1 unless fifo() opened a reading end.
        if (m_reader >= 0)
            ::close(m_reader);
        platform::setProgramDir(QString());
        // An empty function removes any sink a test installed.
        platform::setDrawerSink({});
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Rewrites the whole file on each call, so earlier mappings are gone; the given lines follow
    // the port section header directly, so each "NAME=device" line must end in \n to stay a
    // separate entry.
    void mapPorts(const QString &lines)
    {
        QFile f(path(QStringLiteral("myini.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("[程序参数]\n积分规则=四舍五入\n[钱箱端口]\n") + lines).toUtf8());
    }
    // A FIFO with its reading end open, standing for the printer port.
    QString fifo(const QString &name)
    {
        const QString p = path(name);
        // mkfifo fails if the name already exists, so each name can be made only once per test.
        // Opening the reading end with O_NONBLOCK returns at once even though no writer exists
        // yet; without it the open would wait for a writer and the test would hang.
        EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
        m_reader = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(m_reader, 0);
        return p;
    }
    QByteArray received() const
    {
        // One non-blocking read of at most 256 bytes; with nothing written it returns -1 or 0, and
        // both give an empty array. The read drains the FIFO, so the next call sees only bytes
        // written after it.
        QByteArray out(256, '\0');
        const ssize_t n = ::read(m_reader, out.data(), size_t(out.size()));
        return n > 0 ? out.left(n) : QByteArray();
    }

    QTemporaryDir m_dir;
    int m_reader = -1;
};

} // namespace

// The bytes on the port for a cash sale, and the three of a new member and F9.
TEST_F(DrawerTest, SendsThePulsesWithTheirLineEndsAsRawBytes)
{
    mapPorts(QStringLiteral("LPT1=%1\n").arg(fifo(QStringLiteral("lp0"))));
    // The count picks how many line-ended sequences go out: four here, and the first three for a
    // count of 3 below.
    platform::pulseCashDrawer(QStringLiteral("LPT1"), 4);
    EXPECT_EQ(received().toHex(' '), QByteArray("1b 70 07 0d 0a 1b 70 00 11 08 0d 0a 1b 70 00 3c ff 0d 0a "
                                                "1b 70 00 19 ff 0d 0a"));
    // The port name matches without regard to case.
    platform::pulseCashDrawer(QStringLiteral("lpt1"), 3);
    EXPECT_EQ(received().toHex(' '), QByteArray("1b 70 07 0d 0a 1b 70 00 11 08 0d 0a 1b 70 00 3c ff 0d 0a"));
}

// Only the port names of a till map to devices; any other text is no device.
TEST_F(DrawerTest, KnowsOnlyPortNames)
{
    // Only COM2 is mapped; every other port falls back to its built-in devices.
    mapPorts(QStringLiteral("com2=/dev/ttyUSB0\n"));
    const struct {
        const char *port;
        QStringList devices;
    } cases[] = {
        {"LPT1", {QStringLiteral("/dev/usb/lp0"), QStringLiteral("/dev/lp0")}},
        {"lpt4", {QStringLiteral("/dev/usb/lp3"), QStringLiteral("/dev/lp3")}},
        {" Lpt2 ", {QStringLiteral("/dev/usb/lp1"), QStringLiteral("/dev/lp1")}},
        {"COM1", {QStringLiteral("/dev/ttyS0")}},
        {"Com2", {QStringLiteral("/dev/ttyUSB0")}},
        {"无", {}},
        {"", {}},
        {"LPT5", {}},
        {"LPT1:", {}},
        {"PRN", {}},
        {"drawer.txt", {}},
        {"/dev/lp0", {}},
        {"../lpt1", {}},
    };
    // Unmapped LPTn gives the USB printer device first, then the parallel one, both numbered n -
    // 1; surrounding spaces are trimmed; LPT5, a trailing colon, other words and any path give no
    // device.
    for (const auto &c : cases)
        EXPECT_EQ(platform::drawerDevices(QString::fromUtf8(c.port)), c.devices) << c.port;
}

// The original opened the port name as a file, so a wrong name wrote (and
// emptied) a file; here nothing is created, truncated or written but a device.
TEST_F(DrawerTest, NeverCreatesOrTouchesARegularFile)
{
    // A regular file with known content, so truncation or an overwrite would show.
    const QString kept = path(QStringLiteral("receipt.txt"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // LPT1 maps to that regular file, LPT2 to a path that does not exist, and LPT3 to a FIFO that
    // no one reads.
    mapPorts(QStringLiteral("LPT1=%1\nLPT2=%2\nLPT3=%3\n")
                 .arg(kept, path(QStringLiteral("missing")), path(QStringLiteral("nobody-reads"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("nobody-reads"))).constData(), 0600), 0);
    const QString before = QDir::currentPath();
    // With the temporary directory as the working directory, a port name opened as a relative file
    // would appear in the listing below.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const QStringList names = {QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
                               QStringLiteral("drawer.txt"), QStringLiteral("COM9"), QStringLiteral("无")};
    for (const QString &port : names)
        platform::pulseCashDrawer(port, 4); // a FIFO without a reader must not hang either
    QDir::setCurrent(before);
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    // The listing includes system entries, so it shows the FIFO too; exactly these three names
    // means nothing was created.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("myini.ini"), QStringLiteral("nobody-reads"), QStringLiteral("receipt.txt")}));
}

// A mapping in the ini file may name any path; only a drawer's kind of port is
// ever written.
TEST_F(DrawerTest, WritesOnlyToSerialParallelOrUsbPrinterDevices)
{
    // A FIFO is accepted, so the tests can stand one in for a port.
    const QString pipe = fifo(QStringLiteral("lp0"));
    const QString plain = path(QStringLiteral("plain"));
    QFile(plain).open(QIODevice::WriteOnly);
    const struct {
        QString device;
        bool accepted;
    } cases[] = {
        {pipe, true},
        {QStringLiteral("/dev/ttyS0"), QFile::exists(QStringLiteral("/dev/ttyS0"))},
        {QStringLiteral("/dev/null"), false},
        {QStringLiteral("/dev/zero"), false},
        {QStringLiteral("/dev/tty"), false},
        {QStringLiteral("/dev/tty0"), false},
        {QStringLiteral("/dev/mem"), false},
        {plain, false},
        {path(QStringLiteral("missing")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::isDrawerDevice(c.device), c.accepted) << c.device.toStdString();
}

// Names without a device never reach the sink; lpt2 with a count of 1 reaches it once, under the
// name as given, with the bytes hex-encoded in lowercase.
TEST_F(DrawerTest, TheSinkSeesWhatARecognisedPortWouldGet)
{
    QStringList seen;
    platform::setDrawerSink([&](const QString &port, const QByteArray &bytes) {
        seen << port + u'=' + QString::fromLatin1(bytes.toHex());
    });
    platform::pulseCashDrawer(QStringLiteral("无"), 3);
    platform::pulseCashDrawer(QStringLiteral("打印机"), 3);
    platform::pulseCashDrawer(QStringLiteral("lpt2"), 1);
    EXPECT_EQ(seen, QStringList({QStringLiteral("lpt2=1b70070d0a")}));
}
