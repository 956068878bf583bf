#include "ledger/goods.h"

#include "data/values.h"
#include "ledger/refusal.h"

namespace ledger {

void checkGoods(const GoodsEntry &g)
{
    if (g.category.isEmpty() || g.code.isEmpty() || g.name.isEmpty() || g.unit.isEmpty() || g.price.isEmpty())
        throw Refusal(QStringLiteral("信息不完整，不能保存！"));
    data::toNumber(g.price);
}

} // namespace ledger
