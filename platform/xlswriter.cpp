// The Excel 97-2003 writer of the grid export: a BIFF8 workbook stream inside
// a compound file, as Excel, LibreOffice and FreeXL read it.
#include "platform/error.h"
#include "platform/gridexport.h"

#include <QHash>
#include <QIODevice>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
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
void putUtf16(QByteArray &b, QStringView s)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    b.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
#else
    for (QChar c : s)
        put16(b, c.unicode());
#endif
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

// A temporary file written through a buffer and read back in pieces: the
// parts of the workbook whose place in the file comes before what decides
// their size wait here, so memory does not grow with the rows.
class Spill {
public:
    Spill()
    {
        if (!m_file.open())
            throw Error(m_file.errorString().isEmpty() ? QStringLiteral("无法创建临时文件") : m_file.errorString());
        m_buffer.reserve(kFlushAt + kMaxRecordData + 16);
    }

    QByteArray &buffer() { return m_buffer; }
    // Bytes written so far, buffered ones included.
    qint64 size() const { return m_flushed + m_buffer.size(); }
    void flushIfFull()
    {
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_file.write(m_buffer) != m_buffer.size())
            throw Error(m_file.errorString());
        m_flushed += m_buffer.size();
        m_buffer.resize(0);
    }
    // Rewrites bytes already written (a count known only later).
    void patch(qint64 at, const QByteArray &bytes)
    {
        if (at >= m_flushed) {
            std::memcpy(m_buffer.data() + (at - m_flushed), bytes.constData(), size_t(bytes.size()));
            return;
        }
        flush();
        if (!m_file.seek(at) || m_file.write(bytes) != bytes.size() || !m_file.seek(m_flushed))
            throw Error(m_file.errorString());
    }
    QByteArray read(qint64 at, qint64 n)
    {
        flush();
        if (!m_file.seek(at))
            throw Error(m_file.errorString());
        const QByteArray b = m_file.read(n);
        if (b.size() != n)
            throw Error(m_file.errorString());
        return b;
    }
    // Everything written, to the device, in pieces.
    void copyTo(QIODevice *device)
    {
        flush();
        if (!m_file.seek(0))
            throw Error(m_file.errorString());
        for (qint64 left = m_flushed; left > 0;) {
            const QByteArray b = m_file.read(std::min<qint64>(left, 1 << 20));
            if (b.isEmpty())
                throw Error(m_file.errorString());
            writeAll(device, b);
            left -= b.size();
        }
    }

private:
    static constexpr qsizetype kFlushAt = 1 << 16;
    QTemporaryFile m_file;
    QByteArray m_buffer;
    qint64 m_flushed = 0;
};

// Shared strings in UTF-16, written to the SST as they come. A string seen
// before is stored once while the strings remembered stay under a budget;
// past it a repeat is stored again, which Excel reads the same.
class StringTable {
public:
    StringTable()
    {
        begin(kSst);
        put32(m_sst.buffer(), 0); // total and unique counts, known at the end
        put32(m_sst.buffer(), 0);
    }

    quint32 add(QString s)
    {
        if (s.size() > kMaxCellChars)
            s.truncate(kMaxCellChars);
        ++m_total;
        auto it = m_index.constFind(s);
        if (it != m_index.constEnd())
            return it.value();
        const quint32 i = m_unique++;
        if (m_remembered + s.size() <= kRememberedChars) {
            m_remembered += s.size();
            m_index.insert(s, i);
        }
        append(s);
        return i;
    }

    // The SST with its CONTINUE records, then EXTSST, written to the device;
    // `at` is the SST's place in the workbook stream.
    qint64 finishedSize()
    {
        finish();
        return m_sst.size() + extSize();
    }
    void write(QIODevice *device, qint64 at)
    {
        finish();
        QByteArray counts;
        put32(counts, m_total);
        put32(counts, m_unique);
        m_sst.patch(4, counts);
        m_sst.copyTo(device);
        const quint32 bucket = bucketSize();
        QByteArray ext;
        put16(ext, quint16(bucket));
        for (quint32 i = 0; i < m_unique; i += bucket) {
            const QByteArray entry = m_ext.read(qint64(i) * 8, 8);
            put32(ext, quint32(at + qFromLittleEndian<quint32>(entry.constData())));
            put16(ext, qFromLittleEndian<quint16>(entry.constData() + 4));
            put16(ext, 0);
        }
        QByteArray out;
        record(out, kExtSst, ext);
        writeAll(device, out);
    }

private:
    static constexpr qsizetype kRememberedChars = 1 << 18;

