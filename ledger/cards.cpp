#include "ledger/cards.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cardpassword.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"

namespace ledger {

namespace {
// The loss reports still open: none of the three cancellation columns set.
const QString kOpenReports = QStringLiteral("WHERE 卡号 = ? AND 取消挂失日期 IS NULL AND 取消挂失时间 IS NULL "
                                            "AND 取消挂失经手人 IS NULL");

void closeOpenReports(data::Connection &c, const QString &card, const QString &date, const QString &time,
                      const QString &operatorName)
{
    c.exec(QStringLiteral("UPDATE 挂失记录 SET 取消挂失日期 = ?, 取消挂失时间 = ?, 取消挂失经手人 = ? ") + kOpenReports,
           {date, time, operatorName, card});
}

// No member holds the card (any more): it was renumbered or deleted since the
// lookup.
Refusal cardGone() { return noSuchCard(Field::Card); }

// The card's loss flag as it stands (an empty flag is not lost).
bool lostNow(data::Connection &c, const QString &card)
{
    const auto flag =
        data::firstValue(c, QStringLiteral("SELECT COALESCE(挂失标志, 0) FROM 会员卡信息 WHERE 卡号 = ?"), {card});
    if (!flag)
        throw cardGone();
    return data::variantYesNo(*flag);
}

void checkLossPassword(data::Connection &c, const CardLoss &loss)
{
    checkCardPassword(c, loss.card, loss.cardType, loss.password,
                      QStringLiteral("储值卡密码不正确，无法进行挂失操作！"));
}
} // namespace

bool cardHeld(data::Connection &c, const QString &card)
{
    return !card.isEmpty() && data::anyRow(c, QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ? LIMIT 1"), {card});
}

bool cardRetired(data::Connection &c, const QString &card)
{
    return !card.isEmpty() && data::anyRow(c, QStringLiteral("SELECT 1 FROM 换卡记录 WHERE 旧卡号 = ? LIMIT 1"), {card});
}

void checkNumberUnused(data::Connection &c, const QString &card, Field field)
{
    // An empty number names no card.
    if (card.isEmpty())
        return;
    if (cardRetired(c, card))
        throw Refusal(QStringLiteral("此卡号已经被更换，不能使用！"), field);
    // The tables of a bill, each with its document number; a row without one
    // (an introducer's reward) is no bill. One indexed probe each, the sales
    // first: they tell the operator most.
    static const struct {
        const char16_t *table, *document, *text;
    } bills[] = {
        {u"消费记录", u"编号", u"此卡号下还有消费记录，不能使用！"},
        {u"储值卡刷卡记录", u"编号", u"此卡号下还有储值卡刷卡记录，不能使用！"},
        {u"礼品使用记录", u"单据号", u"此卡号下还有礼品使用记录，不能使用！"},
        {u"流水记录", u"编号", u"此卡号下还有积分增减记录，不能使用！"},
    };
    for (const auto &b : bills)
        if (data::anyRow(c,
                         QStringLiteral("SELECT 1 FROM %1 WHERE 卡号 = ? AND %2 <> '' LIMIT 1")
                             .arg(QString::fromUtf16(b.table), QString::fromUtf16(b.document)),
                         {card}))
            throw Refusal(QString::fromUtf16(b.text), field);
}

void renumberHistory(data::Connection &c, const QString &from, const QString &to)
{
    c.exec(QStringLiteral("UPDATE 流水记录 SET 卡号 = ? WHERE 卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 消费记录 SET 卡号 = ? WHERE 卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 充值记录 SET 会员卡号 = ? WHERE 会员卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 储值卡刷卡记录 SET 卡号 = ? WHERE 卡号 = ?"), {to, from});
    c.exec(QStringLiteral("UPDATE 礼品使用记录 SET 卡号 = ? WHERE 卡号 = ?"), {to, from});
}

void checkLossReport(data::Connection &c, const CardLoss &loss)
{
    // The flag shown first; another window may have changed it since.
    if (loss.shownLost || lostNow(c, loss.card))
        throw Refusal(QStringLiteral("此卡已经挂失！"), Field::Card);
}

void checkLossCancel(data::Connection &c, const CardLoss &loss)
{
    if (!loss.shownLost || !lostNow(c, loss.card))
        throw Refusal(QStringLiteral("此卡还没有挂失！"), Field::Card);
}

void reportLoss(data::Connection &c, const CardLoss &loss)
{
    data::Transaction tx(c);
    // The flag and the open report go together.
    checkLossReport(c, loss);
    checkLossPassword(c, loss);
    c.exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = ?"), {loss.card});
    c.exec(QStringLiteral("INSERT INTO 挂失记录 (卡号, 会员姓名, 挂失日期, 挂失时间, 挂失经手人) "
                          "SELECT 卡号, 会员姓名, ?, ?, ? FROM 会员卡信息 WHERE 卡号 = ?"),
           {data::dateText(loss.at.date()), data::timeText(loss.at.time()), loss.operatorName, loss.card});
    tx.commit();
}

void cancelLoss(data::Connection &c, const CardLoss &loss)
{
    data::Transaction tx(c);
    checkLossCancel(c, loss);
    checkLossPassword(c, loss);
    c.exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 0 WHERE 卡号 = ?"), {loss.card});
    closeOpenReports(c, loss.card, data::dateText(loss.at.date()), data::timeText(loss.at.time()), loss.operatorName);
    tx.commit();
}

void checkReplacement(data::Connection &c, const CardReplacement &r)
{
    if (r.newCard.isEmpty())
        throw Refusal(QStringLiteral("请输入新卡号！"), Field::NewCard);
    if (cardRetired(c, r.newCard))
        throw Refusal(QStringLiteral("此新卡号已经被更换，不能使用！"));
    if (cardHeld(c, r.newCard))
        throw Refusal(QStringLiteral("选定的新卡号已经存在！"), Field::NewCard).emptying();
    // A deleted member's bills under the new number would be reversed onto
    // the member who takes it.
    checkNumberUnused(c, r.newCard, Field::NewCard);
    if (!cardHeld(c, r.oldCard))
        throw cardGone();
}

void replaceCard(data::Connection &c, const CardReplacement &r)
{
    data::Transaction tx(c);
    // Checked again under the write lock: another window may have taken the
    // new number or renumbered the old card since the window's check.
    checkReplacement(c, r);
    checkCardPassword(c, r.oldCard, r.cardType, r.password,
                      QStringLiteral("储值卡密码不正确，无法进行会员卡更换操作！"));
    // The replacement row records the card as it stands now.
    const auto card =
        data::firstRow(c, QStringLiteral("SELECT 会员姓名, 积分, 卡内金额 FROM 会员卡信息 WHERE 卡号 = ?"), {r.oldCard});
    if (!card)
        throw cardGone();
    const QString name = data::variantText((*card)[0]);
    const double points = data::variantNumber((*card)[1]);
    const double balance = data::variantNumber((*card)[2]);
    if (c.exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 0, 卡号 = ? WHERE 卡号 = ?"), {r.newCard, r.oldCard}) != 1)
        throw cardGone();
    renumberHistory(c, r.oldCard, r.newCard);
    const QString date = data::dateText(r.at.date());
    const QString time = data::timeText(r.at.time());
    insertRow(c, QStringLiteral("换卡记录"),
              {{QStringLiteral("原有金额"), balance},
               {QStringLiteral("旧卡号"), r.oldCard},
               {QStringLiteral("新卡号"), r.newCard},
               {QStringLiteral("会员姓名"), name},
               {QStringLiteral("原有积分"), points},
               {QStringLiteral("日期"), date},
               {QStringLiteral("时间"), time},
               {QStringLiteral("经手人"), r.operatorName}});
    closeOpenReports(c, r.oldCard, date, time, r.operatorName);
    tx.commit();
}

} // namespace ledger
