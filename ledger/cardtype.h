#pragma once
#include <QString>
#include <vector>

namespace data {
class Connection;
}

namespace ledger {

// What a card type (卡类别) allows, as a save reads it.
struct CardType {
    bool found = false;
    bool points = false;       // 积分: earns points
    bool discount = false;     // 打折
    bool storedValue = false;  // 储值
    bool needsPassword = false; // 需要密码: stored-value payment asks the card password
    bool gifts = false;        // 允许兑换礼品
    bool cashBack = false;     // 允许返现金
    double ratio = 0;          // 积分比例: money per point
    double factor = 1;         // 折扣率
};

CardType readCardType(data::Connection &c, const QString &name);

// The type a card that follows its points (变卡) gets: the one with the highest
// lower bound (积分区间下) not above the points; the upper bound is not used.
// Empty when no type qualifies (the card then keeps its type).
QString typeForPoints(data::Connection &c, double points);

// The lower bounds of all types, for a save that walks more than one card.
struct TypeBound {
    QString name;
    double lower = 0;
};
std::vector<TypeBound> readTypeBounds(data::Connection &c);
QString typeForPoints(const std::vector<TypeBound> &bounds, double points);

// Gives a card whose 变卡 is set the type of its stored points; a card that
// does not follow its points, or a number no member holds, is left alone.
void followPoints(data::Connection &c, const QString &card);

// A card type as the card-type window or its edit dialog holds it; numbers
// are the texts as typed.
struct CardTypeEntry {
    QString name;
    bool points = false;      // the three functions: 积分
    bool discount = false;    // 打折
    bool storedValue = false; // 储值
    QString ratio;            // 积分比例: money per point
    QString lower, upper;     // 积分区间下, 积分区间上
    QString factor;           // 折扣率
    bool needsPassword = true;
    bool gifts = true, cashBack = true; // 允许兑换礼品, 允许返现金
    QString oldName;          // the edit: the type the dialog was opened on
};

// The checks of a new type, in the window's order: a name, one function at
// least; with points, a money per point (empty, or the text "0", which empties
// its box; "0.0" passes) and both bounds; with a discount, a factor above 0 and
// at most 1 (data::DbError when it is not a number). Once they pass, the
// values a type stores without points (0) or without a discount (1) are
// filled in, in `t`, so the window shows what is saved.
void checkNewCardType(CardTypeEntry &t);
// Adds the type after checkNewCardType, in one transaction. A name another
// type has is refused by the table's key (data::DbError), as a number that is
// not one is.
void addCardType(data::Connection &c, CardTypeEntry &t);

// The edit dialog's checks: those of a new type, except that an empty money
// per point and the text "0" get one message and the box keeps its text;
// without a discount the factor stored is 0.
void checkCardTypeEdit(CardTypeEntry &t);
// Updates the type named `oldName`, its name included, after checkCardTypeEdit.
// A type deleted meanwhile is refused (the plain box of a failed save). The
// members keep the type name they carry.
void editCardType(data::Connection &c, CardTypeEntry &t);

// Deletes the type; the members keep the type name they carry. A type deleted
// meanwhile is refused (the plain box of a failed save).
void deleteCardType(data::Connection &c, const QString &name);

// The name box's own check, as the focus leaves it in either window: a name
// another type has ("此卡类型已经存在！"); the box is emptied. The edit passes
// `own`, the name of the type it edits.
void checkCardTypeNameFree(data::Connection &c, const QString &name, const QString &own = QString());

} // namespace ledger
