/*
 * Saves the settings windows' tabs into the single 系统设置 row and into the 现金比例 table. Each save
 * first fills empty boxes with their defaults in the caller's struct, then converts the texts with
 * data::toNumber or data::toInteger. It hands a fixed assignment list and positional values to
 * updateSettings, which runs the UPDATE in a transaction and treats zero changed rows as a missing
 * settings row. The reminder tab is checked first and refused with the field to focus. The cash
 * ratio turns every conversion or database failure into one refusal.
 */
#include "ledger/settings.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/values.h"
#include "ledger/refusal.h"

namespace ledger {

namespace {
// Sets columns of the settings row in one transaction.
void updateSettings(data::Connection &c, const QString &assignments, const QVariantList &values,
                    const QString &noRow = QStringLiteral("找不到系统设置记录！"))
{
    // Committed only after the row count check, so a throw from exec or from the check leaves the
    // transaction uncommitted.
    data::Transaction tx(c);
    // The assignments are literals from this file at every call, so only the bound values come
    // from the boxes.
    if (c.exec(QStringLiteral("UPDATE 系统设置 SET ") + assignments, values) < 1)
        throw data::DbError(noRow);
    tx.commit();
}

void fillEmpty(QString &box, const QString &value)
{
    if (box.isEmpty())
        box = value;
}
} // namespace

void saveRewardSettings(data::Connection &c, RewardSettings &s)
{
    fillEmpty(s.reward, QStringLiteral("0"));
    fillEmpty(s.share, QStringLiteral("0"));
    // Example: a reward box left empty and a share of "0.5" store 0 and 0.5.
    updateSettings(c, QStringLiteral("奖励 = ?, 贡献 = ?"), {data::toNumber(s.reward), data::toNumber(s.share)});
}

void saveReceiptSettings(data::Connection &c, ReceiptSettings &s)
{
    fillEmpty(s.copies, QStringLiteral("1"));
    fillEmpty(s.port, QStringLiteral("LPT1"));
    // The receipt step prints a whole number of copies. No width chosen
    // stores the empty text, not NULL.
    updateSettings(c, QStringLiteral("打印小票 = ?, 店铺 = ?, 票尾 = ?, 票尾1 = ?, 打印机 = ?, 端口 = ?, 份数 = ?"),
                   {int(s.print), s.shop, s.footer, s.preview, s.width.isNull() ? QStringLiteral("") : s.width, s.port,
                    data::toInteger(s.copies)});
}

void checkReminderSettings(const ReminderSettings &s)
{
    if (s.days.isEmpty() || s.months.isEmpty())
        throw Refusal(QStringLiteral("信息不完整！"), Field::Days);
    const qint64 days = data::toInteger(s.days);
    // Example: "12" is refused as over 10, "-1" as below 0, and "0" and "10" pass.
    if (days > 10)
        throw Refusal(QStringLiteral("最多提前10进行提醒！"), Field::Days);
    if (days < 0)
        throw Refusal(QStringLiteral("提前天数不能小于0！"), Field::Days);
    // Whole months: the reminder counts back by calendar months.
    qint64 months = 0;
    try {
        // The months' conversion error is rethrown as a Refusal carrying the error's own text, so
        // the window focuses the months box.
        months = data::toInteger(s.months);
    } catch (const platform::Error &e) {
        throw Refusal(e.text(), Field::Months);
    }
    if (months < 1)
        throw Refusal(QStringLiteral("超过月数不能小于1！"), Field::Months);
}

void saveReminderSettings(data::Connection &c, const ReminderSettings &s)
{
    checkReminderSettings(s);
    // Both texts already passed these same conversions in the check.
    updateSettings(c, QStringLiteral("生日 = ?, 流失 = ?"), {data::toInteger(s.days), data::toInteger(s.months)});
}

void saveSmsSettings(data::Connection &c, const SmsSettings &s)
{
    updateSettings(c,
                   QStringLiteral("发送消费短信 = ?, 发送兑换短信 = ?, 生日短信 = ?, 消费短信 = ?, 兑换短信 = ?, 挽留短信 = ?"),
                   {int(s.saleSms), int(s.redemptionSms), s.birthday, s.sale, s.redemption, s.retention});
}

void setDailyReminder(data::Connection &c, bool shown)
{
    // Stored as the text 是 or 否, not as 0 or 1 like the ticks of the other tabs.
    c.exec(QStringLiteral("UPDATE 系统设置 SET 每日提醒 = ?"), {shown ? QStringLiteral("是") : QStringLiteral("否")});
}

void saveStyle(data::Connection &c, const Style &s)
{
    updateSettings(c, QStringLiteral("背景 = ?, 颜色1 = ?, 颜色2 = ?"), {s.background, s.color1, s.color2},
                   QStringLiteral("系统设置中没有记录，界面风格未能保存！"));
}

void saveCashRatio(data::Connection &c, const QString &ratio)
{
    if (ratio.isEmpty())
        throw Refusal(QStringLiteral("兑换现金比例不能为空！"), Field::CashRatio);
    // One refusal for every failure below, so the window shows the same box whether the
    // conversion, the update or a missing row failed.
    const auto failed = [] { return Refusal(QStringLiteral("保存失败！")); };
    try {
        const double value = data::toNumber(ratio);
        data::Transaction tx(c);
        // The UPDATE has no WHERE, so every row of 现金比例 gets the ratio.
        if (c.exec(QStringLiteral("UPDATE 现金比例 SET 现金比例 = ?"), {value}) == 0)
            throw failed();
        tx.commit();
    } catch (const platform::Error &) {
        throw failed();
    }
}

} // namespace ledger
