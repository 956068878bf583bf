#pragma once
#include <QString>

// The goods archive (商品档案) that sale lines are picked from.
namespace ledger {

// An article as the goods window and its edit dialog hold it; the price is
// the text as typed.
struct GoodsEntry {
    QString code = {};     // 商品编号
    QString name = {};     // 商品名称
    QString unit = {};     // 单位
    QString category = {}; // 所属类别
    QString price = {};    // 预设单价
};

// Every box filled ("信息不完整，不能保存！"), then a price that is a number
// (data::DbError when it is not).
void checkGoods(const GoodsEntry &g);

} // namespace ledger
