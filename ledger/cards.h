#pragma once
#include "ledger/refusal.h"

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

// A number names one member's bills for ever. Giving it to a member who does
// not hold it (a new member, an import, a member edit, a replacement's new
// card) is refused where a replacement retired it, or where a bill of another
// member still names it: a row with a document number in the sales lines,
// the stored-value swipes, the gift use or the points journal. That bill
// would be reversed onto the new holder and counted as his history. Rows
// that are no member's bill do not keep the number: an introducer's reward
// for a number no member held (no document number), the recharges kept for
// the takings, loss reports, teams. The refusal names the kind of history
// that keeps the number, on `field`. Whether a member holds the number is
// the caller's own check.
void checkNumberUnused(data::Connection &c, const QString &card, Field field = Field::Card);

// Moves a member's bills and money rows to his new number: the journal, the
// sales lines, the recharges, the stored-value swipes and the gift use.
void renumberHistory(data::Connection &c, const QString &from, const QString &to);

// A loss report or its cancellation, for the card that was looked up.
struct CardLoss {
    QString card;
    QString operatorName;
    QDateTime at; // today and now
    bool shownLost = false; // the loss flag the lookup showed
    QString cardType = {}; // the type the lookup showed: whether the card password is asked
    QString password = {}; // typed at the card-password prompt (asksCardPassword)
};

// The card lost already, by the flag shown or as it stands ("此卡已经挂失！"),
// or no longer held by a member ("此卡号不存在！"); both Field::Card. The window
// asks it before its card-password prompt.
void checkLossReport(data::Connection &c, const CardLoss &loss);
// The same for a cancellation: a card not lost ("此卡还没有挂失！").
void checkLossCancel(data::Connection &c, const CardLoss &loss);

// Flags the card lost and opens its 挂失记录 row (the member's name as
// stored), after checkLossReport and the card password
// ("储值卡密码不正确，无法进行挂失操作！") under the write lock.
void reportLoss(data::Connection &c, const CardLoss &loss);
// Clears the flag and closes every open 挂失记录 row of the card, after
// checkLossCancel and the card password under the write lock.
void cancelLoss(data::Connection &c, const CardLoss &loss);

// A new card for the member of `oldCard`, carrying on its record and history.
struct CardReplacement {
    QString oldCard; // the card that was looked up
    QString newCard;
    QString operatorName;
    QDateTime at;
    QString cardType = {}; // the type the lookup showed: whether the card password is asked
    QString password = {}; // typed at the card-password prompt (asksCardPassword)
};

// The checks of a replacement, in the window's order: a new number
// (Field::NewCard), not retired, held by no member (the box is emptied), named
// by no bill (checkNumberUnused, Field::NewCard), and the old card still held
// (Field::Card: it must be looked up again). The window asks them before its
// card-password prompt.
void checkReplacement(data::Connection &c, const CardReplacement &r);

// Renumbers the member and his history (renumberHistory), clears the loss
// flag, records the change in 换卡记录 (name, points and balance as they
// stand, an empty balance as 0) and closes the old number's open loss
// reports, in one transaction, after checkReplacement and the old card's
// password ("储值卡密码不正确，无法进行会员卡更换操作！") under the write lock.
// A refusal writes nothing.
void replaceCard(data::Connection &c, const CardReplacement &r);

} // namespace ledger
