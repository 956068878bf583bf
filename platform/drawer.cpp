#include "platform/drawer.h"

#include "platform/environment.h"
#include "platform/inifile.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {
DrawerSink &sink()
{
    static DrawerSink s;
    return s;
}

// Linux device numbers of the ports a drawer hangs on: serial (ttyS, ttyUSB,
// ttyACM), parallel (lp) and USB printers (usb/lp). Anything else, such as
// /dev/mem or a terminal, is never written, whatever the ini file names.
bool isDrawerPort(const struct stat &st)
{
    if (S_ISFIFO(st.st_mode))
        return true;
    if (!S_ISCHR(st.st_mode))
        return false;
    const unsigned maj = major(st.st_rdev), min = minor(st.st_rdev);
    switch (maj) {
    case 4: return min >= 64; // ttyS; below 64 are the virtual consoles
    case 6:                   // lp
    case 166:                 // ttyACM
    case 180:                 // usb/lp
    case 188:                 // ttyUSB
        return true;
    default: return false;
    }
}

// Writes everything or gives up; a drawer that does not answer at once is
// left alone rather than freezing the till. True when the device was there.
bool writeTo(const QString &device, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !isDrawerPort(st))
        return false;
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The name may have been swapped for something else since the stat.
    if (::fstat(fd, &st) != 0 || !isDrawerPort(st)) {
        ::close(fd);
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return true;
}
} // namespace

QByteArray drawerPulses(int count)
{
    static const QByteArray pulses[] = {
        QByteArray("\x1B\x70\x07", 3),
        QByteArray("\x1B\x70\x00\x11\x08", 5),
        QByteArray("\x1B\x70\x00\x3C\xFF", 5),
        QByteArray("\x1B\x70\x00\x19\xFF", 5),
    };
    QByteArray out;
    for (int i = 0; i < count && i < 4; ++i)
        out += pulses[i] + QByteArray("\r\n");
    return out;
}

QStringList drawerDevices(const QString &port)
{
    static const QRegularExpression known(QStringLiteral("^(lpt|com)([1-4])$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = known.match(port.trimmed());
    if (!m.hasMatch())
        return {};
    const QString key = m.captured(1).toUpper() + m.captured(2);
    const QString set = IniFile(programDir() + QStringLiteral("myini.ini"))
                            .readString(QStringLiteral("钱箱端口"), key)
                            .trimmed();
    if (!set.isEmpty())
        return {set};
    const int n = m.captured(2).toInt() - 1;
    if (key.startsWith(u'C'))
        return {QStringLiteral("/dev/ttyS%1").arg(n)};
    return {QStringLiteral("/dev/usb/lp%1").arg(n), QStringLiteral("/dev/lp%1").arg(n)};
}

void pulseCashDrawer(const QString &port, int count)
{
    const QStringList devices = drawerDevices(port);
    if (devices.isEmpty())
        return;
    const QByteArray bytes = drawerPulses(count);
    if (sink()) {
        sink()(port, bytes);
        return;
    }
    for (const QString &device : devices)
        if (writeTo(device, bytes))
            return;
}

bool isDrawerDevice(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && isDrawerPort(st);
}

void setDrawerSink(DrawerSink s) { sink() = std::move(s); }

} // namespace platform
