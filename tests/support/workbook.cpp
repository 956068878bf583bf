/*
 * Builds the bytes of an Excel 97-2003 workbook for tests. Workbook collects sheets and an
 * optional number format. bytes() first renders each sheet's cell records, then sizes the globals
 * part with zero offsets, computes each sheet's real offset and builds the globals again. It wraps
 * the resulting stream in a compound file with one allocation table and one directory sector. The
 * anonymous-namespace helpers write little-endian integers, length-prefixed records and UTF-16
 * text. numberRows writes directly into one preallocated buffer, since such sheets reach tens of
 * megabytes.
 */
#include "tests/support/workbook.h"

#include "data/memberbook.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace build {

namespace {
// Appends v as two little-endian bytes; put32 does the same with four.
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
// A record is its 16-bit type, the body length as 16 bits, then the body. The empty closing record
// 0x000A is therefore four bytes.
QByteArray record(quint16 type, const QByteArray &body)
{
    QByteArray r;
    put16(r, type);
    put16(r, quint16(body.size()));
    return r + body;
}
// The body is 0x0600, the kind and twelve zero bytes: 16 bytes in all, 20 with the record header.
// bytes() passes 0x0005 for the globals and 0x0010 for each sheet.
QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);
    put16(b, kind);
    b.append(12, '\0');
    return record(0x0809, b);
}
// Writes one 16-bit unit per QChar, so the byte length is always twice QString::size(), which the
// callers use as the character count.
QByteArray utf16(const QString &s)
{
    QByteArray b;
    for (const QChar c : s)
        put16(b, c.unicode());
    return b;
}

constexpr int kMaxRecordData = 8224;
// One index used both by the FORMAT record and by the XF record written in the globals.
constexpr quint16 kOwnFormat = 164;

// A FORMAT record of 16-bit characters; what does not fit goes on in
// CONTINUE records, each starting with the options byte again.
QByteArray formatRecords(const QString &code)
{
    // The count field holds the whole code's length, not just the part that fits in this record.
    QByteArray body;
    put16(body, kOwnFormat);
    put16(body, quint16(code.size()));
    body.append(char(1));
    QByteArray out;
    qsizetype done = 0;
    quint16 type = 0x041E;
    for (;;) {
        // The first body already holds 5 bytes, so it takes (8224 − 5) / 2 = 4109 characters; a
        // CONTINUE body holds 1 byte and takes 4111. A code of 5,000 characters gives 4109, then
        // 891.
        const qsizetype n = std::min<qsizetype>((kMaxRecordData - body.size()) / 2, code.size() - done);
        body += utf16(code.mid(done, n));
        done += n;
        out += record(type, body);
        if (done == code.size())
            return out;
        type = 0x003C;
        body = QByteArray(1, char(1));
    }
}

// The cells of a number sheet: rows of MULRK records, whole numbers as RK,
// written in place (a large sheet is tens of MB).
QByteArray numberRows(int rows, int columns)
{
    // The body is row and first column (4 bytes), six bytes per cell, then the last column (2
    // bytes). For 128 columns that is 774 bytes, 778 with the header, and 65,536 rows make about
    // 51 MB.
    const qsizetype length = 4 + 6 * qsizetype(columns) + 2;
    // Uninitialized is enough because each row writes all of its bytes: 8 header bytes, 6 per cell
    // and the 2 closing bytes.
    QByteArray out(rows * (4 + length), Qt::Uninitialized);
    char *p = out.data();
    for (int r = 0; r < rows; ++r) {
        qToLittleEndian<quint16>(0x00BD, p);
        qToLittleEndian<quint16>(quint16(length), p + 2);
        qToLittleEndian<quint16>(quint16(r), p + 4);
        qToLittleEndian<quint16>(0, p + 6);
        p += 8;
        for (int c = 0; c < columns; ++c, p += 6) {
            qToLittleEndian<quint16>(0, p);
            // The value r*100+c is shifted left two bits, with 0x02 in the low bits. Row 3, column
            // 5 gives 305, stored as 1222.
            qToLittleEndian<quint32>(quint32((r * 100 + c) << 2 | 0x02), p + 2);
        }
        qToLittleEndian<quint16>(quint16(columns - 1), p);
        p += 2;
    }
    return out;
}
} // namespace

