/*
 * Records a top-up of a member card's stored value. checkRecharge validates the typed texts, then
 * recordRecharge writes the takings, the balance and the top-up row in one transaction.
 */
#include "ledger/recharge.h"

#include "data/connection.h"
#include "data/values.h"
#include "ledger/cardvalues.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"
#include "platform/clock.h"

namespace ledger {

void checkRecharge(const Recharge &r)
{
    // Empty fields are refused before any number is parsed, so a blank amount shows this message
    // rather than a parse error.
    if (r.card.isEmpty() || r.amount.isEmpty() || r.received.isEmpty())
        throw Refusal(QStringLiteral("信息不完整!"), Field::Amount);
    data::toNumber(r.received);
    data::toNumber(r.amount);
}

void recordRecharge(data::Connection &c, const Recharge &r)
{
    checkRecharge(r);
    const double received = data::toNumber(r.received);
    const double amount = data::toNumber(r.amount);
    const QString date = data::dateText(platform::today());
    const QString time = data::timeText(platform::now().time());
    data::Transaction t(c);
    addTakings(c, received, date, time, QStringLiteral("充值"), r.operatorName);
    // A false return means no card row had this number; the throw comes before commit, so the
    // takings row just written is not committed.
    if (!addToCard(c, CardValue::Balance, r.card, amount))
        throw noSuchCardAscii().plainBox();
    insertRow(c, QStringLiteral("充值记录"),
              {{QStringLiteral("实收金额"), received},
               {QStringLiteral("时间"), time},
               {QStringLiteral("会员卡号"), r.card},
               {QStringLiteral("姓名"), r.memberName},
               {QStringLiteral("日期"), date},
               {QStringLiteral("充值金额"), amount},
               {QStringLiteral("经手人"), r.operatorName}});
    t.commit();
}

} // namespace ledger
