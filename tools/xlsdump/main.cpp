// xlsdump [--max-cells N] FILE [SHEET]: prints the worksheets of an Excel
// 97-2003 workbook as UTF-8 text, or the sheet named SHEET (exactly, else
// ignoring case; nothing when there is none) and, while a sheet is full, the
// next one when its first row holds the same titles. Each sheet starts with a line
// "#sheet<TAB>name", followed by one line per row from the first, cells
// separated by tabs. In names and cells a backslash, tab, line feed and
// carriage return read \\ \t \n \r, and a leading # reads \#. Rows are
// printed as they are read. Exit 0 with the sheets on standard output; exit
// 2 with the reason on standard error when the file is no readable workbook;
// exit 4 when the sheets hold more than N cells (every place up to a row's
// last cell).
//
// The program runs this in a process of its own for every import, asking for
// the sheet it imports, so that a damaged file can only end this process.
#include "tools/xlsdump/workbook.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kMaxFileSize = 128 * 1024 * 1024;
constexpr qint64 kMaxOutput = 256 * 1024 * 1024;

void appendEscaped(QByteArray &out, const QString &text, bool first)
{
    if (first && text.startsWith(u'#'))
        out += '\\';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
}

int refuse(const QString &why, int code = 2)
{
    std::fprintf(stderr, "xlsdump: %s\n", why.toUtf8().constData());
    return code;
}

int usage()
{
    std::fprintf(stderr, "usage: xlsdump [--max-cells N] FILE.xls [SHEET]\n");
    return 64;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<const char *> args(argv + 1, argv + argc);
    qint64 maxCells = std::numeric_limits<qint64>::max();
    if (args.size() >= 2 && qstrcmp(args[0], "--max-cells") == 0) {
        bool ok = false;
        maxCells = QByteArray(args[1]).toLongLong(&ok);
        if (!ok || maxCells < 0)
            return usage();
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 1 && args.size() != 2)
        return usage();
    std::optional<QString> only;
    if (args.size() == 2)
        only = QString::fromLocal8Bit(args[1]);
    QFile file(QFile::decodeName(args[0]));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法读取文件：%1").arg(file.errorString()));
    if (file.size() > kMaxFileSize)
        return refuse(QStringLiteral("文件超过%1MB，太大，不是会员档案工作簿").arg(kMaxFileSize >> 20));
    // Mapped, not copied: the file is read once, by the parse itself.
    const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    const QByteArray data = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size())
                                   : file.readAll();
    try {
        QByteArray out;
        qint64 written = 0;
        auto flush = [&] {
            // Cells may share one long text many times over: the output has a
            // limit of its own.
            written += out.size();
            if (written > kMaxOutput)
                throw xlsdump::Refused(QStringLiteral("工作表的内容超过%1MB，太大，不是会员档案工作簿").arg(kMaxOutput >> 20));
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            out.resize(0);
        };
        int nextRow = 0;
        xlsdump::Output output;
        output.sheet = [&](const QString &name) {
            out += "#sheet\t";
            appendEscaped(out, name, false);
            out += '\n';
            nextRow = 0;
        };
        output.row = [&](int row, const xlsdump::Cells &cells) {
            for (; nextRow < row; ++nextRow)
                out += '\n';
            for (size_t c = 0; c < cells.size(); ++c) {
                if (c > 0)
                    out += '\t';
                appendEscaped(out, cells[c], c == 0);
            }
            out += '\n';
            ++nextRow;
            if (out.size() >= (1 << 16))
                flush();
        };
        xlsdump::readWorkbook(data, output, only, maxCells);
        flush();
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const xlsdump::Refused &e) {
        return refuse(e.text);
    } catch (const xlsdump::TooManyCells &) {
        return refuse(QStringLiteral("工作表超过%1个单元格").arg(maxCells), 4);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "xlsdump: out of memory\n");
        return 3;
    }
}
