#include "data/connection.h"
#include "data/dberror.h"
#include "ledger/cardvalues.h"
#include "ledger/giftstock.h"
#include "ledger/maintenance.h"
#include "ledger/members.h"
#include "ledger/recharge.h"
#include "ledger/redemption.h"
#include "ledger/refusal.h"
#include "ledger/reversal.h"
#include "ledger/sale.h"
#include "tests/ledger/ledgertest.h"

#include <QLocale>
#include <cmath>
#include <functional>

class LedgerBooksTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        build::CardType(u"普通卡"_s).points(true).stored(true).ratio(1).range(0).gifts(true).cashBack(true).add();
        build::Member(u"8001"_s).name(u"张三"_s).type(u"普通卡"_s).points(100).balance(100).add();
    }
    ledger::Redemption redemption(const QString &points, const QString &shown = u"100"_s)
    {
        ledger::Redemption r;
        r.card = u"8001"_s;
        r.memberName = u"张三"_s;
        r.cardType = u"普通卡"_s;
        r.pointsShown = shown;
        r.points = points;
        r.lines = {{u"雨伞"_s, u"把"_s, u"1"_s}};
        r.operatorName = u"收银员甲"_s;
        return r;
    }
    QString refusal(const std::function<void()> &save)
    {
        try {
            save();
        } catch (const ledger::Refusal &r) {
            return r.text();
        }
        return u"saved"_s;
    }
    QStringList points() { return rows(u"SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'"_s); }
};

TEST_F(LedgerBooksTest, RedemptionForGiftsWritesStockAndGiftUseUnderItsNumber)
{
    exec(u"UPDATE 系统设置 SET 发送兑换短信 = 1, 兑换短信 = '谢谢'"_s);
    ledger::Redemption r = redemption(u"50"_s);
    r.mobile = u"13800000000"_s;
    r.lines = {{u"雨伞"_s, u"把"_s, u"1"_s}, {}, {u"水杯"_s, u"个"_s, u"2"_s}};
    const QString doc = ledger::recordRedemption(db(), r);
    EXPECT_EQ(points(), QStringList{u"50.0"_s});
    EXPECT_EQ(rows(u"SELECT 会员卡类型, 编号, 卡号, 会员姓名, 兑换礼品, 返现金, 增减积分, 增减原因, 备注, 经手人 FROM 流水记录"_s),
              QStringList{u"普通卡|"_s + doc + u"|8001|张三| 雨伞 水杯|0.0|-50.0|兑换积分|NULL|收银员甲"_s});
    EXPECT_EQ(rows(u"SELECT 礼品名称, 单位, 数量, 备注, 日期 FROM 礼品"_s),
              (QStringList{u"雨伞|把|-1.0|NULL|NULL"_s, u"水杯|个|-2.0|NULL|NULL"_s}));
    EXPECT_EQ(rows(u"SELECT 单据号, 卡号, 会员姓名, 礼品名称, 单位, 数量, 日期, 经手人 FROM 礼品使用记录"_s),
              (QStringList{doc + u"|8001|张三|雨伞|把|1.0|2024-03-05|收银员甲"_s,
                           doc + u"|8001|张三|水杯|个|2.0|2024-03-05|收银员甲"_s}));
    EXPECT_EQ(count(u"收款记录"_s), 0);
    EXPECT_EQ(rows(u"SELECT msg FROM sms_send"_s),
              QStringList{u"谢谢具体兑换情况：会员卡号.8001.会员姓名.张三.现有积分.100.兑换积分.50.兑换礼品. 雨伞 水杯.兑换现金.0。"_s});
}

TEST_F(LedgerBooksTest, RedemptionForCashPaysOutAndIgnoresGiftLines)
{
    ledger::Redemption r = redemption(u"100"_s);
    r.cashMode = true;
    r.cash = u"10"_s;
    r.lines = {{u"雨伞"_s, u"把"_s, QString()}}; // left from an earlier gift lookup
    const QString doc = ledger::recordRedemption(db(), r);
    EXPECT_EQ(rows(u"SELECT 金额, 类别, 经手人 FROM 收款记录"_s), QStringList{u"-10.0|现金|收银员甲"_s});
    EXPECT_EQ(rows(u"SELECT 兑换礼品, 返现金, 增减积分 FROM 流水记录 WHERE 编号 = ?"_s, {doc}),
              QStringList{u"|10.0|-100.0"_s});
    EXPECT_EQ(count(u"礼品"_s) + count(u"礼品使用记录"_s), 0);
    EXPECT_EQ(points(), QStringList{u"0.0"_s});

}

