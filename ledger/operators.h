#pragma once
#include <QString>
#include <vector>

namespace data {
class Connection;
}

// The operators who log in (操作员) with their rights (权限清单), as the
// operator dialogs enter them, and their passwords.
namespace ledger {

// A right ticked in a dialog: its fixed number, the offset of its 权限清单
// row's xuhao, and its stored name (quanxianming).
struct GrantedRight {
    int number;
    QString name;
};

struct OperatorEntry {
    QString number = {}; // 操作员
    QString name = {};   // 姓名
    QString password = {}, passwordAgain = {};
    QString oldNumber = {}; // the modify dialog: the operator it was opened on
    std::vector<GrantedRight> rights = {};
};

// The new-operator dialog's checks, in its order: a number (Field::Number),
// the password typed the same twice (Field::Password), a number no operator
// has (the box is emptied).
void checkNewOperator(data::Connection &c, const OperatorEntry &o);
// The modify dialog's, in its order: a number, one no other operator has,
// the password typed the same twice.
void checkOperatorEdit(data::Connection &c, const OperatorEntry &o);

// The number box's own check, as the focus leaves it in either dialog: a
// number another operator has ("该操作人员编号已经存在！"); the box is emptied.
// The modify dialog passes `own`, the number of the operator it changes.
void checkOperatorNumberFree(data::Connection &c, const QString &number, const QString &own = QString());

// Adds the operator after checkNewOperator under the write lock, in one
// transaction: the row with the password's hash, then one 权限清单 row per
// right, numbered from the largest xuhao before them. Rows that a deleted
// operator of the same number left behind are removed first: nobody ticked
// them here.
void addOperator(data::Connection &c, const OperatorEntry &o);

// Changes the operator `oldNumber` after checkOperatorEdit under the write
// lock: number, name, the password unless the box is empty (an empty box keeps
// the stored one), and the rights written anew. An operator deleted meanwhile
// is refused with the plain box of a failed save.
void editOperator(data::Connection &c, const OperatorEntry &o);

// Deletes the operator's row. Its 权限清单 rows stay: a later operator of the
// same number clears them.
void deleteOperator(data::Connection &c, const QString &number);

// The operator who is logged in changes their own password.
struct PasswordChange {
    QString number = {}; // 操作员
    QString oldPassword = {}, password = {}, passwordAgain = {};
};

// The old password matches the stored one (Field::OldPassword), the new one
// is typed the same twice (Field::Password); both under the caption "错误".
void checkPasswordChange(data::Connection &c, const PasswordChange &p);

// Stores the new password's hash after checkPasswordChange under the write
// lock. An update that fails, or changes no row because the operator was
// renumbered or deleted meanwhile, is refused with "修改失败！".
void changePassword(data::Connection &c, const PasswordChange &p);

// Stores a password that is hashed already: the login replaces the plain
// password of an older database by its hash.
void storePasswordHash(data::Connection &c, const QString &number, const QString &hash);

} // namespace ledger
