#pragma once
#include <QString>

namespace data {
class Connection;
}

namespace ledger {

// A row without a document number (an introducer's reward) is no bill: "the
// bill" would be every such row. The window asks it before its question.
void checkBillReversal(const QString &document);

// Reverses a whole bill (a sale or a redemption) by its document number, in
// one transaction: the points of every journal row go back, the stored value
// of its swipe rows returns to the cards it came from, and its swipe, sales
// and journal rows are deleted. The takings, SMS, card type and gift rows
// stay. After checkBillReversal, the bill as it stands under the write lock is
// refused when it no longer exists, is neither a sale nor a redemption, or
// names a card gone since (the plain box of a failed save), and when it was
// paid from a card but its swipe rows were cleared since (what it took is no
// longer known).
void reverseBill(data::Connection &c, const QString &document);

} // namespace ledger
