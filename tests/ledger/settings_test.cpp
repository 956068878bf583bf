/*
 * Checks the ledger's settings savers against the single-row 系统设置 table and the 现金比例 table. Each
 * save writes only its own tab's columns. Some savers also fill empty boxes in the struct they are
 * given with the value stored. A bad number or a missing row makes a save throw without writing
 * anything and without leaving a transaction open. The reminder and cash-ratio tests also fix the
 * order of the checks and which failures are refusals and which are database errors.
 */
#include "data/connection.h"
#include "data/dberror.h"
#include "ledger/settings.h"
#include "tests/ledger/ledgertest.h"

#include <vector>

class SettingsBooksTest : public LedgerTest {
protected:
    // Returns the settings row's chosen columns joined with |, and several rows, if any, with /.
    QString settings(const QString &columns) { return rows(u"SELECT "_s + columns + u" FROM 系统设置"_s).join(u'/'); }
};

// Each tab writes its own columns; empty boxes save what the window then shows.
TEST_F(SettingsBooksTest, EachTabSavesItsColumns)
{
    // The empty reward is written back into the struct as 0 and stored as 0.0 beside the
    // contribution 2.5.
    ledger::RewardSettings rewards{u""_s, u"2.5"_s};
    ASSERT_NO_THROW(ledger::saveRewardSettings(db(), rewards));
    EXPECT_EQ(rewards.reward, u"0"_s);
    EXPECT_EQ(settings(u"奖励, 贡献"_s), u"0.0|2.5"_s);

    // Copies and port left empty come back as 1 and LPT1 and are stored as such.
    ledger::ReceiptSettings receipts{.print = true, .shop = u"澄枫便利店"_s, .footer = u"谢谢"_s, .preview = u"否"_s};
    ASSERT_NO_THROW(ledger::saveReceiptSettings(db(), receipts));
    EXPECT_EQ(receipts.copies + u'|' + receipts.port, u"1|LPT1"_s);
    // No width chosen: the empty text, not NULL.
    EXPECT_EQ(settings(u"打印小票, 店铺, 票尾, 票尾1, 打印机, 端口, 份数"_s), u"1|澄枫便利店|谢谢|否||LPT1|1"_s);
    // print left false is stored as 0, and the port is kept as typed, lower case included.
    receipts = {.width = u"76"_s, .port = u"lpt2"_s, .copies = u"2"_s};
    ASSERT_NO_THROW(ledger::saveReceiptSettings(db(), receipts));
    EXPECT_EQ(settings(u"打印小票, 打印机, 端口, 份数"_s), u"0|76|lpt2|2"_s);

    ASSERT_NO_THROW(ledger::saveReminderSettings(db(), {u"3"_s, u"6"_s}));
    EXPECT_EQ(settings(u"生日, 流失"_s), u"3|6"_s);

    ASSERT_NO_THROW(ledger::saveSmsSettings(db(), {true, false, u"生日快乐"_s, u"消费"_s, u""_s, u"挽留"_s}));
    EXPECT_EQ(settings(u"发送消费短信, 发送兑换短信, 生日短信, 消费短信, 兑换短信, 挽留短信"_s), u"1|0|生日快乐|消费||挽留"_s);

    ASSERT_NO_THROW(ledger::saveStyle(db(), {u"/tmp/bg.png"_s, u"255"_s, u"0"_s}));
    EXPECT_EQ(settings(u"背景, 颜色1, 颜色2"_s), u"/tmp/bg.png|255|0"_s);

    for (bool shown : {true, false}) {
        // The daily reminder is stored as 是 or 否, not as 1 or 0.
        ASSERT_NO_THROW(ledger::setDailyReminder(db(), shown));
        EXPECT_EQ(settings(u"每日提醒"_s), shown ? u"是"_s : u"否"_s);
    }
}

