#pragma once
#include <QString>

namespace data {
class Connection;
}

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
    qint64 rowId = 0;      // the edit: the record the dialog was opened on
};

// Every box filled ("信息不完整，不能保存！"), then a price that is a number
// (data::DbError when it is not).
void checkGoods(const GoodsEntry &g);

// Adds the article after checkGoods, with the pinyin code of its name
// (拼音编码) that the sale's goods picker searches by.
void addGoods(data::Connection &c, const GoodsEntry &g);
// Rewrites the record `rowId` after checkGoods: several records may share a
// goods number. A record deleted meanwhile is refused (the plain box of a
// failed save).
void editGoods(data::Connection &c, const GoodsEntry &g);
// Deletes the record picked, not every record that shares its goods number;
// one deleted meanwhile is refused as above.
void deleteGoods(data::Connection &c, qint64 rowId);

} // namespace ledger
