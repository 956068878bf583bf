#include "ledger/reversal.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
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
} // namespace

void checkBillReversal(const QString &document)
{
    if (document.trimmed().isEmpty())
        throw Refusal(QStringLiteral("该记录没有单据号，不能删除！"));
}

void reverseBill(data::Connection &c, const QString &document)
{
    checkBillReversal(document);
    data::Transaction t(c);
    // The bill as it stands now, not as a grid showed it: a bill reversed
    // meanwhile (in another window) is not reversed twice.
    const auto journal =
        data::selectRows(c, QStringLiteral("SELECT 卡号, 增减积分, 增减原因 FROM 流水记录 WHERE 编号 = ?"), {document});
    if (journal.empty())
        throw billGone(QStringLiteral("该单据号的记录已不存在！"));
    const bool bill = std::any_of(journal.begin(), journal.end(), [](const data::Row &r) {
        const QString reason = r.text(QStringLiteral("增减原因"));
        return reason == kSale || reason == kRedemption;
    });
    if (!bill)
        throw billGone(QStringLiteral("该单据号下没有消费或兑换记录，不能删除！"));

    // The swipe rows say what the card paid. Once the history clearing has
    // taken them, the sales rows cannot tell it (an amount due typed over the
    // lines' total), so the bill stays as it is rather than give back a guess.
    const auto swipes =
        data::selectRows(c, QStringLiteral("SELECT 卡号, 总金额 FROM 储值卡刷卡记录 WHERE 编号 = ?"), {document});
    if (swipes.empty()
        && data::anyRow(c, QStringLiteral("SELECT 1 FROM 消费记录 WHERE 编号 = ? AND 付款方式 = '储值卡' LIMIT 1"),
                        {document}))
        throw Refusal(QStringLiteral("该单据的储值卡刷卡记录已被清除，无法退还卡内金额，不能删除！"));

    for (const data::Row &r : journal) {
        if (r.text(QStringLiteral("增减积分")).isEmpty())
            continue;
        const bool changed = addToCard(c, CardValue::Points, r.text(QStringLiteral("卡号")),
                                       -r.number(QStringLiteral("增减积分")));
        // An introducer number that no member holds gained nothing at the sale.
        if (!changed && r.text(QStringLiteral("增减原因")) != kTeamShare)
            throw noSuchCard().plainBox();
    }

    // The stored value goes back as the swipe took it, to the card it came from.
    for (const data::Row &r : swipes)
        if (!addToCard(c, CardValue::Balance, r.text(QStringLiteral("卡号")), r.number(QStringLiteral("总金额"))))
            throw noSuchCard().plainBox();

    c.exec(QStringLiteral("DELETE FROM 储值卡刷卡记录 WHERE 编号 = ?"), {document});
    c.exec(QStringLiteral("DELETE FROM 消费记录 WHERE 编号 = ?"), {document});
    c.exec(QStringLiteral("DELETE FROM 流水记录 WHERE 编号 = ?"), {document});
    t.commit();
}

} // namespace ledger
