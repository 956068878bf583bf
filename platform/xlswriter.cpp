// The Excel 97-2003 writer of the grid export: a BIFF8 workbook stream inside
// a compound file, as Excel, LibreOffice and FreeXL read it.
#include "platform/error.h"
#include "platform/gridexport.h"

#include <QHash>
#include <QIODevice>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// ------------------------------------------------------------- little endian

void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
void put16(QByteArray &b, quint16 v)
{
    char s[2];
    qToLittleEndian(v, s);
    b.append(s, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char s[4];
    qToLittleEndian(v, s);
    b.append(s, 4);
}
void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char s[8];
    qToLittleEndian(bits, s);
    b.append(s, 8);
}
void patch32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void patch16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void putUtf16(QByteArray &b, const QString &s)
{
    for (QChar c : s)
        put16(b, c.unicode());
}

void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    put16(out, type);
    put16(out, quint16(body.size()));
    out.append(body);
}

// ------------------------------------------------------------------- records

enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kFont = 0x0031,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kWindow2 = 0x023E,
};

constexpr int kMaxRecordData = 8224;
constexpr int kRowsPerSheet = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxCellChars = 32767;

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x00000006);
    return b;
}

QByteArray font(bool bold)
{
    QByteArray b;
    put16(b, 200); // 10 pt in twentieths
    put16(b, 0);
    put16(b, 0x7FFF);
    put16(b, bold ? 700 : 400);
    put16(b, 0);
    put8(b, 0);
    put8(b, 0);
    put8(b, 134); // GB2312
    put8(b, 0);
    const QString name = QStringLiteral("宋体");
    put8(b, quint8(name.size()));
    put8(b, 1);
    putUtf16(b, name);
    return b;
}

// The cell formats of the export: three alignments, each plain, bold (titles)
// and bold on yellow (the footer).
enum class Look { Plain = 0, Title = 1, Footer = 2 };
constexpr int kFirstOwnXf = 16;

