#include "data/dm1frm.h"
#include "data/statements.h"
#include "platform/dbgrideh.h"
#include "platform/error.h"
#include "platform/gridfind.h"
#include "tests/support/testapp.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using platform::DBGridEh;
using platform::GridColumn;

class GridTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        grid = new DBGridEh;
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->resize(600, 300);
    }
    void TearDown() override
    {
        delete grid;
        AppTest::TearDown();
    }

    // n members: 卡号 000001.., 积分 = number, 卡内金额 0.1 each, every third lost.
    void fill(int n)
    {
        data::Transaction t(*DM1->ADOConnection1);
        data::Statement q(*DM1->ADOConnection1,
                          QStringLiteral("INSERT INTO 会员卡信息 (卡号, 会员姓名, 积分, 卡内金额, 挂失标志, 储值卡密码) "
                                         "VALUES (?, ?, ?, ?, ?, 'secret')"));
        for (int i = 1; i <= n; ++i) {
            q.bind({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i), double(i),
                    0.1, i % 3 == 0 ? 1 : 0});
            q.run();
        }
        t.commit();
    }

    void memberColumns()
    {
        grid->setColumns({
            GridColumn(QStringLiteral("卡号")).sized(130).footerLabel(QStringLiteral("合计")),
            GridColumn(QStringLiteral("会员姓名"), QStringLiteral("姓名")).footerCount(),
            GridColumn(QStringLiteral("积分")).centred().footerSum(),
            GridColumn(QStringLiteral("卡内金额")).footerSum(),
            GridColumn(QStringLiteral("挂失标志"), QStringLiteral("挂失")).asYesNo(),
        });
    }

    data::SharedQuery *openMembers(const QString &where = QString())
    {
        data::SharedQuery *q = DM1->ADOQuery1;
        q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 %1 ORDER BY 卡号").arg(where));
        q->open();
        return q;
    }

    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            out << grid->model()->headerData(i, Qt::Horizontal).toString();
        return out;
    }

    DBGridEh *grid = nullptr;
};

// The query selects every column (the card password too); the grid shows and
// exports only the declared ones, in their order, under their titles.
TEST_F(GridTest, ShowsOnlyTheDeclaredColumns)
{
    fill(3);
    memberColumns();
    static QStringList modelFaults;
    modelFaults.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &m) {
        if (QByteArray(c.category) == "qt.modeltest")
            modelFaults << m;
    });
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    data::SharedQuery *q = openMembers();
    grid->setSource(q);
    q->setSort({{2, Qt::DescendingOrder}});
    q->close();
    q->open();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelFaults.isEmpty()) << modelFaults.join(u'\n').toStdString();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("积分"),
                                     QStringLiteral("卡内金额"), QStringLiteral("挂失")}));
    QAbstractItemModel *m = grid->model();
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(2, 0).data().toString(), QStringLiteral("000003"));
    EXPECT_EQ(m->index(2, 2).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(m->index(2, 3).data().toString(), QStringLiteral("0.1"));
    EXPECT_EQ(m->index(2, 4).data().toString(), QStringLiteral("是"));
    EXPECT_EQ(m->index(1, 4).data().toString(), QStringLiteral("否"));
    EXPECT_EQ(m->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);

    int rows = 0;
    const platform::ExportTable t = grid->exportTable();
    t.forEachRow([&](const QVariantList &row) {
        ++rows;
        EXPECT_EQ(row.size(), 5);
        for (const QVariant &v : row)
            EXPECT_NE(v.toString(), QStringLiteral("secret"));
    });
    EXPECT_EQ(rows, 3);
}

// Footers come from aggregates over the whole result, not the loaded page,
// and follow the query through close, reopen and a new statement.
TEST_F(GridTest, FootersCoverTheWholeResultAndFollowTheQuery)
{
    fill(1000);
    memberColumns();
    data::SharedQuery *q = openMembers();
    grid->setSource(q);
    grid->show();
    EXPECT_EQ(grid->model()->rowCount(), 1000);
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("1000"));
    EXPECT_EQ(grid->footerText(2), QStringLiteral("500500"));
    EXPECT_EQ(grid->footerText(3), QStringLiteral("100"));
    EXPECT_EQ(grid->footerText(4), QString());

    exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 积分 > 10"));
    q->reopen();
    EXPECT_EQ(grid->footerText(1), QStringLiteral("10"));
    EXPECT_EQ(grid->footerText(2), QStringLiteral("55"));

    q->close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->footerText(1), QStringLiteral("0"));

    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 积分 <= ?"));
    q->addBindValue(4);
    q->open();
    EXPECT_EQ(grid->footerText(1), QStringLiteral("4"));
    EXPECT_EQ(grid->footerText(3), QStringLiteral("0.4"));
    EXPECT_EQ(grid->exportTable().footer,
              (QVariantList{QStringLiteral("合计"), 4.0, 10.0, 0.4, QVariant()}));
}

