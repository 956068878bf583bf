#pragma once
#include "ledger/cardtype.h"

#include <QString>
#include <optional>
#include <vector>

namespace data {
class Connection;
}

namespace ledger {

// One goods line of a sale as the window shows it (the texts of its cells).
struct SaleLine {
    QString category, code, name, unit;
    QString quantity;
    QString amount; // before the discount factor
};

// A sale on a card: what the operator entered and what the lookup found.
struct Sale {
    QString card;
    QString memberName;
    QString mobile;
    QString cardType;    // the type shown at the lookup
    QString introducer;  // the introducer's card number shown at the lookup
    QString factor = QStringLiteral("1"); // discount factor
    QString amount;      // amount due, as typed or computed
    QString points;      // points shown (empty reads as 0)
    QString note;
    bool storedValue = false; // paid from the card's balance, else cash
    std::vector<SaleLine> lines;
    // The card password typed at the prompt, for a stored-value payment on a
    // type that needs one.
    std::optional<QString> password;
    QString operatorName;
};

// The checks made before anything is written, in the window's order: the
// goods lines, the numbers, a stored-value payment on a type without stored
// value. Raises Refusal (or data::DbError for a text that is not a number);
// returns the sale's card type.
CardType checkSale(data::Connection &c, const Sale &sale);

// Records the sale in one transaction: the takings or the balance and its
// swipe row, the points and journal rows (with the introducer's share), the
// sales lines, the card-type walk and the SMS. Returns the document number.
// Refusals: the checks above, a wrong card password, a balance below the
// amount due.
QString recordSale(data::Connection &c, const Sale &sale);

} // namespace ledger
