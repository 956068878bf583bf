/*
 * Decides whether a card operation may go on: it reads the card type's flags, and only for a type
 * that asks for a password does it prompt and compare.
 */
#include "members/cardpasswordcheck.h"

#include "data/dm1frm.h"
#include "members/mimafrm.h"
#include "platform/modal.h"

bool cardPasswordAccepted(const QString &cardTypeName, const QString &cardNo)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 储值, 需要密码 FROM 卡类别 WHERE 卡类别 = ?"));
    q->addBindValue(cardTypeName);
    q->open();
    // With no type row the result is false, so nothing is asked.
    const bool asks = !q->eof() && q->yesNo(QStringLiteral("储值")) && q->yesNo(QStringLiteral("需要密码"));
    q->close();
    if (!asks)
        return true;
    platform::runModal(mima);
    // The stored password is read through a second shared query, ADO123, once the prompt has
    // closed.
    data::SharedQuery *p = DM1->ADO123;
    p->setSql(QStringLiteral("SELECT 储值卡密码 FROM 会员卡信息 WHERE 卡号 = ?"));
    p->addBindValue(cardNo);
    p->open();
    const QString stored = p->text(QStringLiteral("储值卡密码"));
    p->close();
    return stored == mima->EnteredPassword();
}
