#include "tools/xlsdump/workbook.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace xlsdump {

namespace {

[[noreturn]] void damaged()
{
    throw Refused(QStringLiteral("文件已损坏，无法读取"));
}

quint8 u8(QByteArrayView b, qint64 at)
{
    if (at < 0 || at + 1 > b.size())
        damaged();
    return quint8(b[at]);
}
quint16 u16(QByteArrayView b, qint64 at)
{
    if (at < 0 || at + 2 > b.size())
        damaged();
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
quint32 u32(QByteArrayView b, qint64 at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}
double f64(QByteArrayView b, qint64 at)
{
    const quint64 bits = quint64(u32(b, at)) | quint64(u32(b, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ------------------------------------------------------------ compound file

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

constexpr char kSaveAsXls[] = "，请在Excel中另存为Excel 97-2003工作簿（.xls）后再导入";

// What a file that is no compound file is, where its first bytes tell: the
// formats a sheet of members is most often saved in by mistake.
QString whatFileIs(const QByteArray &file)
{
    const QString saveAs = QString::fromUtf8(kSaveAsXls);
    if (file.isEmpty())
        return QStringLiteral("文件是空的，不是Excel工作簿");
    const QByteArray head = file.left(64 * 1024);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        // A zip: its entries' names stand in the local headers.
        if (head.contains("xl/"))
            return QStringLiteral("文件是Excel 2007及以后的工作簿（.xlsx）") + saveAs;
        if (head.contains("application/vnd.oasis.opendocument.spreadsheet"))
            return QStringLiteral("文件是OpenDocument表格（.ods）") + saveAs;
        return QStringLiteral("文件是ZIP压缩文件，不是Excel工作簿");
    }
    // Excel 2.1 to 4.0 wrote their BIFF records straight into the file.
    const quint16 first = quint16(quint8(head[0]) | (head.size() > 1 ? quint8(head[1]) : 0) << 8);
    if ((first == 0x0009 || first == 0x0209 || first == 0x0409) && head.size() >= 8)
        return QStringLiteral("文件是Excel 5.0以前的格式") + saveAs;
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return QStringLiteral("文件是Unicode文本格式") + saveAs;

    QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    bool binary = false;
    for (const char c : text)
        if ((quint8(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) || c == 0x7F) {
            binary = true;
            break;
        }
    if (binary)
        return QStringLiteral("文件不是Excel 97-2003工作簿（.xls）");
    const QByteArray start = text.trimmed().left(4096).toLower();
    if (start.startsWith("<")) {
        if (start.contains("urn:schemas-microsoft-com:office:spreadsheet"))
            return QStringLiteral("文件是XML表格（Excel 2003 XML）") + saveAs;
        if (start.contains("<html") || start.contains("<table") || start.contains("<!doctype html"))
            return QStringLiteral("文件是网页（HTML）格式") + saveAs;
    }
    const QByteArray firstLine = text.left(text.indexOf('\n'));
    if (firstLine.contains(',') || firstLine.contains('\t') || firstLine.contains(';'))
        return QStringLiteral("文件是文本（CSV）格式") + saveAs;
    return QStringLiteral("文件是文本文件，不是Excel工作簿");
}
constexpr quint32 kLastRegular = 0xFFFFFFF9;

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file)
    {
        static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (file.size() < 8 || std::memcmp(file.constData(), kSignature, 8) != 0)
            throw Refused(whatFileIs(file));
        if (file.size() < 512)
            damaged();
        m_shift = u16(file, 0x1E);
        if (m_shift != 9 && m_shift != 12)
            damaged();
        if (u16(file, 0x20) != 6)
            damaged();
        m_sectorSize = qint64(1) << m_shift;
        m_sectorCount = file.size() <= m_sectorSize ? 0 : (file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;

        // The allocation table's sectors: 109 named in the header, the rest
        // in a chain of further sectors.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 id = u32(file, 0x4C + 4 * i);
            if (id <= kLastRegular)
                fatSectors.push_back(id);
        }
        std::vector<bool> seen(size_t(m_sectorCount), false);
        for (quint32 next = u32(file, 0x44); next <= kLastRegular;) {
            if (next >= m_sectorCount || seen[next])
                damaged();
            seen[next] = true;
            const QByteArrayView s = sector(next);
            const int perSector = int(m_sectorSize / 4) - 1;
            for (int i = 0; i < perSector; ++i) {
                const quint32 id = u32(s, 4 * i);
                if (id <= kLastRegular)
                    fatSectors.push_back(id);
            }
            next = u32(s, 4 * perSector);
        }
        if (qint64(fatSectors.size()) > m_sectorCount)
            damaged();
        for (quint32 id : fatSectors) {
            const QByteArrayView s = sector(id);
            for (qint64 i = 0; i + 4 <= s.size(); i += 4)
                m_fat.push_back(u32(s, i));
        }

        m_directory = chain(u32(file, 0x30), m_fat, m_sectorCount, [this](quint32 id) { return sector(id); });
        m_miniCutoff = u32(file, 0x38);
        m_miniFatStart = u32(file, 0x3C);
    }

    // The named stream of the root storage; empty when there is none.
    std::optional<QByteArray> stream(const QStringList &names)
    {
        for (qint64 e = 0; e + 128 <= m_directory.size(); e += 128) {
            if (u8(m_directory, e + 0x42) != 2)
                continue;
            const int bytes = u16(m_directory, e + 0x40);
            QString name;
            for (int i = 0; i + 2 < bytes && i < 62; i += 2)
                name += QChar(u16(m_directory, e + i));
            if (!names.contains(name, Qt::CaseInsensitive))
                continue;
            const quint32 start = u32(m_directory, e + 0x74);
            const quint32 size = u32(m_directory, e + 0x78);
            QByteArray data;
            if (size < m_miniCutoff) {
                // Small streams live in 64-byte pieces of the root's mini stream.
                const quint32 rootStart = u32(m_directory, 0x74);
                const QByteArray mini = chain(rootStart, m_fat, m_sectorCount, [this](quint32 id) { return sector(id); });
                const QByteArray miniFatBytes =
                    chain(m_miniFatStart, m_fat, m_sectorCount, [this](quint32 id) { return sector(id); });
                std::vector<quint32> miniFat;
                for (qint64 i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                    miniFat.push_back(u32(miniFatBytes, i));
                data = chain(start, miniFat, mini.size() / 64,
                             [&mini](quint32 id) { return QByteArrayView(mini).sliced(qint64(id) * 64, 64); });
            } else if (inOneRun(start, size)) {
                // Where the stream lies in the file, as writers lay it out: a
                // large workbook is not copied.
                return QByteArray::fromRawData(m_file.constData() + ((qint64(start) + 1) << m_shift), size);
            } else {
                data = chain(start, m_fat, m_sectorCount, [this](quint32 id) { return sector(id); },
                             std::min<qint64>(size, m_file.size()));
            }
            if (data.size() < qint64(size))
                damaged();
            data.truncate(size);
            return data;
        }
        return std::nullopt;
    }

private:
    QByteArrayView sector(quint32 id) const
    {
        if (qint64(id) >= m_sectorCount)
            damaged();
        const qint64 at = (qint64(id) + 1) << m_shift;
        return QByteArrayView(m_file).sliced(at, std::min(m_sectorSize, m_file.size() - at));
    }

    // Whether a chain of `size` bytes runs through consecutive sectors, all
    // inside the file.
    bool inOneRun(quint32 start, quint32 size) const
    {
        const qint64 sectors = (qint64(size) + m_sectorSize - 1) / m_sectorSize;
        if (sectors == 0 || qint64(start) + sectors > qint64(m_fat.size())
            || ((qint64(start) + 1) << m_shift) + size > m_file.size())
            return false;
        for (qint64 i = 0; i + 1 < sectors; ++i)
            if (m_fat[size_t(start + i)] != start + i + 1)
                return false;
        return m_fat[size_t(start + sectors - 1)] == kEndOfChain;
    }

    // The sectors of a chain, each visited once: a loop is damage.
    template <typename Read>
    static QByteArray chain(quint32 start, const std::vector<quint32> &table, qint64 count, Read read,
                            qint64 expected = 0)
    {
        QByteArray out;
        out.reserve(expected);
        std::vector<bool> seen(size_t(std::min<qint64>(count, qint64(table.size()))), false);
        for (quint32 id = start; id != kEndOfChain;) {
            if (id >= seen.size() || seen[id])
                damaged();
            seen[id] = true;
            out += read(id);
            id = table[id];
        }
        return out;
    }

    const QByteArray &m_file;
    int m_shift = 9;
    qint64 m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    std::vector<quint32> m_fat;
    QByteArray m_directory;
    quint32 m_miniCutoff = 4096;
    quint32 m_miniFatStart = kEndOfChain;
};

// ------------------------------------------------------------------ records

enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// One record with the CONTINUE records after it: strings may run on from
// one into the next.
struct Record {
    quint16 type = 0;
    std::vector<QByteArray> parts;
    const QByteArray &body() const { return parts.front(); }
};

class Records {
public:
    Records(const QByteArray &stream, qint64 at) : m_stream(stream), m_at(at) {}
    bool atEnd() const { return m_at >= m_stream.size(); }
    Record next()
    {
        Record r;
        r.type = u16(m_stream, m_at);
        r.parts.push_back(body());
        while (m_at + 4 <= m_stream.size() && u16(m_stream, m_at) == kContinue)
            r.parts.push_back(body());
        return r;
    }

private:
    QByteArray body()
    {
        const quint16 length = u16(m_stream, m_at + 2);
        if (m_at + 4 + length > m_stream.size())
            damaged();
        QByteArray b = m_stream.mid(m_at + 4, length);
        m_at += 4 + length;
        return b;
    }
    const QByteArray &m_stream;
    qint64 m_at;
};

// Reads across the parts of a record. Character data that runs into the
// next part starts there with a fresh options byte (8- or 16-bit).
class PartReader {
public:
    explicit PartReader(const Record &r, qint64 at = 0) : m_parts(r.parts), m_at(at) {}

    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }
    quint8 byte()
    {
        settle();
        if (m_part >= m_parts.size())
            damaged();
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 word()
    {
        const quint8 low = byte();
        return quint16(low | byte() << 8);
    }
    quint32 dword()
    {
        const quint16 low = word();
        return quint32(low) | quint32(word()) << 16;
    }
    void skip(quint32 n)
    {
        while (n > 0) {
            settle();
            if (m_part >= m_parts.size())
                damaged();
            const qint64 step = std::min<qint64>(n, m_parts[m_part].size() - m_at);
            m_at += step;
            n -= quint32(step);
        }
    }

    // A BIFF8 unicode string: 8- or 16-bit count, options, runs, characters.
    QString string(bool wideCount)
    {
        const quint16 count = wideCount ? word() : byte();
        const quint8 options = byte();
        const quint16 runs = (options & 0x08) ? word() : 0;
        const quint32 extra = (options & 0x04) ? dword() : 0;
        bool wide = options & 0x01;
        QString s;
        s.reserve(count);
        for (int left = count; left > 0;) {
            if (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
                if (++m_part >= m_parts.size())
                    damaged();
                m_at = 0;
                wide = byte() & 0x01;
            }
            if (m_part >= m_parts.size())
                damaged();
            const QByteArray &p = m_parts[m_part];
            const qint64 fits = (p.size() - m_at) / (wide ? 2 : 1);
            if (fits == 0)
                damaged();
            const int n = int(std::min<qint64>(left, fits));
            for (int i = 0; i < n; ++i) {
                if (wide) {
                    s += QChar(quint16(quint8(p[m_at]) | quint8(p[m_at + 1]) << 8));
                    m_at += 2;
                } else {
                    s += QChar(char16_t(quint8(p[m_at++])));
                }
            }
            left -= n;
        }
        skip(quint32(runs) * 4);
        skip(extra);
        return s;
    }

private:
    void settle()
    {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
    }
    const std::vector<QByteArray> &m_parts;
    size_t m_part = 0;
    qint64 m_at;
};

// ----------------------------------------------------------------- formats

enum class Shown { Number, Date, Time, DateTime };

Shown builtInFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57
        || id == 58)
        return Shown::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return Shown::Time;
    if (id == 22)
        return Shown::DateTime;
    return Shown::Number;
}

// What a format code shows, from its first section: quoted text, escaped
// characters and bracketed colours or locales say nothing about it.
Shown formatCode(const QString &code)
{
    if (code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return Shown::Number;
    QString bare;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's')
                && inside.count(inside[0]) == inside.size())
                bare += inside; // elapsed time
            i = end < 0 ? code.size() : end;
        } else {
            bare += c.toLower();
        }
    }
    bare.remove(QStringLiteral("am/pm")).remove(QStringLiteral("a/p"));
    const bool date = bare.contains(u'y') || bare.contains(u'd');
    const bool time = bare.contains(u'h') || bare.contains(u's');
    if (date && time)
        return Shown::DateTime;
    if (time)
        return Shown::Time;
    if (date || bare.contains(u'm'))
        return Shown::Date;
    return Shown::Number;
}

