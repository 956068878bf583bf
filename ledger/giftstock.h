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

// Records one stock row (礼品). Refuses a missing name, unit or quantity
// ("请将信息填写完整！"); a quantity that is not a number raises data::DbError.
void recordGiftStockIn(data::Connection &c, const GiftStockIn &in);

} // namespace ledger
