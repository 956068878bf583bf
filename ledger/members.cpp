#include "ledger/members.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cards.h"
#include "ledger/cardvalues.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"

namespace ledger {

namespace {
// Whether a card type has this name; its 储值 flag into `storedValue`.
bool typeExists(data::Connection &c, const QString &type, bool *storedValue = nullptr)
{
    const auto v = data::firstValue(c, QStringLiteral("SELECT 储值 FROM 卡类别 WHERE 卡类别 = ?"), {type});
    if (storedValue)
        *storedValue = v && data::variantYesNo(*v);
    return v.has_value();
}

const QString kNumberHeld = QStringLiteral("该卡号已经存在！");

// The entries both member forms check first, in their order.
void checkCardAndType(const QString &card, const QString &type)
{
    if (card.isEmpty())
        throw Refusal(QStringLiteral("会员卡号不能为空！"), Field::Card);
    if (type.isEmpty())
        throw Refusal(QStringLiteral("必须选择一种会员卡类别！"), Field::CardType);
}

Refusal unknownType()
{
    return Refusal(QStringLiteral("请选择正确的会员卡类型！如果会员卡类型还没有设置，请您设置“会员卡类型”！"),
                   Field::CardType);
}

// A number another member holds: the key of 会员卡信息 refused it before, and
// its refusal keeps that plain box.
void checkNumberNotHeld(data::Connection &c, const QString &card)
{
    if (cardHeld(c, card))
        throw Refusal(kNumberHeld).plainBox();
}

// The member the edit was opened on was deleted or renumbered meanwhile.
Refusal memberGone() { return noSuchCard().plainBox(); }

// A number the edit changes is a correction, not a new card: everything that
// names the member goes with him, so his bills reverse onto his card, his
// histories follow him and a number changed by mistake can be changed back.
// The old number is not retired and may be issued again; his teams, the
// members he introduced, his loss reports and the replacement that gave him
// the number would otherwise pass to its next holder.
void carryMember(data::Connection &c, const QString &from, const QString &to)
{
    renumberHistory(c, from, to);
    c.exec(QStringLiteral("UPDATE 挂失记录 SET 卡号 = ? WHERE 卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 换卡记录 SET 新卡号 = ? WHERE 新卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 团队 SET 卡号 = ? WHERE 卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 团队 SET 团队成员卡号 = ? WHERE 团队成员卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 会员卡信息 SET 介绍人卡号 = ? WHERE 介绍人卡号 = ?"), {to, from});
}
} // namespace

void checkNumberFree(data::Connection &c, const QString &card, const QString &own)
{
    if (card.isEmpty() || card == own)
        return;
    if (cardHeld(c, card))
        throw Refusal(kNumberHeld, Field::Card).emptying();
    try {
        checkNumberUnused(c, card);
    } catch (Refusal &r) {
        throw std::move(r).emptying();
    }
}

void checkNewMember(data::Connection &c, NewMember &m)
{
    m.card = m.card.trimmed();
    checkCardAndType(m.card, m.type);
    if (m.points.isEmpty())
        m.points = QStringLiteral("0");
    if (m.introducer.trimmed() == m.card)
        throw Refusal(QStringLiteral("对不起！介绍人不可以是会员本人！"), Field::Introducer).emptying();
    bool storedValue = false;
    if (!typeExists(c, m.type, &storedValue))
        throw unknownType();
    if (!storedValue) {
        m.topUp = QStringLiteral("0");
        m.password.clear();
    }
    if (m.topUp.trimmed().isEmpty())
        m.topUp = QStringLiteral("0");
    if (m.received.trimmed().isEmpty())
        m.received = QStringLiteral("0");
    // Typed numbers are read before anything is written.
    data::toNumber(m.points);
    data::toNumber(m.topUp);
    if (m.topUp != u"0")
        data::toNumber(m.received);
    checkNumberNotHeld(c, m.card);
    checkNumberUnused(c, m.card);
}

void addNewMember(data::Connection &c, NewMember &m)
{
    data::Transaction tx(c);
    checkNewMember(c, m);
    const QString introducer = m.introducer.trimmed();
    const bool topUp = m.topUp != u"0";
    const QString date = data::dateText(m.at.date());
    const QString time = data::timeText(m.at.time());
    const double points = data::toNumber(m.points);
    const double amount = data::toNumber(m.topUp);
    const double received = topUp ? data::toNumber(m.received) : 0;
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
    insertMember(c, m, {points, amount, m.password, introducer, m.introducerName});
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
}


void checkMemberEdit(data::Connection &c, const MemberEdit &m)
{
    const QString card = m.card.trimmed();
    checkCardAndType(card, m.type);
    if (!typeExists(c, m.type))
        throw unknownType();
    if (card != m.oldCard) {
        checkNumberNotHeld(c, card);
        checkNumberUnused(c, card);
    }
    if (!cardHeld(c, m.oldCard))
        throw memberGone();
}

void editMember(data::Connection &c, const MemberEdit &m)
{
    data::Transaction tx(c);
    checkMemberEdit(c, m);
    const QString card = m.card.trimmed();
    const int changed =
        c.exec(QStringLiteral("UPDATE 会员卡信息 SET 照片 = ?, 卡号 = ?, 会员卡类别 = ?, 会员姓名 = ?, 性别 = ?, "
                              "证件类型 = ?, 证件号码 = ?, 会员生日 = ?, 单位职业 = ?, 地址 = ?, 固定电话 = ?, "
                              "移动电话 = ?, 电子邮件 = ?, 加入日期 = ?, 变卡 = ?, 生日 = ?, 备注 = ? WHERE 卡号 = ?"),
               {m.photo.trimmed(), card, m.type, m.name, m.sex, m.idType, m.idNumber, data::dateText(m.birthday),
                m.occupation, m.address, m.phone, m.mobile, m.email, data::dateText(m.joined),
                m.followsPoints ? 1 : 0, monthDay(m.birthday), m.notes, m.oldCard});
    if (changed != 1)
        throw memberGone();
    if (card != m.oldCard)
        carryMember(c, m.oldCard, card);
    tx.commit();
}

void deleteMember(data::Connection &c, const QString &card)
{
    data::Transaction tx(c);
    if (c.exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = ?"), {card}) != 1)
        throw noSuchCard().programBox();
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
