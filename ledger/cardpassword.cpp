/*
 * Card-password rules: whether a type asks for the password, the check of an entered password, and
 * the member's change, whose checks run again inside the write transaction.
 */
#include "ledger/cardpassword.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cards.h"
#include "ledger/cardtype.h"
#include "ledger/refusal.h"

namespace ledger {

namespace {
const QString kError = QStringLiteral("错误");

Refusal cardGone() { return noSuchCardAscii(Field::Card); }

QString storedPassword(data::Connection &c, const QString &card)
{
    // A card without a row gives a null QVariant here, read as text just as a null password is.
    return data::variantText(
        data::firstValue(c, QStringLiteral("SELECT 储值卡密码 FROM 会员卡信息 WHERE 卡号 = ?"), {card})
            .value_or(QVariant()));
}
} // namespace

// A type no row holds has found false, so it asks nothing.
bool asksCardPassword(const CardType &type) { return type.found && type.storedValue && type.needsPassword; }

bool asksCardPassword(data::Connection &c, const QString &typeName)
{
    return asksCardPassword(readCardType(c, typeName));
}

void checkCardPassword(const CardType &type, const QString &stored, const QString &entered, const QString &wrong)
{
    if (asksCardPassword(type) && stored != entered)
        throw Refusal(wrong, Field::CardPassword);
}

void checkCardPassword(data::Connection &c, const QString &card, const QString &typeName, const QString &entered,
                       const QString &wrong)
{
    const CardType type = readCardType(c, typeName);
    // The stored password is read only when the type asks for it.
    if (asksCardPassword(type))
        checkCardPassword(type, storedPassword(c, card), entered, wrong);
}

void checkCardPasswordChange(data::Connection &c, const CardPasswordChange &p)
{
    if (p.typed.isEmpty())
        throw Refusal(QStringLiteral("请将信息填写完整！")).captioned(kError);
    if (p.card.isEmpty() || cardRetired(c, p.card) || !cardHeld(c, p.card))
        throw cardGone();
    if (storedPassword(c, p.card) != p.oldPassword)
        throw Refusal(QStringLiteral("旧密码不正确！"), Field::OldPassword).captioned(kError);
    if (p.password != p.passwordAgain)
        throw Refusal(QStringLiteral("两次密码不一致！"), Field::Password).captioned(kError);
}

void changeCardPassword(data::Connection &c, const CardPasswordChange &p)
{
    data::Transaction tx(c);
    // Checked under the write lock, so a card renumbered or a password changed since the window's
    // check is caught.
    checkCardPasswordChange(c, p);
    // passwordAgain equals password once the check has passed; no row updated means the card went,
    // and the refusal leaves before commit.
    if (c.exec(QStringLiteral("UPDATE 会员卡信息 SET 储值卡密码 = ? WHERE 卡号 = ?"), {p.passwordAgain, p.card}) != 1)
        throw cardGone();
    tx.commit();
}

} // namespace ledger
