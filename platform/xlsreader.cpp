#include "platform/xlsreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <sys/resource.h>

namespace platform {

namespace {

QString &readerPath()
{
    static QString path;
    return path;
}
int g_timeLimitMs = 10000;

// A member list of 65536 rows fits many times over.
constexpr qint64 kMaxOutput = 256 * 1024 * 1024;
constexpr rlim_t kMaxMemory = rlim_t(1) << 30;

QString unescaped(QByteArrayView text)
{
    if (!text.contains('\\'))
        return QString::fromUtf8(text);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (const char c = text[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += c; break;
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

void XlsWorkbook::setReaderProgram(const QString &path) { readerPath() = path; }

QString XlsWorkbook::readerProgram()
{
    return readerPath().isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/xlsdump")
                                  : readerPath();
}

void XlsWorkbook::setTimeLimit(int ms) { g_timeLimitMs = ms; }

XlsWorkbook::XlsWorkbook(const QString &path, const std::function<void()> &waiting)
{
    const QString cannotOpen = QStringLiteral("无法打开EXCEL文件“%1”！\n").arg(path);
    QProcess reader;
    reader.setProgram(readerProgram());
    reader.setArguments({path});
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setChildProcessModifier([] {
        // Only async-signal-safe calls here: this runs between fork and exec.
        const rlimit cpu{rlim_t(g_timeLimitMs / 1000 + 1), rlim_t(g_timeLimitMs / 1000 + 2)};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
#if !defined(__SANITIZE_ADDRESS__)
        // A sanitizer build maps terabytes of shadow memory at start-up.
        const rlimit memory{kMaxMemory, kMaxMemory};
        setrlimit(RLIMIT_AS, &memory);
#endif
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted())
        throw XlsError(XlsFailure::NoReader,
                       cannotOpen + QStringLiteral("找不到读取程序“%1”。").arg(reader.program()));

    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (reader.state() != QProcess::NotRunning && !reader.waitForFinished(100)) {
        out += reader.readAllStandardOutput();
        if (out.size() > kMaxOutput) {
            reader.kill();
            reader.waitForFinished();
            throw XlsError(XlsFailure::TooLarge, cannotOpen + QStringLiteral("文件太大。"));
        }
        if (clock.elapsed() > g_timeLimitMs) {
            reader.kill();
            reader.waitForFinished();
            throw XlsError(XlsFailure::TimedOut, cannotOpen + QStringLiteral("读取文件超时，文件可能已损坏。"));
        }
        if (waiting)
            waiting();
    }
    out += reader.readAllStandardOutput();

    if (reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 2) {
        // The reader's own one-line reason.
        QString why = QString::fromUtf8(reader.readAllStandardError()).section(u'\n', 0, 0);
        why.remove(QStringLiteral("xlsdump: "));
        throw XlsError(XlsFailure::Refused, cannotOpen + why.left(200));
    }
    const XlsError crashed(XlsFailure::Crashed, cannotOpen + QStringLiteral("读取文件时出错，文件可能已损坏。"));
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0 || out.size() > kMaxOutput)
        throw crashed;

    qsizetype at = 0;
    while (at < out.size()) {
        qsizetype end = out.indexOf('\n', at);
        if (end < 0)
            throw crashed; // every line ends with a line feed
        const QByteArrayView line(out.constData() + at, end - at);
        at = end + 1;
        if (line.startsWith("#sheet\t")) {
            m_sheets << unescaped(line.sliced(7));
            m_rows.emplace_back();
            continue;
        }
        if (m_rows.empty())
            throw crashed;
        QStringList row;
        if (!line.isEmpty()) {
            qsizetype from = 0;
            for (qsizetype tab; (tab = line.indexOf('\t', from)) >= 0; from = tab + 1)
                row << unescaped(line.sliced(from, tab - from));
            row << unescaped(line.sliced(from));
        }
        m_rows.back().push_back(std::move(row));
    }
}

int XlsWorkbook::findSheet(const QString &name) const
{
    const int exact = int(m_sheets.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace platform
