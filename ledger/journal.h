#pragma once
#include <QString>
#include <optional>

namespace data {
class Connection;
}

namespace ledger {

// A points journal row (流水记录). The card type and member name are always
// written as text (empty, never NULL, when nothing is known); the optional
// columns are named only when set, so the others stay NULL as each save's own
// statement left them.
struct JournalRow {
    QString cardType = {};   // 会员卡类型
    QString memberName = {}; // 会员姓名
    QString card = {};       // 卡号
    QString document = {};   // 编号
    double points = 0;       // 增减积分
    QString reason = {};     // 增减原因
    QString date = {}, time = {}, operatorName = {};
    std::optional<QString> note = {};    // 备注
    std::optional<QString> goods = {};   // 商品
    std::optional<QString> gifts = {};   // 兑换礼品
    std::optional<double> cashBack = {}; // 返现金
};
void addJournal(data::Connection &c, const JournalRow &row);

// A stored-value swipe row (储值卡刷卡记录): money spent from a card's balance.
struct SwipeRow {
    QString card, memberName, document, note;
    double amount = 0; // 总金额
    QString date, time, operatorName;
};
void addSwipe(data::Connection &c, const SwipeRow &row);

} // namespace ledger
