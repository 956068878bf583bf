/*
 * Tests the grid export. The first test checks, from a table of cases, how a dialog entry picks
 * the export format and how the file name gets its extension. The fixture adds 30 members, builds
 * a three-column grid with footers, creates one export dialog and binds the grid to the shared
 * query. Each fixture test scripts the file dialog and the message answers, runs ExportGrid under
 * runGuarded, then checks the written file and the recorded messages.
 */
#include "data/dm1frm.h"
#include "platform/dbgrideh.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "frame/exportgrid.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QDir>
#include <QFile>
#include <memory>

TEST(ExportExtension, ChosenEntryDecidesFormatAndExtension)
{
    struct Case {
        int entry;
        QString chosen;
        QString written;
    };
    // The extension is appended unless the chosen name already ends in its letters, ignoring case:
    // with entry 3, "page.HTM" is kept but "page.html" becomes "page.html.htm". A name with no
    // directory, as in "ab", is extended the same way.
    const std::vector<Case> cases = {
        {5, QStringLiteral("/d/file1"), QStringLiteral("/d/file1.xls")},
        {2, QStringLiteral("/d/report.CSV"), QStringLiteral("/d/report.CSV")},
        {2, QStringLiteral("/d/report"), QStringLiteral("/d/report.csv")},
        {2, QStringLiteral("/d/report.txt"), QStringLiteral("/d/report.txt.csv")},
        {2, QStringLiteral("/d/reportcsv"), QStringLiteral("/d/reportcsv")}, // ends in the letters: kept
        {5, QStringLiteral("/d/list.xlsx"), QStringLiteral("/d/list.xlsx.xls")},
        {3, QStringLiteral("/d/page.html"), QStringLiteral("/d/page.html.htm")},
        {3, QStringLiteral("/d/page.HTM"), QStringLiteral("/d/page.HTM")},
        {1, QStringLiteral("/d/会员名单"), QStringLiteral("/d/会员名单.txt")},
        {4, QStringLiteral("ab"), QStringLiteral("ab.rtf")},
    };
    for (const Case &c : cases) {
        const auto choice = exportChoice(c.entry);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(exportFileName(c.chosen, choice->extension), c.written) << c.chosen.toStdString();
    }
    EXPECT_EQ(exportChoice(1)->format, platform::ExportFormat::Text);
    EXPECT_EQ(exportChoice(2)->format, platform::ExportFormat::Csv);
    EXPECT_EQ(exportChoice(3)->format, platform::ExportFormat::Html);
    EXPECT_EQ(exportChoice(4)->format, platform::ExportFormat::Rtf);
    EXPECT_EQ(exportChoice(5)->format, platform::ExportFormat::Xls);
    // Only entries 1 to 5 map to a format, so both neighbouring indexes give no choice.
    EXPECT_FALSE(exportChoice(0).has_value());
    EXPECT_FALSE(exportChoice(6).has_value());
}

class ExportGridTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Card numbers are zero-padded to three digits (C001 to C030), so ORDER BY 卡号 follows i.
        // Odd i get a 139 mobile, so the filtered test matches 15 rows. Points equal i, which
        // makes the footer sums easy to work out.
        for (int i = 1; i <= 30; ++i)
            build::Member(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')))
                .name(QStringLiteral("会员%1").arg(i))
                .mobile(i % 2 ? QStringLiteral("13900%1").arg(i) : QStringLiteral("13800%1").arg(i))
                .points(i)
                .password(QStringLiteral("pw"))
                .add();
        grid = std::make_unique<platform::DBGridEh>();
        // The password column is not declared, so an export of the grid cannot include it. The
        // footers are a fixed label, a row count and a sum of 积分.
        grid->setColumns({platform::GridColumn(QStringLiteral("卡号")).footerLabel(QStringLiteral("合计")),
                          platform::GridColumn(QStringLiteral("会员姓名")).footerCount(),
                          platform::GridColumn(QStringLiteral("积分")).footerSum()});
        // The dialog is created once per test, so the entry chosen in one run is still set in the
        // next run of the same test.
        dialog = createExportDialog(grid.get());
        query = DM1->ADOQuery1;
        query->setSql(QStringLiteral("SELECT * FROM 会员卡信息 ORDER BY 卡号"));
        query->open();
        grid->setSource(query);
    }
    void TearDown() override
    {
        grid.reset();
        AppTest::TearDown();
    }

    // Passing a query as endCheck makes ExportGrid stop early when that query is at its end. With
    // nullptr that check is skipped.
    void run(data::SharedQuery *endCheck = nullptr)
    {
        platform::runGuarded([&] {
            ExportGrid(grid.get(), dialog, endCheck, QStringLiteral("会员名单"), QStringLiteral("提示！"),
                       QStringLiteral("倒出数据成功！"));
        });
    }
    QByteArray contents(const QString &name)
    {
        QFile f(folder() + name);
        // A missing or unreadable file gives an empty array, so checks on it fail instead of
        // throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<platform::DBGridEh> grid;
    platform::FileDialog *dialog = nullptr;
    data::SharedQuery *query = nullptr;
};

