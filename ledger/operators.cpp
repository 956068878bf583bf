#include "ledger/operators.h"

#include "data/select.h"
#include "ledger/refusal.h"

namespace ledger {

namespace {
void checkNumberGiven(const OperatorEntry &o)
{
    if (o.number.isEmpty())
        throw Refusal(QStringLiteral("操作人员编号不能为空！"), Field::Number);
}

void checkPasswordsAlike(const OperatorEntry &o)
{
    if (o.password != o.passwordAgain)
        throw Refusal(QStringLiteral("两次密码不一致！"), Field::Password);
}
} // namespace

void checkNewOperator(data::Connection &c, const OperatorEntry &o)
{
    checkNumberGiven(o);
    checkPasswordsAlike(o);
    checkOperatorNumberFree(c, o.number);
}

void checkOperatorEdit(data::Connection &c, const OperatorEntry &o)
{
    checkNumberGiven(o);
    checkOperatorNumberFree(c, o.number, o.oldNumber);
    checkPasswordsAlike(o);
}

void checkOperatorNumberFree(data::Connection &c, const QString &number, const QString &own)
{
    const bool taken =
        own.isEmpty()
            ? data::anyRow(c, QStringLiteral("SELECT 1 FROM 操作员 WHERE 操作员 = ?"), {number})
            : data::anyRow(c, QStringLiteral("SELECT 1 FROM 操作员 WHERE 操作员 = ? AND 操作员 <> ?"), {number, own});
    if (taken)
        throw Refusal(QStringLiteral("该操作人员编号已经存在！"), Field::Number).emptying();
}

} // namespace ledger