QString numberText(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    if (v == 0)
        return QStringLiteral("0");
    const double size = std::fabs(v);
    // Most cells are whole numbers: the same text as below, found quicker.
    if (size < 1e15 && v == std::trunc(v))
        return QString::number(qint64(v));
    if (size < 1e15 || size >= 1e21)
        return QString::number(v, 'g', 15);
    // Whole numbers are written in full, never as "1e+15": card and id
    // numbers typed as numbers. Below 2^53 every whole number is exact.
    if (size < 9007199254740992.0)
        return QString::number(v, 'f', 0);
    // Above it, the 15 digits the sheet shows, then zeros.
    const QString e = QString::number(v, 'e', 14); // "-1.23456789012346e+18"
    const qsizetype at = e.indexOf(u'e');
    QString digits = e.left(at);
    digits.remove(u'.');
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    const int exponent = e.mid(at + 1).toInt();
    digits = digits.leftJustified(exponent + 1, u'0');
    return negative ? u'-' + digits : digits;
}

// A serial day number as the sheet shows it: yyyy-MM-dd, hh:mm:ss or both.
QString serialText(double v, Shown shown, bool from1904)
{
    if (!(v >= 0 && v < 2958466))
        return numberText(v);
    qint64 day = qint64(std::floor(v));
    qint64 seconds = std::llround((v - double(day)) * 86400);
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    // Day 60 of the 1900 system is 29 February 1900, which never was.
    const QDate base = from1904 ? QDate(1904, 1, 1) : day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QString date = base.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    switch (shown) {
    case Shown::Date:
        return date;
    case Shown::Time:
        return time;
    case Shown::DateTime:
        return date + u' ' + time;
    case Shown::Number:
        break;
    }
    return numberText(v);
}