    quint32 bucketSize() const { return std::max<quint32>(8, (m_unique + 127) / 128); }
    qint64 extSize() const { return 4 + 2 + qint64((m_unique + bucketSize() - 1) / bucketSize()) * 8; }

    int room() const { return kMaxRecordData - int(m_sst.size() - m_recordStart - 4); }
    void begin(quint16 type)
    {
        m_recordStart = m_sst.size();
        put16(m_sst.buffer(), type);
        put16(m_sst.buffer(), 0);
    }
    void end()
    {
        QByteArray length;
        put16(length, quint16(m_sst.size() - m_recordStart - 4));
        m_sst.patch(m_recordStart + 2, length);
        m_sst.flushIfFull();
    }
    void finish()
    {
        if (!m_finished)
            end();
        m_finished = true;
    }

    void append(const QString &s)
    {
        // The string's header and its first character stay in one record.
        if (room() < 3 + (s.isEmpty() ? 0 : 2)) {
            end();
            begin(kContinue);
        }
        // Where the string starts, for EXTSST: in the SST and in its record.
        QByteArray entry;
        put32(entry, quint32(m_sst.size()));
        put16(entry, quint16(m_sst.size() - m_recordStart));
        put16(entry, 0);
        m_ext.buffer().append(entry);
        m_ext.flushIfFull();

        QByteArray &out = m_sst.buffer();
        put16(out, quint16(s.size()));
        put8(out, 0x01); // two bytes per character
        int done = 0;
        while (done < s.size()) {
            int n = room() / 2;
            if (n == 0) {
                end();
                begin(kContinue);
                put8(m_sst.buffer(), 0x01); // a continued string repeats its option flags
                n = room() / 2;
            }
            n = std::min<int>(n, int(s.size()) - done);
            putUtf16(m_sst.buffer(), QStringView(s).mid(done, n));
            done += n;
        }
    }

    Spill m_sst;
    Spill m_ext; // per unique string: its offset in the SST and in its record
    qint64 m_recordStart = 0;
    bool m_finished = false;
    QHash<QString, quint32> m_index;
    qsizetype m_remembered = 0;
    quint32 m_unique = 0;
    quint32 m_total = 0;
};

// One stream named "Workbook" of `size` bytes in a version 3 compound file,
// the stream's bytes written by `writeStream`. The stream is padded to at
// least 4096 bytes, so it lives in ordinary sectors and no mini stream is
// needed.
void writeCompoundFile(QIODevice *device, qint64 size, const std::function<void()> &writeStream)
{
    const qint64 padded = std::max<qint64>(4096, (size + kSector - 1) / kSector * kSector);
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
    writeAll(device, header);

    writeStream();
    writeAll(device, QByteArray(padded - size, '\0'));

    QByteArray dir;
    dir.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0));
    dir.append(directoryEntry(QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(padded)));
    dir.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    dir.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    writeAll(device, dir);

    // The sector table, a piece at a time: the stream's chain, the
    // directory, the table's own sectors, the DIFAT's, then free sectors.
    QByteArray table;
    quint32 entries = 0;
    auto entry = [&](quint32 v) {
        put32(table, v);
        ++entries;
        if (table.size() >= 1 << 16) {
            writeAll(device, table);
            table.resize(0);
        }
    };
    for (quint32 i = 0; i < n; ++i)
        entry(i + 1 < n ? i + 1 : kEndOfChain);
    entry(kEndOfChain); // directory
    for (quint32 i = 0; i < fat; ++i)
        entry(kFatSect);
    for (quint32 i = 0; i < difat; ++i)
        entry(kDifSect);
    while (entries < fat * (kSector / 4))
        entry(kFreeSect);
    writeAll(device, table);

    QByteArray difatSectors;
    for (quint32 d = 0; d < difat; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 k = 109 + d * 127 + i;
            put32(difatSectors, k < fat ? firstFat + k : kFreeSect);
        }
        put32(difatSectors, d + 1 < difat ? firstDifat + d + 1 : kEndOfChain);
    }
    writeAll(device, difatSectors);
}

