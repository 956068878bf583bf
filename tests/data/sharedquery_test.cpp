#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "data/statements.h"
#include "data/values.h"
#include "tests/support/datatest.h"

#include <QSignalSpy>
#include <QTableView>
#include <algorithm>
#include <stdexcept>

class SharedQueryTest : public DataTest {
protected:
    void fill(int n)
    {
        data::Transaction t(*DM1->ADOConnection1);
        data::Statement q(*DM1->ADOConnection1,
                          QStringLiteral("INSERT INTO 会员卡信息 (卡号, 会员姓名, 积分, 卡内金额) VALUES (?, ?, ?, ?)"));
        for (int i = 1; i <= n; ++i) {
            q.bind(
                {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i), double(i), 0.1});
            q.run();
        }
        t.commit();
    }
};

TEST_F(SharedQueryTest, EmptyResultReadsAsEmptyTextZeroAndFalse)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(QStringLiteral("nobody"));
    q->open();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->text(QStringLiteral("会员姓名")), QString());
    EXPECT_EQ(q->number(QStringLiteral("积分")), 0);
    EXPECT_FALSE(q->yesNo(QStringLiteral("挂失标志")));
    EXPECT_EQ(q->fieldIndex(QStringLiteral("卡号")), 0);
}

// Counts, sums and passes cover every row; the model reports every row at
// once (so a scroll bar and Ctrl+End are exact) but holds only a window of
// pages, wherever the reading goes.
TEST_F(SharedQueryTest, LargeResultReportsEveryRowAndHoldsAWindowOfPages)
{
    constexpr int kRows = (data::SharedQuery::kMaxPages + 8) * data::SharedQuery::kPageSize;
    fill(kRows);
    data::SharedQuery *q = DM1->ADOQuery1;
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 ORDER BY 卡号"));
    q->open();
    EXPECT_EQ(q->rowCount(), kRows);
    EXPECT_EQ(q->totalRows(), kRows);
    EXPECT_DOUBLE_EQ(q->sumOf(QStringLiteral("积分")), double(kRows) * (kRows + 1) / 2);
    EXPECT_EQ(data::formatNumber(q->sumOf(QStringLiteral("卡内金额"))), data::formatNumber(kRows * 0.1));
    auto card = [](int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); };
    EXPECT_EQ(q->valueAt(kRows - 1, 0).toString(), card(kRows));
    EXPECT_EQ(q->valueAt(kRows / 2, 0).toString(), card(kRows / 2 + 1));
    EXPECT_EQ(q->valueAt(0, 0).toString(), card(1));

    int walked = 0;
    bool inOrder = true;
    for (q->first(); !q->eof(); q->next()) {
        ++walked;
        inOrder = inOrder && q->text(QStringLiteral("卡号")) == card(walked);
        EXPECT_LE(q->heldPages(), data::SharedQuery::kMaxPages);
    }
    EXPECT_EQ(walked, kRows);
    EXPECT_TRUE(inOrder);
    int passed = 0;
    q->forEachRow([&](const QVariantList &row) {
        ++passed;
        EXPECT_EQ(row.size(), q->fieldNames().size());
    });
    EXPECT_EQ(passed, kRows);
    // The per-open key list goes with the close.
    q->close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master")).toInt(), 0);
}

// A pass over every row gives each value as the pages give it: the same
// kind (integer, double, text, bytes, null text) and the same value, for a
// table's rows and for a copied result alike.
TEST_F(SharedQueryTest, PassGivesTheValuesThePagesGive)
{
    exec(QStringLiteral("CREATE TABLE kinds (a, b)"));
    const QVariantList values{QVariant(qlonglong(7)), QVariant(2.5), QVariant(QStringLiteral("文本 é")),
                              QVariant(QString()), QVariant(QStringLiteral("")), QVariant(QByteArray("\x00\x01", 2))};
    {
        data::Transaction t(*DM1->ADOConnection1);
        data::Statement ins(*DM1->ADOConnection1, QStringLiteral("INSERT INTO kinds (a, b) VALUES (?, ?)"));
        for (int i = 0; i < 3 * data::SharedQuery::kPageSize; ++i) {
            ins.bind({values[i % values.size()], i});
            ins.run();
        }
        t.commit();
    }
    for (const char *sql : {"SELECT * FROM kinds", "SELECT a, b FROM kinds ORDER BY b"}) {
        SCOPED_TRACE(sql);
        data::SharedQuery *q = DM1->ADOQuery1;
        q->setSql(QString::fromUtf8(sql));
        q->open();
        int row = 0;
        q->forEachRow([&](const QVariantList &passed) {
            const QVariantList paged = q->rowValues(row++);
            ASSERT_EQ(passed.size(), paged.size());
            for (int c = 0; c < passed.size(); ++c) {
                EXPECT_EQ(passed[c].typeId(), paged[c].typeId()) << row << " " << c;
                EXPECT_EQ(passed[c].isNull(), paged[c].isNull()) << row << " " << c;
                EXPECT_EQ(passed[c], paged[c]) << row << " " << c;
            }
        });
        EXPECT_EQ(row, 3 * data::SharedQuery::kPageSize);
        q->close();
    }
}

