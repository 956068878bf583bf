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
    data::Transaction t(conn());
    const QString n = ledger::takeDocumentNumber(conn());
    t.commit();
    return n;
}
} // namespace

TEST_F(LedgerTest, DocumentNumbersOnlyGoForward)
{
    EXPECT_EQ(ledger::nextDocumentNumber(conn()), QStringLiteral("0000000001"));
    EXPECT_THROW(ledger::takeDocumentNumber(conn()), data::DbError) << "only inside the save's transaction";
    EXPECT_EQ(take(), QStringLiteral("0000000001"));
    {
        // A save rolled back gives its number back.
        data::Transaction t(conn());
        EXPECT_EQ(ledger::takeDocumentNumber(conn()), QStringLiteral("0000000002"));
    }
    EXPECT_EQ(ledger::nextDocumentNumber(conn()), QStringLiteral("0000000002"));
    // Rows written or deleted by hand do not move the counter.
    build::Journal().doc(QStringLiteral("0000000050")).add();
    exec(QStringLiteral("DELETE FROM 流水记录"));
    EXPECT_EQ(take(), QStringLiteral("0000000002"));

    exec(QStringLiteral("UPDATE docnumber SET last = 9999999998"));
    EXPECT_EQ(take(), QStringLiteral("9999999999"));
    EXPECT_EQ(ledger::nextDocumentNumber(conn()), QStringLiteral("10000000000"));
    EXPECT_EQ(take(), QStringLiteral("10000000000"));
    EXPECT_EQ(take(), QStringLiteral("10000000001"));
}

TEST_F(LedgerTest, InitialisationStartsTheNumbersAgainAndSetsTheCashRatioRows)
{
    take();
    take();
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
    exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    {
        OtherConnection gateway(databasePath());
        ASSERT_TRUE(gateway.isOpen());
        ASSERT_TRUE(gateway.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ledger::HistoryChoice sales;
        sales.sales = true;
        EXPECT_THROW(ledger::initialiseData(conn()), data::DbError);
        EXPECT_THROW(ledger::clearPoints(conn()), data::DbError);
        EXPECT_THROW(ledger::clearHistory(conn(), sales, QDate(2024, 3, 5)), data::DbError);
        gateway.exec(QStringLiteral("ROLLBACK"));
    }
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
