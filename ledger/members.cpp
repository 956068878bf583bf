#include "ledger/members.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/values.h"
#include "data/select.h"
#include "ledger/cards.h"
#include "ledger/cardvalues.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"

namespace ledger {

namespace {
// 生日: month and day without leading zeros ("6-9").
QString monthDay(const QDate &birthday) { return birthday.toString(QStringLiteral("M-d")); }

// Whether a card type has this name; its 储值 flag into `storedValue`.
bool typeExists(data::Connection &c, const QString &type, bool *storedValue = nullptr)
{
    const auto v = data::firstValue(c, QStringLiteral("SELECT 储值 FROM 卡类别 WHERE 卡类别 = ?"), {type});
    if (storedValue)
        *storedValue = v && data::variantYesNo(*v);
    return v.has_value();
}
} // namespace

void checkNumberUnused(data::Connection &c, const QString &card)
{
    if (cardRetired(c, card))
        throw Refusal(QStringLiteral("此卡号已经被更换，不能使用！"));
    // One indexed probe per table; 换卡记录.旧卡号 is the retired case above.
    if (data::anyRow(c,
                 QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM 流水记录 WHERE 卡号 = ?1) "
                                "OR EXISTS (SELECT 1 FROM 消费记录 WHERE 卡号 = ?1) "
                                "OR EXISTS (SELECT 1 FROM 储值卡刷卡记录 WHERE 卡号 = ?1) "
                                "OR EXISTS (SELECT 1 FROM 充值记录 WHERE 会员卡号 = ?1) "
                                "OR EXISTS (SELECT 1 FROM 礼品使用记录 WHERE 卡号 = ?1) "
                                "OR EXISTS (SELECT 1 FROM 挂失记录 WHERE 卡号 = ?1) "
                                "OR EXISTS (SELECT 1 FROM 换卡记录 WHERE 新卡号 = ?1)"),
                 {card}))
        throw Refusal(QStringLiteral("此卡号下还有历史记录，不能使用！"));
}

NewMemberRefusal addNewMember(data::Connection &c, NewMember &m)
{
    m.card = m.card.trimmed();
    if (m.card.isEmpty())
        return NewMemberRefusal::NoCardNumber;
    if (m.type.isEmpty())
        return NewMemberRefusal::NoCardType;
    if (m.points.isEmpty())
        m.points = QStringLiteral("0");
    const QString introducer = m.introducer.trimmed();
    if (introducer == m.card)
        return NewMemberRefusal::IntroducerIsMember;
    bool storedValue = false;
    if (!typeExists(c, m.type, &storedValue))
        return NewMemberRefusal::UnknownCardType;
    if (!storedValue) {
        m.topUp = QStringLiteral("0");
        m.password.clear();
    }
    if (m.topUp.trimmed().isEmpty())
        m.topUp = QStringLiteral("0");
    if (m.received.trimmed().isEmpty())
        m.received = QStringLiteral("0");
    const bool topUp = m.topUp != u"0";

    const QString date = data::dateText(m.at.date());
    const QString time = data::timeText(m.at.time());
    // Typed numbers are read before anything is written.
    const double points = data::toNumber(m.points);
    const double amount = data::toNumber(m.topUp);
    const double received = topUp ? data::toNumber(m.received) : 0;

    data::Transaction tx(c);
    // The key refuses a number already held; say so plainly.
    if (cardHeld(c, m.card))
        throw data::DbError(QStringLiteral("该卡号已经存在！"));
    checkNumberUnused(c, m.card);
    if (topUp) {
        addTakings(c, received, date, time, QStringLiteral("充值"), m.operatorName);
        insertRow(c, QStringLiteral("充值记录"),
                  {{QStringLiteral("时间"), time},
                   {QStringLiteral("实收金额"), received},
                   {QStringLiteral("会员卡号"), m.card},
                   {QStringLiteral("姓名"), m.name},
                   {QStringLiteral("日期"), date},
                   {QStringLiteral("充值金额"), amount},
                   {QStringLiteral("经手人"), m.operatorName}});
    }
    insertRow(c, QStringLiteral("会员卡信息"),
              {{QStringLiteral("照片"), m.photo},
               {QStringLiteral("备注"), m.notes},
               {QStringLiteral("卡号"), m.card},
               {QStringLiteral("会员卡类别"), m.type},
               {QStringLiteral("会员姓名"), m.name},
               {QStringLiteral("积分"), points},
               {QStringLiteral("性别"), m.sex},
               {QStringLiteral("证件类型"), m.idType},
               {QStringLiteral("证件号码"), m.idNumber},
               {QStringLiteral("会员生日"), data::dateText(m.birthday)},
               {QStringLiteral("单位职业"), m.occupation},
               {QStringLiteral("地址"), m.address},
               {QStringLiteral("固定电话"), m.phone},
               {QStringLiteral("移动电话"), m.mobile},
               {QStringLiteral("电子邮件"), m.email},
               {QStringLiteral("介绍人卡号"), introducer},
               {QStringLiteral("介绍人姓名"), m.introducerName},
               {QStringLiteral("加入日期"), data::dateText(m.joined)},
               {QStringLiteral("变卡"), m.followsPoints ? 1 : 0},
               {QStringLiteral("卡内金额"), amount},
               {QStringLiteral("储值卡密码"), m.password},
               {QStringLiteral("生日"), monthDay(m.birthday)}});
    if (!introducer.isEmpty()) {
        QString introducerName = data::variantText(
            data::firstValue(c, QStringLiteral("SELECT 会员姓名 FROM 会员卡信息 WHERE 卡号 = ?"), {introducer})
                .value_or(QVariant()));
        // No member holds the number: the empty name, not NULL.
        if (introducerName.isNull())
            introducerName = QStringLiteral("");
        insertRow(c, QStringLiteral("团队"),
                  {{QStringLiteral("卡号"), introducer},
                   {QStringLiteral("姓名"), introducerName},
                   {QStringLiteral("团队成员卡号"), m.card},
                   {QStringLiteral("团队成员姓名"), m.name}});
        const double reward =
            data::toNumber(data::variantText(data::firstValue(c, QStringLiteral("SELECT 奖励 FROM 系统设置"))
                                                 .value_or(QVariant())));
        // An introducer number that no member holds changes no points.
        addToCard(c, CardValue::Points, introducer, reward);
        insertRow(c, QStringLiteral("流水记录"),
                  {{QStringLiteral("卡号"), introducer},
                   {QStringLiteral("增减积分"), reward},
                   {QStringLiteral("增减原因"), QStringLiteral("介绍会员")},
                   {QStringLiteral("日期"), date},
                   {QStringLiteral("时间"), time},
                   {QStringLiteral("经手人"), m.operatorName}});
    }
    tx.commit();
    return NewMemberRefusal::None;
}

