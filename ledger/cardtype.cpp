#include "ledger/cardtype.h"

#include "data/connection.h"
#include "ledger/select.h"

namespace ledger {

CardType readCardType(data::Connection &c, const QString &name)
{
    CardType t;
    const auto rows = selectRows(c, QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"), {name});
    if (rows.empty())
        return t;
    const QSqlRecord &r = rows.front();
    t.found = true;
    t.points = yesNoOf(r, QStringLiteral("积分"));
    t.discount = yesNoOf(r, QStringLiteral("打折"));
    t.storedValue = yesNoOf(r, QStringLiteral("储值"));
    t.needsPassword = yesNoOf(r, QStringLiteral("需要密码"));
    t.gifts = yesNoOf(r, QStringLiteral("允许兑换礼品"));
    t.cashBack = yesNoOf(r, QStringLiteral("允许返现金"));
    t.ratio = numberOf(r, QStringLiteral("积分比例"));
    t.factor = numberOf(r, QStringLiteral("折扣率"));
    return t;
}

QString typeForPoints(data::Connection &c, double points)
{
    // Two types with the same lower bound: the one whose name sorts first
    // (binary order) wins, so the outcome never depends on the order the
    // database happens to return them in. An empty bound counts as 0.
    QString chosen;
    double chosenLower = 0;
    bool any = false;
    for (const QSqlRecord &r : selectRows(c, QStringLiteral("SELECT 卡类别, 积分区间下 FROM 卡类别"))) {
        const double lower = numberOf(r, QStringLiteral("积分区间下"));
        const QString name = textOf(r, QStringLiteral("卡类别"));
        if (lower > points)
            continue;
        if (!any || lower > chosenLower || (lower == chosenLower && name < chosen)) {
            chosen = name;
            chosenLower = lower;
            any = true;
        }
    }
    return chosen;
}

void followPoints(data::Connection &c, const QString &card)
{
    const auto rows = selectRows(c, QStringLiteral("SELECT 积分, 变卡 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
    if (rows.empty() || !yesNoOf(rows.front(), QStringLiteral("变卡")))
        return;
    const QString type = typeForPoints(c, numberOf(rows.front(), QStringLiteral("积分")));
    if (!type.isEmpty())
        c.exec(QStringLiteral("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?"), {type, card});
}

} // namespace ledger
