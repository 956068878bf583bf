/*
 * Checks goods entries and adds, rewrites or deletes 商品档案 records. Add and edit recompute 拼音编码
 * from the name each time, so the picker's search follows a rename. Edit and delete address a
 * single record by its rowid, not by goods number.
 */
#include "ledger/goods.h"

#include "data/connection.h"
#include "data/values.h"
#include "ledger/pinyin.h"
#include "ledger/refusal.h"

namespace ledger {

void checkGoods(const GoodsEntry &g)
{
    if (g.category.isEmpty() || g.code.isEmpty() || g.name.isEmpty() || g.unit.isEmpty() || g.price.isEmpty())
        throw Refusal(QStringLiteral("信息不完整，不能保存！"));
    // The result is ignored: this only raises when the price text is not a number, before any
    // transaction opens.
    data::toNumber(g.price);
}

void addGoods(data::Connection &c, const GoodsEntry &g)
{
    checkGoods(g);
    data::Transaction tx(c);
    c.exec(QStringLiteral("INSERT INTO 商品档案 (商品编号, 商品名称, 拼音编码, 单位, 所属类别, 预设单价) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
           {g.code, g.name, goodsPinyinCode(g.name), g.unit, g.category, data::toNumber(g.price)});
    tx.commit();
}

void editGoods(data::Connection &c, const GoodsEntry &g)
{
    checkGoods(g);
    data::Transaction tx(c);
    const int changed = c.exec(QStringLiteral("UPDATE 商品档案 SET 商品编号 = ?, 商品名称 = ?, 拼音编码 = ?, 单位 = ?, "
                                              "所属类别 = ?, 预设单价 = ? WHERE rowid = ?"),
                               {g.code, g.name, goodsPinyinCode(g.name), g.unit, g.category,
                                data::toNumber(g.price), g.rowId});
    // A count of 0 means the record was removed meanwhile; the throw leaves before commit, so
    // nothing is saved.
    if (changed != 1)
        throw Refusal(QStringLiteral("该商品档案已不存在，不能保存！")).plainBox();
    tx.commit();
}

void deleteGoods(data::Connection &c, qint64 rowId)
{
    // Unlike the edit, no transaction is opened here, and a vanished record is reported in the
    // program box rather than the plain box.
    if (c.exec(QStringLiteral("DELETE FROM 商品档案 WHERE rowid = ?"), {rowId}) != 1)
        throw Refusal(QStringLiteral("该商品档案已不存在！")).programBox();
}

} // namespace ledger
