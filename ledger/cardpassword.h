#pragma once
#include <QString>

namespace data {
class Connection;
}

// The card password (储值卡密码): given before a stored-value card pays, is
// reported lost or found again, or is replaced; changed by the member.
namespace ledger {

struct CardType;

// Whether a card of this type gives its password first: its type has both
// 储值 and 需要密码. A type no row holds asks nothing. The windows ask it
// before their prompt.
bool asksCardPassword(const CardType &type);
bool asksCardPassword(data::Connection &c, const QString &typeName);

// The entry typed at the prompt against the card's stored password, compared
// exactly (a null password reads as the empty text). A prompt left without
// "确定", or not shown, gives the empty text. When the type asks and the two
// differ: Refusal `wrong` (Field::CardPassword). The books call it under the
// write lock, on the type and the password as they stand then.
void checkCardPassword(const CardType &type, const QString &stored, const QString &entered, const QString &wrong);
// The same for the type named and the card's password as stored (a card no
// member holds has none).
void checkCardPassword(data::Connection &c, const QString &card, const QString &typeName, const QString &entered,
                       const QString &wrong);

// ---- the member's change of the password ----

struct CardPasswordChange {
    QString typed = {}; // the card box as it stands
    QString card = {};  // the card the lookup accepted; empty when none
    QString oldPassword = {}, password = {}, passwordAgain = {};
};

// In the window's order: a card number typed ("请将信息填写完整！"); the card
// looked up, still held and not retired ("此卡号不存在!", Field::Card); the
// old password as stored (Field::OldPassword); the new one typed the same
// twice (Field::Password). All but the card's under the caption "错误".
void checkCardPasswordChange(data::Connection &c, const CardPasswordChange &p);

// Stores the new password on the card looked up, after
// checkCardPasswordChange under the write lock.
void changeCardPassword(data::Connection &c, const CardPasswordChange &p);

} // namespace ledger
