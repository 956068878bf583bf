/*
 * Tests the grid exporters for tab-separated text, CSV, HTML, RTF and XLS by writing a table and
 * reading it back with a small independent reader for each format. The readback is compared with
 * what exportCellText gives for every title, row and footer cell. trickyTable supplies cells with
 * quotes, separators, line breaks, markup, RTF control characters, formula-like leading
 * characters, a character beyond the BMP and empty values. The row source is a callback that the
 * writer drives. XLS files are read with FreeXL, and the file tests cover splitting across sheets,
 * shared strings, replacing a file on failure, owner-only permissions and the reason reported for
 * a full disk.
 */
#include "platform/error.h"
#include "platform/gridexport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <freexl.h>
#include <gtest/gtest.h>

using platform::ExportTable;

// Lets gtest print QString values in failure messages as quoted UTF-8 text; it sits in the global
// namespace so argument-dependent lookup finds it for QString.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Rows = QList<QStringList>;

// Cells a shop types into names and notes, and what spreadsheets trip over.
ExportTable trickyTable()
{
    ExportTable t;
    // The titles hold a comma, a double quote and markup, so even the header row needs quoting or
    // escaping.
    t.titles = {QStringLiteral("名称,甲"), QStringLiteral("数\"量"), QStringLiteral("备注<注>&")};
    // Column 1 is centred; the HTML test expects that column's cells to carry text-align:center.
    t.alignments = {Qt::AlignLeft, Qt::AlignCenter, Qt::AlignRight};
    t.widths = {120, 60, 200};
    // Rows are not stored: forEachRow takes a row callback and feeds it each row in order, and the
    // writers consume whatever it passes.
    t.forEachRow = [](const ExportTable::RowFn &fn) {
        fn({QStringLiteral("O'Brien \"金卡\", 第1号"), 12.5, QStringLiteral("a<b & c>d")});
        fn({QStringLiteral("两行\n第二行"), -7.25, QStringLiteral("{括号} \\反斜杠\\ \\par")});
        fn({QStringLiteral("=1+1"), 0.0, QStringLiteral("+86 139")});
        fn({QStringLiteral("-5 折"), 3, QStringLiteral("@home")});
        // A leading tab, a null QVariant and an empty string; the XLS test expects the null one to
        // stay a blank cell.
        fn({QStringLiteral("\t制表开头"), QVariant(), QString()});
        // The first character lies beyond the BMP and takes a surrogate pair in a QString;
        // "0.1+0.2" starts with a digit and is left as it is.
        fn({QStringLiteral("𠀀 扩展字"), 1e15, QStringLiteral("0.1+0.2")});
    };
    // The footer's last cell is null, as a column without a footer would be.
    t.footer = {QStringLiteral("合计"), 8.25, QVariant()};
    return t;
}

// What the grid shows for each cell of the table: titles, rows, footer.
Rows shownCells(const ExportTable &t)
{
    // Index 0 holds the titles, indexes 1 to 6 the data rows in order, and the last index the
    // footer; defusedCells and the XLS type checks rely on this layout.
    Rows rows{t.titles};
    t.forEachRow([&](const QVariantList &cells) {
        QStringList r;
        for (const QVariant &v : cells)
            r << platform::exportCellText(v);
        rows << r;
    });
    QStringList footer;
    for (const QVariant &v : t.footer)
        footer << platform::exportCellText(v);
    rows << footer;
    return rows;
}

// Writes into a memory buffer and returns every byte, the BOM included.
QByteArray written(void (*writer)(const ExportTable &, QIODevice *), const ExportTable &t)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer(t, &buffer);
    return buffer.data();
}