// A cell record straight into the sheet's bytes.
void cellHeader(QByteArray &b, quint16 type, quint16 length, quint16 row, quint16 column, quint16 xf)
{
    put16(b, type);
    put16(b, length);
    put16(b, row);
    put16(b, column);
    put16(b, xf);
}

} // namespace

void writeXls(const ExportTable &t, QIODevice *device)
{
    if (t.titles.size() > kMaxColumns)
        throw Error(QStringLiteral("Excel 97-2003 工作表最多只能有 %1 列").arg(kMaxColumns));
    const int columns = int(t.titles.size());
    auto alignment = [&](int c) { return c < t.alignments.size() ? t.alignments[c] : Qt::AlignLeft; };
    QList<quint16> xfs[3];
    for (Look look : {Look::Plain, Look::Title, Look::Footer})
        for (int c = 0; c < columns; ++c)
            xfs[int(look)].append(xfIndex(look, alignment(c)));

    // The worksheets go to a temporary file as the rows come; the globals,
    // which name each sheet's place and hold the strings, are written when
    // the sizes are known.
    StringTable strings;
    Spill sheets;
    std::vector<qint64> sheetStart;
    qint64 dimensionsAt = 0;
    int rows = 0; // in the current sheet

    auto closeSheet = [&] {
        QByteArray d;
        put32(d, quint32(rows));
        sheets.patch(dimensionsAt + 8, d);
        QByteArray &s = sheets.buffer();
        QByteArray b;
        put16(b, sheetStart.size() == 1 ? 0x06B6 : 0x00B6);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0x40);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        record(s, kWindow2, b);
        record(s, kEof, {});
        sheets.flushIfFull();
    };
    auto openSheet = [&] {
        if (!sheetStart.empty())
            closeSheet();
        sheetStart.push_back(sheets.size());
        QByteArray &s = sheets.buffer();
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
        dimensionsAt = sheets.size();
        QByteArray b;
        put32(b, 0);
        put32(b, 0); // rows, known when the sheet is full or the table ends
        put16(b, 0);
        put16(b, quint16(columns));
        put16(b, 0);
        record(s, kDimensions, b);
        rows = 0;
    };
    auto addRow = [&](const QVariantList &cells, Look look) {
        if (sheetStart.empty() || rows == kRowsPerSheet) {
            openSheet();
            if (look != Look::Title) {
                // A full sheet: the rows go on in the next one, under the titles again.
                QByteArray &b = sheets.buffer();
                for (int c = 0; c < columns; ++c) {
                    cellHeader(b, kLabelSst, 10, 0, quint16(c), xfs[int(Look::Title)][c]);
                    put32(b, strings.add(t.titles[c]));
                }
                rows = 1;
            }
        }
        QByteArray &b = sheets.buffer();
        const quint16 row = quint16(rows);
        const quint16 *xf = xfs[int(look)].constData();
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            const QVariant &v = cells[c];
            if (isNumberCell(v)) {
                cellHeader(b, kNumber, 14, row, quint16(c), xf[c]);
                putDouble(b, v.toDouble());
            } else {
                const QString text = exportCellText(v);
                if (text.isEmpty())
                    continue; // an empty cell is left blank
                cellHeader(b, kLabelSst, 10, row, quint16(c), xf[c]);
                put32(b, strings.add(text));
            }
        }
        ++rows;
        sheets.flushIfFull();
    };

    QVariantList titles;
    for (const QString &s : t.titles)
        titles.append(s);
    addRow(titles, Look::Title);
    if (t.forEachRow)
        t.forEachRow([&](const QVariantList &cells) { addRow(cells, Look::Plain); });
    if (!t.footer.isEmpty())
        addRow(t.footer, Look::Footer);
    closeSheet();

    // Globals up to the SST.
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
    for (size_t i = 0; i < sheetStart.size(); ++i) {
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
    const qint64 sstAt = globals.size();
    const qint64 globalsSize = sstAt + strings.finishedSize() + 4; // and EOF
    for (size_t i = 0; i < sheetStart.size(); ++i)
        patch32(globals, sheetOffsetAt[i], quint32(globalsSize + sheetStart[i]));
    sheets.flush();

    writeCompoundFile(device, globalsSize + sheets.size(), [&] {
        writeAll(device, globals);
        strings.write(device, sstAt);
        QByteArray eof;
        record(eof, kEof, {});
        writeAll(device, eof);
        sheets.copyTo(device);
    });
}

} // namespace platform
