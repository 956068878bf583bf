/*
 * Card lookups on the program's shared data module. The retirement check is delegated to the
 * ledger. openMemberRow leaves the shared ADOall query open on the member's row, for the caller to
 * read and then close. The two figures come from single-value reads through the statement cache.
 */
#include "members/cardlookup.h"

#include "data/dm1frm.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cards.h"

bool IsCardReplaced(const QString &cardNo) { return ledger::cardRetired(*DM1->ADOConnection1, cardNo); }

bool openMemberRow(const QString &cardNo)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(cardNo);
    q->open();
    // Left open on success: the caller reads the row from DM1->ADOall and closes it, and any other
    // use of that shared query in between replaces it.
    if (!q->eof())
        return true;
    q->close();
    return false;
}

namespace {
// Straight from the connection's statement cache: the sale's lookup runs
// these on every card read.
QString firstValue(const QString &sql, const QString &value)
{
    return data::variantText(data::firstValue(*DM1->ADOConnection1, sql, {value}).value_or(QVariant()));
}
} // namespace

QString purchaseCountText(const QString &cardNo)
{
    // COUNT always yields a row, so a card with no purchases shows "0".
    return firstValue(QStringLiteral("SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = ? AND 增减原因 = '购物消费'"), cardNo);
}

QString totalSpentText(const QString &cardNo)
{
    const QString spent = firstValue(QStringLiteral("SELECT SUM(消费金额) FROM 消费记录 WHERE 卡号 = ?"), cardNo);
    // SUM over no rows yields NULL, which reads as empty text and is shown as "0".
    return spent.isEmpty() ? QStringLiteral("0") : spent;
}