// At a page boundary no row may be lost or doubled, whether the result is
// held whole, listed by its table's rowids or copied (a statement with a
// LIMIT of its own).
TEST_F(SharedQueryTest, ResultsAroundAPageBoundaryAreReadWhole)
{
    constexpr int kPage = data::SharedQuery::kPageSize;
    fill(2 * kPage + 1);
    data::SharedQuery *q = DM1->ADOQuery1;
    for (const QString &sql : {QStringLiteral("SELECT * FROM 会员卡信息 WHERE 积分 <= ? ORDER BY 卡号"),
                               QStringLiteral("SELECT 卡号 FROM 会员卡信息 WHERE 积分 <= ? ORDER BY 卡号 LIMIT 100000")})
        for (const int n : {kPage - 1, kPage, kPage + 1, 2 * kPage, 2 * kPage + 1}) {
            q->setSql(sql);
            q->addBindValue(n);
            q->open();
            EXPECT_EQ(q->rowCount(), n);
            QStringList seen;
            for (q->first(); !q->eof(); q->next())
                seen << q->text(QStringLiteral("卡号"));
            EXPECT_EQ(seen.size(), n);
            EXPECT_EQ(seen.last(), QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
            EXPECT_EQ(seen.removeDuplicates(), 0);
            int passed = 0;
            q->forEachRow([&](const QVariantList &) { ++passed; });
            EXPECT_EQ(passed, n);
        }
}

// A view bound to the query follows opens, sorts and closes, and reads the
// last row without reading those before it.
TEST_F(SharedQueryTest, BoundViewFollowsTheQuery)
{
    fill(600);
    data::SharedQuery *q = DM1->ADOQuery1;
    QTableView view;
    view.setModel(q);
    view.resize(400, 300);
    view.show();
    q->setSql(QStringLiteral("SELECT 卡号, 积分 FROM 会员卡信息"));
    q->open();
    EXPECT_EQ(view.model()->rowCount(), 600);
    view.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.model()->index(599, 0).data().toString(), QStringLiteral("000600"));
    q->setSort({{1, Qt::DescendingOrder}});
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), QStringLiteral("600"));
    q->close();
    EXPECT_EQ(view.model()->rowCount(), 0);
}

