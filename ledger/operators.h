#pragma once
#include <QString>

namespace data {
class Connection;
}

// The operators who log in (操作员), as the new-operator and modify-operator
// dialogs enter them.
namespace ledger {

struct OperatorEntry {
    QString number = {}; // 操作员
    QString name = {};   // 姓名
    QString password = {}, passwordAgain = {};
    QString oldNumber = {}; // the modify dialog: the operator it was opened on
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

} // namespace ledger