// Points are never taken for nothing: whatever the mode, a redemption that
// hands out no gift and no cash is refused before anything is written.
TEST_F(LedgerBooksTest, RedemptionThatGivesNothingIsRefused)
{
    struct Case {
        const char *what;
        bool cashMode;
        QString cash;
        std::vector<ledger::GiftLine> lines;
        QString message;
    };
    const QString noCash = u"兑换现金小于或等于零，不能保存！"_s;
    const QString noGift = u"没有兑换礼品，不能保存！"_s;
    const std::vector<Case> cases = {
        {"cash mode, empty cash box", true, QString(), {}, noCash},
        {"cash mode, cash 0", true, u"0"_s, {}, noCash},
        // Gift lines left from an earlier gift lookup are no payment in cash mode.
        {"cash mode, stale gift line", true, u"0"_s, {{u"雨伞"_s, u"把"_s, u"1"_s}}, noCash},
        {"gift mode, no line", false, QString(), {}, noGift},
        {"gift mode, quantity 0", false, QString(), {{u"雨伞"_s, u"把"_s, u"0"_s}}, noGift},
        // The cash box of an earlier cash lookup pays nothing in gift mode.
        {"gift mode, cash typed", false, u"10"_s, {{}, {}}, noGift},
        {"cash mode, 0.01", true, u"0.01"_s, {}, u"saved"_s},
        {"gift mode, one gift", false, QString(), {{}, {u"雨伞"_s, u"把"_s, u"1"_s}}, u"saved"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        clearBooks();
        exec(u"UPDATE 会员卡信息 SET 积分 = 100"_s);
        ledger::Redemption r = redemption(u"10"_s);
        r.cashMode = k.cashMode;
        r.cash = k.cash;
        r.lines = k.lines;
        EXPECT_EQ(refusal([&] { ledger::recordRedemption(db(), r); }), k.message);
        if (k.message != u"saved") {
            EXPECT_EQ(points(), QStringList{u"100.0"_s});
            expectNoBooks();
            EXPECT_EQ(count(u"礼品"_s), 0);
        } else {
            EXPECT_EQ(points(), QStringList{u"90.0"_s});
        }
    }
}

// Points never go below zero: a redemption above the card's points is refused
// however small the excess, and redeeming all of them leaves exactly 0.
TEST_F(LedgerBooksTest, RedemptionRefusesPointsAboveTheCardsExactly)
{
    struct Case {
        double held;
        QString shown, points, message, after;
    };
    const QString more = u"兑换积分大于现有积分，不能保存！"_s;
    const std::vector<Case> cases = {
        {100, u"100"_s, u"100"_s, u"saved"_s, u"0.0"_s},
        {100, u"100"_s, u"100.004"_s, more, u"100.0"_s},
        {100, u"100"_s, u"100.00001"_s, more, u"100.0"_s},
        {100, u"100"_s, u"99.5"_s, u"saved"_s, u"0.5"_s},
        // Spent meanwhile in another window: the card's points now decide.
        {40, u"100"_s, u"50"_s, more, u"40.0"_s},
        // Built up by float additions (0.1 + 0.2): the card shows 0.3 and pays 0.3.
        {0.1 + 0.2, u"0.3"_s, u"0.3"_s, u"saved"_s, u"0.0"_s},
        {0.3, u"0.3"_s, u"0.3000001"_s, more, u"0.3"_s},
        {100, u"100"_s, u"0"_s, u"兑换积分小于或等于零，不能保存！"_s, u"100.0"_s},
        {100, u"100"_s, QString(), u"兑换积分小于或等于零，不能保存！"_s, u"100.0"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.points.toStdString() + " of " + std::to_string(k.held));
        clearBooks();
        exec(u"UPDATE 会员卡信息 SET 积分 = ?"_s, {k.held});
        EXPECT_EQ(refusal([&] { ledger::recordRedemption(db(), redemption(k.points, k.shown)); }), k.message);
        EXPECT_EQ(points(), QStringList{k.after});
        if (k.message != u"saved")
            expectNoBooks();
    }
}

TEST_F(LedgerBooksTest, RedemptionRefusesIncompleteGiftLinesAndBadNumbers)
{
    ledger::Redemption r = redemption(u"10"_s);
    r.lines = {{u"雨伞"_s, u"把"_s, u"1"_s}, {QString(), QString(), u"2"_s}};
    try {
        ledger::recordRedemption(db(), r);
        ADD_FAILURE() << "saved";
    } catch (const ledger::Refusal &e) {
        EXPECT_EQ(e.text(), u"请将兑换礼品表格填写完整！"_s);
        EXPECT_EQ(e.line(), 1);
    }
    r.lines = {{u"雨伞"_s, u"把"_s, u"1.2.3"_s}};
    EXPECT_THROW(ledger::recordRedemption(db(), r), data::DbError);
    EXPECT_THROW(ledger::recordRedemption(db(), redemption(u"10"_s, QString())), data::DbError);
    // The card gone since the lookup: the plain box of a failed save.
    exec(u"DELETE FROM 会员卡信息"_s);
    EXPECT_EQ(refusalOf([&] { ledger::recordRedemption(db(), redemption(u"10"_s)); }),
              (Refused{u"此卡号不存在！"_s, ledger::Field::None, false, true}));
    expectNoBooks();
    EXPECT_EQ(count(u"礼品"_s), 0);
}

TEST_F(LedgerBooksTest, RechargeAddsToTheBalanceAndTakesTheMoney)
{
    ledger::recordRecharge(db(), {u"8001"_s, u"张三"_s, u"120"_s, u"100"_s, u"收银员甲"_s});
    EXPECT_EQ(rows(u"SELECT 卡内金额 FROM 会员卡信息"_s), QStringList{u"220.0"_s});
    EXPECT_EQ(rows(u"SELECT 金额, 类别, 经手人, 日期, 时间 FROM 收款记录"_s),
              QStringList{u"100.0|充值|收银员甲|2024-03-05|10:30:00"_s});
    EXPECT_EQ(rows(u"SELECT 实收金额, 会员卡号, 姓名, 充值金额, 经手人, 日期, 时间 FROM 充值记录"_s),
              QStringList{u"100.0|8001|张三|120.0|收银员甲|2024-03-05|10:30:00"_s});

    clearBooks();
    EXPECT_THROW(ledger::recordRecharge(db(), {u"8001"_s, u"张三"_s, u"1O"_s, u"10"_s, u"收银员甲"_s}), data::DbError);
    const Refused incomplete{u"信息不完整!"_s, ledger::Field::Amount};
    for (const ledger::Recharge &r : {ledger::Recharge{QString(), u"张三"_s, u"10"_s, u"10"_s, u"收银员甲"_s},
                                      ledger::Recharge{u"8001"_s, u"张三"_s, QString(), u"10"_s, u"收银员甲"_s},
                                      ledger::Recharge{u"8001"_s, u"张三"_s, u"10"_s, QString(), u"收银员甲"_s}}) {
        EXPECT_EQ(refusalOf([&] { ledger::checkRecharge(r); }), incomplete);
        EXPECT_EQ(refusalOf([&] { ledger::recordRecharge(db(), r); }), incomplete);
    }
    EXPECT_EQ(refusalOf([&] { ledger::recordRecharge(db(), {u"9999"_s, u"某人"_s, u"10"_s, u"10"_s, u"收银员甲"_s}); }),
              (Refused{u"此卡号不存在!"_s, ledger::Field::None, false, true}));
    expectNoBooks();
}

TEST_F(LedgerBooksTest, GiftStockInWritesOneStockRow)
{
    ledger::recordGiftStockIn(db(), {u"雨伞"_s, u"把"_s, u"10"_s, u"供货商甲"_s, QDate(2024, 3, 1)});
    EXPECT_EQ(rows(u"SELECT 礼品名称, 单位, 数量, 备注, 日期 FROM 礼品"_s), QStringList{u"雨伞|把|10.0|供货商甲|2024-03-01"_s});
    for (const ledger::GiftStockIn &in : {ledger::GiftStockIn{u"雨伞"_s, QString(), u"1"_s, {}, QDate(2024, 3, 1)},
                                          ledger::GiftStockIn{QString(), u"把"_s, u"1"_s, {}, QDate(2024, 3, 1)},
                                          ledger::GiftStockIn{u"雨伞"_s, u"把"_s, QString(), {}, QDate(2024, 3, 1)}})
        EXPECT_EQ(refusalOf([&] { ledger::recordGiftStockIn(db(), in); }),
                  (Refused{u"请将信息填写完整！"_s, ledger::Field::Name}));
    EXPECT_THROW(ledger::recordGiftStockIn(db(), {u"雨伞"_s, u"把"_s, u"ten"_s, {}, QDate(2024, 3, 1)}), data::DbError);
    EXPECT_EQ(count(u"礼品"_s), 1);
}

// A delete takes every movement of the item (stock-ins and redemptions) and
// nothing else; an item without a name or unit is matched by that too.
TEST_F(LedgerBooksTest, GiftStockDeleteRemovesEveryRowOfTheItem)
{
    build::Gift(u"雨伞"_s, u"把"_s, 10).add();
    build::Gift(u"雨伞"_s, u"把"_s, -2).add();
    build::Gift(u"雨伞"_s, u"个"_s, 1).add();
    build::Gift(u"水杯"_s, u"把"_s, 3).add();
    build::Gift(u"水杯"_s, u"个"_s, 4).col(u"单位"_s, QVariant()).add();
    build::Gift(u"水杯"_s, u"个"_s, 5).col(u"单位"_s, u""_s).add();
    build::GiftUse().doc(u"1"_s).card(u"8001"_s).gift(u"雨伞"_s, u"把"_s, 2).add();

    EXPECT_EQ(ledger::deleteGiftStock(db(), u"雨伞"_s, u"把"_s), 2);
    EXPECT_EQ(rows(u"SELECT 礼品名称, 单位, 数量 FROM 礼品 ORDER BY rowid"_s),
              (QStringList{u"雨伞|个|1.0"_s, u"水杯|把|3.0"_s, u"水杯|NULL|4.0"_s, u"水杯||5.0"_s}));
    EXPECT_EQ(rows(u"SELECT 礼品名称, 单位, 数量 FROM 礼品使用记录"_s), QStringList{u"雨伞|把|2.0"_s});

    // Gone already (another window was first), or never there.
    const Refused gone{u"删除失败！该礼品已不在库存中！"_s};
    EXPECT_EQ(refusalOf([&] { ledger::deleteGiftStock(db(), u"雨伞"_s, u"把"_s); }), gone);
    EXPECT_EQ(refusalOf([&] { ledger::deleteGiftStock(db(), u"伞"_s, u"把"_s); }), gone);
    EXPECT_EQ(ledger::deleteGiftStock(db(), u"水杯"_s, QString()), 1);
    EXPECT_EQ(rows(u"SELECT 礼品名称, 单位 FROM 礼品 ORDER BY rowid"_s), (QStringList{u"雨伞|个"_s, u"水杯|把"_s, u"水杯|"_s}));
    EXPECT_EQ(ledger::deleteGiftStock(db(), u"水杯"_s, u""_s), 1);
    EXPECT_EQ(count(u"礼品"_s), 2);
}

TEST_F(LedgerBooksTest, ReversalGivesBackWhatTheBillTook)
{
    build::Member(u"8002"_s).name(u"李四"_s).type(u"普通卡"_s).points(0).add();
    build::Member(u"8003"_s).name(u"王五"_s).type(u"普通卡"_s).points(100).balance(50).introducer(u"8002"_s).add();
    exec(u"UPDATE 系统设置 SET 贡献 = 0.1"_s);
    ledger::Sale s;
    s.card = u"8003"_s;
    s.memberName = u"王五"_s;
    s.cardType = u"普通卡"_s;
    s.introducer = u"8002"_s;
    s.amount = u"30"_s;
    s.points = u"30"_s;
    s.storedValue = true;
    const QString sale = ledger::recordSale(db(), s);
    ledger::Redemption r = redemption(u"40"_s);
    r.lines = {{u"雨伞"_s, u"把"_s, u"1"_s}};
    const QString redeemed = ledger::recordRedemption(db(), r);
    // The member has spent the sale's points since: the reversal takes them anyway.
    exec(u"UPDATE 会员卡信息 SET 积分 = 10 WHERE 卡号 = '8003'"_s);

    EXPECT_EQ(refusalOf([&] { ledger::checkBillReversal(db(), sale); }), Refused{});
    ledger::reverseBill(db(), sale);
    EXPECT_EQ(rows(u"SELECT 卡号, 积分, 卡内金额 FROM 会员卡信息 ORDER BY 卡号"_s),
              (QStringList{u"8001|60.0|100.0"_s, u"8002|0.0|0.0"_s, u"8003|-20.0|50.0"_s}));
    EXPECT_EQ(count(u"储值卡刷卡记录"_s) + count(u"消费记录"_s), 0);
    EXPECT_EQ(rows(u"SELECT 编号 FROM 流水记录"_s), QStringList{redeemed});

    ledger::reverseBill(db(), redeemed);
    EXPECT_EQ(points(), QStringList{u"100.0"_s});
    EXPECT_EQ(count(u"流水记录"_s), 0);
    // Gift movements and gift use stay.
    EXPECT_EQ(count(u"礼品"_s), 1);
    EXPECT_EQ(count(u"礼品使用记录"_s), 1);

    EXPECT_EQ(refusalOf([&] { ledger::reverseBill(db(), sale); }), (Refused{u"该单据号的记录已不存在！"_s, {}, false, true}));
    EXPECT_FALSE(db().inTransaction());
}

// Each refusal comes from the check the window asks before its question, and
// again from the reversal under the write lock; nothing of the bill changes.
// The boxes: a row without a number is the window's own refusal, a bill that
// changed since the grid showed it the plain box of a failed save.
TEST_F(LedgerBooksTest, ReversalRefusalsComeBeforeTheQuestionAndUnderTheLock)
{
    const auto bill = [](const QString &doc, const QString &card, const QString &reason) {
        build::Journal().doc(doc).card(card).points(10).reason(reason).add();
    };
    // A reward row names no bill of its own.
    bill(u"0000000001"_s, u"8001"_s, u"介绍会员"_s);
    // Paid from the card, its swipe row cleared since.
    bill(u"0000000002"_s, u"8001"_s, u"购物消费"_s);
    build::Sale().doc(u"0000000002"_s).card(u"8001"_s).amount(10).payment(u"储值卡"_s).add();
    // The member's card renumbered since.
    bill(u"0000000003"_s, u"9003"_s, u"购物消费"_s);
    // The card the stored value came from renumbered since.
    bill(u"0000000004"_s, u"8001"_s, u"购物消费"_s);
    build::CardPayment(u"9004"_s).doc(u"0000000004"_s).total(10).add();
    // An introducer number no member holds gained nothing and gives nothing back;
    // a row without points changes no card.
    bill(u"0000000005"_s, u"8001"_s, u"购物消费"_s);
    build::Journal().doc(u"0000000005"_s).card(u"9005"_s).points(1).reason(u"团队贡献"_s).add();
    build::Journal().doc(u"0000000005"_s).card(u"9006"_s).reason(u"购物消费"_s).add();

    const Refused gone{u"此卡号不存在！"_s, {}, false, true};
    const std::vector<std::pair<QString, Refused>> cases = {
        {u""_s, {u"该记录没有单据号，不能删除！"_s}},
        {u"0000000099"_s, {u"该单据号的记录已不存在！"_s, {}, false, true}},
        {u"0000000001"_s, {u"该单据号下没有消费或兑换记录，不能删除！"_s, {}, false, true}},
        {u"0000000002"_s, {u"该单据的储值卡刷卡记录已被清除，无法退还卡内金额，不能删除！"_s}},
        {u"0000000003"_s, gone},
        {u"0000000004"_s, gone},
    };
    const QStringList journal = rows(u"SELECT * FROM 流水记录"_s);
    for (const auto &[document, refusal] : cases) {
        SCOPED_TRACE(document.toStdString());
        EXPECT_EQ(refusalOf([&] { ledger::checkBillReversal(db(), document); }), refusal);
        EXPECT_EQ(refusalOf([&] { ledger::reverseBill(db(), document); }), refusal);
        EXPECT_EQ(rows(u"SELECT * FROM 流水记录"_s), journal);
        EXPECT_EQ(points(), QStringList{u"100.0"_s});
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(refusalOf([&] { ledger::reverseBill(db(), u"0000000005"_s); }), Refused{});
    EXPECT_EQ(points(), QStringList{u"90.0"_s});
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM 流水记录 WHERE 编号 = '0000000005'"_s), QStringList{u"0"_s});
}

// The swipe rows say what a stored-value bill took; the sales rows cannot
// (an amount due typed over the lines' total). Once the history clearing has
// taken the swipe rows, the bill is refused whole rather than give back a guess.
TEST_F(LedgerBooksTest, StoredValueBillWhoseSwipesWereClearedIsNotReversed)
{
    ledger::Sale s;
    s.card = u"8001"_s;
    s.memberName = u"张三"_s;
    s.cardType = u"普通卡"_s;
    s.amount = u"30"_s;
    s.points = u"30"_s;
    s.lines = {{u"水果"_s, u"6901"_s, u"苹果"_s, u"斤"_s, u"1"_s, u"50"_s}}; // the lines' 50, typed down to 30
    s.storedValue = true;
    const QString stored = ledger::recordSale(db(), s);
    s.storedValue = false;
    const QString cash = ledger::recordSale(db(), s);
    ledger::HistoryChoice swipes;
    swipes.swipes = true;
    ledger::clearHistory(db(), swipes, QDate(2024, 3, 6));
    ASSERT_EQ(count(u"储值卡刷卡记录"_s), 0);
    const QStringList before = rows(u"SELECT 积分, 卡内金额 FROM 会员卡信息"_s);
    ASSERT_EQ(before, QStringList{u"160.0|70.0"_s});

    EXPECT_EQ(refusal([&] { ledger::reverseBill(db(), stored); }),
              u"该单据的储值卡刷卡记录已被清除，无法退还卡内金额，不能删除！"_s);
    EXPECT_EQ(rows(u"SELECT 积分, 卡内金额 FROM 会员卡信息"_s), before);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM 流水记录 WHERE 编号 = ?"_s, {stored}), QStringList{u"1"_s});
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM 消费记录 WHERE 编号 = ?"_s, {stored}), QStringList{u"1"_s});
    EXPECT_FALSE(db().inTransaction());

    // A cash bill never had swipe rows: it is reversed as before.
    ledger::reverseBill(db(), cash);
    EXPECT_EQ(rows(u"SELECT 积分, 卡内金额 FROM 会员卡信息"_s), QStringList{u"130.0|70.0"_s});
}

// A stored result is the decimal sum of the values as shown.
TEST(LedgerShownSum, AddsTheValuesAsShown)
{
    struct Case {
        double a, b;
        const char *sum;
    } cases[] = {
        {0.1, 6.46, "6.56"},
        {0.1 + 6.46, -6.46, "0.1"}, // 0.0999999999999996 in binary arithmetic
        {200, -64.575, "135.425"},
        {135.425, 64.575, "200"},
        {0.1, 0.2, "0.3"},
        {0.1 + 0.2, -0.3, "0"},
        {0.969, 0.1, "1.069"},
        {0.00001, 0.1, "0.10001"},
        {-12.345, 2.345, "-10"},
        {99999999999.99, 0.01, "100000000000"},
        {1e-20, 100, "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        const double sum = ledger::shownSum(c.a, c.b);
        EXPECT_EQ(sum, QLocale::c().toDouble(QString::fromLatin1(c.sum))) << sum;
        EXPECT_FALSE(std::signbit(sum) && sum == 0);
    }
}

// Every change of a card's points and balance, and its reversal, leaves the
// card on the decimal values the program shows, and a reversal exactly where
// the card was. Each case starts from 8001 with the points and balance given
// and ends with the values shown.
TEST_F(LedgerBooksTest, PointsAndBalancesStayOnTheirDecimalValues)
{
    build::Member(u"7001"_s).name(u"介绍人"_s).type(u"普通卡"_s).points(0.1).balance(0).add();
    exec(u"UPDATE 卡类别 SET 积分比例 = 10"_s);
    auto sale = [&](const QString &amount, const QString &points, bool storedValue, const QString &introducer = {}) {
        ledger::Sale s;
        s.card = u"8001"_s;
        s.memberName = u"张三"_s;
        s.cardType = u"普通卡"_s;
        s.amount = amount;
        s.points = points;
        s.storedValue = storedValue;
        s.introducer = introducer;
        return ledger::recordSale(db(), s);
    };
    auto redeem = [&](const QString &points, const QString &shown) {
        return ledger::recordRedemption(db(), redemption(points, shown));
    };
    auto recharge = [&](const QString &amount) {
        ledger::recordRecharge(db(), {u"8001"_s, u"张三"_s, amount, amount, u"收银员甲"_s});
    };
    struct Case {
        const char *what;
        double points, balance;
        std::function<void()> steps;
        const char *pointsAfter, *balanceAfter;
    };
    const std::vector<Case> cases = {
        {"sale and its reversal at 0.1 points", 0.1, 200,
         [&] { ledger::reverseBill(db(), sale(u"64.575"_s, u"6.46"_s, true)); }, "0.1", "200"},
        {"the sale alone", 0.1, 200, [&] { sale(u"64.575"_s, u"6.46"_s, true); }, "6.56", "135.425"},
        {"then the full 0.1 redeemed", 0.1, 200,
         [&] {
             ledger::reverseBill(db(), sale(u"64.575"_s, u"6.46"_s, true));
             redeem(u"0.1"_s, u"0.1"_s);
         },
         "0", "200"},
        {"a redemption and its reversal", 0.3, 0, [&] { ledger::reverseBill(db(), redeem(u"0.2"_s, u"0.3"_s)); },
         "0.3", "0"},
        {"recharges at three decimals, then a swipe of all of it", 0, 0.1,
         [&] {
             recharge(u"0.2"_s);
             recharge(u"35.425"_s);
             sale(u"35.725"_s, u"3.57"_s, true);
         },
         "3.57", "0"},
        {"a swipe of more than the balance by 0.001", 0, 35.725,
         [&] {
             try {
                 sale(u"35.726"_s, u"3.57"_s, true);
             } catch (const ledger::Refusal &) {
             }
         },
         "0", "35.725"},
        {"a return paid back to the card", 1.5, 0.7,
         [&] { sale(u"-0.6"_s, u"-0.06"_s, true); }, "1.44", "1.3"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        clearBooks();
        exec(u"UPDATE 会员卡信息 SET 积分 = ?, 卡内金额 = ? WHERE 卡号 = '8001'"_s, {k.points, k.balance});
        k.steps();
        const double points = scalar(u"SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'"_s).toDouble();
        const double balance = scalar(u"SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'"_s).toDouble();
        EXPECT_EQ(points, QLocale::c().toDouble(QString::fromLatin1(k.pointsAfter))) << points;
        EXPECT_EQ(balance, QLocale::c().toDouble(QString::fromLatin1(k.balanceAfter))) << balance;
    }

    // The introducer's share (6.46 x 0.15 = 0.969) goes back exactly too.
    clearBooks();
    exec(u"UPDATE 系统设置 SET 贡献 = 0.15"_s);
    exec(u"UPDATE 会员卡信息 SET 积分 = 0.1, 卡内金额 = 200 WHERE 卡号 = '8001'"_s);
    const QString bill = sale(u"64.575"_s, u"6.46"_s, false, u"7001"_s);
    EXPECT_EQ(scalar(u"SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '7001'"_s).toDouble(), 1.069);
    ledger::reverseBill(db(), bill);
    EXPECT_EQ(rows(u"SELECT 卡号, 积分 FROM 会员卡信息 WHERE 卡号 IN ('7001', '8001') ORDER BY 卡号"_s),
              (QStringList{u"7001|0.1"_s, u"8001|0.1"_s}));

    // An introducer's reward of 0.2 on 0.1 points gives 0.3.
    exec(u"UPDATE 系统设置 SET 奖励 = 0.2"_s);
    ledger::NewMember m;
    m.card = u"8009"_s;
    m.type = u"普通卡"_s;
    m.introducer = u"7001"_s;
    m.birthday = m.joined = QDate(2000, 1, 1);
    m.at = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    ASSERT_NO_THROW(ledger::addNewMember(db(), m));
    EXPECT_EQ(scalar(u"SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '7001'"_s).toDouble(), 0.3);
}
