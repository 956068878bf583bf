/*
 * Checks and records gift stock-ins in the 礼品 table and removes every stock row of one item. Each
 * write runs in its own transaction, and a Refusal stops it when the entry is incomplete or
 * nothing is left to delete.
 */
#include "ledger/giftstock.h"

#include "data/connection.h"
#include "data/values.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"

namespace ledger {

void checkGiftStockIn(const GiftStockIn &in)
{
    if (in.quantity.isEmpty() || in.unit.isEmpty() || in.name.isEmpty())
        throw Refusal(QStringLiteral("请将信息填写完整！"), Field::Name);
    // The converted value is discarded: the call is made only so that a quantity that is not a
    // number raises before any write.
    data::toNumber(in.quantity);
}

void recordGiftStockIn(data::Connection &c, const GiftStockIn &in)
{
    checkGiftStockIn(in);
    const double quantity = data::toNumber(in.quantity);
    data::Transaction t(c);
    insertRow(c, QStringLiteral("礼品"),
              {{QStringLiteral("礼品名称"), in.name},
               {QStringLiteral("单位"), in.unit},
               {QStringLiteral("数量"), quantity},
               {QStringLiteral("备注"), in.note},
               {QStringLiteral("日期"), data::dateText(in.date)}});
    t.commit();
}

int deleteGiftStock(data::Connection &c, const QString &name, const QString &unit)
{
    data::Transaction t(c);
    // IS rather than = lets a null name or unit match rows whose column is NULL; when no row
    // matches, the refusal is thrown before commit.
    const int removed = c.exec(QStringLiteral("DELETE FROM 礼品 WHERE 礼品名称 IS ? AND 单位 IS ?"), {name, unit});
    if (removed <= 0)
        throw Refusal(QStringLiteral("删除失败！该礼品已不在库存中！"));
    t.commit();
    return removed;
}

} // namespace ledger
