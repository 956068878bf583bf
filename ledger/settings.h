#pragma once
#include <QString>

namespace data {
class Connection;
}

// The shop's settings as the settings windows save them: the one row of
// 系统设置, a tab's columns at a time, and the cash ratio (现金比例). Numbers
// are the texts as typed, read strictly (data::DbError when one is not a
// number). A settings table without its row is an error of the database
// (data::DbError), not a refusal.
namespace ledger {

// The points tab: 奖励 (an introducer's reward points) and 贡献.
struct RewardSettings {
    QString reward = {}, share = {};
};
// An empty box saves 0, filled in `s` so the window shows it, even when the
// other box is not a number.
void saveRewardSettings(data::Connection &c, RewardSettings &s);

// The receipts tab.
struct ReceiptSettings {
    bool print = false;  // 打印小票
    QString shop = {};   // 店铺
    QString footer = {}; // 票尾
    QString preview = {}; // 票尾1: "是" previews each copy, "否" prints at once
    QString width = {};  // 打印机: "58", "76", "120", or empty for none chosen
    QString port = {};   // 端口, the drawer's
    QString copies = {}; // 份数, a whole number
};
// No copies saves 1 and no port "LPT1", filled in `s` as above.
void saveReceiptSettings(data::Connection &c, ReceiptSettings &s);

// The reminders tab: the days ahead a birthday is listed (生日) and the
// months without a purchase that make a member lapsed (流失).
struct ReminderSettings {
    QString days = {}, months = {};
};
// Both given (Field::Days), the days from 0 to 10 (Field::Days; a text that
// is not a whole number is the conversion error), the months a whole number
// (its conversion error is the refusal, Field::Months) of at least 1.
void checkReminderSettings(const ReminderSettings &s);
// Stores both as whole numbers after checkReminderSettings.
void saveReminderSettings(data::Connection &c, const ReminderSettings &s);

// The SMS tab: whether a sale and a redemption send their SMS, and the four
// texts. Nothing is checked; empty texts are stored.
struct SmsSettings {
    bool saleSms = false, redemptionSms = false; // 发送消费短信, 发送兑换短信
    QString birthday = {}, sale = {}, redemption = {}, retention = {}; // 生日短信, 消费短信, 兑换短信, 挽留短信
};
void saveSmsSettings(data::Connection &c, const SmsSettings &s);

// Whether the daily reminder opens after the login (每日提醒: "是" or "否").
void setDailyReminder(data::Connection &c, bool shown);

// The main window's look: the background picture's path and the two text
// colours (背景, 颜色1, 颜色2), as the style dialog holds them.
struct Style {
    QString background = {}, color1 = {}, color2 = {};
};
void saveStyle(data::Connection &c, const Style &s);

// How much cash one point buys (现金比例, in every row of its table). An empty
// box is refused (Field::CashRatio); a text that is not a number, a failed
// update, or a table without a row, is "保存失败！".
void saveCashRatio(data::Connection &c, const QString &ratio);

} // namespace ledger