// A sort orders the whole result once, ties in the statement's order, and
// tells where the record that was selected went; alike for a result held
// whole, listed by rowids and copied.
TEST_F(SharedQueryTest, SortOrdersEveryRowAndFollowsTheSelectedRecord)
{
    fill(700);
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = CAST(卡号 AS INTEGER) % 7"));
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = NULL WHERE 卡号 = '000005'"));
    data::SharedQuery *q = DM1->ADOQuery1;
    const struct {
        const char *sql;
        int rows;
    } cases[] = {
        {"SELECT * FROM 会员卡信息", 700},
        {"SELECT 卡号, 会员姓名, 积分 FROM 会员卡信息", 700},
        {"SELECT * FROM 会员卡信息 WHERE 卡号 <= '000100'", 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        q->setSql(QString::fromUtf8(c.sql));
        q->open();
        const int points = q->fieldIndex(QStringLiteral("积分"));
        const int row = q->rowCount() / 2 + 3;
        const QString selected = q->valueAt(row, 0).toString();
        const int moved = q->setSort({{points, Qt::DescendingOrder}}, row);
        EXPECT_EQ(q->valueAt(moved, 0).toString(), selected);
        QStringList shown;
        for (int r = 0; r < q->rowCount(); ++r)
            shown << q->valueAt(r, 0).toString();
        QStringList expected;
        for (int p = 6; p >= 0; --p)
            for (int i = 1; i <= c.rows; ++i)
                if (i % 7 == p && i != 5)
                    expected << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        expected << QStringLiteral("000005"); // NULL sorts first, so last when descending
        EXPECT_EQ(shown, expected);
        // A second column orders the rows the first leaves tied.
        const int again = q->setSort({{points, Qt::DescendingOrder}, {0, Qt::DescendingOrder}}, moved);
        EXPECT_EQ(q->valueAt(again, 0).toString(), selected);
        shown.clear();
        for (int r = 0; r < q->rowCount(); ++r)
            shown << q->valueAt(r, 0).toString();
        QStringList byBoth;
        for (int p = 6; p >= 0; --p)
            for (int i = c.rows; i >= 1; --i)
                if (i % 7 == p && i != 5)
                    byBoth << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        byBoth << QStringLiteral("000005");
        EXPECT_EQ(shown, byBoth);
        // Back to the statement's own order.
        const int back = q->setSort({}, again);
        EXPECT_EQ(q->valueAt(back, 0).toString(), selected);
    }
}

TEST_F(SharedQueryTest, SortByColumnAndReopenKeepsIt)
{
    fill(300);
    data::SharedQuery *q = DM1->ADOQuery1;
    q->setSql(QStringLiteral("SELECT 卡号, 积分 FROM 会员卡信息 WHERE 积分 > ?"));
    q->addBindValue(10);
    q->open();
    q->setSort({{1, Qt::DescendingOrder}});
    EXPECT_EQ(q->valueAt(0, 1).toDouble(), 300);
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 999 WHERE 卡号 = '000050'"));
    q->reopen();
    EXPECT_EQ(q->valueAt(0, 0).toString(), QStringLiteral("000050"));
    EXPECT_EQ(q->totalRows(), 290);
}

TEST_F(SharedQueryTest, ErrorsCarryTheDriverTextAndLeaveTheQueryClosed)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 没有这个表"));
    try {
        q->open();
        FAIL() << "expected an error";
    } catch (const data::DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("no such table"))) << e.text().toStdString();
    }
    EXPECT_FALSE(q->isOpen());
}

TEST_F(SharedQueryTest, ExecReportsChangedRowsAndValuesAreParameters)
{
    fill(3);
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("UPDATE 会员卡信息 SET 会员姓名 = :name WHERE 卡号 = :card"));
    q->bindValue(QStringLiteral(":name"), QStringLiteral("O'Brien\"; DROP TABLE 会员卡信息; --"));
    q->bindValue(QStringLiteral(":card"), QStringLiteral("000002"));
    EXPECT_EQ(q->execSql(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员姓名 FROM 会员卡信息 WHERE 卡号 = '000002'")).toString(),
              QStringLiteral("O'Brien\"; DROP TABLE 会员卡信息; --"));
    q->setSql(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(QStringLiteral("nobody"));
    EXPECT_EQ(q->execSql(), 0);
}

// A write given to open() is a caller's mistake: it is refused loudly and
// runs nothing, not done on the quiet as if execSql had been called.
TEST_F(SharedQueryTest, OpeningAStatementThatIsNoQueryRunsNothing)
{
    fill(3);
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("DELETE FROM 会员卡信息"));
    EXPECT_THROW(q->open(), std::logic_error);
    EXPECT_FALSE(q->isOpen());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 会员卡信息")).toInt(), 3);
}

// Windows that share a query see each other's last rows.
TEST_F(SharedQueryTest, SharedQueriesKeepTheirRowsAcrossUsers)
{
    fill(5);
    EXPECT_EQ(DM1->query(3), DM1->ADOQuery3);
    EXPECT_EQ(DM1->ADOQuery4->sql(), QStringLiteral("SELECT * FROM 卡类别"));
    DM1->ADOQuery22->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"));
    DM1->ADOQuery22->addBindValue(QStringLiteral("000004"));
    DM1->ADOQuery22->open();
    EXPECT_EQ(DM1->query(22)->rowCount(), 1);
    EXPECT_EQ(DM1->query(22)->text(QStringLiteral("会员姓名")), QStringLiteral("会员4"));
}

