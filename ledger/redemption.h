#pragma once
#include <QString>
#include <vector>

namespace data {
class Connection;
}

namespace ledger {

// One gift line of a redemption as the window shows it.
struct GiftLine {
    QString name, unit, quantity;
};

// Points redeemed for gifts or for cash: what the operator entered and what
// the lookup found.
struct Redemption {
    QString card;
    QString memberName;
    QString mobile;
    QString cardType;
    QString pointsShown; // the card's points shown at the lookup
    QString points;      // points to redeem (empty reads as 0)
    QString cash;        // cash paid out, cash mode (empty reads as 0)
    bool cashMode = false;
    std::vector<GiftLine> lines; // written in gift mode only
    QString operatorName;
};

// The gift text of the journal row and the SMS: a blank before each gift
// name, in line order; empty in cash mode.
QString giftText(const Redemption &r);

// True when `points` is more than `available`: compared on the values as the
// window shows them (15 significant digits), so no points beyond the card's
// can be redeemed, while a balance built up from float additions still pays
// out exactly what it shows.
bool pointsAbove(double points, double available);

// In gift mode, a line with a gift but no quantity or the reverse: Refusal
// naming that line (Field::Lines). The window asks it before it fills in the
// points and cash boxes, then checkRedemption.
void checkGiftLines(const Redemption &r);

// The checks made before anything is written, in the window's order:
// incomplete gift lines, points of zero or less, points above those shown,
// the numbers; then a redemption that pays out nothing (cash mode without
// cash above zero, gift mode without a gift of quantity above zero).
// Raises Refusal or data::DbError.
void checkRedemption(const Redemption &r);

// Records the redemption in one transaction: cash paid out, the points taken
// off (never below zero), the journal row, the gift stock and gift-use rows,
// the SMS. Returns the document number. Under the write lock, after
// checkRedemption: points spent elsewhere since the lookup, and a card gone
// (the plain box of a failed save), are refused.
QString recordRedemption(data::Connection &c, const Redemption &r);

} // namespace ledger