// Count and sums come from one statement; a sum over a field the query lacks
// blanks only its own footer.
TEST_F(GridTest, FooterWithAMissingFieldBlanksOnlyThatColumn)
{
    fill(20);
    grid->setColumns({GridColumn(QStringLiteral("卡号")).footerCount(),
                      GridColumn(QStringLiteral("积分")).footerSum(),
                      GridColumn(QStringLiteral("不存在")).footerSum(),
                      GridColumn(QStringLiteral("卡内金额")).footerSum()});
    grid->setSource(openMembers());
    EXPECT_EQ(grid->footerText(0), QStringLiteral("20"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("210"));
    EXPECT_EQ(grid->footerText(2), QString());
    EXPECT_EQ(grid->footerText(3), QStringLiteral("2"));
}

// The window reads the selected row, whatever the sort: by the grid, and by
// the query's cursor, which follows the selection.
TEST_F(GridTest, SortKeepsTheSelectedRecordAndTheCursorFollows)
{
    fill(20);
    memberColumns();
    data::SharedQuery *q = openMembers();
    grid->setSource(q);
    grid->show();
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(q->text(QStringLiteral("卡号")), QStringLiteral("000001"));

    grid->setCurrentRow(4);
    EXPECT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("000005"));
    EXPECT_EQ(q->text(QStringLiteral("卡号")), QStringLiteral("000005"));
    // A field that no column shows is still readable.
    EXPECT_EQ(grid->currentText(QStringLiteral("储值卡密码")), QStringLiteral("secret"));

    // Click on the title "积分" twice: descending.
    const QHeaderView *h = grid->horizontalHeader();
    const QPoint title(h->sectionViewportPosition(2) + 5, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("000020"));
    EXPECT_EQ(h->sortIndicatorSection(), 2);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid->currentRow(), 15);
    EXPECT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("000005"));
    EXPECT_EQ(q->text(QStringLiteral("卡号")), QStringLiteral("000005"));

    // Clicking another row moves both.
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("000019"));
    EXPECT_EQ(q->text(QStringLiteral("卡号")), QStringLiteral("000019"));

    // The export goes in the grid's order.
    QStringList cards;
    grid->exportTable().forEachRow([&](const QVariantList &row) { cards << row[0].toString(); });
    EXPECT_EQ(cards.size(), 20);
    EXPECT_EQ(cards.first(), QStringLiteral("000020"));

    // A reopen keeps the sort and goes back to the first row.
    q->reopen();
    EXPECT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("000020"));
    EXPECT_TRUE(h->isSortIndicatorShown());
    grid->setSortable(false);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("000020"));
}

TEST_F(GridTest, EmptyAndUnboundGridsHaveNoCurrentRow)
{
    memberColumns();
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_FALSE(grid->currentValue(QStringLiteral("卡号")).isValid());
    data::SharedQuery *q = openMembers();
    grid->setSource(q);
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(grid->footerText(1), QStringLiteral("0"));
    fill(2);
    q->reopen();
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_THROW(grid->currentValue(QStringLiteral("没有的字段")), platform::Error);

    // A query that goes before the grid leaves it empty, not dangling.
    {
        data::SharedQuery own(QStringLiteral("own"), *DM1->ADOConnection1, QStringLiteral("SELECT * FROM 会员卡信息"));
        own.open();
        grid->setSource(&own);
        EXPECT_EQ(grid->model()->rowCount(), 2);
    }
    EXPECT_EQ(grid->source(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->currentRow(), -1);
}

// Rows have one fixed height; a large result shows every row at once, so
// the scroll bar, Ctrl+End, Ctrl+Home and setCurrentRow reach any row
// exactly, while only a window of pages is held.
TEST_F(GridTest, LargeResultJumpsExactlyAndHoldsAWindowOfPages)
{
    fill(100000);
    memberColumns();
    data::SharedQuery *q = openMembers();
    grid->setSource(q);
    grid->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid->model()->rowCount(), 100000);
    EXPECT_EQ(grid->footerText(1), QStringLiteral("100000"));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentRow(), 99999);
    EXPECT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("100000"));
    EXPECT_EQ(q->text(QStringLiteral("卡号")), QStringLiteral("100000"));
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("000001"));
    grid->setCurrentRow(54320);
    EXPECT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("054321"));

    QScrollBar *bar = grid->verticalScrollBar();
    for (int step = 0; step <= 50; ++step) {
        bar->setValue(bar->maximum() * step / 50);
        QCoreApplication::processEvents();
        EXPECT_LE(q->heldPages(), data::SharedQuery::kMaxPages);
    }
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    ASSERT_GE(last, 0);
    EXPECT_EQ(grid->model()->index(last, 0).data().toString(), QStringLiteral("%1").arg(last + 1, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(grid->rowHeight(99999), grid->rowHeight(0));
}

// The find dialog matches the cells as the grid shows them ("是" for a lost
// card) in the shown order, past the window of held pages, and reads no page
// on the way: the query answers with the row, and only that row's page is
// read to show it.
TEST_F(GridTest, FindDialogReachesRowsBeyondThePageWindow)
{
    constexpr int kRows = (data::SharedQuery::kMaxPages + 8) * data::SharedQuery::kPageSize;
    fill(kRows);
    memberColumns();
    data::SharedQuery *q = openMembers();
    grid->setSource(q);
    platform::GridFindDialog find(grid);
    find.Edit1->setText(QStringLiteral("是"));
    find.ComboBox1->setCurrentIndex(1); // every column
    find.ComboBox2->setCurrentIndex(1); // the whole cell
    grid->setCurrentRow(kRows - 10);
    q->forgetPages();
    find.BitBtn1->click();
    // Row r holds card r + 1; every third card is lost.
    int lost = kRows - 9;
    while ((lost + 1) % 3 != 0)
        ++lost;
    EXPECT_EQ(grid->currentRow(), lost);
    EXPECT_EQ(grid->model()->index(lost, 4).data().toString(), QStringLiteral("是"));
    EXPECT_LE(q->heldPages(), 1);

    grid->sortByTitle(2, Qt::DescendingOrder); // 积分: the last card first
    q->forgetPages();
    grid->setCurrentRow(0);
    find.Edit1->setText(QStringLiteral("%1").arg(kRows - 3 * 1000, 6, 10, QLatin1Char('0')));
    find.ComboBox1->setCurrentIndex(0); // the current column: 卡号
    find.ComboBox2->setCurrentIndex(2); // the beginning
    find.BitBtn1->click();
    EXPECT_EQ(grid->currentRow(), 3 * 1000);
    EXPECT_LE(q->heldPages(), 1);
    EXPECT_TRUE(messages().empty());
    find.Edit1->setText(QStringLiteral("不存在"));
    find.BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("没有找到“不存在”。"));
    EXPECT_EQ(grid->currentRow(), 3 * 1000);
}