MemberEditRefusal editMember(data::Connection &c, const MemberEdit &m)
{
    const QString card = m.card.trimmed();
    if (card.isEmpty())
        return MemberEditRefusal::NoCardNumber;
    if (m.type.isEmpty())
        return MemberEditRefusal::NoCardType;
    if (!typeExists(c, m.type))
        return MemberEditRefusal::UnknownCardType;

    data::Transaction tx(c);
    // Another member's number would be refused by the key; say so plainly.
    if (card != m.oldCard) {
        if (cardHeld(c, card))
            throw data::DbError(QStringLiteral("该卡号已经存在！"));
        checkNumberUnused(c, card);
    }
    const int changed =
        c.exec(QStringLiteral("UPDATE 会员卡信息 SET 照片 = ?, 卡号 = ?, 会员卡类别 = ?, 会员姓名 = ?, 性别 = ?, "
                              "证件类型 = ?, 证件号码 = ?, 会员生日 = ?, 单位职业 = ?, 地址 = ?, 固定电话 = ?, "
                              "移动电话 = ?, 电子邮件 = ?, 加入日期 = ?, 变卡 = ?, 生日 = ?, 备注 = ? WHERE 卡号 = ?"),
               {m.photo.trimmed(), card, m.type, m.name, m.sex, m.idType, m.idNumber, data::dateText(m.birthday),
                m.occupation, m.address, m.phone, m.mobile, m.email, data::dateText(m.joined),
                m.followsPoints ? 1 : 0, monthDay(m.birthday), m.notes, m.oldCard});
    // The member was deleted or renumbered since the hub showed it.
    if (changed != 1)
        throw data::DbError(QStringLiteral("此卡号不存在！"));
    tx.commit();
    return MemberEditRefusal::None;
}

void deleteMember(data::Connection &c, const QString &card)
{
    data::Transaction tx(c);
    if (c.exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = ?"), {card}) != 1)
        throw data::DbError(QStringLiteral("此卡号不存在！"));
    tx.commit();
}

void deleteMemberHistory(data::Connection &c, const QString &card)
{
    data::Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM 消费记录 WHERE 卡号 = ?"), {card});
    c.exec(QStringLiteral("DELETE FROM 流水记录 WHERE 卡号 = ?"), {card});
    c.exec(QStringLiteral("DELETE FROM 挂失记录 WHERE 卡号 = ?"), {card});
    c.exec(QStringLiteral("DELETE FROM 换卡记录 WHERE 新卡号 = ?"), {card});
    c.exec(QStringLiteral("DELETE FROM 团队 WHERE 团队成员卡号 = ? OR 卡号 = ?"), {card, card});
    tx.commit();
}

} // namespace ledger
