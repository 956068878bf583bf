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

// A number that a replacement retired (换卡记录.旧卡号), or that still names
// history rows (journal, sales, swipes, recharges, gift use, loss reports,
// replacements), belongs to someone's books: a new member, a member edit and
// the import may not take it, or an old bill would pay its new holder. Raises
// Refusal with the reason. Whether a member holds the number is the caller's
// own check.
void checkNumberUnused(data::Connection &c, const QString &card);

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

enum class NewMemberRefusal { None, NoCardNumber, NoCardType, IntroducerIsMember, UnknownCardType };

// Issues the card: the member's row, a first top-up's takings and recharge
// rows, and for an introducer the team row, the reward points and their
// journal row ("介绍会员"), all in one transaction.
// A number held by a member raises data::DbError, one checkNumberUnused
// refuses raises Refusal; either writes nothing.
//
// Before writing it fills in what the form leaves to it, in `m`, so the
// window can show what was saved or tried: the card number without blanks,
// 0 points, and no top-up ("0") and no password for a type without stored
// value. A refusal writes nothing; a refused statement or a number that is not
// one raises data::DbError and rolls everything back.
NewMemberRefusal addNewMember(data::Connection &c, NewMember &m);

// The member edit changes the details only; points, balance, password,
// introducer and the loss flag are not among them.
struct MemberEdit : MemberDetails {
    QString oldCard; // the member as the opener found it
};

enum class MemberEditRefusal { None, NoCardNumber, NoCardType, UnknownCardType };

// Updates the member's row. A new card number changes that row only: the
// history keeps the old one. Raises data::DbError when the number is another
// member's or the member is gone, Refusal when checkNumberUnused refuses it.
MemberEditRefusal editMember(data::Connection &c, const MemberEdit &m);

// Deletes the member's row; raises data::DbError when no member holds the card.
void deleteMember(data::Connection &c, const QString &card);
// Deletes the member's history: sales, journal, loss reports, the replacement
// that gave this number, and the team rows either way. All of it or none.
void deleteMemberHistory(data::Connection &c, const QString &card);

} // namespace ledger
