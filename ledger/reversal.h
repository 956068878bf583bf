#pragma once
#include <QString>

namespace data {
class Connection;
}

namespace ledger {

// Reverses a whole bill (a sale or a redemption) by its document number, in
// one transaction: the points of every journal row go back, the stored value
// of its swipe rows returns to the cards it came from, and its swipe, sales
// and journal rows are deleted. The takings, SMS, card type and gift rows
// stay. Raises data::DbError when the bill has no number, no longer exists,
// or is neither a sale nor a redemption, and Refusal when it was paid from a
// card but its swipe rows were cleared since (what it took is no longer known).
void reverseBill(data::Connection &c, const QString &document);

} // namespace ledger