// A plain "SELECT * FROM table ..." larger than a page is listed by its
// rowids, gathered in the pass that counts and sums: in the statement's own
// ORDER BY (ties in the table's order), or the table's order when it has
// none, whatever order the plan reads the rows in; bound values by position
// or name; a quoted "order by" is text, not the statement's order.
TEST_F(SharedQueryTest, KeyedResultsKeepTheStatementsOrderAndSums)
{
    constexpr int kRows = 3 * data::SharedQuery::kPageSize + 17;
    {
        // Cards in another order than the rows', points with ties.
        data::Transaction t(*DM1->ADOConnection1);
        data::Statement q(*DM1->ADOConnection1,
                          QStringLiteral("INSERT INTO 会员卡信息 (卡号, 会员姓名, 积分, 卡内金额) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            const int card = (i * 389) % kRows + 1;
            q.bind({QStringLiteral("%1").arg(card, 6, 10, QLatin1Char('0')),
                    card % 5 == 0 ? QStringLiteral("order by 卡号") : QStringLiteral("会员%1").arg(card),
                    double(card % 50), 0.1});
            q.run();
        }
        t.commit();
    }
    const struct {
        const char *sql;
        QVariantList positional;
        const char *named;
        const char *expected; // the same rows, plainly ordered
    } cases[] = {
        {"SELECT * FROM 会员卡信息", {}, nullptr, "SELECT * FROM 会员卡信息 ORDER BY rowid"},
        {"SELECT * FROM 会员卡信息 WHERE 卡号 >= ?", {QStringLiteral("000010")}, nullptr,
         "SELECT * FROM 会员卡信息 WHERE 卡号 >= '000010' ORDER BY rowid"},
        {"SELECT * FROM 会员卡信息 WHERE 积分 >= :low ORDER BY 积分 DESC", {}, ":low",
         "SELECT * FROM 会员卡信息 WHERE 积分 >= 3 ORDER BY 积分 DESC, rowid"},
        {"SELECT * FROM 会员卡信息 WHERE 会员姓名 <> 'order by 积分' ORDER BY 3 DESC, 积分", {}, nullptr,
         "SELECT * FROM 会员卡信息 WHERE 会员姓名 <> 'order by 积分' ORDER BY 3 DESC, 积分, rowid"},
        {"SELECT * FROM 会员卡信息 WHERE 会员姓名 <> ? ORDER BY 卡号 DESC", {QStringLiteral("order by 卡号")}, nullptr,
         "SELECT * FROM 会员卡信息 WHERE 会员姓名 <> 'order by 卡号' ORDER BY 卡号 DESC"},
    };
    data::SharedQuery *q = DM1->ADOQuery1;
    q->addFooterSums({QStringLiteral("卡内金额")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        q->setSql(QString::fromUtf8(c.sql));
        for (const QVariant &v : c.positional)
            q->addBindValue(v);
        if (c.named)
            q->bindValue(QString::fromUtf8(c.named), 3);
        q->open();
        QStringList expected;
        for (const data::Row &r : data::selectRows(*DM1->ADOConnection1, QString::fromUtf8(c.expected)))
            expected << r.text(QStringLiteral("卡号"));
        ASSERT_GT(expected.size(), data::SharedQuery::kPageSize);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master")).toInt(), 0) << "keys in memory";
        QStringList shown;
        for (int r = 0; r < q->rowCount(); ++r)
            shown << q->valueAt(r, 0).toString();
        EXPECT_EQ(shown, expected);
        const QString total = QString::fromUtf8(c.expected)
                                  .section(QStringLiteral(" ORDER BY"), 0, 0)
                                  .replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT TOTAL(积分)"));
        EXPECT_EQ(data::formatNumber(q->sumOf(QStringLiteral("卡内金额"))), data::formatNumber(expected.size() * 0.1));
        EXPECT_EQ(q->sumOf(QStringLiteral("积分")), scalar(total).toDouble());
        // A title-click sort: ties keep the statement's order.
        q->setSort({{q->fieldIndex(QStringLiteral("积分")), Qt::AscendingOrder}});
        QStringList sorted;
        for (int r = 0; r < q->rowCount(); ++r)
            sorted << q->valueAt(r, 0).toString();
        QStringList bySort = expected;
        std::stable_sort(bySort.begin(), bySort.end(),
                         [](const QString &a, const QString &b) { return a.toInt() % 50 < b.toInt() % 50; });
        EXPECT_EQ(sorted, bySort);
    }
}

// What the SMS gateway or another window writes after the open stays out of
// the result until the next open: the count, the rows, a later sum, a sort
// and a find cover the rows of the open. A row deleted since reads as empty.
TEST_F(SharedQueryTest, RowsWrittenAfterTheOpenStayOutUntilTheNextOpen)
{
    fill(600);
    data::SharedQuery *q = DM1->ADOQuery1;
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 积分 > ?"));
    q->addBindValue(0);
    q->open();
    exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号, 会员姓名, 积分) VALUES ('900001', '新人', 1000), "
                        "('900002', '新人', 1001)"));
    exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = '000002'"));
    EXPECT_EQ(q->rowCount(), 600);
    EXPECT_EQ(q->valueAt(0, 0).toString(), QStringLiteral("000001"));
    EXPECT_TRUE(q->valueAt(1, 0).toString().isEmpty());
    EXPECT_EQ(q->valueAt(599, 0).toString(), QStringLiteral("000600"));
    EXPECT_EQ(q->sumOf(QStringLiteral("积分")), 600.0 * 601 / 2 - 2);
    int passed = 0;
    q->forEachRow([&](const QVariantList &) { ++passed; });
    EXPECT_EQ(passed, 600);

    const int card = 0;
    EXPECT_EQ(q->findRow(0, {card}, [](const QVariantList &v) { return v[0].toString().startsWith(u'9'); }), -1);
    EXPECT_EQ(q->findRow(0, {card}, [](const QVariantList &v) { return v[0].toString() == QStringLiteral("000300"); }),
              299);
    const int kept = q->setSort({{q->fieldIndex(QStringLiteral("积分")), Qt::DescendingOrder}}, 2);
    EXPECT_EQ(q->valueAt(kept, 0).toString(), QStringLiteral("000003"));
    EXPECT_EQ(q->rowCount(), 600);
    EXPECT_EQ(q->valueAt(0, 0).toString(), QStringLiteral("000600"));
    EXPECT_TRUE(q->valueAt(599, 0).toString().isEmpty()) << "the deleted row sorts as empty";
    EXPECT_EQ(q->findRow(0, {card}, [](const QVariantList &v) { return v[0].toString() == QStringLiteral("000300"); }),
              300);

    q->reopen();
    EXPECT_EQ(q->rowCount(), 601);
    EXPECT_EQ(q->valueAt(0, 0).toString(), QStringLiteral("900002"));
}