double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// ------------------------------------------------------------------ workbook

struct Globals {
    bool from1904 = false;
    // What each number format shows, worked out once per FORMAT record: a
    // format code may be 65,535 characters long and named by every cell.
    QHash<int, Shown> formats;
    std::vector<quint16> xfFormats;
    std::vector<QString> strings;
    struct Bound {
        quint32 at;
        QString name;
    };
    std::vector<Bound> sheets;

    Shown shownBy(quint16 xf) const
    {
        if (xf >= xfFormats.size())
            return Shown::Number;
        const int id = xfFormats[xf];
        const auto f = formats.constFind(id);
        return f != formats.cend() ? *f : builtInFormat(id);
    }
    QString number(quint16 xf, double v) const
    {
        const Shown shown = shownBy(xf);
        return shown == Shown::Number ? numberText(v) : serialText(v, shown, from1904);
    }
};

void checkBof(const Record &r, quint16 kind)
{
    if (r.type != kBof)
        damaged();
    const quint16 version = u16(r.body(), 0);
    if (version != 0x0600)
        throw Refused(QStringLiteral("文件是Excel 95或更早的格式，请在Excel中另存为Excel 97-2003工作簿"));
    if (u16(r.body(), 2) != kind)
        damaged();
}

Globals readGlobals(const QByteArray &stream)
{
    Globals g;
    Records records(stream, 0);
    checkBof(records.next(), 0x0005);
    while (!records.atEnd()) {
        const Record r = records.next();
        const QByteArray &b = r.body();
        switch (r.type) {
        case kEof:
            return g;
        case kFilePass:
            throw Refused(QStringLiteral("工作簿设有打开密码，请在Excel中取消密码后再导入"));
        case kDateMode:
            g.from1904 = u16(b, 0) == 1;
            break;
        case kFormat: {
            PartReader p(r, 2);
            g.formats.insert(u16(b, 0), formatCode(p.string(true)));
            break;
        }
        case kXf:
            g.xfFormats.push_back(u16(b, 2));
            break;
        case kBoundSheet: {
            PartReader p(r, 6);
            const quint32 at = u32(b, 0);
            const quint8 type = u8(b, 5);
            QString name = p.string(false);
            if (type == 0)
                g.sheets.push_back({at, std::move(name)});
            break;
        }
        case kSst: {
            PartReader p(r, 8);
            const quint32 unique = u32(b, 4);
            for (quint32 i = 0; i < unique && !p.atEnd(); ++i)
                g.strings.push_back(p.string(true));
            break;
        }
        default:
            break;
        }
    }
    damaged();
}

