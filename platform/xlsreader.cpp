/*
 * Reads worksheets through an external reader program run as a child process with CPU, core-dump
 * and address-space limits, never parsing the workbook in this process. The reader's stdout is
 * taken as it comes: a line starting "#sheet\t" opens a sheet, every other line is one row of
 * tab-separated, backslash-escaped cells. Bytes and cells are counted against the limits before
 * anything is kept, and rows are split into cells only after the reader exits with code 0. Exit
 * code 2 brings the reader's own reason from stderr, code 4 means too many cells, and anything
 * else is treated as a crash. The reader path, time limit and limits are static and are read at
 * each construction.
 */
#include "platform/xlsreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <sys/resource.h>

namespace platform {

namespace {

// Empty means the default program beside the executable (see readerProgram).
QString &readerPath()
{
    static QString path;
    return path;
}
int g_timeLimitMs = 10000;
XlsLimits g_limits;

// 1 GiB of address space for the reader.
constexpr rlim_t kMaxMemory = rlim_t(1) << 30;

// A backslash before t, n or r gives that control character; before any other character it gives
// that character, so "\\\\" yields one backslash. A lone trailing backslash is kept as it is.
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

QString sizeText(qint64 bytes)
{
    // Whole units, rounded down: 64 << 20 bytes gives "64MB", 1536 bytes gives "1KB".
    return bytes >= (1 << 20) ? QStringLiteral("%1MB").arg(bytes >> 20) : QStringLiteral("%1KB").arg(bytes >> 10);
}

} // namespace

void XlsSheet::setReaderProgram(const QString &path) { readerPath() = path; }

QString XlsSheet::readerProgram()
{
    return readerPath().isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/xlsdump")
                                  : readerPath();
}

void XlsSheet::setTimeLimit(int ms) { g_timeLimitMs = ms; }
void XlsSheet::setLimits(const XlsLimits &limits) { g_limits = limits; }
XlsLimits XlsSheet::limits() { return g_limits; }

QString XlsSheet::name() const { return m_sheets.empty() ? QString() : m_sheets.front().name; }

const std::vector<QStringList> &XlsSheet::rows() const
{
    // A static empty vector, so a sheet that was not found still yields a valid reference.
    static const std::vector<QStringList> none;
    return m_sheets.empty() ? none : m_sheets.front().rows;
}

XlsSheet::XlsSheet(const QString &path, const QString &sheetName, const Waiting &waiting)
{
    const QString cannotOpen = QStringLiteral("无法打开EXCEL文件“%1”！\n").arg(path);
    const XlsError crashed(XlsFailure::Crashed, cannotOpen + QStringLiteral("读取文件时出错，文件可能已损坏。"));
    // Taken once, so the --max-cells argument, the checks and the message all use the same
    // numbers.
    const XlsLimits limits = g_limits;
    const XlsError tooManyCells(
        XlsFailure::TooLarge,
        cannotOpen + QStringLiteral("工作表“%1”超过%2个单元格，太大，无法导入。请只保留会员档案的各列和各行后再导入。")
                         .arg(sheetName, QLocale().toString(limits.cells)));
    QProcess reader;
    reader.setProgram(readerProgram());
    // The reader keeps to the cell limit itself too, so it never holds more.
    reader.setArguments({QStringLiteral("--max-cells"), QString::number(limits.cells), path, sheetName});
    // With stdin on the null device, the reader never blocks waiting for input.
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
    // Kills the reader and waits for it before throwing, so no child process outlives a failure.
    auto stop = [&reader](const XlsError &e) {
        reader.kill();
        reader.waitForFinished();
        throw e;
    };

    // The output is taken line by line as it comes, and counted before it is
    // kept: a sheet past the limits is never held. Each byte is searched for
    // its line's end once, however long the line. The lines are split into
    // cells once the reader has ended well, so a sheet that turns out too big
    // costs no more than its reading.
    struct Lines {
        QString name;
        std::vector<QByteArray> lines;
    };
    std::vector<Lines> read;
    QByteArray pending;
    // How much of pending has already been searched for a line feed, so a long line split across
    // chunks is not searched again.
    qsizetype searched = 0;
    qint64 bytes = 0, cells = 0;
    auto take = [&](const QByteArray &chunk) {
        bytes += chunk.size();
        if (bytes > limits.bytes)
            stop(XlsError(XlsFailure::TooLarge,
                          cannotOpen + QStringLiteral("工作表“%1”的内容超过%2，太大，无法导入。请只保留会员档案的各列和各行后再导入。")
                                           .arg(sheetName, sizeText(limits.bytes))));
        pending += chunk;
        qsizetype at = 0;
        for (qsizetype end; (end = pending.indexOf('\n', std::max(at, searched))) >= 0; at = end + 1) {
            const QByteArrayView line(pending.constData() + at, end - at);
            if (line.startsWith("#sheet\t")) {
                // The 7 bytes of "#sheet\t" are dropped; the rest is the sheet's escaped name.
                read.push_back({unescaped(line.sliced(7)), {}});
                continue;
            }
            // A row before any sheet line is output the reader should never send.
            if (read.empty())
                stop(crashed);
            // A row counts its tabs plus one, so an empty row costs one cell.
            cells += line.count('\t') + 1;
            if (cells > limits.cells)
                stop(tooManyCells);
            read.back().lines.emplace_back(line.toByteArray());
        }
        // Only the unfinished last line stays behind.
        pending.remove(0, at);
        searched = pending.size();
    };

    QElapsedTimer clock, sinceWaiting;
    clock.start();
    sinceWaiting.start();
    while (reader.state() != QProcess::NotRunning) {
        // Waits at most 100 ms, so the time limit and the waiting callback are checked about that
        // often even when the reader is silent.
        reader.waitForReadyRead(100);
        take(reader.readAllStandardOutput());
        if (clock.elapsed() > g_timeLimitMs)
            stop(XlsError(XlsFailure::TimedOut, cannotOpen + QStringLiteral("读取文件超时，文件可能已损坏。")));
        if (waiting && sinceWaiting.elapsed() >= 100) {
            sinceWaiting.restart();
            if (!waiting())
                stop(XlsError(XlsFailure::Canceled, cannotOpen + QStringLiteral("读取已取消。")));
        }
    }
    // Output that arrived between the last read and the reader's exit.
    take(reader.readAllStandardOutput());

    if (reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 2) {
        // The reader's own one-line reason.
        QString why = QString::fromUtf8(reader.readAllStandardError()).section(u'\n', 0, 0);
        why.remove(QStringLiteral("xlsdump: "));
        throw XlsError(XlsFailure::Refused, cannotOpen + why.left(200));
    }
    if (reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 4)
        throw tooManyCells;
    // Every line ends with a line feed.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0 || !pending.isEmpty())
        throw crashed;

    for (Lines &sheet : read) {
        XlsRows rows{std::move(sheet.name), {}};
        rows.rows.reserve(sheet.lines.size());
        for (QByteArray &line : sheet.lines) {
            QStringList row;
            // An empty line becomes a row with no cells.
            if (!line.isEmpty()) {
                row.reserve(line.count('\t') + 1);
                qsizetype from = 0;
                for (qsizetype tab; (tab = line.indexOf('\t', from)) >= 0; from = tab + 1)
                    row << unescaped(QByteArrayView(line).sliced(from, tab - from));
                row << unescaped(QByteArrayView(line).sliced(from));
            }
            rows.rows.push_back(std::move(row));
            // Each raw line is released once it has been split, so the raw copy and the split copy
            // of the whole sheet are not held at the same time.
            line = QByteArray();
        }
        m_sheets.push_back(std::move(rows));
    }
}

} // namespace platform
