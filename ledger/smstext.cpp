/*
 * Builds the sale and redemption SMS by plain concatenation: the head, then label and value pairs
 * joined by full stops, closed by "。". Example: head "H", card "001", name "A", amount "10" and
 * points "5" give "H具体消费情况：会员卡号.001.会员姓名.A.消费金额.10.增加积分.5。".
 */
#include "ledger/smstext.h"

namespace ledger {

QString saleSmsText(const QString &head, const QString &card, const QString &memberName, const QString &amount,
                    const QString &points)
{
    return head + QStringLiteral("具体消费情况：会员卡号.") + card + QStringLiteral(".会员姓名.") + memberName
           + QStringLiteral(".消费金额.") + amount + QStringLiteral(".增加积分.") + points + QStringLiteral("。");
}

QString redemptionSmsText(const QString &head, const QString &card, const QString &memberName,
                          const QString &pointsBefore, const QString &points, const QString &gifts,
                          const QString &cash)
{
    return head + QStringLiteral("具体兑换情况：会员卡号.") + card + QStringLiteral(".会员姓名.") + memberName
           + QStringLiteral(".现有积分.") + pointsBefore + QStringLiteral(".兑换积分.") + points
           + QStringLiteral(".兑换礼品.") + gifts + QStringLiteral(".兑换现金.") + cash + QStringLiteral("。");
}

} // namespace ledger