// RFC 4180 reading (also for the tab-separated text form).
Rows parseDelimited(const QString &text, QChar sep)
{
    // A quote opens a quoted cell only at the start of a cell, and inside it a doubled quote is
    // one literal quote. A row ends only at CRLF, so a lone \n inside a quoted cell stays part of
    // the cell, and a last row without CRLF is dropped. For example "\"a\"\"b\",c\r\n" gives one
    // row ["a\"b", "c"].
    Rows rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty()) {
            quoted = true;
        } else if (c == sep) {
            row << cell;
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

// Reads only the tables directly under the root frame and takes each cell's text from its first to
// its last cursor position.
Rows parseHtml(const QByteArray &bytes)
{
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(bytes));
    Rows rows;
    for (QTextFrame *f : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(f);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cur = cell.firstCursorPosition();
                cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                QString s = cur.selectedText();
                // Qt gives line breaks as U+2028 and paragraph breaks as U+2029 in selected text;
                // both become \n, so the cells compare with expected text whose breaks are
                // normalised.
                s.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
                row << s;
            }
            rows << row;
        }
    }
    return rows;
}

// Enough of an RTF reader for a table: escapes, \uN with its one fallback
// character, \line, \tab, \cell and \row; header groups skipped.
Rows parseRtf(const QByteArray &bytes)
{
    // The RTF must be 7-bit, so Latin-1 decoding maps each byte to one character.
    const QString s = QString::fromLatin1(bytes);
    Rows rows;
    QStringList row;
    QString cell;
    // skipDepth is -1 while not skipping; otherwise it holds the depth of the font or colour table
    // group, and everything up to that group's closing brace, nested groups included, is ignored.
    int skipDepth = -1, depth = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'{') {
            ++depth;
            if (skipDepth < 0 && (s.mid(i + 1, 8) == QStringLiteral("\\fonttbl") || s.mid(i + 1, 9) == QStringLiteral("\\colortbl")))
                skipDepth = depth;
            continue;
        }
        if (c == u'}') {
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        // Raw CR and LF in RTF are not content; a line break in a cell arrives only as \line.
        if (c == u'\r' || c == u'\n')
            continue;
        const bool skipping = skipDepth >= 0;
        if (c != u'\\') {
            if (!skipping)
                cell += c;
            continue;
        }
        const QChar n = s[i + 1];
        // An escaped backslash or brace is a literal character in the cell.
        if (n == u'\\' || n == u'{' || n == u'}') {
            if (!skipping)
                cell += n;
            ++i;
            continue;
        }
        // A control word is letters, then optional digits with an optional leading minus, then at
        // most one space as delimiter; i = j - 1 lets the loop's ++i land on the next character.
        int j = i + 1;
        QString word;
        while (j < s.size() && s[j].isLetter())
            word += s[j++];
        QString param;
        while (j < s.size() && (s[j].isDigit() || (param.isEmpty() && s[j] == u'-')))
            param += s[j++];
        if (j < s.size() && s[j] == u' ')
            ++j;
        i = j - 1;
        if (skipping)
            continue;
        if (word == QStringLiteral("u")) {
            // The parameter is signed 16-bit: casting to ushort turns a negative N into N + 65536,
            // and two such escapes for a surrogate pair give the two halves of one character.
            // Exactly one fallback character is skipped after it, so the writer's fallback must be
            // one character.
            cell += QChar(ushort(param.toInt()));
            ++i; // the fallback character
        } else if (word == QStringLiteral("line")) {
            cell += u'\n';
        } else if (word == QStringLiteral("tab")) {
            cell += u'\t';
        } else if (word == QStringLiteral("cell")) {
            row << cell;
            cell.clear();
        } else if (word == QStringLiteral("row")) {
            rows << row;
            row.clear();
            cell.clear();
        } else if (word == QStringLiteral("pard")) {
            cell.clear();
        }
    }
    return rows;
}

// types runs parallel to sheets, with the FreeXL cell type of every cell of every sheet.
struct Workbook {
    QList<Rows> sheets;
    QList<QList<QList<int>>> types; // FreeXL cell types
};

