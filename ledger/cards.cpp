#include "ledger/cards.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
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
} // namespace

bool cardHeld(data::Connection &c, const QString &card)
{
    return !card.isEmpty() && data::anyRow(c, QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ? LIMIT 1"), {card});
}

bool cardRetired(data::Connection &c, const QString &card)
{
    return !card.isEmpty() && data::anyRow(c, QStringLiteral("SELECT 1 FROM 换卡记录 WHERE 旧卡号 = ? LIMIT 1"), {card});
}

CardLossOutcome reportLoss(data::Connection &c, const CardLoss &loss)
{
    data::Transaction tx(c);
    // The flag changes only from the state shown: another window may have
    // changed it since the lookup, and flag and open report go together.
    if (c.exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = ? AND COALESCE(挂失标志, 0) = 0"),
               {loss.card}) != 1)
        return cardHeld(c, loss.card) ? CardLossOutcome::AlreadyLost : CardLossOutcome::NoSuchCard;
    c.exec(QStringLiteral("INSERT INTO 挂失记录 (卡号, 会员姓名, 挂失日期, 挂失时间, 挂失经手人) "
                          "SELECT 卡号, 会员姓名, ?, ?, ? FROM 会员卡信息 WHERE 卡号 = ?"),
           {data::dateText(loss.at.date()), data::timeText(loss.at.time()), loss.operatorName, loss.card});
    tx.commit();
    return CardLossOutcome::Done;
}

CardLossOutcome cancelLoss(data::Connection &c, const CardLoss &loss)
{
    data::Transaction tx(c);
    if (c.exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 0 WHERE 卡号 = ? AND 挂失标志 <> 0"), {loss.card}) != 1)
        return cardHeld(c, loss.card) ? CardLossOutcome::NotLost : CardLossOutcome::NoSuchCard;
    closeOpenReports(c, loss.card, data::dateText(loss.at.date()), data::timeText(loss.at.time()), loss.operatorName);
    tx.commit();
    return CardLossOutcome::Done;
}

ReplacementRefusal replaceCard(data::Connection &c, const CardReplacement &r)
{
    if (r.newCard.isEmpty())
        return ReplacementRefusal::NoNewNumber;
    data::Transaction tx(c);
    // Checked under the write lock: another window may have taken the new
    // number or renumbered the old card since the lookup.
    if (cardRetired(c, r.newCard))
        return ReplacementRefusal::NewNumberRetired;
    if (cardHeld(c, r.newCard))
        return ReplacementRefusal::NewNumberHeld;
    // The replacement row records the card as it stands now.
    const auto card =
        data::firstRow(c, QStringLiteral("SELECT 会员姓名, 积分, 卡内金额 FROM 会员卡信息 WHERE 卡号 = ?"), {r.oldCard});
    if (!card)
        return ReplacementRefusal::OldCardGone;
    const QString name = data::variantText((*card)[0]);
    const double points = data::variantNumber((*card)[1]);
    const double balance = data::variantNumber((*card)[2]);
    if (c.exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 0, 卡号 = ? WHERE 卡号 = ?"), {r.newCard, r.oldCard}) != 1)
        return ReplacementRefusal::OldCardGone;
    c.exec(QStringLiteral("UPDATE 流水记录 SET 卡号 = ? WHERE 卡号 = ?"), {r.newCard, r.oldCard});
    c.exec(QStringLiteral("UPDATE 消费记录 SET 卡号 = ? WHERE 卡号 = ?"), {r.newCard, r.oldCard});
    c.exec(QStringLiteral("UPDATE 充值记录 SET 会员卡号 = ? WHERE 会员卡号 = ?"), {r.newCard, r.oldCard});
    c.exec(QStringLiteral("UPDATE 储值卡刷卡记录 SET 卡号 = ? WHERE 卡号 = ?"), {r.newCard, r.oldCard});
    c.exec(QStringLiteral("UPDATE 礼品使用记录 SET 卡号 = ? WHERE 卡号 = ?"), {r.newCard, r.oldCard});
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
    return ReplacementRefusal::None;
}

} // namespace ledger
