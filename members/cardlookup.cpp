#include "members/cardlookup.h"

#include "data/dm1frm.h"
#include "data/values.h"
#include "ledger/select.h"

namespace {
// Straight from the connection's statement cache: the sale's lookup runs
// these on every card read.
bool anyRow(const QString &sql, const QString &value)
{
    return ledger::firstRow(*DM1->ADOConnection1, sql, {value}, 1).has_value();
}
} // namespace

bool IsCardReplaced(const QString &cardNo)
{
    // An empty box is no card: a replacement row with an empty 旧卡号 retires nothing.
    if (cardNo.isEmpty())
        return false;
    return anyRow(QStringLiteral("SELECT 1 FROM 换卡记录 WHERE 旧卡号 = ? LIMIT 1"), cardNo);
}

bool memberExists(const QString &cardNo)
{
    return anyRow(QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ? LIMIT 1"), cardNo);
}

namespace {
QString firstValue(const QString &sql, const QString &value)
{
    const auto row = ledger::firstRow(*DM1->ADOConnection1, sql, {value}, 1);
    return row ? data::variantText(row->front()) : QString();
}
} // namespace

QString purchaseCountText(const QString &cardNo)
{
    return firstValue(QStringLiteral("SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = ? AND 增减原因 = '购物消费'"), cardNo);
}

QString totalSpentText(const QString &cardNo)
{
    const QString spent = firstValue(QStringLiteral("SELECT SUM(消费金额) FROM 消费记录 WHERE 卡号 = ?"), cardNo);
    return spent.isEmpty() ? QStringLiteral("0") : spent;
}