// A find is one statement over the result in its shown order: it reaches a
// match beyond the window of held pages without reading a page, alike for
// a result listed by rowids and a copied one, sorted or not.
TEST_F(SharedQueryTest, FindReachesAnyRowWithoutReadingPages)
{
    constexpr int kRows = (data::SharedQuery::kMaxPages + 8) * data::SharedQuery::kPageSize;
    fill(kRows);
    data::SharedQuery *q = DM1->ADOQuery1;
    auto card = [](int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); };
    auto is = [](const QString &text) { return [text](const QVariantList &v) { return v.value(0).toString() == text; }; };
    for (const char *sql : {"SELECT * FROM 会员卡信息", "SELECT 卡号, 积分 FROM 会员卡信息 LIMIT 100000"}) {
        SCOPED_TRACE(sql);
        q->setSql(QString::fromUtf8(sql));
        q->open();
        for (const auto &[sorted, order] : {std::pair(false, Qt::AscendingOrder), std::pair(true, Qt::AscendingOrder),
                                            std::pair(true, Qt::DescendingOrder)}) {
            q->setSort(sorted ? platform::SortKeys{{q->fieldIndex(QStringLiteral("积分")), order}} : platform::SortKeys{});
            q->forgetPages();
            const int last = order == Qt::AscendingOrder ? kRows - 1 : 0;
            EXPECT_EQ(q->findRow(0, {0}, is(card(kRows))), last);
            EXPECT_EQ(q->findRow(kRows / 2, {0}, is(card(kRows / 2))),
                      order == Qt::AscendingOrder ? -1 : kRows - kRows / 2);
            const int points = q->fieldIndex(QStringLiteral("积分"));
            EXPECT_EQ(q->findRow(0, {0, points}, [](const QVariantList &v) { return v.value(1).toInt() == 7000; }),
                      order == Qt::AscendingOrder ? 6999 : kRows - 7000);
            EXPECT_EQ(q->heldPages(), 0);
        }
    }
}
