#pragma once
#include <QString>

namespace data {
class Connection;
}

namespace ledger {

// The checks of a bill's reversal, on the bill as it stands; the window asks
// them before its question. Refused: a row without a document number (an
// introducer's reward: "the bill" would be every such row); a bill that no
// longer exists, is neither a sale nor a redemption, or names a card gone
// since (the plain box of a failed save); a bill paid from a card whose swipe
// rows were cleared since (what it took is no longer known).
void checkBillReversal(data::Connection &c, const QString &document);

// Reverses a whole bill (a sale or a redemption) by its document number, in
// one transaction: the points of every journal row go back, the stored value
// of its swipe rows returns to the cards it came from, and its swipe, sales
// and journal rows are deleted. The takings, SMS, card type and gift rows
// stay. After checkBillReversal under the write lock.
void reverseBill(data::Connection &c, const QString &document);

} // namespace ledger
