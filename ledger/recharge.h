#pragma once
#include <QString>

namespace data {
class Connection;
}

namespace ledger {

// A top-up of a card's stored value.
struct Recharge {
    QString card;
    QString memberName;
    QString amount;   // 充值金额: added to the balance
    QString received; // 实收金额: the money taken
    QString operatorName;
};

// A card, an amount and the money received ("信息不完整!", Field::Amount),
// then the numbers (data::DbError for a text that is not a number).
void checkRecharge(const Recharge &r);

// Records the top-up in one transaction after checkRecharge: the takings row
// "充值", the balance, the top-up row (充值记录). A card gone since the lookup
// is refused (the plain box of a failed save).
void recordRecharge(data::Connection &c, const Recharge &r);

} // namespace ledger