Workbook readXls(const QString &path)
{
    Workbook book;
    const void *h = nullptr;
    // FreeXL takes the path in the local 8-bit encoding.
    const int rc = freexl_open(path.toLocal8Bit().constData(), &h);
    EXPECT_EQ(rc, FREEXL_OK);
    if (rc != FREEXL_OK) {
        freexl_close(h);
        return book;
    }
    unsigned int sheets = 0;
    // Each sheet is made active in turn, and its dimensions bound the cells read.
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned short s = 0; s < sheets; ++s) {
        EXPECT_EQ(freexl_select_active_worksheet(h, s), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(h, &rows, &columns);
        Rows sheet;
        QList<QList<int>> types;
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            QList<int> rowTypes;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                EXPECT_EQ(freexl_get_cell_value(h, r, c, &v), FREEXL_OK);
                rowTypes << v.type;
                switch (v.type) {
                case FREEXL_CELL_INT: row << QString::number(v.value.int_value); break;
                // Doubles go through exportCellText so their text compares with shownCells; whole
                // numbers stored as ints go through QString::number.
                case FREEXL_CELL_DOUBLE: row << platform::exportCellText(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: row << QString::fromUtf8(v.value.text_value); break;
                // Blank and other cell types read as empty strings; their types are still
                // recorded.
                default: row << QString();
                }
            }
            sheet << row;
            types << rowTypes;
        }
        book.sheets << sheet;
        book.types << types;
    }
    freexl_close(h);
    return book;
}

// Turns each CRLF into LF so expected cells compare with readers that give one \n per break.
QString normalisedBreaks(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

// What a delimited file holds: a text that a spreadsheet would run as a
// formula gets an apostrophe; numbers (negative ones too) stay numbers.
Rows defusedCells(const ExportTable &t)
{
    // Rows 3, 4 and 5 are "=1+1", "-5 折" and the tab-led cell, whose first cells get the
    // apostrophe, and so do "+86 139" and "@home" in column 2. -7.25 and the other numbers stay as
    // they are, because they are numbers and not text.
    Rows expected = shownCells(t);
    for (int r : {3, 4, 5})
        expected[r][0].prepend(u'\'');
    expected[3][2].prepend(u'\'');
    expected[4][2].prepend(u'\'');
    return expected;
}

TEST(GridExport, TextRoundTripsEveryCellWithBom)
{
    const ExportTable t = trickyTable();
    const QByteArray bytes = written(platform::writeText, t);
    // The text starts with the UTF-8 BOM, which is removed before parsing.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(parseDelimited(QString::fromUtf8(bytes.mid(3)), u'\t'), defusedCells(t));
}

// Quoting per RFC 4180, formula-like texts defused.
TEST(GridExport, CsvQuotesAndDefusesFormulaTexts)
{
    const ExportTable t = trickyTable();
    const QByteArray bytes = written(platform::writeCsv, t);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(parseDelimited(QString::fromUtf8(bytes.mid(3)), u','), defusedCells(t));
    // The number must appear bare between commas, neither quoted nor prefixed.
    EXPECT_TRUE(bytes.contains(",-7.25,")) << "a negative number is written as a number";
    EXPECT_TRUE(bytes.contains("\"O'Brien \"\"金卡\"\", 第1号\""));
}

TEST(GridExport, HtmlDeclaresUtf8AndEscapesEveryCell)
{
    const ExportTable t = trickyTable();
    const QByteArray bytes = written(platform::writeHtml, t);
    EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\">"));
    EXPECT_FALSE(bytes.contains("a<b")) << "markup in a cell is escaped";
    EXPECT_TRUE(bytes.contains("<td class=\"t\" sdnum=\"2052;0;@\">=1+1</td>")) << "a text cell is marked as text";
    EXPECT_TRUE(bytes.contains("<td style=\"text-align:center\">-7.25</td>")) << "a number is not";
    // With no tfoot, the footer comes back as the table's last ordinary row, which is where
    // shownCells puts it.
    EXPECT_FALSE(bytes.contains("<tfoot>")) << "spreadsheets drop a tfoot";
    Rows expected = shownCells(t);
    Rows read = parseHtml(bytes);
    ASSERT_EQ(read.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(read[r][c], normalisedBreaks(expected[r][c])) << r << "," << c;
}

