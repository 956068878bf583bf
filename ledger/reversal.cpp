#include "ledger/reversal.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cards.h"
#include "ledger/cardvalues.h"
#include "ledger/refusal.h"

#include <algorithm>

namespace ledger {

namespace {
const QString kSale = QStringLiteral("购物消费");
const QString kRedemption = QStringLiteral("兑换积分");
const QString kTeamShare = QStringLiteral("团队贡献");

// The bill changed since the grid showed it: the plain box of a failed save.
Refusal billGone(const QString &text) { return Refusal(text).plainBox(); }

// A bill's rows that the reversal gives back.
struct Bill {
    std::vector<data::Row> journal; // 卡号, 增减积分, 增减原因
    std::vector<data::Row> swipes;  // 卡号, 总金额
};

// The bill as it stands, not as a grid showed it (a bill reversed meanwhile,
// in another window, is not reversed twice), once it passes the checks.
Bill checkedBill(data::Connection &c, const QString &document)
{
    if (document.trimmed().isEmpty())
        throw Refusal(QStringLiteral("该记录没有单据号，不能删除！"));
    Bill bill;
    bill.journal =
        data::selectRows(c, QStringLiteral("SELECT 卡号, 增减积分, 增减原因 FROM 流水记录 WHERE 编号 = ?"), {document});
    if (bill.journal.empty())
        throw billGone(QStringLiteral("该单据号的记录已不存在！"));
    const bool isBill = std::any_of(bill.journal.begin(), bill.journal.end(), [](const data::Row &r) {
        const QString reason = r.text(QStringLiteral("增减原因"));
        return reason == kSale || reason == kRedemption;
    });
    if (!isBill)
        throw billGone(QStringLiteral("该单据号下没有消费或兑换记录，不能删除！"));

    // The swipe rows say what the card paid. Once the history clearing has
    // taken them, the sales rows cannot tell it (an amount due typed over the
    // lines' total), so the bill stays as it is rather than give back a guess.
    bill.swipes = data::selectRows(c, QStringLiteral("SELECT 卡号, 总金额 FROM 储值卡刷卡记录 WHERE 编号 = ?"), {document});
    if (bill.swipes.empty()
        && data::anyRow(c, QStringLiteral("SELECT 1 FROM 消费记录 WHERE 编号 = ? AND 付款方式 = '储值卡' LIMIT 1"),
                        {document}))
        throw Refusal(QStringLiteral("该单据的储值卡刷卡记录已被清除，无法退还卡内金额，不能删除！"));

    // Every card the bill changed is still held; an introducer number that no
    // member holds gained nothing at the sale, and gives nothing back.
    for (const data::Row &r : bill.journal)
        if (!r.text(QStringLiteral("增减积分")).isEmpty() && r.text(QStringLiteral("增减原因")) != kTeamShare
            && !cardHeld(c, r.text(QStringLiteral("卡号"))))
            throw noSuchCard().plainBox();
    for (const data::Row &r : bill.swipes)
        if (!cardHeld(c, r.text(QStringLiteral("卡号"))))
            throw noSuchCard().plainBox();
    return bill;
}
} // namespace

void checkBillReversal(data::Connection &c, const QString &document) { checkedBill(c, document); }

void reverseBill(data::Connection &c, const QString &document)
{
    data::Transaction t(c);
    const Bill bill = checkedBill(c, document);
    for (const data::Row &r : bill.journal)
        if (!r.text(QStringLiteral("增减积分")).isEmpty())
            addToCard(c, CardValue::Points, r.text(QStringLiteral("卡号")), -r.number(QStringLiteral("增减积分")));
    // The stored value goes back as the swipe took it, to the card it came from.
    for (const data::Row &r : bill.swipes)
        addToCard(c, CardValue::Balance, r.text(QStringLiteral("卡号")), r.number(QStringLiteral("总金额")));

    c.exec(QStringLiteral("DELETE FROM 储值卡刷卡记录 WHERE 编号 = ?"), {document});
    c.exec(QStringLiteral("DELETE FROM 消费记录 WHERE 编号 = ?"), {document});
    c.exec(QStringLiteral("DELETE FROM 流水记录 WHERE 编号 = ?"), {document});
    t.commit();
}

} // namespace ledger
