#pragma once
#include <QString>
#include <vector>

namespace data {
class Connection;
}

namespace ledger {

// What a card type (卡类别) allows, as a save reads it.
struct CardType {
    bool found = false;
    bool points = false;       // 积分: earns points
    bool discount = false;     // 打折
    bool storedValue = false;  // 储值
    bool needsPassword = false; // 需要密码: stored-value payment asks the card password
    bool gifts = false;        // 允许兑换礼品
    bool cashBack = false;     // 允许返现金
    double ratio = 0;          // 积分比例: money per point
    double factor = 1;         // 折扣率
};

CardType readCardType(data::Connection &c, const QString &name);

// The type a card that follows its points (变卡) gets: the one with the highest
// lower bound (积分区间下) not above the points; the upper bound is not used.
// Empty when no type qualifies (the card then keeps its type).
QString typeForPoints(data::Connection &c, double points);

// The lower bounds of all types, for a save that walks more than one card.
struct TypeBound {
    QString name;
    double lower = 0;
};
std::vector<TypeBound> readTypeBounds(data::Connection &c);
QString typeForPoints(const std::vector<TypeBound> &bounds, double points);

// Gives a card whose 变卡 is set the type of its stored points; a card that
// does not follow its points, or a number no member holds, is left alone.
void followPoints(data::Connection &c, const QString &card);

} // namespace ledger