TEST(GridExport, RtfEscapesNonAsciiAndControlCharacters)
{
    const ExportTable t = trickyTable();
    const QByteArray bytes = written(platform::writeRtf, t);
    // ASSERT stops at the first byte at or above 0x80, so one bad byte gives one failure, not one
    // per byte.
    for (char c : bytes)
        ASSERT_TRUE(uchar(c) < 0x80) << "RTF is 7-bit";
    EXPECT_TRUE(bytes.contains("\\u21517?")) << "名 as a \\uN? escape";
    EXPECT_TRUE(bytes.contains("\\u-28207?")) << "金 (above 32767) as a signed escape";
    EXPECT_TRUE(bytes.contains("\\u-10176?")) << "a character beyond the BMP as two signed escapes";
    Rows expected = shownCells(t);
    for (QStringList &row : expected)
        for (QString &cell : row)
            cell = normalisedBreaks(cell);
    EXPECT_EQ(parseRtf(bytes), expected);
}

TEST(GridExport, XlsReadsBackWithNumbersAsNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tricky.xls"));
    const ExportTable t = trickyTable();
    platform::exportToFile(platform::ExportFormat::Xls, t, path);
    const Workbook book = readXls(path);
    ASSERT_EQ(book.sheets.size(), 1);
    Rows expected = shownCells(t);
    EXPECT_EQ(book.sheets[0], expected);
    const QList<QList<int>> &types = book.types[0];
    // Row 1 is the first data row: its name is a shared string and 12.5 a double. Row 4 holds the
    // integer 3, still stored as a double, and row 5 the null cell, which stays blank.
    EXPECT_EQ(types[1][0], FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(types[1][1], FREEXL_CELL_DOUBLE);
    EXPECT_EQ(types[4][1], FREEXL_CELL_DOUBLE) << "an integer is a number too";
    EXPECT_EQ(types[5][1], FREEXL_CELL_NULL) << "an empty cell stays blank";
}

// Past 65,536 rows the rows go on in a second sheet, under the titles again;
// nothing is dropped, and the footer closes the last sheet. Many distinct
// strings also push the shared-string table across CONTINUE records.
TEST(GridExport, XlsContinuesOnASecondSheetPastTheRowLimit)
{
    // With 70000 rows and 65536 rows per sheet, the first sheet holds the titles and rows 1 to
    // 65535. The second holds the titles again, the other 4465 rows and the footer: 1 + 4465 + 1 =
    // 4467 rows.
    constexpr int n = 70000;
    ExportTable t;
    t.titles = {QStringLiteral("卡号"), QStringLiteral("积分")};
    t.forEachRow = [](const ExportTable::RowFn &fn) {
        for (int i = 1; i <= n; ++i)
            fn({QStringLiteral("卡%1").arg(i), double(i)});
    };
    t.footer = {QStringLiteral("合计"), double(n)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    platform::exportToFile(platform::ExportFormat::Xls, t, path);
    const Workbook book = readXls(path);
    ASSERT_EQ(book.sheets.size(), 2);
    EXPECT_EQ(book.sheets[0].size(), 65536);
    EXPECT_EQ(book.sheets[0][0], t.titles);
    EXPECT_EQ(book.sheets[0][65535], (QStringList{QStringLiteral("卡65535"), QStringLiteral("65535")}));
    EXPECT_EQ(book.sheets[1][0], t.titles);
    EXPECT_EQ(book.sheets[1][1], (QStringList{QStringLiteral("卡65536"), QStringLiteral("65536")}));
    EXPECT_EQ(book.sheets[1].size(), 1 + (n - 65535) + 1);
    EXPECT_EQ(book.sheets[1].last(), (QStringList{QStringLiteral("合计"), QStringLiteral("70000")}));
}

// The strings are written as the rows come: past the part of them kept for
// sharing, a repeated text is stored again. Long texts run over several
// records. Every cell reads back as it was.
TEST(GridExport, XlsReadsBackPastTheSharedStringsKept)
{
    constexpr int n = 400;
    // Each long text is a four-digit number repeated 1000 times, 4000 characters, so it runs over
    // several records.
    auto text = [](int i) { return QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')).repeated(1000); };
    ExportTable t;
    t.titles = {QStringLiteral("备注"), QStringLiteral("姓名")};
    t.forEachRow = [&](const ExportTable::RowFn &fn) {
        for (int i = 0; i < n; ++i)
            fn({text(i), i < 300 ? QStringLiteral("甲%1").arg(i) : QStringLiteral("乙%1").arg(i % 3)});
        // One more row repeats the very first long text and a recurring name after all the others.
        fn({text(0), QStringLiteral("乙1")});
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    platform::exportToFile(platform::ExportFormat::Xls, t, path);
    const Workbook book = readXls(path);
    ASSERT_EQ(book.sheets.size(), 1);
    // The titles, n rows and the extra row; with no footer set, no footer row follows.
    ASSERT_EQ(book.sheets[0].size(), n + 2);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(book.sheets[0][i + 1],
                  (QStringList{text(i), i < 300 ? QStringLiteral("甲%1").arg(i) : QStringLiteral("乙%1").arg(i % 3)}))
            << i;
    EXPECT_EQ(book.sheets[0][n + 1], (QStringList{text(0), QStringLiteral("乙1")}));
}

TEST(GridExport, EmptyTableWritesTitlesOnly)
{
    ExportTable t;
    t.titles = {QStringLiteral("商品编号"), QStringLiteral("商品名称")};
    // A source that yields no rows and no footer: each format holds only the title row.
    t.forEachRow = [](const ExportTable::RowFn &) {};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xls"));
    platform::exportToFile(platform::ExportFormat::Xls, t, path);
    const Workbook book = readXls(path);
    ASSERT_EQ(book.sheets.size(), 1);
    EXPECT_EQ(book.sheets[0], (Rows{t.titles}));
    // mid(3) skips the BOM, which the CSV carries even with no rows.
    EXPECT_EQ(parseDelimited(QString::fromUtf8(written(platform::writeCsv, t).mid(3)), u','), (Rows{t.titles}));
}

// A write that fails leaves no file under the name, nor a damaged older one.
TEST(GridExport, FailedWriteLeavesNoHalfWrittenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    {
        // An older file with known content, which must survive the failed write unchanged.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    ExportTable t;
    t.titles = {QStringLiteral("A")};
    // Many rows go out before the throw, so real data has been written when the error arrives; the
    // error must keep the source's message and add the file name.
    t.forEachRow = [](const ExportTable::RowFn &fn) {
        for (int i = 0; i < 100000; ++i)
            fn({QStringLiteral("row %1").arg(i)});
        throw platform::Error(QStringLiteral("磁盘已满"));
    };
    try {
        platform::exportToFile(platform::ExportFormat::Csv, t, path);
        FAIL() << "expected an error";
    } catch (const platform::Error &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("磁盘已满"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("list.csv")));
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    // The only entry left is list.csv, so no temporary file remains beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.csv")});

    // The parent directories do not exist, so the export must throw and leave nothing at that
    // path.
    const QString nowhere = dir.filePath(QStringLiteral("missing/sub/list.xls"));
    t.forEachRow = [](const ExportTable::RowFn &) {};
    EXPECT_THROW(platform::exportToFile(platform::ExportFormat::Xls, t, nowhere), platform::Error);
    EXPECT_FALSE(QFile::exists(nowhere));
}

// Exports hold members' names and phone numbers: the file is readable by its
// owner only, also where an older file of that name was readable by others.
// A full disk is reported with the system's reason, not as an unknown error.
TEST(GridExport, FileIsOwnerOnlyAndAFullDiskSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Group and others can read the older file before the export replaces it.
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    ExportTable t;
    t.titles = {QStringLiteral("A")};
    t.forEachRow = [](const ExportTable::RowFn &fn) {
        for (int i = 0; i < 50000; ++i)
            fn({QStringLiteral("row %1").arg(i)});
    };
    platform::exportToFile(platform::ExportFormat::Csv, t, path);
    // Every group and other bit, read, write and execute; none may be set on the new file.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOwner);

    // Every write to /dev/full fails with ENOSPC; opening it unbuffered makes the failure show at
    // the write itself rather than at a later flush.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full";
    try {
        // writeExport writes straight to the open device, with no file name or temporary file
        // involved.
        platform::writeExport(platform::ExportFormat::Csv, t, &full);
        FAIL() << "expected an error";
    } catch (const platform::Error &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("No space left on device"))) << e.text().toStdString();
    }
}