quint16 xfIndex(Look look, Qt::Alignment a)
{
    const int align = (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : 0;
    return quint16(kFirstOwnXf + int(look) * 3 + align);
}

QByteArray xf(bool style, quint16 fontIndex, quint8 horizontal, bool fill)
{
    QByteArray b;
    put16(b, fontIndex);
    put16(b, 0);                          // General number format
    put16(b, style ? 0xFFF5 : 0x0001);    // locked; style XFs have no parent
    put8(b, quint8(horizontal | (1 << 4))); // vertically centred
    put8(b, 0);
    put8(b, 0);
    put8(b, style ? 0x00 : quint8(0x18 | (fill ? 0x40 : 0)));
    put32(b, 0);
    put32(b, fill ? (1u << 26) : 0);        // solid pattern
    put16(b, quint16((fill ? 13 : 64) | (65 << 7))); // yellow foreground
    return b;
}

// Shared strings, each stored once, in UTF-16.
class StringTable {
public:
    quint32 add(QString s)
    {
        if (s.size() > kMaxCellChars)
            s.truncate(kMaxCellChars);
        ++m_total;
        auto it = m_index.constFind(s);
        if (it != m_index.constEnd())
            return it.value();
        const quint32 i = quint32(m_strings.size());
        m_index.insert(s, i);
        m_strings.push_back(s);
        return i;
    }

    // SST with CONTINUE records, then EXTSST, appended to the globals.
    void write(QByteArray &out) const
    {
        const quint32 unique = quint32(m_strings.size());
        const quint32 bucket = std::max<quint32>(8, (unique + 127) / 128);
        QByteArray ext;
        put16(ext, quint16(bucket));

        qsizetype recordStart = out.size();
        auto begin = [&](quint16 type) {
            recordStart = out.size();
            put16(out, type);
            put16(out, 0);
        };
        auto finish = [&] { patch16(out, recordStart + 2, quint16(out.size() - recordStart - 4)); };
        auto room = [&] { return kMaxRecordData - int(out.size() - recordStart - 4); };

        begin(kSst);
        put32(out, m_total);
        put32(out, unique);
        for (quint32 i = 0; i < unique; ++i) {
            const QString &s = m_strings[i];
            // The string's header and its first character stay in one record.
            if (room() < 3 + (s.isEmpty() ? 0 : 2)) {
                finish();
                begin(kContinue);
            }
            if (i % bucket == 0) {
                put32(ext, quint32(out.size()));
                put16(ext, quint16(out.size() - recordStart));
                put16(ext, 0);
            }
            put16(out, quint16(s.size()));
            put8(out, 0x01); // two bytes per character
            int done = 0;
            while (done < s.size()) {
                int n = room() / 2;
                if (n == 0) {
                    finish();
                    begin(kContinue);
                    put8(out, 0x01); // a continued string repeats its option flags
                    n = room() / 2;
                }
                n = std::min<int>(n, int(s.size()) - done);
                putUtf16(out, s.mid(done, n));
                done += n;
            }
        }
        finish();
        record(out, kExtSst, ext);
    }

private:
    QHash<QString, quint32> m_index;
    std::vector<QString> m_strings;
    quint32 m_total = 0;
};

struct Sheet {
    QByteArray cells;
    int rows = 0;
};

// ------------------------------------------------------------ compound file

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    QByteArray n;
    if (!name.isEmpty()) {
        putUtf16(n, name);
        put16(n, 0);
    }
    e.append(n);
    e.append(QByteArray(64 - n.size(), '\0'));
    put16(e, quint16(n.size()));
    put8(e, type);
    put8(e, type == 0 ? 0 : 1); // black
    put32(e, kNoStream);
    put32(e, kNoStream);
    put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0')); // class id, state, times
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

void writeAll(QIODevice *device, const QByteArray &bytes)
{
    if (device->write(bytes) != bytes.size())
        throw Error(device->errorString().isEmpty() ? QStringLiteral("写入文件失败") : device->errorString());
}

// One stream named "Workbook" in a version 3 compound file. The stream is
// padded to at least 4096 bytes, so it lives in ordinary sectors and no
// mini stream is needed.
void writeCompoundFile(QIODevice *device, QByteArray stream)
{
    const qsizetype padded = std::max<qsizetype>(4096, (stream.size() + kSector - 1) / kSector * kSector);
    stream.append(QByteArray(padded - stream.size(), '\0'));
    const quint32 n = quint32(padded / kSector);

    quint32 fat = 1, difat = 0;
    for (;;) {
        const quint32 total = n + 1 + fat + difat;
        const quint32 f = (total + 127) / 128;
        const quint32 d = f > 109 ? (f - 109 + 126) / 127 : 0;
        if (f == fat && d == difat)
            break;
        fat = f;
        difat = d;
    }
    const quint32 dirSector = n;
    const quint32 firstFat = n + 1;
    const quint32 firstDifat = firstFat + fat;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);
    put32(header, fat);
    put32(header, dirSector);
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEndOfChain);
    put32(header, 0);
    put32(header, difat ? firstDifat : kEndOfChain);
    put32(header, difat);
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < fat ? firstFat + i : kFreeSect);

    QByteArray dir;
    dir.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0));
    dir.append(directoryEntry(QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(padded)));
    dir.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    dir.append(directoryEntry(QString(), 0, kNoStream, 0, 0));

    QByteArray table;
    table.reserve(qsizetype(fat) * kSector);
    for (quint32 i = 0; i < n; ++i)
        put32(table, i + 1 < n ? i + 1 : kEndOfChain);
    put32(table, kEndOfChain); // directory
    for (quint32 i = 0; i < fat; ++i)
        put32(table, kFatSect);
    for (quint32 i = 0; i < difat; ++i)
        put32(table, kDifSect);
    while (table.size() < qsizetype(fat) * kSector)
        put32(table, kFreeSect);

    QByteArray difatSectors;
    for (quint32 d = 0; d < difat; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 k = 109 + d * 127 + i;
            put32(difatSectors, k < fat ? firstFat + k : kFreeSect);
        }
        put32(difatSectors, d + 1 < difat ? firstDifat + d + 1 : kEndOfChain);
    }

    writeAll(device, header);
    for (qsizetype at = 0; at < stream.size(); at += 1 << 20)
        writeAll(device, stream.mid(at, 1 << 20));
    writeAll(device, dir);
    writeAll(device, table);
    writeAll(device, difatSectors);
}

} // namespace

