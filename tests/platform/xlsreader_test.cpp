#include "platform/gridexport.h"
#include "platform/xlsreader.h"
#include "tests/support/builders.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const char *name)
{
    QFile f(QString::fromUtf8(MEMBER_FIXTURES "/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

struct Dump {
    int exitCode;
    QString out, err;
};
Dump xlsdump(const QStringList &args)
{
    QProcess p;
    p.start(QString::fromUtf8(XLSDUMP), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class XlsReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // XLSDUMP_PROGRAM runs the fuzzing below against another build of the reader.
        const QString other = qEnvironmentVariable("XLSDUMP_PROGRAM");
        platform::XlsSheet::setReaderProgram(other.isEmpty() ? QString::fromUtf8(XLSDUMP) : other);
    }
    void TearDown() override { platform::XlsSheet::setLimits({}); }

    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("book.xls"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(XlsReaderTest, DumpsEverySheetAsTabSeparatedTextByHand)
{
    const QString fixturePath = QString::fromUtf8(MEMBER_FIXTURES "/members.xls");
    const Dump d = xlsdump({fixturePath});
    ASSERT_EQ(d.exitCode, 0) << d.err.toStdString();
    const QStringList lines = d.out.split(u'\n');
    QStringList sheets;
    for (const QString &l : lines)
        if (l.startsWith(QStringLiteral("#sheet\t")))
            sheets << l.mid(7);
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("会员"), QStringLiteral("Sheet1"), QStringLiteral("第五行出错"),
                                   QStringLiteral("无标题")}));
    // The titles, a row with an empty cell and the last row of the first
    // sheet, with its two-line note escaped.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("会员姓名\t卡号\t积分\t卡内金额\t会员卡类别\t")));
    EXPECT_EQ(lines[2].split(u'\t').mid(17),
              (QStringList{QStringLiteral("123"), QStringLiteral("photo/1.jpg"), QString(), QStringLiteral("x")}));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("无卡号\t   ")));
    EXPECT_EQ(lines[5], QString());
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("\t第一行\\n第二行"))) << lines[6].toStdString();

    // With a sheet name, only that sheet (the name ignoring case as Excel
    // does); nothing for a name the workbook lacks.
    const Dump one = xlsdump({fixturePath, QStringLiteral("sheet1")});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.startsWith(QStringLiteral("#sheet\tSheet1\n")));
    EXPECT_EQ(one.out.count(QStringLiteral("#sheet\t")), 1);
    const Dump none = xlsdump({fixturePath, QStringLiteral("sheet9")});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());

    QFile csv(m_dir.filePath(QStringLiteral("会员.xls")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("卡号,会员姓名\n");
    csv.close();
    for (const QString &path : {csv.fileName(), m_dir.filePath(QStringLiteral("无.xls"))}) {
        const Dump refused = xlsdump({path});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_TRUE(refused.err.startsWith(QStringLiteral("xlsdump: "))) << refused.err.toStdString();
    }
    EXPECT_NE(xlsdump({}).exitCode, 0);
}

TEST_F(XlsReaderTest, ReadsCellsAsTheSheetShowsThem)
{
    const QString path = QString::fromUtf8(MEMBER_FIXTURES "/members.xls");
    const platform::XlsSheet sheet(path, QStringLiteral("会员"));
    ASSERT_TRUE(sheet.found());
    const std::vector<QStringList> &rows = sheet.rows();
    ASSERT_EQ(rows.size(), 6u);
    // Text, a number as text, a number cell, an 18-digit id as text, a date,
    // an 11-digit number, a formula's text and number, a date-time.
    EXPECT_EQ(rows[1].mid(0, 9),
              (QStringList{QStringLiteral("赵一"), QStringLiteral(" 3001 "), QStringLiteral("12.5"),
                           QStringLiteral("88"), QStringLiteral("储值卡"), QStringLiteral("女"),
                           QStringLiteral("身份证"), QStringLiteral("110101198507090021"),
                           QStringLiteral("1985-07-09")}));
    EXPECT_EQ(rows[1][12], QStringLiteral("13800138000"));
    EXPECT_EQ(rows[2].mid(1, 4), (QStringList{QStringLiteral("3002"), QStringLiteral("10"), QStringLiteral("20"),
                                              QStringLiteral("储值卡")}));
    EXPECT_EQ(rows[2][8], QStringLiteral("1990-12-31 08:30:00"));
    EXPECT_EQ(rows[5][2], QStringLiteral("20"));
    EXPECT_EQ(rows[5][19], QStringLiteral("第一行\n第二行"));
    // The long note runs across the shared strings' continuation records.
    QString note;
    for (int i = 0; i < 260; ++i)
        note += QStringLiteral("会员备注第%1段：澄枫会员管理系统导入测试。").arg(i);
    EXPECT_EQ(rows[2][19], note);

    // A sheet by its name ignoring case; a name the workbook lacks.
    const platform::XlsSheet other(path, QStringLiteral("sheet1"));
    EXPECT_TRUE(other.found());
    EXPECT_EQ(other.name(), QStringLiteral("Sheet1"));
    const platform::XlsSheet missing(path, QStringLiteral("sheet2"));
    EXPECT_FALSE(missing.found());
    EXPECT_TRUE(missing.rows().empty());

    // A workbook small enough to live in the compound file's mini stream.
    const platform::XlsSheet small(QString::fromUtf8(MEMBER_FIXTURES "/small.xls"), QStringLiteral("small"));
    EXPECT_EQ(small.rows(), (std::vector<QStringList>{{QStringLiteral("卡号"), QStringLiteral("会员姓名")},
                                                       {QStringLiteral("5001"), QStringLiteral("钱")}}));
}

// Card and id numbers typed as numbers: whole numbers come out in full, never
// as "1e+15"; other numbers in at most 15 significant digits.
TEST_F(XlsReaderTest, WholeNumbersComeOutInFull)
{
    const struct {
        double value;
        const char *shown;
    } cases[] = {
        {1e15, "1000000000000000"},
        {1234567890123456.0, "1234567890123456"},
        {-1234567890123456.0, "-1234567890123456"},
        {9007199254740992.0, "9007199254740990"}, // past 2^53: the 15 digits a sheet shows, then zeros
        {1234567890123456789.0, "1234567890123460000"},
        {123456789012345.0, "123456789012345"},
        {1000000000000000.25, "1000000000000000"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"},
        {1e21, "1e+21"},
        {-7.25, "-7.25"},
    };
    std::vector<build::Workbook::Cell> cells;
    for (int i = 0; i < int(std::size(cases)); ++i)
        cells.push_back({i, 0, cases[i].value});
    const QString path = build::Workbook().sheet(QStringLiteral("sheet1"), cells).write(m_dir.filePath(QStringLiteral("numbers.xls")));
    const platform::XlsSheet sheet(path, QStringLiteral("sheet1"));
    ASSERT_EQ(sheet.rows().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sheet.rows()[i].value(0), QString::fromLatin1(cases[i].shown)) << i;
}

// A file that is no .xls at all says what it is, where its first bytes tell.
TEST_F(XlsReaderTest, AFileThatIsNoWorkbookSaysWhatItIs)
{
    QByteArray zip("PK\x03\x04\x14\x00\x00\x00", 8);
    const struct {
        const char *what;
        QByteArray bytes;
        const char *said;
    } cases[] = {
        {"xlsx", zip + "[Content_Types].xml" + zip + "xl/workbook.xml", "Excel 2007及以后的工作簿（.xlsx）"},
        {"ods", zip + "mimetypeapplication/vnd.oasis.opendocument.spreadsheet", "OpenDocument表格（.ods）"},
        {"zip", zip + "photo.jpg", "ZIP压缩文件"},
        {"html", "\xEF\xBB\xBF\r\n<html><body><table><tr><td>卡号</td></tr></table></body></html>", "网页（HTML）"},
        {"html table", "<table border=1><tr><td>1001</td></tr></table>", "网页（HTML）"},
        {"xml spreadsheet",
         "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">",
         "XML表格"},
        {"csv", "卡号,会员姓名\r\n5001,钱\r\n", "文本（CSV）"},
        {"tab separated", "卡号\t会员姓名\n", "文本（CSV）"},
        {"gbk csv", QByteArray("\xbf\xa8\xba\xc5,\xd0\xd5\xc3\xfb\r\n"), "文本（CSV）"},
        {"unicode text", QByteArray("\xFF\xFE\x61\x53\xF7\x53\x09\x00", 8), "Unicode文本"},
        {"excel 4", QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00", 8) + QByteArray(64, '\0'), "Excel 5.0以前"},
        {"empty", QByteArray(), "空的"},
        {"text", "会员名单\n", "文本文件"},
        {"binary", QByteArray("\x7F" "ELF\x02\x01\x01\x00", 8) + QByteArray(600, '\x01'),
         "不是Excel 97-2003工作簿（.xls）"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            platform::XlsSheet(write(c.bytes), QStringLiteral("sheet1"));
            ADD_FAILURE() << "read";
        } catch (const platform::XlsError &e) {
            EXPECT_EQ(e.failure, platform::XlsFailure::Refused);
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.said))) << e.text().toStdString();
        }
    }
}

