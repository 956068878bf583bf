#pragma once
#include "ledger/cardtype.h"

#include <QString>
#include <optional>
#include <vector>

namespace data {
class Connection;
class Row;
}

namespace ledger {

// One goods line of a sale as the window shows it (the texts of its cells).
struct SaleLine {
    QString category, code, name, unit;
    QString quantity;
    QString amount; // before the discount factor
};

// A sale on a card: what the operator entered and what the lookup found.
struct Sale {
    QString card;
    QString memberName;
    QString mobile;
    QString cardType;    // the type shown at the lookup
    QString introducer;  // the introducer's card number shown at the lookup
    QString factor = QStringLiteral("1"); // discount factor
    QString amount;      // amount due, as typed or computed
    QString points;      // points shown (empty reads as 0)
    QString note;
    bool storedValue = false; // paid from the card's balance, else cash
    std::vector<SaleLine> lines;
    // The card password typed at the prompt, for a stored-value payment on a
    // type that asks for it (asksCardPassword); none reads as the empty text.
    std::optional<QString> password;
    QString operatorName;
};

// The 系统设置 values a sale uses, read once per save.
struct SaleSettings {
    bool sendSms = false;  // 发送消费短信
    QString smsHead;       // 消费短信
    double contribution = 0; // 贡献, the introducer's share of the points
};
// From a row of 系统设置 holding those three columns (a 贡献 that is not a
// number raises data::DbError); an empty record gives the defaults.
SaleSettings saleSettingsOf(const data::Row &settingsRow);
SaleSettings readSaleSettings(data::Connection &c);

// What the checks found: the sale's card type, its settings and numbers.
struct SaleRules {
    CardType type;
    SaleSettings settings;
    double amount = 0;
    double factor = 1;
    double points = 0; // 0 for a type without points
};

// A line whose category and code are not both empty or both filled: Refusal
// naming that line (Field::Lines). The window asks it before it fills in the
// points box, then checkSale.
void checkLines(const Sale &sale);

// The checks made before anything is written, in the window's order: the
// goods lines, the numbers, a stored-value payment on a type without stored
// value. Reads the card type. Raises Refusal (or data::DbError for a text
// that is not a number). The window asks it before its card-password prompt.
SaleRules checkSale(data::Connection &c, const Sale &sale, const SaleSettings &settings);

// Records the sale in one transaction: the takings or the balance and its
// swipe row, the points and journal rows (with the introducer's share), the
// sales lines, the card-type walk and the SMS. Returns the document number.
// Under the write lock, on the settings and the card type as they stand then:
// checkSale, then a card gone since the lookup (the plain box of a failed
// save), a wrong card password ("储值卡密码不正确，无法使用！"), a balance below
// the amount due. A refusal writes nothing.
QString recordSale(data::Connection &c, const Sale &sale);

} // namespace ledger
