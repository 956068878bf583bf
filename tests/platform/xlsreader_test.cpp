#include "platform/xlsreader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>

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
        platform::XlsWorkbook::setReaderProgram(other.isEmpty() ? QString::fromUtf8(XLSDUMP) : other);
    }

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
    const Dump d = xlsdump({QString::fromUtf8(MEMBER_FIXTURES "/members.xls")});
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
    const platform::XlsWorkbook book(QString::fromUtf8(MEMBER_FIXTURES "/members.xls"));
    ASSERT_EQ(book.findSheet(QStringLiteral("sheet1")), 1);
    EXPECT_EQ(book.findSheet(QStringLiteral("第五行出错")), 2);
    EXPECT_EQ(book.findSheet(QStringLiteral("sheet2")), -1);
    const std::vector<QStringList> &rows = book.rows(0);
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

    // A workbook small enough to live in the compound file's mini stream.
    const platform::XlsWorkbook small(QString::fromUtf8(MEMBER_FIXTURES "/small.xls"));
    EXPECT_EQ(small.sheetNames(), QStringList{QStringLiteral("small")});
    EXPECT_EQ(small.rows(0), (std::vector<QStringList>{{QStringLiteral("卡号"), QStringLiteral("会员姓名")},
                                                        {QStringLiteral("5001"), QStringLiteral("钱")}}));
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
            const platform::XlsWorkbook book(path);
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
