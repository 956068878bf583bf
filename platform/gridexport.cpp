/*
 * Writes an ExportTable to a device as tab-separated text, CSV, HTML or RTF, or hands Xls to
 * writeXls. Each writer emits the titles row, then every row the table's forEachRow callback
 * supplies, then the footer when it is not empty. All output passes through a Sink, which encodes
 * UTF-8 into a 64 KiB buffer and throws Error when the device takes fewer bytes than given.
 * exportToFile wraps this in a QSaveFile: it makes the file owner-only, writes, then commits. Any
 * failure cancels the save, so the named file stays as it was, and raises an Error naming the
 * file.
 */
#include "platform/gridexport.h"

#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>
#include <cerrno>

namespace platform {

namespace {

// Collects output and hands it to the device in large pieces; any write that
// the device refuses raises the device's error.
class Sink {
public:
    // The room beyond kFlushAt takes the piece that crosses the threshold before it is flushed.
    explicit Sink(QIODevice *device) : m_device(device) { m_buffer.reserve(kFlushAt + (1 << 12)); }
    ~Sink() = default;

    Sink &operator<<(const QByteArray &bytes)
    {
        m_buffer += bytes;
        flushIfFull();
        return *this;
    }
    Sink &operator<<(const QString &text)
    {
        append(text);
        flushIfFull();
        return *this;
    }
    // Used for the fixed ASCII markup; the bytes go out as given.
    Sink &operator<<(const char *latin) { return *this << QByteArray(latin); }

