/*
 * Test rows for the program's tables are built by naming a table, collecting column and value
 * pairs, and inserting them with add(). Row holds the table name and the pairs in the order they
 * were set. Each subclass fixes its table and sets the row's identifying columns in its
 * constructor, then offers one setter per column. Every setter returns the subclass itself, so a
 * chain of setters can end in add(). RowOf gives the later builders a single col() that returns
 * the derived type, where the earlier builders each write their own copy.
 */
#pragma once
#include "tests/support/workbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

// Test data builders: each names only the columns a test sets, so the others
// stay NULL (or their DEFAULT) exactly as an INSERT written by hand left them.
//
//   build::Member(u"8001"_s).name(u"张三"_s).type(u"普通卡"_s).points(80).balance(100).add();
namespace build {

// Only the columns passed to set() go into the row. Every other column is left to the database.
class Row {
public:
    // The table name is fixed at construction. Each subclass passes its own name here.
    explicit Row(QString table) : m_table(std::move(table)) {}
    // This returns Row&, not the derived type. That is why each subclass wraps it in a col() that
    // returns the subclass, so later setters can still be chained.
    Row &set(const QString &column, const QVariant &value);
    // Inserts the row through the program's connection.
    void add() const;

private:
    // The name of the table the row goes into.
    QString m_table;
    // The column and value pairs, kept in the order they were set.
    std::vector<std::pair<QString, QVariant>> m_columns;
};

// A member card (会员卡信息).
class Member : public Row {
public:
    // The card number is the only column every Member row carries. Every other column is set only
    // by the setters below.
    explicit Member(const QString &card) : Row(QStringLiteral("会员卡信息")) { set(QStringLiteral("卡号"), card); }
    Member &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    Member &type(const QString &v) { return col(QStringLiteral("会员卡类别"), v); }
    // Points are stored as a double, so fractional points such as 80.5 can be arranged.
    Member &points(double v) { return col(QStringLiteral("积分"), v); }
    Member &balance(double v) { return col(QStringLiteral("卡内金额"), v); }
    Member &introducer(const QString &v) { return col(QStringLiteral("介绍人卡号"), v); }
    // Flags are written as integers: true becomes 1 and false becomes 0. The other flag setters
    // follow the same rule.
    Member &follows(bool v) { return col(QStringLiteral("变卡"), int(v)); }
    Member &mobile(const QString &v) { return col(QStringLiteral("移动电话"), v); }
    Member &password(const QString &v) { return col(QStringLiteral("储值卡密码"), v); }
    // With no argument the card is marked lost, and lost(false) writes 0. Not calling lost()
    // leaves the column unset, which is not the same as writing 0.
    Member &lost(bool v = true) { return col(QStringLiteral("挂失标志"), int(v)); }
    Member &sex(const QString &v) { return col(QStringLiteral("性别"), v); }
    // Stored date texts (yyyy-MM-dd), or any text a test needs there.
    Member &birthday(const QString &v) { return col(QStringLiteral("会员生日"), v); }
    // A join date is text like any other column here, so the text is stored exactly as given.
    Member &joined(const QString &v) { return col(QStringLiteral("加入日期"), v); }
    // The birthday as the reminders match it (MM-dd).
    Member &birthdayMonthDay(const QString &v) { return col(QStringLiteral("生日"), v); }
    // This wraps Row::set so the chain keeps the Member type.
    Member &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A card type (卡类别).
class CardType : public Row {
public:
    // The table and its key column share the name 卡类别. The first argument names the table and the
    // second names the column.
    explicit CardType(const QString &name) : Row(QStringLiteral("卡类别")) { set(QStringLiteral("卡类别"), name); }
    CardType &points(bool v) { return col(QStringLiteral("积分"), int(v)); }
    CardType &discount(bool v) { return col(QStringLiteral("打折"), int(v)); }
    CardType &stored(bool v) { return col(QStringLiteral("储值"), int(v)); }
    // This stores the value as given, with no check on its range.
    CardType &ratio(double v) { return col(QStringLiteral("积分比例"), v); }
    CardType &factor(double v) { return col(QStringLiteral("折扣率"), v); }
    CardType &password(bool v) { return col(QStringLiteral("需要密码"), int(v)); }
    // Points range; the upper bound defaults to lower + 99 as most tests use.
    CardType &range(double lower, double upper) { return col(QStringLiteral("积分区间下"), lower).col(QStringLiteral("积分区间上"), upper); }
    // For example, range(100) sets the bounds 100 and 199.
    CardType &range(double lower) { return range(lower, lower + 99); }
    CardType &gifts(bool v) { return col(QStringLiteral("允许兑换礼品"), int(v)); }
    CardType &cashBack(bool v) { return col(QStringLiteral("允许返现金"), int(v)); }
    // This is the same wrapper as Member::col, returning CardType.
    CardType &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A loss report (挂失记录), open until cancelled().
class LossReport : public Row {
public:
    // Only the card number is set at construction. The report stays open until cancelled() sets
    // the cancel date.
    explicit LossReport(const QString &card) : Row(QStringLiteral("挂失记录")) { set(QStringLiteral("卡号"), card); }
    LossReport &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    // The time and the handler are optional. The default {} is a null QString, so those columns
    // stay unset. An empty but non-null string fails isNull() and is written as empty text.
    LossReport &reported(const QString &date, const QString &time = {}, const QString &by = {})
    {
        col(QStringLiteral("挂失日期"), date);
        if (!time.isNull())
            col(QStringLiteral("挂失时间"), time);
        // With no handler given, the builder is returned unchanged.
        return by.isNull() ? *this : col(QStringLiteral("挂失经手人"), by);
    }
    // This follows the same rules as reported(), but for the three cancel columns.
    LossReport &cancelled(const QString &date, const QString &time = {}, const QString &by = {})
    {
        col(QStringLiteral("取消挂失日期"), date);
        if (!time.isNull())
            col(QStringLiteral("取消挂失时间"), time);
        return by.isNull() ? *this : col(QStringLiteral("取消挂失经手人"), by);
    }
    // This is the same wrapper, returning LossReport.
    LossReport &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A card replacement (换卡记录): the old number is retired.
class Replacement : public Row {
public:
    // Both card numbers are required, so every replacement row names the retired card and its
    // successor.
    Replacement(const QString &oldCard, const QString &newCard) : Row(QStringLiteral("换卡记录"))
    {
        set(QStringLiteral("旧卡号"), oldCard);
        set(QStringLiteral("新卡号"), newCard);
    }
    Replacement &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    // This is the same wrapper, returning Replacement.
    Replacement &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A referral link (团队): the introducer's card and a member of the team.
class Team : public Row {
public:
    // The introducer comes first and the team member second. Swapping them would link the wrong
    // way.
    Team(const QString &introducer, const QString &member) : Row(QStringLiteral("团队"))
    {
        set(QStringLiteral("卡号"), introducer);
        set(QStringLiteral("团队成员卡号"), member);
    }
    // This calls set() directly and returns *this, so it needs no col().
    Team &names(const QString &introducer, const QString &member)
    {
        set(QStringLiteral("姓名"), introducer);
        set(QStringLiteral("团队成员姓名"), member);
        return *this;
    }
};

// A goods archive entry (商品档案).
class Goods : public Row {
public:
    // The goods code is the only column set at construction.
    explicit Goods(const QString &code) : Row(QStringLiteral("商品档案")) { set(QStringLiteral("商品编号"), code); }
    Goods &name(const QString &v) { return col(QStringLiteral("商品名称"), v); }
    Goods &initials(const QString &v) { return col(QStringLiteral("拼音编码"), v); }
    Goods &unit(const QString &v) { return col(QStringLiteral("单位"), v); }
    Goods &category(const QString &v) { return col(QStringLiteral("所属类别"), v); }
    // This is the preset unit price. A sale row's amount is set on its own and is not derived from
    // it.
    Goods &price(double v) { return col(QStringLiteral("预设单价"), v); }
    // This is the same wrapper, returning Goods.
    Goods &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A gift stock movement (礼品): stock taken in, or given out when negative.
class Gift : public Row {
public:
    // A positive quantity records stock taken in. A negative quantity, such as -2, records two
    // units given out.
    Gift(const QString &name, const QString &unit, double quantity) : Row(QStringLiteral("礼品"))
    {
        set(QStringLiteral("礼品名称"), name);
        set(QStringLiteral("单位"), unit);
        set(QStringLiteral("数量"), quantity);
    }
    // This is the same wrapper, returning Gift.
    Gift &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// The setters of the history rows below return the builder itself.
template <class Self>
class RowOf : public Row {
public:
    using Row::Row;
    // The static_cast is valid because each Self derives from RowOf<Self>. For example, Journal's
    // col() returns Journal&.
    Self &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        // This returns the derived builder so its own setters can follow in the chain.
        return static_cast<Self &>(*this);
    }
};

// A points journal line (流水记录).
class Journal : public RowOf<Journal> {
public:
    // No column is set at construction. A test sets each one it needs, such as the card through
    // card().
    Journal() : RowOf(QStringLiteral("流水记录")) {}
    Journal &doc(const QString &v) { return col(QStringLiteral("编号"), v); }
    Journal &card(const QString &v) { return col(QStringLiteral("卡号"), v); }
    Journal &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    Journal &cardType(const QString &v) { return col(QStringLiteral("会员卡类型"), v); }
    // This records the change in points, so a negative value records points taken off.
    Journal &points(double v) { return col(QStringLiteral("增减积分"), v); }
    Journal &reason(const QString &v) { return col(QStringLiteral("增减原因"), v); }
    Journal &gift(const QString &v) { return col(QStringLiteral("兑换礼品"), v); }
    Journal &cash(double v) { return col(QStringLiteral("返现金"), v); }
    Journal &date(const QString &v) { return col(QStringLiteral("日期"), v); }
    Journal &time(const QString &v) { return col(QStringLiteral("时间"), v); }
    Journal &by(const QString &v) { return col(QStringLiteral("经手人"), v); }
};

// A sale line (消费记录).
class Sale : public RowOf<Sale> {
public:
    // No column is set at construction. The sale's card, goods and amount are each set by the
    // setters below.
    Sale() : RowOf(QStringLiteral("消费记录")) {}
    Sale &doc(const QString &v) { return col(QStringLiteral("编号"), v); }
    Sale &card(const QString &v) { return col(QStringLiteral("卡号"), v); }
    Sale &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    Sale &cardType(const QString &v) { return col(QStringLiteral("会员卡类型"), v); }
    Sale &mobile(const QString &v) { return col(QStringLiteral("移动电话"), v); }
    Sale &goods(const QString &v) { return col(QStringLiteral("商品"), v); }
    Sale &unit(const QString &v) { return col(QStringLiteral("单位"), v); }
    Sale &quantity(double v) { return col(QStringLiteral("数量"), v); }
    Sale &amount(double v) { return col(QStringLiteral("消费金额"), v); }
    Sale &reason(const QString &v) { return col(QStringLiteral("增减原因"), v); }
    Sale &payment(const QString &v) { return col(QStringLiteral("付款方式"), v); }
    Sale &date(const QString &v) { return col(QStringLiteral("日期"), v); }
    Sale &time(const QString &v) { return col(QStringLiteral("时间"), v); }
};

// Money taken in or paid out (收款记录).
class Takings : public RowOf<Takings> {
public:
    // The amount is required and is set at construction. A negative amount can record money paid
    // out.
    explicit Takings(double amount) : RowOf(QStringLiteral("收款记录")) { set(QStringLiteral("金额"), amount); }
    Takings &kind(const QString &v) { return col(QStringLiteral("类别"), v); }
    Takings &date(const QString &v) { return col(QStringLiteral("日期"), v); }
    Takings &time(const QString &v) { return col(QStringLiteral("时间"), v); }
    Takings &by(const QString &v) { return col(QStringLiteral("经手人"), v); }
};

// A gift handed out on a redemption (礼品使用记录).
class GiftUse : public RowOf<GiftUse> {
public:
    GiftUse() : RowOf(QStringLiteral("礼品使用记录")) {}
    GiftUse &doc(const QString &v) { return col(QStringLiteral("单据号"), v); }
    GiftUse &card(const QString &v) { return col(QStringLiteral("卡号"), v); }
    GiftUse &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    // The name, unit and quantity are set together because a gift line needs all three.
    GiftUse &gift(const QString &v, const QString &unit, double quantity)
    {
        return col(QStringLiteral("礼品名称"), v).col(QStringLiteral("单位"), unit).col(QStringLiteral("数量"), quantity);
    }
    GiftUse &date(const QString &v) { return col(QStringLiteral("日期"), v); }
};

// A stored-value top-up (充值记录).
class Recharge : public RowOf<Recharge> {
public:
    // The card column here is 会员卡号, not the 卡号 the other tables use.
    explicit Recharge(const QString &card) : RowOf(QStringLiteral("充值记录")) { set(QStringLiteral("会员卡号"), card); }
    Recharge &name(const QString &v) { return col(QStringLiteral("姓名"), v); }
    Recharge &amount(double v) { return col(QStringLiteral("充值金额"), v); }
    // This is the amount actually received, set separately from the top-up amount.
    Recharge &paid(double v) { return col(QStringLiteral("实收金额"), v); }
    Recharge &date(const QString &v) { return col(QStringLiteral("日期"), v); }
    Recharge &time(const QString &v) { return col(QStringLiteral("时间"), v); }
};

// A payment from the stored value (储值卡刷卡记录).
class CardPayment : public RowOf<CardPayment> {
public:
    // The card is set at construction, and the amount is set through total().
    explicit CardPayment(const QString &card) : RowOf(QStringLiteral("储值卡刷卡记录")) { set(QStringLiteral("卡号"), card); }
    CardPayment &doc(const QString &v) { return col(QStringLiteral("编号"), v); }
    CardPayment &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    CardPayment &total(double v) { return col(QStringLiteral("总金额"), v); }
    CardPayment &date(const QString &v) { return col(QStringLiteral("日期"), v); }
    CardPayment &time(const QString &v) { return col(QStringLiteral("时间"), v); }
};

// A loss reported by telephone (口头挂失记录).
class VerbalLoss : public RowOf<VerbalLoss> {
public:
    // The card number is the only column this builder can set.
    explicit VerbalLoss(const QString &card) : RowOf(QStringLiteral("口头挂失记录")) { set(QStringLiteral("卡号"), card); }
};

// A message in the gateway's outbox (sms_send).
class SmsOut : public RowOf<SmsOut> {
public:
    // The mobile number is set at construction. The message, state and send columns are set only
    // through the setters below.
    explicit SmsOut(const QString &mobile) : RowOf(QStringLiteral("sms_send")) { set(QStringLiteral("mobile"), mobile); }
    SmsOut &msg(const QString &v) { return col(QStringLiteral("msg"), v); }
    SmsOut &state(const QString &v) { return col(QStringLiteral("state"), v); }
    // Text is stored here as given.
    SmsOut &sent(const QString &v) { return col(QStringLiteral("sendyorn"), v); }
    SmsOut &sentAt(const QString &v) { return col(QStringLiteral("sendtime"), v); }
};

// A message the gateway received (sms_accept).
class SmsIn : public RowOf<SmsIn> {
public:
    // The mobile number is the only column set at construction.
    explicit SmsIn(const QString &mobile) : RowOf(QStringLiteral("sms_accept")) { set(QStringLiteral("mobile"), mobile); }
    SmsIn &msg(const QString &v) { return col(QStringLiteral("msg"), v); }
    SmsIn &arrivedAt(const QString &v) { return col(QStringLiteral("arrivetime"), v); }
};

// An operator (操作员); the password is stored as its hash.
class Operator : public RowOf<Operator> {
public:
    // The table and its key column are both named 操作员.
    explicit Operator(const QString &no) : RowOf(QStringLiteral("操作员")) { set(QStringLiteral("操作员"), no); }
    Operator &name(const QString &v) { return col(QStringLiteral("姓名"), v); }
    // This stores the given text directly. Any hashing must be done by the test before it calls
    // this.
    Operator &passwordHash(const QString &v) { return col(QStringLiteral("密码"), v); }
};

// A right granted to an operator (权限清单), under its sequence number.
class Right : public RowOf<Right> {
public:
    // The sequence number, operator number and right are all required and are set at construction.
    Right(int seq, const QString &no, const QString &right) : RowOf(QStringLiteral("权限清单"))
    {
        set(QStringLiteral("xuhao"), seq);
        set(QStringLiteral("bianhao"), no);
        set(QStringLiteral("quanxianming"), right);
    }
};

// A cash-back ratio row (现金比例).
class CashRatio : public RowOf<CashRatio> {
public:
    // The table and its only set column share the name 现金比例.
    explicit CashRatio(double v) : RowOf(QStringLiteral("现金比例")) { set(QStringLiteral("现金比例"), v); }
};

} // namespace build
