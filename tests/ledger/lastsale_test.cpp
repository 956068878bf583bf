// The last-purchase table behind the daily reminder's lapsed list: after
// every writer of 消费记录 it holds exactly what grouping the sales lines by
// card, name and mobile gives.
#include "tests/ledger/ledgertest.h"

#include "data/connection.h"
#include "ledger/cards.h"
#include "ledger/maintenance.h"
#include "ledger/members.h"
#include "ledger/reversal.h"
#include "ledger/sale.h"

namespace {

// Each sales line belongs to the group of its card, name and mobile. H1, H2 and H3 form one group
// whose last day is shared by H2 and H3, so deleting them one at a time tests a tie.
class LastSaleTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        build::CardType(u"普通卡"_s).points(true).stored(true).ratio(1).factor(1).range(0).add();
        build::Member(u"8001"_s).name(u"张三"_s).mobile(u"131"_s).type(u"普通卡"_s).points(0).balance(100).add();
        line(u"8001"_s, u"张三"_s, u"131"_s, u"2023-01-05"_s, u"H1"_s);
        line(u"8001"_s, u"张三"_s, u"131"_s, u"2023-06-01"_s, u"H2"_s);
        line(u"8001"_s, u"张三"_s, u"131"_s, u"2023-06-01"_s, u"H3"_s);
        line(u"8001"_s, u"张三"_s, u"139"_s, u"2022-03-01"_s, u"H4"_s);
        line(u"8001"_s, u"张三丰"_s, u"131"_s, u"2023-02-01"_s, u"H5"_s);
        // A card no member holds any more, a line without a mobile number,
        // a line without a day.
        line(u"9009"_s, u"离开"_s, u"135"_s, u"2022-12-31"_s, u"H6"_s);
        // Without a mobile, H7 forms its own group, which lastsale keeps with a NULL mobile.
        build::Sale().card(u"8001"_s).name(u"张三"_s).date(u"2023-03-03"_s).doc(u"H7"_s).add();
        // H8 has no day, so its group's last day is NULL until an edit gives it one.
        build::Sale().card(u"7001"_s).name(u"无日"_s).mobile(u"1"_s).doc(u"H8"_s).add();
    }
    void line(const QString &card, const QString &name, const QString &mobile, const QString &day,
              const QString &doc)
    {
        build::Sale().card(card).name(name).mobile(mobile).date(day).doc(doc).add();
    }
    // The order of these columns matches the grouping in expectKept, so the two row lists compare
    // line by line.
    QStringList kept() { return rows(u"SELECT 卡号, 会员姓名, 移动电话, 最大日期 FROM lastsale ORDER BY 卡号, 会员姓名, 移动电话"_s); }
    void expectKept(const char *after)
    {
        SCOPED_TRACE(after);
        EXPECT_EQ(kept(), rows(u"SELECT 卡号, 会员姓名, 移动电话, MAX(日期) FROM 消费记录 GROUP BY 卡号, 会员姓名, 移动电话"_s));
    }
    // The name is fixed to 张三. If no row matches, the join gives an empty string.
    QString lastOf(const QString &card, const QString &mobile)
    {
        return rows(u"SELECT 最大日期 FROM lastsale WHERE 卡号 = ? AND 会员姓名 = '张三' AND 移动电话 = ?"_s, {card, mobile})
            .join(u',');
    }
};

