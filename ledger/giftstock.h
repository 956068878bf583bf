#pragma once
#include <QDate>
#include <QString>

namespace data {
class Connection;
}

namespace ledger {

// Gifts taken into stock.
struct GiftStockIn {
    QString name, unit;
    QString quantity;
    QString note;
    QDate date;
};

// A missing name, unit or quantity ("请将信息填写完整！", Field::Name); a
// quantity that is not a number raises data::DbError. The window asks its
// question first, then saves.
void checkGiftStockIn(const GiftStockIn &in);
// Records one stock row (礼品) after checkGiftStockIn.
void recordGiftStockIn(data::Connection &c, const GiftStockIn &in);

// Removes every stock row of the item, stock-ins and redemptions alike; the
// gift-use records stay. A null name or unit matches the rows that have none.
// Returns the rows removed; an item another window removed first is refused
// ("删除失败！该礼品已不在库存中！").
int deleteGiftStock(data::Connection &c, const QString &name, const QString &unit);

} // namespace ledger
