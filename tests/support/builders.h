#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace platform {
class DBGridEh;
}

// Test data builders: each names only the columns a test sets, so the others
// stay NULL (or their DEFAULT) exactly as an INSERT written by hand left them.
//
//   build::Member(u"8001"_s).name(u"张三"_s).type(u"普通卡"_s).points(80).balance(100).add();
namespace build {

class Row {
public:
    explicit Row(QString table) : m_table(std::move(table)) {}
    Row &set(const QString &column, const QVariant &value);
    // Inserts the row through the program's connection.
    void add() const;

private:
    QString m_table;
    std::vector<std::pair<QString, QVariant>> m_columns;
};

// A member card (会员卡信息).
class Member : public Row {
public:
    explicit Member(const QString &card) : Row(QStringLiteral("会员卡信息")) { set(QStringLiteral("卡号"), card); }
    Member &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    Member &type(const QString &v) { return col(QStringLiteral("会员卡类别"), v); }
    Member &points(double v) { return col(QStringLiteral("积分"), v); }
    Member &balance(double v) { return col(QStringLiteral("卡内金额"), v); }
    Member &introducer(const QString &v) { return col(QStringLiteral("介绍人卡号"), v); }
    Member &follows(bool v) { return col(QStringLiteral("变卡"), int(v)); }
    Member &mobile(const QString &v) { return col(QStringLiteral("移动电话"), v); }
    Member &password(const QString &v) { return col(QStringLiteral("储值卡密码"), v); }
    Member &lost(bool v = true) { return col(QStringLiteral("挂失标志"), int(v)); }
    Member &sex(const QString &v) { return col(QStringLiteral("性别"), v); }
    // Stored date texts (yyyy-MM-dd), or any text a test needs there.
    Member &birthday(const QString &v) { return col(QStringLiteral("会员生日"), v); }
    Member &joined(const QString &v) { return col(QStringLiteral("加入日期"), v); }
    Member &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A card type (卡类别).
class CardType : public Row {
public:
    explicit CardType(const QString &name) : Row(QStringLiteral("卡类别")) { set(QStringLiteral("卡类别"), name); }
    CardType &points(bool v) { return col(QStringLiteral("积分"), int(v)); }
    CardType &discount(bool v) { return col(QStringLiteral("打折"), int(v)); }
    CardType &stored(bool v) { return col(QStringLiteral("储值"), int(v)); }
    CardType &ratio(double v) { return col(QStringLiteral("积分比例"), v); }
    CardType &factor(double v) { return col(QStringLiteral("折扣率"), v); }
    CardType &password(bool v) { return col(QStringLiteral("需要密码"), int(v)); }
    // Points range; the upper bound defaults to lower + 99 as most tests use.
    CardType &range(double lower, double upper) { return col(QStringLiteral("积分区间下"), lower).col(QStringLiteral("积分区间上"), upper); }
    CardType &range(double lower) { return range(lower, lower + 99); }
    CardType &gifts(bool v) { return col(QStringLiteral("允许兑换礼品"), int(v)); }
    CardType &cashBack(bool v) { return col(QStringLiteral("允许返现金"), int(v)); }
    CardType &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A loss report (挂失记录), open until cancelled().
class LossReport : public Row {
public:
    explicit LossReport(const QString &card) : Row(QStringLiteral("挂失记录")) { set(QStringLiteral("卡号"), card); }
    LossReport &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    LossReport &reported(const QString &date, const QString &time = {}, const QString &by = {})
    {
        col(QStringLiteral("挂失日期"), date);
        if (!time.isNull())
            col(QStringLiteral("挂失时间"), time);
        return by.isNull() ? *this : col(QStringLiteral("挂失经手人"), by);
    }
    LossReport &cancelled(const QString &date, const QString &time, const QString &by)
    {
        return col(QStringLiteral("取消挂失日期"), date).col(QStringLiteral("取消挂失时间"), time).col(QStringLiteral("取消挂失经手人"), by);
    }
    LossReport &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A card replacement (换卡记录): the old number is retired.
class Replacement : public Row {
public:
    Replacement(const QString &oldCard, const QString &newCard) : Row(QStringLiteral("换卡记录"))
    {
        set(QStringLiteral("旧卡号"), oldCard);
        set(QStringLiteral("新卡号"), newCard);
    }
    Replacement &name(const QString &v) { return col(QStringLiteral("会员姓名"), v); }
    Replacement &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A referral link (团队): the introducer's card and a member of the team.
class Team : public Row {
public:
    Team(const QString &introducer, const QString &member) : Row(QStringLiteral("团队"))
    {
        set(QStringLiteral("卡号"), introducer);
        set(QStringLiteral("团队成员卡号"), member);
    }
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
    explicit Goods(const QString &code) : Row(QStringLiteral("商品档案")) { set(QStringLiteral("商品编号"), code); }
    Goods &name(const QString &v) { return col(QStringLiteral("商品名称"), v); }
    Goods &initials(const QString &v) { return col(QStringLiteral("拼音编码"), v); }
    Goods &unit(const QString &v) { return col(QStringLiteral("单位"), v); }
    Goods &category(const QString &v) { return col(QStringLiteral("所属类别"), v); }
    Goods &price(double v) { return col(QStringLiteral("预设单价"), v); }
    Goods &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

// A gift stock movement (礼品): stock taken in, or given out when negative.
class Gift : public Row {
public:
    Gift(const QString &name, const QString &unit, double quantity) : Row(QStringLiteral("礼品"))
    {
        set(QStringLiteral("礼品名称"), name);
        set(QStringLiteral("单位"), unit);
        set(QStringLiteral("数量"), quantity);
    }
    Gift &col(const QString &column, const QVariant &v)
    {
        set(column, v);
        return *this;
    }
};

} // namespace build

// Every row a grid shows, as the texts of its cells (fetches the whole result).
QList<QStringList> shownRows(platform::DBGridEh *grid);