bool isCell(quint16 type)
{
    switch (type) {
    case kLabelSst:
    case kLabel:
    case kRString:
    case kNumber:
    case kRk:
    case kMulRk:
    case kBoolErr:
    case kFormula:
        return true;
    default:
        return false;
    }
}

// Whether the sheet's cells come row by row, as Excel and LibreOffice write
// them: a look at the record headers alone.
bool rowsInOrder(const QByteArray &stream, qint64 at)
{
    int depth = 0;
    int last = -1;
    while (at + 4 <= stream.size()) {
        const quint16 type = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        if (type == kBof) {
            ++depth;
        } else if (type == kEof) {
            if (--depth <= 0)
                break;
        } else if (depth == 1 && isCell(type) && length >= 2 && at + 6 <= stream.size()) {
            const int row = u16(stream, at + 4);
            if (row < last)
                return false;
            last = row;
        }
        at += 4 + length;
    }
    return true;
}

// The cells the reading may still hold or hand on.
struct Budget {
    qint64 left;
    void take(qint64 cells)
    {
        left -= cells;
        if (left < 0)
            throw TooManyCells();
    }
};

// A sheet's rows, handed on in order. Where the cells come row by row only
// the row being read is held, and each row goes on as the next one starts;
// a sheet in any other order is held whole (within the budget) and handed on
// at its end. `rowRead` returning false stops the sheet.
void readSheet(const QByteArray &stream, const Globals &g, const Globals::Bound &bound, Budget &budget,
               const std::function<bool(int, const Cells &)> &rowRead)
{
    Records records(stream, bound.at);
    checkBof(records.next(), 0x0010);
    const bool inOrder = rowsInOrder(stream, bound.at);
    std::map<quint16, Cells> held;
    int handedOn = -1;
    bool stopped = false;
    auto handOnBefore = [&](int row) {
        while (!held.empty() && held.begin()->first < row && !stopped) {
            handedOn = held.begin()->first;
            stopped = !rowRead(handedOn, held.begin()->second);
            held.erase(held.begin());
        }
    };
    auto put = [&](quint16 row, qint64 column, QString text) {
        if (column < 0 || column > 255)
            return;
        if (inOrder) {
            if (row <= handedOn)
                damaged(); // a formula's text after later rows
            handOnBefore(row);
        }
        Cells &cells = held[row];
        if (qint64(cells.size()) <= column) {
            budget.take(column + 1 - qint64(cells.size()));
            cells.resize(size_t(column) + 1);
        }
        cells[size_t(column)] = std::move(text);
    };
    int depth = 1;
    // A formula whose text comes next, in the STRING record after it.
    bool stringPending = false;
    quint16 pendingRow = 0, pendingColumn = 0;
    while (!records.atEnd() && depth > 0 && !stopped) {
        const Record r = records.next();
        const QByteArray &b = r.body();
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        switch (r.type) {
        case kLabelSst: {
            const quint32 index = u32(b, 6);
            if (index >= g.strings.size())
                damaged();
            put(u16(b, 0), u16(b, 2), g.strings[index]);
            break;
        }
        case kLabel:
        case kRString: {
            PartReader p(r, 6);
            put(u16(b, 0), u16(b, 2), p.string(true));
            break;
        }
        case kNumber:
            put(u16(b, 0), u16(b, 2), g.number(u16(b, 4), f64(b, 6)));
            break;
        case kRk:
            put(u16(b, 0), u16(b, 2), g.number(u16(b, 4), rkValue(u32(b, 6))));
            break;
        case kMulRk: {
            const quint16 row = u16(b, 0);
            const quint16 first = u16(b, 2);
            for (qint64 i = 0; 4 + 6 * i + 6 <= b.size() - 2; ++i)
                put(row, first + i, g.number(u16(b, 4 + 6 * i), rkValue(u32(b, 6 + 6 * i))));
            break;
        }
        case kBoolErr: {
            const quint8 value = u8(b, 6);
            put(u16(b, 0), u16(b, 2),
                u8(b, 7) ? errorText(value) : value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        }
        case kFormula: {
            const quint16 row = u16(b, 0), column = u16(b, 2);
            stringPending = false;
            if (u16(b, 12) != 0xFFFF) {
                put(row, column, g.number(u16(b, 4), f64(b, 6)));
                break;
            }
            switch (u8(b, 6)) {
            case 0:
                stringPending = true;
                pendingRow = row;
                pendingColumn = column;
                break;
            case 1:
                put(row, column, u8(b, 8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            case 2:
                put(row, column, errorText(u8(b, 8)));
                break;
            default:
                put(row, column, QString());
                break;
            }
            break;
        }
        case kString:
            if (stringPending) {
                PartReader p(r, 0);
                put(pendingRow, pendingColumn, p.string(true));
                stringPending = false;
            }
            break;
        default:
            break;
        }
    }
    handOnBefore(std::numeric_limits<int>::max());
}

// The last row an Excel 97-2003 sheet has.
constexpr int kLastRow = 65535;

// A title row as compared: without the empty cells at its end.
Cells titles(Cells cells)
{
    while (!cells.empty() && cells.back().isEmpty())
        cells.pop_back();
    return cells;
}

} // namespace

void readWorkbook(const QByteArray &file, const Output &out, const std::optional<QString> &only, qint64 maxCells)
{
    CompoundFile cf(file);
    const std::optional<QByteArray> stream = cf.stream({QStringLiteral("Workbook")});
    if (!stream) {
        if (cf.stream({QStringLiteral("Book")}))
            throw Refused(QStringLiteral("文件是Excel 95或更早的格式，请在Excel中另存为Excel 97-2003工作簿"));
        // Excel keeps a workbook with an open password in a compound file too.
        if (cf.stream({QStringLiteral("EncryptedPackage")}))
            throw Refused(QStringLiteral("工作簿设有打开密码，请在Excel中取消密码后再导入"));
        throw Refused(QStringLiteral("文件不是Excel工作簿"));
    }
    const Globals g = readGlobals(*stream);
    Budget budget{maxCells};
    auto all = [&out](int row, const Cells &cells) {
        out.row(row, cells);
        return true;
    };
    if (!only) {
        for (const Globals::Bound &bound : g.sheets) {
            out.sheet(bound.name);
            readSheet(*stream, g, bound, budget, all);
        }
        return;
    }
    auto named = g.sheets.cend();
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        named = std::find_if(g.sheets.cbegin(), g.sheets.cend(),
                             [&](const Globals::Bound &b) { return b.name.compare(*only, cs) == 0; });
        if (named != g.sheets.cend())
            break;
    }
    if (named == g.sheets.cend())
        return;
    Cells first;
    int last = -1;
    out.sheet(named->name);
    readSheet(*stream, g, *named, budget, [&](int row, const Cells &cells) {
        if (row == 0)
            first = titles(cells);
        last = row;
        return all(row, cells);
    });
    // A full sheet goes on in the next one when that one starts with the
    // same titles. A shorter sheet is a list of its own: a workbook may hold
    // several, each with the template's titles.
    for (auto next = named + 1; next != g.sheets.cend() && last == kLastRow && !first.empty(); ++next) {
        bool same = false;
        last = -1;
        readSheet(*stream, g, *next, budget, [&](int row, const Cells &cells) {
            if (!same) {
                if (row != 0 || titles(cells) != first)
                    return false;
                same = true;
                out.sheet(next->name);
            }
            last = row;
            return all(row, cells);
        });
    }
}

} // namespace xlsdump
