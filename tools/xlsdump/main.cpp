// xlsdump FILE [SHEET]: prints the worksheets of an Excel 97-2003 workbook
// as UTF-8 text, or only the sheet named SHEET (exactly, else ignoring case;
// nothing when there is none). Each sheet starts with a line
// "#sheet<TAB>name", followed by one line per row from the first, cells
// separated by tabs. In names and cells a backslash, tab, line feed and
// carriage return read \\ \t \n \r, and a leading # reads \#. Exit 0 with
// the sheets on standard output; exit 2 with the reason on standard error
// when the file is no readable workbook.
//
// The program runs this in a process of its own for every import, asking for
// the one sheet it imports, so that a damaged file can only end this process.
#include "tools/xlsdump/workbook.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>

namespace {

constexpr qint64 kMaxFileSize = 128 * 1024 * 1024;
constexpr qint64 kMaxOutput = 256 * 1024 * 1024;

QByteArray escaped(const QString &text, bool first)
{
    QByteArray out;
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
    return out;
}

int refuse(const QString &why)
{
    std::fprintf(stderr, "xlsdump: %s\n", why.toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: xlsdump FILE.xls [SHEET]\n");
        return 64;
    }
    std::optional<QString> only;
    if (argc == 3)
        only = QString::fromLocal8Bit(argv[2]);
    QFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法读取文件：%1").arg(file.errorString()));
    if (file.size() > kMaxFileSize)
        return refuse(QStringLiteral("文件太大，不是会员档案工作簿"));
    const QByteArray data = file.readAll();
    try {
        qint64 written = 0;
        auto write = [&written](const QByteArray &text) {
            // Cells may share one long text many times over: the output has a
            // limit of its own.
            written += text.size();
            if (written > kMaxOutput)
                throw xlsdump::Refused(QStringLiteral("文件太大，不是会员档案工作簿"));
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        };
        xlsdump::readWorkbook(data, [&write](const xlsdump::Sheet &sheet) {
            write("#sheet\t" + escaped(sheet.name, false) + '\n');
            QByteArray line;
            int row = 0, column = 0;
            for (const auto &[at, text] : sheet.cells) {
                const int r = int(at >> 8), c = int(at & 0xFF);
                for (; row < r; ++row, column = 0) {
                    write(line + '\n');
                    line.clear();
                }
                for (; column < c; ++column)
                    line += '\t';
                line += escaped(text, c == 0);
            }
            if (!sheet.cells.empty())
                write(line + '\n');
        }, only);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const xlsdump::Refused &e) {
        return refuse(e.text);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "xlsdump: out of memory\n");
        return 3;
    }
}
