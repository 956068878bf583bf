#pragma once
#include <QString>

namespace data {
class Connection;
}

// A member changes the card password (储值卡密码) by giving the old one.
namespace ledger {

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