void writeXls(const ExportTable &t, QIODevice *device)
{
    if (t.titles.size() > kMaxColumns)
        throw Error(QStringLiteral("Excel 97-2003 工作表最多只能有 %1 列").arg(kMaxColumns));
    const int columns = int(t.titles.size());
    auto alignment = [&](int c) { return c < t.alignments.size() ? t.alignments[c] : Qt::AlignLeft; };

    StringTable strings;
    std::vector<Sheet> sheets;
    auto addRow = [&](const QVariantList &cells, Look look) {
        if (sheets.empty() || sheets.back().rows == kRowsPerSheet) {
            sheets.emplace_back();
            if (look != Look::Title) {
                // A full sheet: the rows go on in the next one, under the titles again.
                QVariantList titles;
                for (const QString &s : t.titles)
                    titles.append(s);
                QByteArray &b = sheets.back().cells;
                for (int c = 0; c < columns; ++c) {
                    QByteArray body;
                    put16(body, 0);
                    put16(body, quint16(c));
                    put16(body, xfIndex(Look::Title, alignment(c)));
                    put32(body, strings.add(t.titles[c]));
                    record(b, kLabelSst, body);
                }
                sheets.back().rows = 1;
            }
        }
        Sheet &sheet = sheets.back();
        const quint16 row = quint16(sheet.rows);
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            const QVariant &v = cells[c];
            QByteArray body;
            put16(body, row);
            put16(body, quint16(c));
            put16(body, xfIndex(look, alignment(c)));
            if (isNumberCell(v)) {
                putDouble(body, v.toDouble());
                record(sheet.cells, kNumber, body);
            } else {
                const QString text = exportCellText(v);
                if (text.isEmpty())
                    continue; // an empty cell is left blank
                put32(body, strings.add(text));
                record(sheet.cells, kLabelSst, body);
            }
        }
        ++sheet.rows;
    };

    QVariantList titles;
    for (const QString &s : t.titles)
        titles.append(s);
    addRow(titles, Look::Title);
    if (t.forEachRow)
        t.forEachRow([&](const QVariantList &cells) { addRow(cells, Look::Plain); });
    if (!t.footer.isEmpty())
        addRow(t.footer, Look::Footer);

    // Globals.
    QByteArray globals;
    record(globals, kBof, bof(0x0005));
    {
        QByteArray b;
        put16(b, 1200); // UTF-16
        record(globals, kCodepage, b);
    }
    {
        QByteArray b;
        put16(b, 0);
        put16(b, 0);
        put16(b, 0x3A98);
        put16(b, 0x2328);
        put16(b, 0x0038);
        put16(b, 0);
        put16(b, 0);
        put16(b, 1);
        put16(b, 0x0258);
        record(globals, kWindow1, b);
    }
    // Fonts 0 to 3 and 5 (number 4 does not exist in BIFF): 1 is bold.
    record(globals, kFont, font(false));
    record(globals, kFont, font(true));
    record(globals, kFont, font(false));
    record(globals, kFont, font(false));
    record(globals, kFont, font(false));
    for (int i = 0; i < 15; ++i)
        record(globals, kXf, xf(true, 0, 0, false));
    record(globals, kXf, xf(false, 0, 0, false));
    for (Look look : {Look::Plain, Look::Title, Look::Footer})
        for (quint8 h : {quint8(1), quint8(2), quint8(3)})
            record(globals, kXf, xf(false, look == Look::Plain ? 0 : 1, h, look == Look::Footer));
    {
        QByteArray b;
        put16(b, 0x8000); // built-in style "Normal" on XF 0
        put8(b, 0);
        put8(b, 0xFF);
        record(globals, kStyle, b);
    }
    std::vector<qsizetype> sheetOffsetAt;
    for (size_t i = 0; i < sheets.size(); ++i) {
        QByteArray b;
        put32(b, 0);
        put8(b, 0);
        put8(b, 0);
        const QString name = QStringLiteral("Sheet%1").arg(i + 1);
        put8(b, quint8(name.size()));
        put8(b, 1);
        putUtf16(b, name);
        sheetOffsetAt.push_back(globals.size() + 4);
        record(globals, kBoundSheet, b);
    }
    strings.write(globals);
    record(globals, kEof, {});

    // Worksheets.
    QByteArray stream = globals;
    for (size_t i = 0; i < sheets.size(); ++i) {
        patch32(stream, sheetOffsetAt[i], quint32(stream.size()));
        QByteArray s;
        record(s, kBof, bof(0x0010));
        for (int c = 0; c < columns; ++c) {
            const int px = c < t.widths.size() && t.widths[c] > 0 ? t.widths[c] : 80;
            QByteArray b;
            put16(b, quint16(c));
            put16(b, quint16(c));
            put16(b, quint16(std::min(255 * 256, px * 256 / 7 + 256)));
            put16(b, 15);
            put16(b, 0);
            put16(b, 0);
            record(s, kColInfo, b);
        }
        {
            QByteArray b;
            put32(b, 0);
            put32(b, quint32(sheets[i].rows));
            put16(b, 0);
            put16(b, quint16(columns));
            put16(b, 0);
            record(s, kDimensions, b);
        }
        s.append(sheets[i].cells);
        {
            QByteArray b;
            put16(b, i == 0 ? 0x06B6 : 0x00B6);
            put16(b, 0);
            put16(b, 0);
            put16(b, 0x40);
            put16(b, 0);
            put16(b, 0);
            put16(b, 0);
            put16(b, 0);
            put16(b, 0);
            record(s, kWindow2, b);
        }
        record(s, kEof, {});
        stream.append(s);
        sheets[i].cells.clear();
    }
    writeCompoundFile(device, std::move(stream));
}

} // namespace platform