// A crafted workbook of 1.2 MB: a wide sparse sheet listed four times. The
// reader sends only the sheet asked for, and the program refuses it past its
// cell limit before holding it; the small sheet of the same file reads.
// Either limit refuses, whichever comes first.
TEST_F(XlsReaderTest, ASheetPastTheLimitsIsRefusedBeforeItIsHeld)
{
    const QString crafted = build::wideSparseWorkbook(4).write(m_dir.filePath(QStringLiteral("crafted.xls")));
    ASSERT_LT(QFileInfo(crafted).size(), 1300 * 1024);

    const platform::XlsSheet members(crafted, QStringLiteral("sheet1"));
    ASSERT_EQ(members.rows().size(), 2u);
    EXPECT_EQ(members.rows()[1].value(2), QStringLiteral("钱一"));

    const QString fixture = QString::fromUtf8(MEMBER_FIXTURES "/members.xls");
    const struct {
        const char *what;
        QString path, sheet;
        platform::XlsLimits limits;
        QString said;
    } cases[] = {
        {"the wide sheet, as the program reads it", crafted, QStringLiteral("宽表"), {},
         QStringLiteral("工作表“宽表”超过%1个单元格").arg(QLocale().toString(qint64(2'000'000)))},
        {"a cell limit", fixture, QStringLiteral("会员"), {30, qint64(64) << 20}, QStringLiteral("超过30个单元格")},
        {"a byte limit", fixture, QStringLiteral("会员"), {2'000'000, 8 << 10}, QStringLiteral("的内容超过8KB")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::XlsSheet::setLimits(c.limits);
        try {
            platform::XlsSheet(c.path, c.sheet);
            ADD_FAILURE() << "read";
        } catch (const platform::XlsError &e) {
            EXPECT_EQ(e.failure, platform::XlsFailure::TooLarge);
            EXPECT_TRUE(e.text().contains(c.said)) << e.text().toStdString();
        }
    }
    // The same sheet within the limits reads.
    platform::XlsSheet::setLimits({});
    EXPECT_EQ(platform::XlsSheet(fixture, QStringLiteral("会员")).rows().size(), 6u);
}

// A sound sheet far past the cell limit (65,536 rows of 128 numbers, some
// 51 MB) is told too big, with the limit, never damaged: the reader hands
// rows on as it reads them and keeps to the limit itself. A sheet whose
// cells do not come row by row reads the same, held by the reader within
// the limit.
TEST_F(XlsReaderTest, ABigSoundSheetIsTooBigNeverDamaged)
{
    const QString big = build::Workbook()
                            .numberSheet(QStringLiteral("sheet1"), 65536, 128)
                            .write(m_dir.filePath(QStringLiteral("big.xls")));
    platform::XlsSheet::setLimits({200'000, qint64(64) << 20});
    try {
        platform::XlsSheet(big, QStringLiteral("sheet1"));
        ADD_FAILURE() << "read";
    } catch (const platform::XlsError &e) {
        EXPECT_EQ(e.failure, platform::XlsFailure::TooLarge) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("工作表“sheet1”超过%1个单元格").arg(QLocale().toString(200'000))))
            << e.text().toStdString();
    }

    // Column by column, the last row first.
    std::vector<build::Workbook::Cell> cells;
    for (int c = 0; c < 3; ++c)
        for (int r = 3; r >= 0; --r)
            if (r != 2)
                cells.push_back({r, c, QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(r)});
    const QString columns = build::Workbook().sheet(QStringLiteral("sheet1"), cells).write(m_dir.filePath(QStringLiteral("columns.xls")));
    EXPECT_EQ(platform::XlsSheet(columns, QStringLiteral("sheet1")).rows(),
              (std::vector<QStringList>{{u"A0"_s, u"B0"_s, u"C0"_s}, {u"A1"_s, u"B1"_s, u"C1"_s}, {}, {u"A3"_s, u"B3"_s, u"C3"_s}}));
    const Dump held = xlsdump({QStringLiteral("--max-cells"), QStringLiteral("8"), columns});
    EXPECT_EQ(held.exitCode, 4);
    EXPECT_TRUE(held.out.isEmpty());
}

// Damaged and crafted workbooks: every one is read or refused by the reader
// itself, within the time limit; none crashes it. XLS_FUZZ_COUNT and
// XLS_FUZZ_SEED run more of them by hand (with --gtest_filter=*Damaged*).
TEST_F(XlsReaderTest, DamagedWorkbooksAreReadOrRefusedNeverCrashTheReader)
{
    const int count = qEnvironmentVariableIsSet("XLS_FUZZ_COUNT") ? qEnvironmentVariableIntValue("XLS_FUZZ_COUNT") : 300;
    const unsigned seed =
        qEnvironmentVariableIsSet("XLS_FUZZ_SEED") ? unsigned(qEnvironmentVariableIntValue("XLS_FUZZ_SEED")) : 7919u;
    std::mt19937 random(seed);
    auto below = [&random](qint64 n) { return qint64(std::uniform_int_distribution<qint64>(0, n - 1)(random)); };

    // The workbook in ordinary sectors and the small one in the mini stream,
    // with where their length fields are: BIFF record headers of the kinds
    // that carry offsets, counts or strings, and the compound file's own.
    struct Original {
        QByteArray bytes;
        std::vector<qint64> lengths, dwords;
    };
    std::vector<Original> originals;
    for (const char *name : {"members.xls", "small.xls"}) {
        Original o{fixture(name), {}, {0x2C, 0x30, 0x38, 0x3C, 0x40, 0x44, 0x48, 0x4C, 0x50}};
        ASSERT_GT(o.bytes.size(), 4096) << name;
        for (const quint16 type : {0x0085, 0x00FC, 0x003C, 0x00FD, 0x00BD, 0x0006, 0x0207, 0x041E, 0x00E0, 0x0809}) {
            const QByteArray code(reinterpret_cast<const char *>(&type), 2);
            for (qint64 at = 0; (at = o.bytes.indexOf(code, at)) >= 0; ++at)
                o.lengths.push_back(at + 2);
        }
        for (const char *entry : {"Root Entry", "Workbook"}) {
            QByteArray utf16;
            for (const char *c = entry; *c; ++c)
                utf16 += QByteArray(1, *c) + '\0';
            for (qint64 at = 0; (at = o.bytes.indexOf(utf16, at)) >= 0; ++at) {
                o.dwords.push_back(at + 0x74);
                o.dwords.push_back(at + 0x78);
            }
        }
        originals.push_back(std::move(o));
    }

    const QString kSheets[] = {QStringLiteral("会员"), QStringLiteral("Sheet1"), QStringLiteral("第五行出错"),
                               QStringLiteral("无标题"), QStringLiteral("small")};
    int read = 0, refused = 0;
    for (int i = 0; i < count; ++i) {
        const Original &original = originals[size_t(i) % originals.size()];
        QByteArray b = original.bytes;
        const int kind = i / 2 % 5;
        switch (kind) {
        case 0: // truncated
            b.truncate(below(b.size()));
            break;
        case 1: // bit flips
            for (int n = 1 + int(below(8)); n > 0; --n)
                b[below(b.size())] ^= char(1 << below(8));
            break;
        case 2: { // smashed length field
            static const quint16 extremes[] = {0, 1, 2, 3, 0x7FFF, 0xFFFF};
            const qint64 at = original.lengths[size_t(below(qint64(original.lengths.size())))];
            qToLittleEndian(below(2) ? extremes[below(6)] : quint16(below(0x10000)), b.data() + at);
            break;
        }
        case 3: { // smashed compound file field
            static const quint32 extremes[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFA, 0xFFFFFFFE, 0xFFFFFFFF};
            const qint64 at = original.dwords[size_t(below(qint64(original.dwords.size())))];
            qToLittleEndian(below(2) ? extremes[below(6)] : quint32(below(qint64(1) << 32)), b.data() + at);
            break;
        }
        default: { // random block, or a random file behind a valid header
            if (below(4) == 0) {
                b = b.left(512) + QByteArray(below(64 * 1024), '\0');
                for (qint64 j = 512; j < b.size(); ++j)
                    b[j] = char(below(256));
            } else {
                const qint64 at = below(b.size()), len = std::min<qint64>(1 + below(512), b.size() - at);
                for (qint64 j = 0; j < len; ++j)
                    b[at + j] = char(below(256));
            }
            break;
        }
        }
        const QString path = write(b);
        try {
            // Each of the workbook's sheets in turn, so damage anywhere is read.
            const platform::XlsSheet sheet(path, kSheets[size_t(i / 2) % std::size(kSheets)]);
            ++read;
        } catch (const platform::XlsError &e) {
            EXPECT_EQ(e.failure, platform::XlsFailure::Refused)
                << "mutation " << i << " (kind " << kind << ", seed " << seed << "): " << e.what();
            ++refused;
        }
    }
    std::printf("%d damaged workbooks: %d read, %d refused\n", count, read, refused);
    EXPECT_EQ(read + refused, count);
}
