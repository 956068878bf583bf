#pragma once
#include <QString>

namespace data {
class Connection;
}

// A card's points and balance change by relative amounts (a sale, a
// redemption, a recharge, a reversal, an introducer's reward). Each stored
// result is the decimal sum of the two values as the program shows them (at
// most 15 significant digits), so a change and its reversal leave the card
// exactly as it was: 0.1 + 6.46 - 6.46 is 0.1, 200 - 64.575 is 135.425.
namespace ledger {

// The decimal sum of `a` and `b` as shown, read back as the nearest double.
double shownSum(double a, double b);

enum class CardValue { Points, Balance }; // 积分, 卡内金额

// Adds `change` to one card's points or balance, inside the caller's
// transaction. False when no member holds the card. An empty (NULL) value
// stays empty, as 积分 + n does in SQL.
bool addToCard(data::Connection &c, CardValue value, const QString &card, double change);

} // namespace ledger