// Exporting a filtered grid writes exactly the rows the grid shows, all of
// them, whichever row is selected; the card password column is not declared
// and never reaches the file.
TEST_F(ExportGridTest, FilteredGridWritesExactlyItsRows)
{
    query->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 移动电话 LIKE ? ORDER BY 卡号"));
    query->addBindValue(QStringLiteral("%139%"));
    query->open();
    // The selected row is moved away from the first row to show that the export is not limited to
    // the current row.
    grid->setCurrentRow(7);
    chooseFile(folder() + QStringLiteral("filtered"), 2);
    run(query);
    // The first three bytes are dropped before the header is decoded. Empty pieces are skipped, so
    // the final line break adds no line.
    const QStringList lines = QString::fromUtf8(contents(QStringLiteral("filtered.csv")).mid(3))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header line, the 15 matching rows, then one footer line.
    ASSERT_EQ(lines.size(), 1 + 15 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("卡号,会员姓名,积分"));
    EXPECT_EQ(lines[1], QStringLiteral("C001,会员1,1"));
    EXPECT_EQ(lines[15], QStringLiteral("C029,会员29,29"));
    // The footer count is 15 rows, and the sum of the odd points is 1+3+…+29 = 225.
    EXPECT_EQ(lines[16], QStringLiteral("合计,15,225"));
    EXPECT_FALSE(contents(QStringLiteral("filtered.csv")).contains("pw"));
    EXPECT_EQ(lastMessage(), QStringLiteral("倒出数据成功！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Information);
}

// The proposed name is set every time; the entry chosen last stays.
TEST_F(ExportGridTest, DialogProposesTheNameAndKeepsTheLastEntry)
{
    // Handlers are used in order, one per run. The first sees the default entry 5 and then picks
    // entry 3 (HTML).
    onFileDialog([this](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.fileName, QStringLiteral("会员名单"));
        EXPECT_EQ(r.filterIndex, 5);
        r.fileName = folder() + QStringLiteral("a");
        r.filterIndex = 3;
        return true;
    });
    // The name is proposed afresh, but entry 3 from the previous run is still selected.
    onFileDialog([](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.fileName, QStringLiteral("会员名单"));
        EXPECT_EQ(r.filterIndex, 3);
        return false; // cancelled
    });
    run();
    EXPECT_TRUE(contents(QStringLiteral("a.htm")).contains(">C030</td>"));
    clearMessages();
    run();
    EXPECT_TRUE(messages().empty()) << "cancelling is silent";
}

TEST_F(ExportGridTest, QueryAtItsEndStopsBeforeTheDialog)
{
    // The query returns no rows, so it is at its end and the run with the check shows nothing.
    query->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = 'nobody'"));
    query->open();
    run(query);
    EXPECT_TRUE(messages().empty());
    // Without the check the dialog opens and the file holds only the titles.
    chooseFile(folder() + QStringLiteral("empty"), 1);
    run();
    // A text export is tab-separated. With no rows the footer still shows a count of 0 and a sum
    // of 0.
    EXPECT_EQ(QString::fromUtf8(contents(QStringLiteral("empty.txt")).mid(3)),
              QStringLiteral("卡号\t会员姓名\t积分\r\n合计\t0\t0\r\n"));
}

// An entry with no format writes nothing, yet the message follows, as before.
TEST_F(ExportGridTest, EntryWithoutFormatWritesNothing)
{
    // Entry 0 has no format, so no extension is added and no file is written.
    chooseFile(folder() + QStringLiteral("none"), 0);
    run();
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("none*")}, QDir::Files), QStringList());
    EXPECT_EQ(lastMessage(), QStringLiteral("倒出数据成功！"));
}

// The dialog asked about the name as chosen; when the extension is appended
// and that file exists, the export asks before replacing it.
TEST_F(ExportGridTest, ExtendedNameThatExistsIsReplacedOnlyWhenConfirmed)
{
    {
        QFile f(folder() + QStringLiteral("list.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    chooseFile(folder() + QStringLiteral("list"), 2);
    // The answer No declines the replacement prompt, so the old contents must survive.
    answer(platform::Answer::No);
    run();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().back().buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("list.csv")));
    EXPECT_EQ(contents(QStringLiteral("list.csv")), QByteArray("keep me"));

    clearMessages();
    chooseFile(folder() + QStringLiteral("list"), 2);
    answer(platform::Answer::Yes);
    run();
    EXPECT_TRUE(contents(QStringLiteral("list.csv")).contains("C030"));
    EXPECT_EQ(lastMessage(), QStringLiteral("倒出数据成功！"));

    // A name as chosen in the dialog (which asked itself) is not asked again.
    clearMessages();
    // The name already ends in .csv, so nothing is appended and no replacement prompt is shown.
    chooseFile(folder() + QStringLiteral("list.csv"), 2);
    run();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("倒出数据成功！")});
}

// A file that cannot be written shows its error, not the success message.
TEST_F(ExportGridTest, UnwritableFolderShowsTheErrorAndNoSuccess)
{
    // A "folder" that is a file: no one can create anything in it.
    const QString notAFolder = folder() + QStringLiteral("notafolder");
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Writing inside a regular file fails. The name still gets .xls appended, and the error names
    // that file.
    chooseFile(notAFolder + QStringLiteral("/out"), 5);
    run();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("out.xls"))) << lastMessage().toStdString();
    EXPECT_NE(lastMessage(), QStringLiteral("倒出数据成功！"));
}
