#include "ledger/cardtype.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"

namespace ledger {

CardType readCardType(data::Connection &c, const QString &name)
{
    CardType t;
    const auto row = data::firstRow(c,
                              QStringLiteral("SELECT 积分, 打折, 储值, 需要密码, 允许兑换礼品, 允许返现金, 积分比例, 折扣率 "
                                             "FROM 卡类别 WHERE 卡类别 = ?"),
                              {name}, 8);
    if (!row)
        return t;
    const std::vector<QVariant> &r = *row;
    t.found = true;
    t.points = data::variantYesNo(r[0]);
    t.discount = data::variantYesNo(r[1]);
    t.storedValue = data::variantYesNo(r[2]);
    t.needsPassword = data::variantYesNo(r[3]);
    t.gifts = data::variantYesNo(r[4]);
    t.cashBack = data::variantYesNo(r[5]);
    t.ratio = data::variantNumber(r[6]);
    t.factor = data::variantNumber(r[7]);
    return t;
}

std::vector<TypeBound> readTypeBounds(data::Connection &c)
{
    std::vector<TypeBound> bounds;
    for (const data::Row &r : data::selectRows(c, QStringLiteral("SELECT 卡类别, 积分区间下 FROM 卡类别")))
        bounds.push_back({r.text(QStringLiteral("卡类别")), r.number(QStringLiteral("积分区间下"))});
    return bounds;
}

QString typeForPoints(const std::vector<TypeBound> &bounds, double points)
{
    // Two types with the same lower bound: the one whose name sorts first
    // (binary order) wins, so the outcome never depends on the order the
    // database happens to return them in. An empty bound counts as 0.
    QString chosen;
    double chosenLower = 0;
    bool any = false;
    for (const TypeBound &b : bounds) {
        if (b.lower > points)
            continue;
        if (!any || b.lower > chosenLower || (b.lower == chosenLower && b.name < chosen)) {
            chosen = b.name;
            chosenLower = b.lower;
            any = true;
        }
    }
    return chosen;
}

QString typeForPoints(data::Connection &c, double points) { return typeForPoints(readTypeBounds(c), points); }

void followPoints(data::Connection &c, const QString &card)
{
    const auto rows = data::selectRows(c, QStringLiteral("SELECT 积分, 变卡 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
    if (rows.empty() || !rows.front().yesNo(QStringLiteral("变卡")))
        return;
    const QString type = typeForPoints(c, rows.front().number(QStringLiteral("积分")));
    if (!type.isEmpty())
        c.exec(QStringLiteral("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?"), {type, card});
}

} // namespace ledger
