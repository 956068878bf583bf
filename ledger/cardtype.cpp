/*
 * Card-type rules: reading a type's flags and numbers, choosing the type whose lower points bound
 * a balance reaches, moving a card that follows its points, and checking and writing a type from
 * the new-type window or the edit dialog. Both forms share checkCardType and fillUnused, which
 * differ only where Form says; add and edit run the checks inside their transaction and write the
 * eleven values in one column order.
 */
#include "ledger/cardtype.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/refusal.h"

namespace ledger {

CardType readCardType(data::Connection &c, const QString &name)
{
    CardType t;
    const auto row = data::firstRow(c,
                              QStringLiteral("SELECT 积分, 打折, 储值, 需要密码, 允许兑换礼品, 允许返现金, 积分比例, 折扣率 "
                                             "FROM 卡类别 WHERE 卡类别 = ?"),
                              {name}, 8);
    if (!row)
        return t;
    const std::vector<QVariant> &r = *row;
    t.found = true;
    t.points = data::variantYesNo(r[0]);
    t.discount = data::variantYesNo(r[1]);
    t.storedValue = data::variantYesNo(r[2]);
    t.needsPassword = data::variantYesNo(r[3]);
    t.gifts = data::variantYesNo(r[4]);
    t.cashBack = data::variantYesNo(r[5]);
    t.ratio = data::variantNumber(r[6]);
    t.factor = data::variantNumber(r[7]);
    return t;
}

std::vector<TypeBound> readTypeBounds(data::Connection &c)
{
    std::vector<TypeBound> bounds;
    for (const data::Row &r : data::selectRows(c, QStringLiteral("SELECT 卡类别, 积分区间下 FROM 卡类别")))
        bounds.push_back({r.text(QStringLiteral("卡类别")), r.number(QStringLiteral("积分区间下"))});
    return bounds;
}

QString typeForPoints(const std::vector<TypeBound> &bounds, double points)
{
    // Two types with the same lower bound: the one whose name sorts first
    // (binary order) wins, so the outcome never depends on the order the
    // database happens to return them in. An empty bound counts as 0.
    QString chosen;
    double chosenLower = 0;
    bool any = false;
    for (const TypeBound &b : bounds) {
        if (b.lower > points)
            continue;
        // The highest bound not above the points wins. Example: bounds A 0, B 100, C 500 and 250
        // points: C is skipped, B replaces A as 100 > 0, result B.
        if (!any || b.lower > chosenLower || (b.lower == chosenLower && b.name < chosen)) {
            chosen = b.name;
            chosenLower = b.lower;
            any = true;
        }
    }
    // No reachable bound gives a null text, and followPoints then keeps the card's type.
    return chosen;
}

QString typeForPoints(data::Connection &c, double points) { return typeForPoints(readTypeBounds(c), points); }

void followPoints(data::Connection &c, const QString &card)
{
    const auto rows = data::selectRows(c, QStringLiteral("SELECT 积分, 变卡 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
    // A card with no row, or whose 变卡 flag is not set, keeps its type.
    if (rows.empty() || !rows.front().yesNo(QStringLiteral("变卡")))
        return;
    const QString type = typeForPoints(c, rows.front().number(QStringLiteral("积分")));
    if (!type.isEmpty())
        c.exec(QStringLiteral("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?"), {type, card});
}

namespace {

enum class Form { Window, EditDialog };

void checkCardType(const CardTypeEntry &t, Form form)
{
    if (t.name.isEmpty())
        throw Refusal(QStringLiteral("会员卡类别名称不能为空！"), Field::Name);
    if (!t.points && !t.discount && !t.storedValue)
        throw Refusal(QStringLiteral("至少要选择一种会员卡功能，请根据自己的实际需求选择会员卡的功能！"),
                      Field::Functions);
    if (t.points) {
        // Only the text "0": "0.0" passes.
        if (form == Form::EditDialog && (t.ratio.isEmpty() || t.ratio == u"0"))
            throw Refusal(QStringLiteral("请正确填写本类会员卡消费多少元积1分！"), Field::Ratio);
        // Only the window reaches here with an empty ratio; the edit dialog refused it above with
        // its own text.
        if (t.ratio.isEmpty())
            throw Refusal(QStringLiteral("请填写本类会员卡消费多少元积1分！"), Field::Ratio);
        if (t.ratio == u"0")
            throw Refusal(QStringLiteral("请不要填写消费0元积1分！"), Field::Ratio).emptying();
        if (t.upper.isEmpty() || t.lower.isEmpty())
            throw Refusal(QStringLiteral("请填写本类会员卡积分区间！"), Field::Band);
    }
    if (t.discount) {
        if (t.factor.isEmpty())
            throw Refusal(QStringLiteral("请填写本类会员卡的折扣率！"), Field::Factor);
        const double factor = data::toNumber(t.factor);
        // The factor must lie in (0, 1]: "0.85" and "1" pass, "0" and "1.2" are refused; the
        // negated test also refuses a NaN.
        if (!(factor > 0) || factor > 1)
            throw Refusal(QStringLiteral("折扣率填写错误，请填写大于0、小于或等于1的数字！"), Field::Factor);
    }
}

// What a type stores for the functions it does not have.
void fillUnused(CardTypeEntry &t, Form form)
{
    // Unused points store "0" as ratio and both bounds, unused discount a factor of "1" from the
    // window or "0" from the edit dialog.
    if (!t.points)
        t.ratio = t.lower = t.upper = QStringLiteral("0");
    if (!t.discount)
        t.factor = form == Form::Window ? QStringLiteral("1") : QStringLiteral("0");
}

// The eleven values in the order both statements name them. Numbers are
// read strictly: SQLite would store any text in a REAL column.
QVariantList values(const CardTypeEntry &t)
{
    // Booleans go in as 0 or 1; the order must match the INSERT's columns and the UPDATE's SET
    // list, which appends the old name for its WHERE.
    return {t.name, int(t.points), int(t.discount), int(t.storedValue), data::toNumber(t.ratio),
            data::toNumber(t.factor), int(t.needsPassword), data::toNumber(t.lower), data::toNumber(t.upper),
            int(t.gifts), int(t.cashBack)};
}

} // namespace

void checkNewCardType(CardTypeEntry &t)
{
    checkCardType(t, Form::Window);
    // Filled after the check, so the checks see the entry as typed; t is changed in place for the
    // caller.
    fillUnused(t, Form::Window);
}

void addCardType(data::Connection &c, CardTypeEntry &t)
{
    data::Transaction tx(c);
    checkNewCardType(t);
    c.exec(QStringLiteral("INSERT INTO 卡类别 (卡类别, 积分, 打折, 储值, 积分比例, 折扣率, 需要密码, 积分区间下, "
                          "积分区间上, 允许兑换礼品, 允许返现金) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           values(t));
    tx.commit();
}

void checkCardTypeEdit(CardTypeEntry &t)
{
    checkCardType(t, Form::EditDialog);
    fillUnused(t, Form::EditDialog);
}

void editCardType(data::Connection &c, CardTypeEntry &t)
{
    data::Transaction tx(c);
    checkCardTypeEdit(t);
    // The WHERE names oldName, so the update can rename the type.
    const int changed =
        c.exec(QStringLiteral("UPDATE 卡类别 SET 卡类别 = ?, 积分 = ?, 打折 = ?, 储值 = ?, 积分比例 = ?, 折扣率 = ?, "
                              "需要密码 = ?, 积分区间下 = ?, 积分区间上 = ?, 允许兑换礼品 = ?, 允许返现金 = ? "
                              "WHERE 卡类别 = ?"),
               values(t) << t.oldName);
    // The type was deleted meanwhile: nothing changed, and that is no success.
    if (changed != 1)
        throw Refusal(QStringLiteral("此卡类型已经不存在！")).plainBox();
    tx.commit();
}

void deleteCardType(data::Connection &c, const QString &name)
{
    // One statement, no transaction: a count other than 1 is refused as gone, in the program box.
    if (c.exec(QStringLiteral("DELETE FROM 卡类别 WHERE 卡类别 = ?"), {name}) != 1)
        throw Refusal(QStringLiteral("此卡类型已经不存在！")).programBox();
}

void checkCardTypeNameFree(data::Connection &c, const QString &name, const QString &own)
{
    // A null own means a new type, so any row with the name counts; otherwise the row still called
    // own is excluded, and keeping the name passes. Example: editing 金卡 unchanged finds only its
    // own row.
    const bool taken =
        own.isNull() ? data::anyRow(c, QStringLiteral("SELECT 1 FROM 卡类别 WHERE 卡类别 = ?"), {name})
                     : data::anyRow(c, QStringLiteral("SELECT 1 FROM 卡类别 WHERE 卡类别 = ? AND 卡类别 <> ?"),
                                    {name, own});
    if (taken)
        throw Refusal(QStringLiteral("此卡类型已经存在！"), Field::Name).emptying();
}

} // namespace ledger
