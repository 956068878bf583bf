/*
 * Checks and writes the operator table (操作员) and its rights (权限清单) for the new-operator, modify
 * and own-password dialogs. The check functions throw a Refusal naming the field, in each dialog's
 * order. addOperator, editOperator and changePassword open a transaction and run their check again
 * inside it before writing, so a number another program took since the dialog asked is still
 * refused. addOperator and editOperator drop the operator's right rows, then insert one row per
 * ticked right with a xuhao above the table's largest. Passwords are stored through
 * data::HashOperatorPassword, except in storePasswordHash, which takes a hash as given.
 */
#include "ledger/operators.h"

#include "data/connection.h"
#include "data/dbpassword.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/refusal.h"
#include "platform/error.h"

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

// The largest xuhao of 权限清单; 0 when it has no row.
qint64 largestXuhao(data::Connection &c)
{
    return qint64(data::variantNumber(
        data::firstValue(c, QStringLiteral("SELECT MAX(xuhao) FROM 权限清单")).value_or(QVariant())));
}

// One row per right ticked, its xuhao the base plus the right's own number.
void writeRights(data::Connection &c, const OperatorEntry &o, qint64 base)
{
    // With a base of 40 and rights numbered 1 and 3, the rows get xuhao 41 and 43, both under
    // o.number.
    for (const GrantedRight &r : o.rights)
        c.exec(QStringLiteral("INSERT INTO 权限清单 (xuhao, bianhao, quanxianming) VALUES (?, ?, ?)"),
               {base + r.number, o.number, r.name});
}

void dropRights(data::Connection &c, const QString &number)
{
    c.exec(QStringLiteral("DELETE FROM 权限清单 WHERE bianhao = ?"), {number});
}

// The caption of the own-password change's refusals.
const QString kError = QStringLiteral("错误");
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
    // With `own` the operator's own row is left out, so a modify dialog that keeps the number
    // passes; an empty `own`, as from checkNewOperator, counts every row.
    const bool taken =
        own.isEmpty()
            ? data::anyRow(c, QStringLiteral("SELECT 1 FROM 操作员 WHERE 操作员 = ?"), {number})
            : data::anyRow(c, QStringLiteral("SELECT 1 FROM 操作员 WHERE 操作员 = ? AND 操作员 <> ?"), {number, own});
    if (taken)
        throw Refusal(QStringLiteral("该操作人员编号已经存在！"), Field::Number).emptying();
}

void addOperator(data::Connection &c, const OperatorEntry &o)
{
    data::Transaction tx(c);
    // Another program may have added the number since the window asked.
    checkNewOperator(c, o);
    c.exec(QStringLiteral("INSERT INTO 操作员 (操作员, 姓名, 密码) VALUES (?, ?, ?)"),
           {o.number, o.name, data::HashOperatorPassword(o.password)});
    // The base counts the leftovers, which go next: the numbers the rights
    // have always been given.
    const qint64 base = largestXuhao(c);
    dropRights(c, o.number);
    writeRights(c, o, base);
    tx.commit();
}

void editOperator(data::Connection &c, const OperatorEntry &o)
{
    data::Transaction tx(c);
    checkOperatorEdit(c, o);
    const int changed =
        o.password.isEmpty()
            ? c.exec(QStringLiteral("UPDATE 操作员 SET 操作员 = ?, 姓名 = ? WHERE 操作员 = ?"),
                     {o.number, o.name, o.oldNumber})
            : c.exec(QStringLiteral("UPDATE 操作员 SET 操作员 = ?, 姓名 = ?, 密码 = ? WHERE 操作员 = ?"),
                     {o.number, o.name, data::HashOperatorPassword(o.password), o.oldNumber});
    // The update matches on oldNumber, so any count but 1 means the operator was deleted or
    // renumbered since the dialog opened; the throw comes before commit and before any right is
    // touched.
    if (changed != 1)
        throw Refusal(QStringLiteral("该操作人员已经不存在！")).plainBox();
    dropRights(c, o.oldNumber);
    // A new number may carry rows a deleted operator left behind.
    if (o.number != o.oldNumber)
        dropRights(c, o.number);
    // The base is read after the drops, so rows just removed no longer raise it.
    writeRights(c, o, largestXuhao(c));
    tx.commit();
}

void deleteOperator(data::Connection &c, const QString &number)
{
    c.exec(QStringLiteral("DELETE FROM 操作员 WHERE 操作员 = ?"), {number});
}

void checkPasswordChange(data::Connection &c, const PasswordChange &p)
{
    const QString stored = data::variantText(
        data::firstValue(c, QStringLiteral("SELECT 密码 FROM 操作员 WHERE 操作员 = ?"), {p.number})
            .value_or(QVariant()));
    if (!data::OperatorPasswordMatches(stored, p.oldPassword))
        throw Refusal(QStringLiteral("旧密码不正确！"), Field::OldPassword).captioned(kError);
    if (p.password != p.passwordAgain)
        throw Refusal(QStringLiteral("两次密码不一致！"), Field::Password).captioned(kError);
}

void changePassword(data::Connection &c, const PasswordChange &p)
{
    // One refusal stands for every failure of the update, whether it changed no row or the
    // database raised platform::Error.
    const auto failed = [] { return Refusal(QStringLiteral("修改失败！"), Field::OldPassword).captioned(kError); };
    try {
        data::Transaction tx(c);
        checkPasswordChange(c, p);
        if (c.exec(QStringLiteral("UPDATE 操作员 SET 密码 = ? WHERE 操作员 = ?"),
                   {data::HashOperatorPassword(p.password), p.number})
            != 1)
            throw failed();
        tx.commit();
    } catch (const platform::Error &) {
        throw failed();
    }
}

void storePasswordHash(data::Connection &c, const QString &number, const QString &hash)
{
    c.exec(QStringLiteral("UPDATE 操作员 SET 密码 = ? WHERE 操作员 = ?"), {hash, number});
}

} // namespace ledger