TEST_F(LastSaleTest, KeptBySalesReversalsEditsReplacementsAndDeletions)
{
    // The eight seeded lines collapse into six groups, because H1, H2 and H3 share one key.
    EXPECT_EQ(kept(), (QStringList{u"7001|无日|1|NULL"_s, u"8001|张三|NULL|2023-03-03"_s, u"8001|张三|131|2023-06-01"_s,
                                   u"8001|张三|139|2022-03-01"_s, u"8001|张三丰|131|2023-02-01"_s,
                                   u"9009|离开|135|2022-12-31"_s}));
    expectKept("the lines written");

    ledger::Sale s;
    s.card = u"8001"_s;
    s.memberName = u"张三"_s;
    s.mobile = u"131"_s;
    s.cardType = u"普通卡"_s;
    s.amount = u"20"_s;
    s.points = u"20"_s;
    s.operatorName = u"收银员甲"_s;
    s.lines = {{u"水果"_s, u"6901"_s, u"苹果"_s, u"斤"_s, u"1"_s, u"20"_s}};
    const QString bill = ledger::recordSale(db(), s);
    // The sale's day is later than 2023-06-01, so it becomes the group's last day.
    EXPECT_EQ(lastOf(u"8001"_s, u"131"_s), u"2024-03-05"_s);
    expectKept("a sale");

    // The reversal removes the bill's lines, so the last day falls back to the 2023-06-01 of H2
    // and H3.
    ledger::reverseBill(db(), bill);
    EXPECT_EQ(lastOf(u"8001"_s, u"131"_s), u"2023-06-01"_s);
    expectKept("a reversal");

    // One of two lines of the last day goes, then the other.
    exec(u"DELETE FROM 消费记录 WHERE 编号 = 'H2'"_s);
    // H3 still holds 2023-06-01, so deleting H2 changes nothing. Deleting H3 then leaves H1's
    // 2023-01-05.
    EXPECT_EQ(lastOf(u"8001"_s, u"131"_s), u"2023-06-01"_s);
    exec(u"DELETE FROM 消费记录 WHERE 编号 = 'H3'"_s);
    EXPECT_EQ(lastOf(u"8001"_s, u"131"_s), u"2023-01-05"_s);
    // A group's only line goes, and a line without a day gets one.
    exec(u"DELETE FROM 消费记录 WHERE 编号 = 'H5'"_s);
    // Deleting H5 empties the 张三丰 group, so its row must go. Dating H8 turns its NULL last day
    // into 2021-01-01.
    exec(u"UPDATE 消费记录 SET 日期 = '2021-01-01' WHERE 编号 = 'H8'"_s);
    expectKept("lines deleted and edited");

    ASSERT_NO_THROW(
        ledger::replaceCard(db(), {u"8001"_s, u"8101"_s, u"收银员甲"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 0))}));
    // The replacement moves the groups to 8101. The old key then has no row, so lastOf gives an
    // empty string.
    EXPECT_EQ(lastOf(u"8101"_s, u"131"_s), u"2023-01-05"_s);
    EXPECT_EQ(lastOf(u"8001"_s, u"131"_s), QString());
    expectKept("a card replacement");

    // Every 8101 group goes, leaving only the 7001 and 9009 groups.
    ledger::deleteMemberHistory(db(), u"8101"_s);
    EXPECT_EQ(kept(), (QStringList{u"7001|无日|1|2021-01-01"_s, u"9009|离开|135|2022-12-31"_s}));
    expectKept("a member's history deleted");
}

TEST_F(LastSaleTest, RebuiltByTheHistoryClearingAndTheInitialisation)
{
    ledger::HistoryChoice others;
    others.takings = true;
    // A clearing that does not touch 消费记录 must leave lastsale as it was.
    ledger::clearHistory(db(), others, QDate(2024, 1, 1));
    expectKept("a clearing without the sales");

    ledger::HistoryChoice sales;
    sales.sales = true;
    // Rows of the day itself stay; lines without a day stay.
    ledger::clearHistory(db(), sales, QDate(2023, 1, 5));
    EXPECT_EQ(kept(), (QStringList{u"7001|无日|1|NULL"_s, u"8001|张三|NULL|2023-03-03"_s, u"8001|张三|131|2023-06-01"_s,
                                   u"8001|张三丰|131|2023-02-01"_s}));
    expectKept("the sales cleared");
    // The lines written afterwards are kept again, one by one.
    line(u"9009"_s, u"离开"_s, u"135"_s, u"2024-03-01"_s, u"H9"_s);
    // The lines written after the clearing keep the table up to date again: H9 brings back a 9009
    // group, and deleting H5 drops the 张三丰 group.
    exec(u"DELETE FROM 消费记录 WHERE 编号 = 'H5'"_s);
    expectKept("lines after the clearing");

    // Initialisation leaves lastsale empty.
    ledger::initialiseData(db());
    EXPECT_EQ(kept(), QStringList());
    line(u"9009"_s, u"离开"_s, u"135"_s, u"2024-03-01"_s, u"H1"_s);
    // This line has only a card and a day, so its group has NULL name and mobile. Deleting the
    // 2024-03-01 line removes the other group, leaving just this one.
    exec(u"INSERT INTO 消费记录 (卡号, 日期) VALUES ('9009', '2024-03-02')"_s);
    exec(u"DELETE FROM 消费记录 WHERE 日期 = '2024-03-01'"_s);
    EXPECT_EQ(kept(), (QStringList{u"9009|NULL|NULL|2024-03-02"_s}));
    expectKept("lines after the initialisation");
}

} // namespace