Workbook &Workbook::sheet(const QString &name, std::vector<Cell> cells, int listings)
{
    m_sheets.push_back({name, std::move(cells), listings});
    return *this;
}

Workbook &Workbook::numberSheet(const QString &name, int rows, int columns)
{
    // A number sheet has no listed cells and one listing. Its rows and columns go only to
    // numberRows.
    m_sheets.push_back({name, {}, 1, rows, columns});
    return *this;
}

Workbook &Workbook::numberFormat(const QString &code)
{
    m_format = code;
    return *this;
}

QByteArray Workbook::bytes() const
{
    // The sheets' own records, then the globals that list them by offset.
    std::vector<QByteArray> sheets;
    for (const Sheet &sheet : m_sheets) {
        QByteArray b = bof(0x0010);
        for (const Cell &c : sheet.cells) {
            QByteArray body;
            put16(body, quint16(c.row));
            put16(body, quint16(c.column));
            put16(body, 0); // format
            // Int and Double values are both written as doubles, so QVariant(7) becomes 7.0. Every
            // other type goes through toString into a text record.
            if (c.value.typeId() == QMetaType::Double || c.value.typeId() == QMetaType::Int) {
                const double v = c.value.toDouble();
                quint64 bits;
                std::memcpy(&bits, &v, sizeof bits);
                // Writing the low half first gives the double's eight bytes in little-endian
                // order.
                put32(body, quint32(bits));
                put32(body, quint32(bits >> 32));
                b += record(0x0203, body);
            } else {
                const QString text = c.value.toString();
                put16(body, quint16(text.size()));
                body.append(char(1)); // 16-bit characters
                b += record(0x0204, body + utf16(text));
            }
        }
        if (sheet.numberRows > 0)
            b += numberRows(sheet.numberRows, sheet.numberColumns);
        sheets.push_back(b + record(0x000A, {}));
    }
    // The globals are built twice, first with no offsets only to measure them. Each listing's
    // offset is a fixed four bytes, so the measured size matches the final one.
    auto globals = [&](const std::vector<quint32> &offsets) {
        QByteArray g = bof(0x0005);
        if (!m_format.isEmpty()) {
            g += formatRecords(m_format);
            QByteArray xf;
            put16(xf, 0);
            put16(xf, kOwnFormat);
            xf.append(16, '\0');
            g += record(0x00E0, xf);
        }
        // n steps through every listing of every sheet, in the same nested order that fills
        // offsets below.
        size_t n = 0;
        for (size_t i = 0; i < m_sheets.size(); ++i)
            for (int k = 0; k < m_sheets[i].listings; ++k) {
                QByteArray body;
                put32(body, offsets.empty() ? 0 : offsets[n]);
                body.append(char(0)); // visible
                body.append(char(0)); // worksheet
                body.append(char(m_sheets[i].name.size()));
                body.append(char(1));
                g += record(0x0085, body + utf16(m_sheets[i].name));
                ++n;
            }
        return g + record(0x000A, {});
    };
    std::vector<quint32> offsets;
    // The first sheet starts right after the globals. With 200 bytes of globals, a 50-byte first
    // sheet listed twice and a second sheet, the offsets are 200, 200 and 250.
    quint32 at = quint32(globals({}).size());
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        for (int k = 0; k < m_sheets[i].listings; ++k)
            offsets.push_back(at);
        at += quint32(sheets[i].size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray &b : sheets)
        stream += b;
    // Smaller streams would live in the mini stream, which this writer has not.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));

    // A version 4 compound file (4,096-byte sectors, so that the header's
    // 109 allocation-table sectors reach some 450 MB): the table's sectors,
    // the directory, then the stream in one chain.
    constexpr int kSector = 4096;
    constexpr quint32 kPerSector = kSector / 4;
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    quint32 fatSectors = 1;
    // The table needs one entry for each of its own sectors, the directory sector and each stream
    // sector, with 1,024 entries per sector. For 12,500 stream sectors, 12 table sectors hold
    // 12,288 entries, fewer than the 12,513 needed; 13 hold 13,312, enough for 12,514, so the loop
    // ends at 13.
    while (fatSectors * kPerSector < fatSectors + 1 + streamSectors)
        ++fatSectors;
    Q_ASSERT(fatSectors <= 109);
    // The header fills the first 4,096 bytes. Sector numbers count from after it, so sector 0 is
    // the first table sector and the directory is sector fatSectors.
    QByteArray header(kSector, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x3E, header.data() + 0x18);
    qToLittleEndian<quint16>(4, header.data() + 0x1A);
    qToLittleEndian<quint16>(0xFFFE, header.data() + 0x1C);
    qToLittleEndian<quint16>(12, header.data() + 0x1E);
    qToLittleEndian<quint16>(6, header.data() + 0x20);
    qToLittleEndian<quint32>(1, header.data() + 0x28);
    qToLittleEndian<quint32>(fatSectors, header.data() + 0x2C);
    qToLittleEndian<quint32>(fatSectors, header.data() + 0x30); // the directory
    qToLittleEndian<quint32>(4096, header.data() + 0x38);
    qToLittleEndian<quint32>(0xFFFFFFFE, header.data() + 0x3C);
    qToLittleEndian<quint32>(0xFFFFFFFE, header.data() + 0x44);
    // Only the first fatSectors slots of the header's 109 name table sectors; the rest get
    // 0xFFFFFFFF.
    for (quint32 i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i < fatSectors ? i : 0xFFFFFFFF, header.data() + 0x4C + 4 * i);
    QByteArray fat;
    // Table sectors get 0xFFFFFFFD, and the directory's one-sector chain ends with 0xFFFFFFFE.
    // Stream sector i is file sector fatSectors+1+i, and its entry points to the next one; the
    // last entry ends with 0xFFFFFFFE. 0xFFFFFFFF fills the table out to whole sectors.
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD);
    put32(fat, 0xFFFFFFFE);
    for (quint32 i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? fatSectors + 2 + i : 0xFFFFFFFE);
    while (fat.size() < qsizetype(fatSectors) * kSector)
        put32(fat, 0xFFFFFFFF);
    // Each entry is 128 bytes. The name is UTF-16 with a closing zero, and its byte count goes at
    // 0x40: "Workbook" is 9 units, so 18. The child index goes at 0x4C, and the start sector and
    // size at 0x74 and 0x78.
    auto entry = [](const QString &name, char type, quint32 start, quint32 size, quint32 child) {
        QByteArray e(128, '\0');
        const QByteArray n = utf16(name + QChar(0));
        std::memcpy(e.data(), n.constData(), size_t(n.size()));
        qToLittleEndian<quint16>(quint16(n.size()), e.data() + 0x40);
        e[0x42] = type;
        e[0x43] = 1;
        qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 0x44);
        qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 0x48);
        qToLittleEndian<quint32>(child, e.data() + 0x4C);
        qToLittleEndian<quint32>(start, e.data() + 0x74);
        qToLittleEndian<quint32>(size, e.data() + 0x78);
        return e;
    };
    // The root's child 1 is the second entry, the Workbook stream. It starts just after the
    // directory, and its recorded size is the stream length before the sector padding below.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0, 1)
                           + entry(QStringLiteral("Workbook"), 2, fatSectors + 1, quint32(stream.size()), 0xFFFFFFFF);
    directory.append(QByteArray(kSector - directory.size(), '\0'));
    stream.append(QByteArray(qsizetype(streamSectors) * kSector - stream.size(), '\0'));
    return header + fat + directory + stream;
}

QString Workbook::write(const QString &path) const
{
    QFile f(path);
    // Truncate replaces a file of the same name that is already there.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes());
    return path;
}

Workbook wideSparseWorkbook(int listings)
{
    std::vector<Workbook::Cell> wide;
    wide.reserve(65536);
    // Each cell is a NUMBER record of 4 + 14 = 18 bytes. With 65,536 rows that is about 1.18 MB,
    // the header's 1.2 MB.
    for (int r = 0; r < 65536; ++r)
        wide.push_back({r, 255, 1.0});
    std::vector<Workbook::Cell> members;
    int c = 0;
    // Row 0 gets the titles in kMemberBookHeaders order, from column 0.
    for (const char16_t *header : data::kMemberBookHeaders)
        members.push_back({0, c++, QString::fromUtf16(header)});
    members.push_back({1, 0, QStringLiteral("9000001")});
    members.push_back({1, 2, QStringLiteral("钱一")});
    Workbook book;
    // The wide sheet comes first, so all of its listings come before the entry for "sheet1".
    book.sheet(QStringLiteral("宽表"), std::move(wide), listings).sheet(QStringLiteral("sheet1"), std::move(members));
    return book;
}

} // namespace build