    // UTF-8 straight into the buffer, as QString::toUtf8 gives it.
    void append(QStringView text)
    {
        // One UTF-16 unit never needs more than 3 UTF-8 bytes, so the buffer grows by size*3, the
        // encoder writes in place, and the buffer is cut back to the end it returns: "合计" reserves
        // 6 bytes and fills all 6.
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + text.size() * 3);
        char *end = m_encoder.appendToBuffer(m_buffer.data() + at, text);
        m_buffer.resize(end - m_buffer.constData());
    }
    void append(char latin) { m_buffer.append(latin); }
    void flushIfFull()
    {
        if (m_buffer.size() >= kFlushAt)
            flush();
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // Cleared so that an errno left by an earlier call is not reported as this write's reason.
        errno = 0;
        const qint64 n = m_device->write(m_buffer);
        // A short write counts as a failure; nothing is retried. Qt's empty or "Unknown error"
        // text is replaced by the system's text for errno, or by a fixed message when errno is 0.
        if (n != m_buffer.size()) {
            const int code = errno;
            QString why = m_device->errorString();
            if (why.isEmpty() || why == QLatin1String("Unknown error"))
                why = code ? qt_error_string(code) : QStringLiteral("写入文件失败");
            throw Error(why);
        }
        // The same block again for the next piece: freeing it each time made
        // the heap shrink and grow again, a system call each time.
        m_buffer.resize(0);
    }

private:
    static constexpr qsizetype kFlushAt = 1 << 16;
    QIODevice *m_device;
    QByteArray m_buffer;
    // Stateless: each call encodes its text on its own and carries nothing over to the next.
    QStringEncoder m_encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

// Written before the first line of the delimited files only, marking the text as UTF-8.
const QByteArray kBom("\xEF\xBB\xBF");

// Without forEachRow the table has no data rows; the titles and footer are still written.
void eachRow(const ExportTable &t, const ExportTable::RowFn &fn)
{
    if (t.forEachRow)
        t.forEachRow(fn);
}

Qt::Alignment alignmentOf(const ExportTable &t, int column)
{
    // Columns beyond the lists fall back to left alignment, and to 80 pixels when no width is
    // given or it is not positive.
    return column < t.alignments.size() ? t.alignments[column] : Qt::AlignLeft;
}

int widthOf(const ExportTable &t, int column)
{
    return column < t.widths.size() && t.widths[column] > 0 ? t.widths[column] : 80;
}

// Delimited text: a cell holding the separator, a quote or a line break is
// quoted, with its quotes doubled, so it reads back unchanged.
QString delimited(const QString &text, QChar separator)
{
    // Quotes only when needed: with a comma separator, a,"b becomes "a,""b".
    bool quote = false;
    for (QChar c : text)
        if (c == separator || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    if (!quote)
        return text;
    QString s = text;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// A spreadsheet opening a CSV or text file runs a text that starts like a
// formula; the apostrophe keeps such a cell text.
QString defused(const QString &text)
{
    // Applied before delimited, so the apostrophe lands inside the quotes. Number cells skip both
    // steps: the number -5 is written bare, while the text "-5" becomes '-5.
    if (!text.isEmpty()) {
        const QChar c = text.front();
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            return u'\'' + text;
    }
    return text;
}

void writeDelimited(const ExportTable &t, QIODevice *device, QChar separator)
{
    Sink out(device);
    out << kBom;
    // Narrowed to one byte; only tab and comma are passed in.
    const char sep = char(separator.unicode());
    auto line = [&](const QVariantList &cells) {
        for (int i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out.append(sep);
            const QVariant &v = cells[i];
            if (isNumberCell(v))
                out.append(exportCellText(v));
            else
                out.append(delimited(defused(exportCellText(v)), separator));
        }
        // Lines end in CR LF. append never flushes on its own, so the buffer is checked once per
        // line.
        out.append('\r');
        out.append('\n');
        out.flushIfFull();
    };
    // Titles become string cells so they are defused and quoted like any text cell.
    QVariantList titles;
    for (const QString &title : t.titles)
        titles.append(title);
    line(titles);
    eachRow(t, line);
    if (!t.footer.isEmpty())
        line(t.footer);
    out.flush();
}

QString htmlEscaped(const QString &text)
{
    QString s;
    s.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&': s += QStringLiteral("&amp;"); break;
        case '<': s += QStringLiteral("&lt;"); break;
        case '>': s += QStringLiteral("&gt;"); break;
        case '"': s += QStringLiteral("&quot;"); break;
        case '\'': s += QStringLiteral("&#39;"); break;
        // A CR LF pair gives one <br>, as does a lone CR or LF.
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            s += QStringLiteral("<br>");
            break;
        case '\n': s += QStringLiteral("<br>"); break;
        default: s += c;
        }
    }
    return s;
}

QString htmlAlign(Qt::Alignment a)
{
    // Centre is checked before right; any other alignment adds no style.
    if (a & Qt::AlignHCenter)
        return QStringLiteral(" style=\"text-align:center\"");
    if (a & Qt::AlignRight)
        return QStringLiteral(" style=\"text-align:right\"");
    return QString();
}

QString rtfEscaped(const QString &text)
{
    QString s;
    s.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text[i].unicode();
        if (u == '\\' || u == '{' || u == '}') {
            s += u'\\';
            s += QChar(u);
        } else if (u == '\r' || u == '\n') {
            if (u == '\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            s += QStringLiteral("\\line ");
        } else if (u == '\t') {
            s += QStringLiteral("\\tab ");
        } else if (u < 0x20 || u > 0x7e) {
            // Signed 16-bit, one escape per UTF-16 unit; "?" for readers without Unicode.
            s += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        } else {
            s += QChar(u);
        }
    }
    return s;
}

QString rtfAlign(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("\\qc");
    if (a & Qt::AlignRight)
        return QStringLiteral("\\qr");
    return QStringLiteral("\\ql");
}

} // namespace

bool isNumberCell(const QVariant &cell)
{
    // Only these types count as numbers; a number held in a string, or any other type, is written
    // as text.
    switch (cell.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString exportCellText(const QVariant &cell)
{
    // Null or invalid cells export as an empty text.
    if (cell.isNull() || !cell.isValid())
        return {};
    if (isNumberCell(cell)) {
        const double d = cell.toDouble();
        // Up to 15 significant digits in 'g' form: 1234.5 gives "1234.5" and 1e20 gives "1e+20".
        // Zero, -0.0 included, gives "0".
        return d == 0 ? QStringLiteral("0") : QString::number(d, 'g', 15);
    }
    return cell.toString();
}

void writeText(const ExportTable &table, QIODevice *device) { writeDelimited(table, device, u'\t'); }

void writeCsv(const ExportTable &table, QIODevice *device) { writeDelimited(table, device, u','); }

void writeHtml(const ExportTable &t, QIODevice *device)
{
    Sink out(device);
    // Text cells are marked as text for the spreadsheets that open the file
    // (sdnum for LibreOffice, the class for Excel): a name like "=SUM(1,2)" or
    // "0012" stays as written instead of being computed or made a number.
    out << "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
           "<style>\r\ntable { border-collapse: collapse; }\r\n"
           "th, td { border: 1px solid #808080; padding: 2px 4px; white-space: pre-wrap; }\r\n"
           "th { background: #f0f0f0; }\r\ntr.footer td { background: #ffff00; }\r\n"
           ".t { mso-number-format: \"\\@\"; }\r\n</style>\r\n"
           "</head>\r\n<body>\r\n<table>\r\n<thead>\r\n<tr>";
    for (int i = 0; i < t.titles.size(); ++i)
        out << QStringLiteral("<th%1>%2</th>").arg(htmlAlign(alignmentOf(t, i)), htmlEscaped(t.titles[i]));
    out << "</tr>\r\n</thead>\r\n<tbody>\r\n";
    auto row = [&](const QVariantList &cells, bool footer) {
        QString s = footer ? QStringLiteral("<tr class=\"footer\">") : QStringLiteral("<tr>");
        for (int i = 0; i < cells.size(); ++i) {
            const QString text = exportCellText(cells[i]);
            // Empty cells and number cells get no text marking, so the spreadsheet still reads
            // numbers as numbers.
            const QString kind = text.isEmpty() || isNumberCell(cells[i])
                                     ? QString()
                                     : QStringLiteral(" class=\"t\" sdnum=\"2052;0;@\"");
            s += QStringLiteral("<td%1%2>%3</td>").arg(htmlAlign(alignmentOf(t, i)), kind, htmlEscaped(text));
        }
        s += QStringLiteral("</tr>\r\n");
        out << s;
    };
    eachRow(t, [&](const QVariantList &cells) { row(cells, false); });
    // The footer is the last row of the body: spreadsheets drop a <tfoot>.
    if (!t.footer.isEmpty())
        row(t.footer, true);
    out << "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    out.flush();
}

void writeRtf(const ExportTable &t, QIODevice *device)
{
    Sink out(device);
    // Colour 1 of this table is the fill that \clcbpat1 gives the footer cells.
    out << "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
           "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
           "{\\colortbl;\\red255\\green255\\blue0;}\r\n"
           "\\f0\\fs20\r\n";
    const int columns = int(t.titles.size());
    // Cell edges are cumulative, in twips: widths 130 and 70 give \cellx1950 and \cellx3000. The
    // row layout always has one cell per title.
    auto rowStart = [&](bool footer) {
        QString s = QStringLiteral("\\trowd\\trgaph60\\trleft0");
        int x = 0;
        for (int i = 0; i < columns; ++i) {
            x += widthOf(t, i) * 15; // pixels to twips
            s += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
            if (footer)
                s += QStringLiteral("\\clcbpat1");
            s += QStringLiteral("\\cellx%1").arg(x);
        }
        return s + QStringLiteral("\r\n");
    };
    auto row = [&](const QStringList &cells, bool bold, bool footer) {
        QString s = rowStart(footer);
        for (int i = 0; i < cells.size(); ++i) {
            s += QStringLiteral("\\pard\\intbl%1{%2%3}\\cell\r\n")
                     .arg(rtfAlign(alignmentOf(t, i)), bold ? QStringLiteral("\\b ") : QString(),
                          rtfEscaped(cells[i]));
        }
        s += QStringLiteral("\\row\r\n");
        out << s;
    };
    auto texts = [](const QVariantList &cells) {
        QStringList out;
        for (const QVariant &v : cells)
            out << exportCellText(v);
        return out;
    };
    // The titles row is bold; the footer is shaded but not bold.
    row(t.titles, true, false);
    eachRow(t, [&](const QVariantList &cells) { row(texts(cells), false, false); });
    if (!t.footer.isEmpty())
        row(texts(t.footer), false, true);
    out << "\\pard\\par\r\n}\r\n";
    out.flush();
}

void writeExport(ExportFormat format, const ExportTable &table, QIODevice *device)
{
    switch (format) {
    case ExportFormat::Text: writeText(table, device); break;
    case ExportFormat::Csv: writeCsv(table, device); break;
    case ExportFormat::Html: writeHtml(table, device); break;
    case ExportFormat::Rtf: writeRtf(table, device); break;
    case ExportFormat::Xls: writeXls(table, device); break;
    }
}

void exportToFile(ExportFormat format, const ExportTable &table, const QString &fileName)
{
    // The absolute path with native separators appears only in the error messages.
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // QSaveFile writes to a temporary file and replaces fileName only at commit; cancelWriting
    // drops the temporary.
    QSaveFile file(fileName);
    // Unbuffered: a write the disk refuses fails at once with the system's
    // reason ("No space left on device"), not later at the commit as an
    // unknown error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("无法创建文件“%1”。\n%2").arg(shown, file.errorString()));
    // Members' names and phone numbers: readable by the owner only, also
    // where an older file of the name was readable by others.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw Error(QStringLiteral("无法创建文件“%1”。\n%2").arg(shown, why));
    }
    try {
        writeExport(format, table, &file);
    } catch (const Error &e) {
        file.cancelWriting();
        throw Error(QStringLiteral("写入文件“%1”失败。\n%2").arg(shown, e.text()));
    }
    if (!file.commit()) {
        // errno is read first, before errorString could change it.
        const int code = errno;
        QString why = file.errorString();
        if (why.isEmpty() || why == QLatin1String("Unknown error"))
            why = qt_error_string(code);
        throw Error(QStringLiteral("写入文件“%1”失败。\n%2").arg(shown, why));
    }
}

} // namespace platform
