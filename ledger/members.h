#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace data {
class Connection;
}

// The member records: a new member, an edit, a delete.
namespace ledger {

// What the member form holds of a member, for a new one and an edit alike:
// the card number and type as typed, and the personal data.
struct MemberDetails {
    QString card;
    QString type;
    QString name;
    bool followsPoints = false;
    QString sex;
    QDate birthday;
    QString occupation;
    QString address;
    QString phone;
    QString mobile;
    QString email;
    QString idType;
    QString idNumber;
    QDate joined;
    QString notes;
    QString photo; // the picture's path
};

// The card box's own check, as the focus leaves it in the new-member form and
// the member edit: a number a member holds ("该卡号已经存在！") or that
// checkNumberUnused (ledger/cards.h) refuses. The refusal empties the box. An
// empty number, and `own` (the edited member's number), pass.
void checkNumberFree(data::Connection &c, const QString &card, const QString &own = QString());

// What the operator entered for a new member. Numbers are the texts as typed.
struct NewMember : MemberDetails {
    QString points;     // empty reads as 0
    QString topUp;      // the first top-up put on the card
    QString received;   // the money taken for it
    QString password;
    QString introducer;     // the introducer's card number
    QString introducerName; // as shown beside it
    QString operatorName;
    QDateTime at;           // today and now
};

// The checks of a new member, in the form's order: a card number (without
// blanks), a card type, an introducer other than the member, a type that
// exists, the numbers (data::DbError for a text that is not one), a number no
// member holds (the plain box the key's refusal gave) and checkNumberUnused.
// As it goes it fills in what the form leaves to it, in `m`, so the window can
// show what was saved or tried: the card number without blanks, 0 points, and
// no top-up ("0") and no password for a type without stored value.
void checkNewMember(data::Connection &c, NewMember &m);

// Issues the card: checkNewMember under the write lock, then the member's row,
// a first top-up's takings and recharge rows, and for an introducer the team
// row, the reward points and their journal row ("介绍会员"), all in one
// transaction. A refusal writes nothing; a refused statement rolls everything
// back.
void addNewMember(data::Connection &c, NewMember &m);

// The member edit changes the details only; points, balance, password,
// introducer and the loss flag are not among them.
struct MemberEdit : MemberDetails {
    QString oldCard; // the member as the opener found it
};

// The checks of a member edit, in the dialog's order: a card number (without
// blanks), a card type, a type that exists; for a changed number, one no other
// member holds and checkNumberUnused; the member still there. A number held
// and a member gone keep the plain box of the key and the update they stand
// for.
void checkMemberEdit(data::Connection &c, const MemberEdit &m);

// Updates the member's row after checkMemberEdit under the write lock. A new
// card number takes the member's history with it (renumberHistory), and his
// loss reports, the replacement that gave him his number, his team rows and
// the introducer number of the members he introduced; no replacement is
// recorded and the old number is not retired.
void editMember(data::Connection &c, const MemberEdit &m);

// Deletes the member's row. A member gone since the hub showed it is refused
// (the plain box of a failed save).
void deleteMember(data::Connection &c, const QString &card);
// Deletes the member's history: sales, journal, loss reports, the replacement
// that gave this number, and the team rows either way. All of it or none.
void deleteMemberHistory(data::Connection &c, const QString &card);

} // namespace ledger
