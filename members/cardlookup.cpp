#include "members/cardlookup.h"

#include "data/dm1frm.h"
#include "data/values.h"

namespace {
bool anyRow(const QString &sql, const QString &value)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(sql);
    q->addBindValue(value);
    q->open();
    const bool found = !q->eof();
    q->close();
    return found;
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
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(sql);
    q->addBindValue(value);
    q->open();
    const QString text = q->eof() ? QString() : data::variantText(q->valueAt(0, 0));
    q->close();
    return text;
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
