/*
 * Exchanges a member's points for gifts or for cash. checkRedemption tests the entries alone.
 * recordRedemption runs it and reads the SMS settings. Then, in one transaction, it rereads the
 * card's points and takes a document number. It writes the cash takings in cash mode, the points
 * deduction, the journal row, a stock row and a usage row per gift, and the queued SMS. It returns
 * the document number.
 */
#include "ledger/redemption.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cardvalues.h"
#include "ledger/docnumber.h"
#include "ledger/journal.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"
#include "ledger/smstext.h"
#include "platform/clock.h"

#include <QLocale>

namespace ledger {

namespace {

double orZero(const QString &text) { return text.isEmpty() ? 0 : data::toNumber(text); }

// A value as the operator sees it: at most 15 significant digits.
double shown(double v) { return QLocale::c().toDouble(QString::number(v, 'g', 15)); }

Refusal morePointsThanHeld() { return Refusal(QStringLiteral("兑换积分大于现有积分，不能保存！")); }

Refusal cardGone() { return noSuchCard().plainBox(); }

} // namespace

QString giftText(const Redemption &r)
{
    // Each named gift adds a space and then its name, so a non-empty text starts with a space;
    // cash mode gives the empty text.
    QString text = QStringLiteral("");
    if (!r.cashMode)
        for (const GiftLine &l : r.lines)
            if (!l.name.isEmpty())
                text += u' ' + l.name;
    return text;
}

// Both sides are compared as shown: 0.1 + 0.2 is 0.30000000000000004, which reads back as 0.3 at
// 15 significant digits, so it is not above an available 0.3.
bool pointsAbove(double points, double available) { return shown(points) > shown(available); }

void checkGiftLines(const Redemption &r)
{
    // A line with only one of name and quantity filled is refused at its index; a wholly empty
    // line passes and is skipped when the rows are written.
    if (!r.cashMode)
        for (size_t i = 0; i < r.lines.size(); ++i)
            if (r.lines[i].name.isEmpty() != r.lines[i].quantity.isEmpty())
                throw Refusal(QStringLiteral("请将兑换礼品表格填写完整！"), Field::Lines).atLine(int(i));
}

void checkRedemption(const Redemption &r)
{
    checkGiftLines(r);
    const double points = orZero(r.points);
    // An empty points box reads 0 and is refused here.
    if (points <= 0)
        throw Refusal(QStringLiteral("兑换积分小于或等于零，不能保存！"));
    if (pointsAbove(points, data::toNumber(r.pointsShown)))
        throw morePointsThanHeld();
    const double cash = orZero(r.cash);
    bool gifts = false;
    // A named line whose quantity is 0 or negative does not count as a gift.
    if (!r.cashMode)
        for (const GiftLine &l : r.lines)
            if (!l.name.isEmpty() && data::toNumber(l.quantity) > 0)
                gifts = true;
    // Points are never taken for nothing.
    if (r.cashMode && !(cash > 0))
        throw Refusal(QStringLiteral("兑换现金小于或等于零，不能保存！"));
    if (!r.cashMode && !gifts)
        throw Refusal(QStringLiteral("没有兑换礼品，不能保存！"));
}

QString recordRedemption(data::Connection &c, const Redemption &r)
{
    // The entries alone: what they refuse stays refused under the lock.
    checkRedemption(r);
    const double points = orZero(r.points);
    const double cash = orZero(r.cash);
    const QString gifts = giftText(r);
    const QString date = data::dateText(platform::today());
    const QString time = data::timeText(platform::now().time());

    bool sendSms = false;
    QString smsHead;
    const auto settings = data::selectRows(c, QStringLiteral("SELECT 发送兑换短信, 兑换短信 FROM 系统设置"));
    if (!settings.empty()) {
        sendSms = settings.front().yesNo(QStringLiteral("发送兑换短信"));
        smsHead = settings.front().text(QStringLiteral("兑换短信"));
    }

    data::Transaction t(c);
    // The points may have been spent in another window since the lookup.
    const auto card = data::selectRows(c, QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = ?"), {r.card});
    if (card.empty())
        throw cardGone();
    const double held = card.front().number(QStringLiteral("积分"));
    // The check is repeated against the points read inside the transaction, not against the value
    // the window showed.
    if (pointsAbove(points, held))
        throw morePointsThanHeld();
    const QString document = takeDocumentNumber(c);
    // Cash paid out is booked as negative takings.
    if (r.cashMode)
        addTakings(c, -cash, date, time, QStringLiteral("现金"), r.operatorName);
    // Redeeming every point the card shows leaves exactly 0.
    if (!addToCard(c, CardValue::Points, r.card, -points))
        throw cardGone();
    addJournal(c, {.cardType = r.cardType, .memberName = r.memberName, .card = r.card, .document = document,
                   .points = -points, .reason = QStringLiteral("兑换积分"), .date = date, .time = time,
                   .operatorName = r.operatorName, .gifts = gifts, .cashBack = cash});
    if (!r.cashMode)
        for (const GiftLine &l : r.lines) {
            if (l.name.isEmpty())
                continue;
            const double quantity = data::toNumber(l.quantity);
            // The stock row takes the quantity out as a negative entry; the usage row below
            // records it as positive.
            insertRow(c, QStringLiteral("礼品"),
                      {{QStringLiteral("礼品名称"), l.name},
                       {QStringLiteral("单位"), l.unit},
                       {QStringLiteral("数量"), -quantity}});
            insertRow(c, QStringLiteral("礼品使用记录"),
                      {{QStringLiteral("单据号"), document},
                       {QStringLiteral("卡号"), r.card},
                       {QStringLiteral("会员姓名"), r.memberName},
                       {QStringLiteral("礼品名称"), l.name},
                       {QStringLiteral("单位"), l.unit},
                       {QStringLiteral("数量"), quantity},
                       {QStringLiteral("日期"), date},
                       {QStringLiteral("经手人"), r.operatorName}});
        }
    // The SMS shows the points the window displayed and the entries as typed; an empty points or
    // cash box appears as "0".
    if (sendSms && !r.mobile.isEmpty())
        queueSms(c, r.mobile,
                 redemptionSmsText(smsHead, r.card, r.memberName, r.pointsShown,
                                   r.points.isEmpty() ? QStringLiteral("0") : r.points, gifts,
                                   r.cash.isEmpty() ? QStringLiteral("0") : r.cash));
    t.commit();
    return document;
}

} // namespace ledger
