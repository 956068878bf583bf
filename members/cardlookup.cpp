#include "members/cardlookup.h"

#include "data/dm1frm.h"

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
    return anyRow(QStringLiteral("SELECT 1 FROM 换卡记录 WHERE 旧卡号 = ? LIMIT 1"), cardNo);
}

bool memberExists(const QString &cardNo)
{
    return anyRow(QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ? LIMIT 1"), cardNo);
}
