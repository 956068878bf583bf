#pragma once
#include <QDateTime>
#include <QString>

namespace data {
class Connection;
}

// The card's own events: a loss report, its cancellation, a replacement.
namespace ledger {

// Whether a member card holds this number (exact comparison). An empty
// number names no card.
bool cardHeld(data::Connection &c, const QString &card);
// Whether this number is retired: the old number of a replacement
// (换卡记录.旧卡号). The card lookups refuse it. An empty number names no card.
bool cardRetired(data::Connection &c, const QString &card);

// A loss report or its cancellation, for the card that was looked up.
struct CardLoss {
    QString card;
    QString operatorName;
    QDateTime at; // today and now
};

// What the card turned out to be under the write lock, when not what was shown.
enum class CardLossOutcome { Done, AlreadyLost, NotLost, NoSuchCard };

// Flags the card lost and opens its 挂失记录 row (the member's name as stored).
CardLossOutcome reportLoss(data::Connection &c, const CardLoss &loss);
// Clears the flag and closes every open 挂失记录 row of the card.
CardLossOutcome cancelLoss(data::Connection &c, const CardLoss &loss);

// A new card for the member of `oldCard`, carrying on its record and history.
struct CardReplacement {
    QString oldCard; // the card that was looked up
    QString newCard;
    QString operatorName;
    QDateTime at;
};

enum class ReplacementRefusal { None, NoNewNumber, NewNumberRetired, NewNumberHeld, OldCardGone };

// Renumbers the member and the journal, sales, recharge, stored-value and
// gift-use rows, clears the loss flag, records the change in 换卡记录 (name,
// points and balance as they stand, an empty balance as 0) and closes the old
// number's open loss reports, in one transaction. A refusal writes nothing.
ReplacementRefusal replaceCard(data::Connection &c, const CardReplacement &r);

} // namespace ledger