// A number that is not one, or a settings table without its row: an error of
// the database, and nothing of the tab is written.
TEST_F(SettingsBooksTest, FailedSavesWriteNothing)
{
    const QString before = settings(u"奖励, 贡献, 份数"_s);
    // 1..2 fails in the database, yet the empty reward has already been set to 0 in the struct.
    ledger::RewardSettings rewards{u""_s, u"1..2"_s};
    EXPECT_THROW(ledger::saveRewardSettings(db(), rewards), data::DbError);
    EXPECT_EQ(rewards.reward, u"0"_s) << "the box shows the 0 even so";
    ledger::ReceiptSettings receipts{.copies = u"1.5"_s};
    // Copies of 1.5 fail as well, and neither tab changes a column.
    EXPECT_THROW(ledger::saveReceiptSettings(db(), receipts), data::DbError);
    EXPECT_EQ(settings(u"奖励, 贡献, 份数"_s), before);

    // Without the settings row, each saver fails with its own text.
    exec(u"DELETE FROM 系统设置"_s);
    auto failure = [](const std::function<void()> &save) {
        try {
            save();
        } catch (const data::DbError &e) {
            return e.text();
        }
        return QString();
    };
    EXPECT_EQ(failure([&] { ledger::saveSmsSettings(db(), {}); }), u"找不到系统设置记录！"_s);
    EXPECT_EQ(failure([&] { ledger::saveStyle(db(), {}); }), u"系统设置中没有记录，界面风格未能保存！"_s);
    EXPECT_FALSE(db().inTransaction());
}

// The reminders tab's checks in their order; days that are not a whole number
// are the conversion error, months that are not are the refusal.
TEST_F(SettingsBooksTest, ReminderChecks)
{
    using F = ledger::Field;
    struct Case {
        QString days, months;
        Refused refusal;
    };
    // Checks run in order: an empty box, days above 10, days below 0, then months below 1. An
    // empty box of either kind points at Days; only the months check points at Months. Only 0/1
    // passes, so it is the row left stored.
    const std::vector<Case> cases = {
        {u""_s, u"3"_s, {u"信息不完整！"_s, F::Days}},
        {u"3"_s, u""_s, {u"信息不完整！"_s, F::Days}},
        {u"11"_s, u"0"_s, {u"最多提前10进行提醒！"_s, F::Days}},
        {u"-1"_s, u"3"_s, {u"提前天数不能小于0！"_s, F::Days}},
        {u"10"_s, u"0"_s, {u"超过月数不能小于1！"_s, F::Months}},
        {u"0"_s, u"1"_s, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE((k.days + u'/' + k.months).toStdString());
        EXPECT_EQ(refusalOf([&] { ledger::checkReminderSettings({k.days, k.months}); }), k.refusal);
        EXPECT_EQ(refusalOf([&] { ledger::saveReminderSettings(db(), {k.days, k.months}); }), k.refusal);
    }
    // Days that are not a number fail in conversion with DbError, while months of 1.5 are refused
    // on Months.
    EXPECT_THROW(ledger::checkReminderSettings({u"三"_s, u"3"_s}), data::DbError);
    const Refused months = refusalOf([] { ledger::checkReminderSettings({u"3"_s, u"1.5"_s}); });
    EXPECT_EQ(months.field, F::Months);
    EXPECT_FALSE(months.text.isEmpty());
    EXPECT_EQ(rows(u"SELECT 生日, 流失 FROM 系统设置"_s), QStringList{u"0|1"_s});
}

// The cash ratio: an empty box is refused; whatever else keeps it from being
// stored is "保存失败！".
TEST_F(SettingsBooksTest, CashRatio)
{
    struct Case {
        QString ratio;
        Refused refusal;
        QString stored;
    };
    // An empty ratio is refused on its field; 1..5 fails with 保存失败！ instead of a database error.
    // Both leave the stored 1.0, and 0.5 replaces it.
    const std::vector<Case> cases = {
        {u""_s, {u"兑换现金比例不能为空！"_s, ledger::Field::CashRatio}, u"1.0"_s},
        {u"1..5"_s, {u"保存失败！"_s}, u"1.0"_s},
        {u"0.5"_s, {}, u"0.5"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.ratio.toStdString());
        EXPECT_EQ(refusalOf([&] { ledger::saveCashRatio(db(), k.ratio); }), k.refusal);
        EXPECT_EQ(rows(u"SELECT 现金比例 FROM 现金比例"_s), QStringList{k.stored});
    }
    // With the ratio row gone, even a valid 2 is refused with 保存失败！, and no transaction stays
    // open.
    exec(u"DELETE FROM 现金比例"_s);
    EXPECT_EQ(refusalOf([&] { ledger::saveCashRatio(db(), u"2"_s); }), Refused{u"保存失败！"_s});
    EXPECT_FALSE(db().inTransaction());
}
