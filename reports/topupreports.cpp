/*
 * Lays out the top-up receipt on the three roll widths. Each layout opens through topUp, which
 * passes the settings row's 店铺 text to newReceipt. It then fills bands from the window's boxes
 * (d.boxes), the card's row after the top-up (d.card) and the prepared date, and closes with the
 * 票尾 footer. topUpTemplates binds one TopUpLabels into the 120 mm and 58 mm layouts and hands back
 * all three in the order 120, 76, 58 mm; the recharge and new-member windows differ only in the
 * labels they pass.
 */
#include "reports/topupreports.h"

#include "reports/receiptlayout.h"

#include <utility>

namespace reports {

using platform::BandKind;
using platform::Report;
using platform::ReportPage;

namespace {

const QString kTitle = QStringLiteral("充值凭证");

Report topUp(const Roll &roll, const ReceiptData &d)
{
    return newReceipt(roll, kTitle, d.settings.text(QStringLiteral("店铺")));
}

// The wide receipt fills the whole 120 mm roll, halved.
Report RMReport1(const ReceiptData &d, const TopUpLabels &labels)
{
    Roll wide = roll(Paper::Roll120);
    // roll(Paper::Roll120) gives the 115 mm page, so the page is swapped for a full 120 mm roll
    // with the same margins. This happens before topUp, so newReceipt and every width below are
    // taken from the wider page.
    wide.page = ReportPage::rollPaper(120, wide.page.margins);
    Report r = topUp(wide, d);
    const double w = wide.width();
    const double half = w / 2;
    const double row = wide.row;
    const auto &body = wide.body;

    // The title and the operator share a band row + 1 high, each taking half the width.
    auto &h1 = r.addBand(BandKind::Header, row + 1);
    h1.text(0, 0, half, row + 1, kTitle, font(12, true));
    h1.pair(half, 0, half, row + 1, QStringLiteral("经手人："), d.boxes.operatorName, body);
    auto &h2 = r.addBand(BandKind::Header, row);
    ruleAbove(h2, w);
    h2.pair(0, 0, half, row, labels.cardNo120, d.boxes.cardNo, body);
    h2.pair(half, 0, half, row, labels.memberName120, d.boxes.memberName, body);
    auto &s1 = r.addBand(BandKind::Summary, row);
    s1.pair(0, 0, half, row, QStringLiteral("本次充值："), d.boxes.amount, body);
    s1.pair(half, 0, half, row, QStringLiteral("实收金额："), d.boxes.received, body);
    auto &s2 = r.addBand(BandKind::Summary, row);
    s2.pair(0, 0, half, row, QStringLiteral("卡内金额："), d.card.text(QStringLiteral("卡内金额")), body);
    s2.pair(half, 0, half, row, QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分")), body);
    fieldLine(r, BandKind::Summary, wide, QStringLiteral("日期时间："), d.preparedText());
    footer(r, wide, d.settings.text(QStringLiteral("票尾")));
    return r;
}

Report RMReport2(const ReceiptData &d)
{
    const Roll medium = roll(Paper::Roll76);
    Report r = topUp(medium, d);
    const double w = medium.width();
    const double half = w / 2;
    const double row = medium.row;
    const auto &body = medium.body;

    heading(r, medium, kTitle, d.boxes.operatorName);
    auto &h2 = r.addBand(BandKind::Header, row);
    ruleAbove(h2, w);
    h2.pair(0, 0, w, row, QStringLiteral("卡号："), d.boxes.cardNo, body);
    auto &h3 = r.addBand(BandKind::Header, row);
    h3.pair(0, 0, half, row, QStringLiteral("姓名："), d.boxes.memberName, body);
    h3.pair(half, 0, half, row, QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分")), body);
    auto &s1 = r.addBand(BandKind::Summary, row);
    s1.pair(0, 0, half, row, QStringLiteral("充值："), d.boxes.amount, body);
    s1.pair(half, 0, half, row, QStringLiteral("实收金额："), d.boxes.received, body);
    fieldLine(r, BandKind::Summary, medium, QStringLiteral("卡内金额："), d.card.text(QStringLiteral("卡内金额")));
    fieldLine(r, BandKind::Summary, medium, QStringLiteral("日期时间："), d.preparedText());
    footer(r, medium, d.settings.text(QStringLiteral("票尾")));
    return r;
}

Report RMReport3(const ReceiptData &d, const TopUpLabels &labels)
{
    const Roll narrow = roll(Paper::Roll58);
    Report r = topUp(narrow, d);
    heading(r, narrow, kTitle, d.boxes.operatorName);
    QList<std::pair<QString, QString>> items = {
        {QStringLiteral("卡号："), d.boxes.cardNo},
        {QStringLiteral("姓名："), d.boxes.memberName},
        {QStringLiteral("本次充值："), d.boxes.amount},
        {QStringLiteral("实收金额："), d.boxes.received},
        {QStringLiteral("卡内金额："), d.card.text(QStringLiteral("卡内金额"))},
        {QStringLiteral("经手人："), d.boxes.operatorName},
        {QStringLiteral("日期："), d.preparedText()},
    };
    const std::pair<QString, QString> points{QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分"))};
    // Index 2 puts the points right after the name (card 0, name 1); index 5 puts them after the
    // card balance at index 4, before the operator. Either way the list ends up with eight lines.
    items.insert(labels.pointsAfterName58 ? 2 : 5, points);
    bool first = true;
    for (const auto &[label, value] : items) {
        auto &band = r.addBand(BandKind::Summary, narrow.row);
        // std::exchange returns true only on the first pass, so only the first line gets the rule
        // above it.
        if (std::exchange(first, false))
            ruleAbove(band, narrow.width());
        band.pair(0, 0, narrow.width(), narrow.row, label, value, narrow.body);
    }
    footer(r, narrow, d.settings.text(QStringLiteral("票尾")));
    return r;
}

} // namespace

ReceiptTemplates topUpTemplates(const TopUpLabels &labels)
{
    // The labels are copied into the lambdas, so the templates outlive the caller's TopUpLabels;
    // RMReport2 takes no labels and goes in as it is.
    return {[labels](const ReceiptData &d) { return RMReport1(d, labels); }, RMReport2,
            [labels](const ReceiptData &d) { return RMReport3(d, labels); }};
}

ReceiptTemplates chongzhi::templates()
{
    // The recharge window: 会员卡号 and 会员姓名 on 120 mm, and the points right after the name on 58 mm.
    return topUpTemplates({QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), true});
}

ReceiptTemplates xinzenghuiyuan::templates()
{
    // The new-member window: spaced labels on 120 mm, and the points after the balance on 58 mm.
    return topUpTemplates({QStringLiteral("卡  号："), QStringLiteral("姓  名："), false});
}

} // namespace reports
