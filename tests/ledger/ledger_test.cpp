/*
 * Tests the document-number counter, the data initialisation and the history clearing through the
 * connection that DM1 holds. A number is only taken inside a save's transaction: a commit keeps
 * it, and a rollback gives it back. Initialisation restarts the counter and keeps some tables. A
 * second connection holding the write lock makes the maintenance steps fail whole. Clearing
 * deletes in slices while reporting progress.
 */
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "ledger/docnumber.h"
#include "ledger/maintenance.h"
#include "tests/ledger/ledgertest.h"
#include "tests/support/otherconnection.h"

namespace {
data::Connection &conn() { return *DM1->ADOConnection1; }
// A number taken by a save that commits.
QString take()
{
    // The number counts as used only once this transaction commits; the next test shows that a
    // rollback gives it back.
    data::Transaction t(conn());
    const QString n = ledger::takeDocumentNumber(conn());
    t.commit();
    return n;
}
} // namespace

TEST_F(LedgerTest, DocumentNumbersOnlyGoForward)
{
    // Numbers are zero-padded to ten digits. nextDocumentNumber only looks at the next number, so
    // calling it again does not move the counter.
    EXPECT_EQ(ledger::nextDocumentNumber(conn()), QStringLiteral("0000000001"));
    // Taking a number outside a transaction throws DbError rather than moving the counter.
    EXPECT_THROW(ledger::takeDocumentNumber(conn()), data::DbError) << "only inside the save's transaction";
    EXPECT_EQ(take(), QStringLiteral("0000000001"));
    {
        // A save rolled back gives its number back.
        data::Transaction t(conn());
        // The transaction leaves scope without a commit, so the number 0000000002 returns to the
        // counter.
        EXPECT_EQ(ledger::takeDocumentNumber(conn()), QStringLiteral("0000000002"));
    }
    EXPECT_EQ(ledger::nextDocumentNumber(conn()), QStringLiteral("0000000002"));
    // Rows written or deleted by hand do not move the counter.
    build::Journal().doc(QStringLiteral("0000000050")).add();
    exec(QStringLiteral("DELETE FROM 流水记录"));
    EXPECT_EQ(take(), QStringLiteral("0000000002"));

    // With last at 9999999998, the next take gives 9999999999. The one after has eleven digits:
    // ten digits is a minimum width, and nothing is cut off.
    exec(QStringLiteral("UPDATE docnumber SET last = 9999999998"));
    EXPECT_EQ(take(), QStringLiteral("9999999999"));
    EXPECT_EQ(ledger::nextDocumentNumber(conn()), QStringLiteral("10000000000"));
    EXPECT_EQ(take(), QStringLiteral("10000000000"));
    EXPECT_EQ(take(), QStringLiteral("10000000001"));
}

TEST_F(LedgerTest, InitialisationStartsTheNumbersAgainAndSetsTheCashRatioRows)
{
    // Two takes move the counter past 0000000001, so the reset by initialisation can be seen.
    take();
    take();
    // Whatever this row holds, initialisation leaves 现金比例 as two rows of 1.0. The verbal-loss row
    // survives, but the member goes.
    build::CashRatio(7).add();
    build::VerbalLoss(QStringLiteral("A1")).add();
    build::Member(QStringLiteral("A1")).points(5).add();
    ledger::initialiseData(conn());
    EXPECT_EQ(ledger::nextDocumentNumber(conn()), QStringLiteral("0000000001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(现金比例) FROM 现金比例")).toString(), QStringLiteral("1.0,1.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 口头挂失记录")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 会员卡信息")).toInt(), 0);
}

// The SMS gateway holding the write lock: the step waits, then fails whole.
TEST_F(LedgerTest, StepsRefusedByALockedDatabaseChangeNothing)
{
    build::Member(QStringLiteral("A1")).points(5).add();
    build::Journal().card(QStringLiteral("A1")).date(QStringLiteral("2024-01-01")).add();
    // A 50 ms busy timeout makes each step give up quickly instead of waiting long for the lock.
    exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    {
        OtherConnection gateway(databasePath());
        ASSERT_TRUE(gateway.isOpen());
        // BEGIN IMMEDIATE takes the write lock on the second connection before any step runs.
        ASSERT_TRUE(gateway.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ledger::HistoryChoice sales;
        sales.sales = true;
        EXPECT_THROW(ledger::initialiseData(conn()), data::DbError);
        EXPECT_THROW(ledger::clearPoints(conn()), data::DbError);
        EXPECT_THROW(ledger::clearHistory(conn(), sales, QDate(2024, 3, 5)), data::DbError);
        gateway.exec(QStringLiteral("ROLLBACK"));
    }
    // Once the lock is released, no transaction is left open. The operator row, the points and the
    // journal row show that none of the three steps changed anything.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 操作员")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 积分 FROM 会员卡信息")).toDouble(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 流水记录")).toInt(), 1);
}

// A clearing with nothing chosen is refused before the window's question, and
// by the step itself.
TEST_F(LedgerTest, HistoryClearingWithNothingChosenIsRefused)
{
    build::Journal().card(QStringLiteral("A1")).date(QStringLiteral("2024-01-01")).add();
    const Refused nothing{u"至少要选择一种要删除的数据！"_s};
    EXPECT_EQ(refusalOf([] { ledger::checkHistoryClearing({}); }), nothing);
    EXPECT_EQ(refusalOf([] { ledger::clearHistory(conn(), {}, QDate(2024, 3, 5)); }), nothing);
    ledger::HistoryChoice takings;
    takings.takings = true;
    EXPECT_EQ(refusalOf([&] { ledger::checkHistoryClearing(takings); }), Refused{});
    EXPECT_EQ(count(QStringLiteral("流水记录")), 1);
}

// Years of sales are deleted in slices inside the one transaction: every
// row before the day goes however many slices it takes, the day's rows stay,
// and the progress counts the rows up to their total.
TEST_F(LedgerTest, HistoryClearingDeletesEverySliceAndCountsItsRows)
{
    // 25003 old lines, all dated before the cut, are enough to need several slices; the test
    // expects at least three reports.
    constexpr int kOld = 25003;
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO 消费记录 (卡号, 日期) SELECT 'A' || (i % 7), '2023-12-31' FROM n")
             .arg(kOld));
    build::Journal().card(QStringLiteral("A1")).date(QStringLiteral("2023-06-01")).add();
    build::Journal().card(QStringLiteral("A1")).date(QStringLiteral("2024-01-01")).add();
    // This line is dated on the cut day itself, so it must stay and keep the lastsale row for A1.
    exec(QStringLiteral("INSERT INTO 消费记录 (卡号, 日期) VALUES ('A1', '2024-01-01')"));
    ledger::HistoryChoice sales;
    sales.sales = true;
    std::vector<std::pair<qint64, qint64>> reports;
    ledger::clearHistory(conn(), sales, QDate(2024, 1, 1),
                         [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    EXPECT_EQ(count(QStringLiteral("消费记录")), 1);
    EXPECT_EQ(count(QStringLiteral("流水记录")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 最大日期 FROM lastsale WHERE 卡号 = 'A1'")).toString(), u"2024-01-01"_s);
    ASSERT_GE(reports.size(), 3u);
    // The total counts every deleted row: the 25003 sales lines plus the journal row from
    // 2023-06-01, which gives 25004. The last report reaches that total.
    EXPECT_EQ(reports.back(), std::make_pair(qint64(kOld + 1), qint64(kOld + 1)));
    // Progress never goes backwards between reports.
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].first, reports[i].first);
}