// The footer row sits between the rows and the horizontal scroll bar, cell
// under column, and moves with the columns.
TEST_F(GridTest, FooterRowLinesUpWithTheColumns)
{
    fill(5);
    memberColumns();
    grid->setSource(openMembers());
    grid->show();
    QCoreApplication::processEvents();
    auto *footer = grid->findChild<QWidget *>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->geometry().top(), grid->viewport()->geometry().bottom() + 1);
    EXPECT_EQ(footer->height(), grid->rowHeight(0));
    const QImage shot = footer->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() / 2), QColor(255, 255, 0));

    grid->setColumns({GridColumn(QStringLiteral("卡号"))});
    QCoreApplication::processEvents();
    EXPECT_FALSE(footer->isVisible()) << "no footer declared, no footer row";
}

TEST_F(GridTest, FitColumnsShareTheWidthInProportion)
{
    grid->setColumns({GridColumn(QStringLiteral("卡号")).sized(100), GridColumn(QStringLiteral("积分")).sized(300)});
    grid->setFitColumns(true);
    grid->show();
    grid->resize(800, 200);
    QCoreApplication::processEvents();
    const int a = grid->columnWidth(0), b = grid->columnWidth(1);
    EXPECT_NEAR(double(b) / a, 3.0, 0.1);
    EXPECT_NEAR(a + b, grid->viewport()->width(), 4);
}

// A column narrower than its value is widened to show it whole: the footer's
// sum over a big shop, an 18-digit id, a date, a long title; in fitting grids
// too, where the other columns give up the room. Narrow values keep the
// declared width.
TEST_F(GridTest, EveryColumnShowsItsWholeValue)
{
    exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号, 积分, 证件号码, 加入日期) "
                        "VALUES ('1', 227404899.76, '330110000000000000', '2021-01-07')"));
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fitting" : "declared widths");
        grid->setColumns({
            GridColumn(QStringLiteral("卡号")).sized(60),
            GridColumn(QStringLiteral("积分")).sized(40).footerSum(),
            GridColumn(QStringLiteral("证件号码")).sized(40),
            GridColumn(QStringLiteral("加入日期"), QStringLiteral("会员的加入日期")).sized(40),
            GridColumn(QStringLiteral("会员姓名")).sized(400),
        });
        grid->setFitColumns(fit);
        grid->setSource(openMembers());
        grid->show();
        QCoreApplication::processEvents();
        const QFontMetrics fm = grid->fontMetrics();
        const QFontMetrics titles = grid->horizontalHeader()->fontMetrics();
        EXPECT_EQ(grid->footerText(1), QStringLiteral("227404899.76"));
        EXPECT_GT(grid->columnWidth(1), fm.horizontalAdvance(QStringLiteral("227404899.76")));
        EXPECT_GT(grid->columnWidth(2), fm.horizontalAdvance(QStringLiteral("330110000000000000")));
        EXPECT_GT(grid->columnWidth(3), titles.horizontalAdvance(QStringLiteral("会员的加入日期")));
        if (!fit) {
            EXPECT_EQ(grid->columnWidth(0), 60);
            EXPECT_EQ(grid->columnWidth(4), 400);
        } else {
            int total = 0;
            for (int i = 0; i < 5; ++i)
                total += grid->columnWidth(i);
            EXPECT_NEAR(total, grid->viewport()->width(), 5);
        }
    }
}
