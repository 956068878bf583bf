#include "reports/topupreports.h"

#include "reports/receiptlayout.h"

namespace reports {

using platform::BandKind;
using platform::Report;
using platform::ReportFont;
using platform::ReportPage;

namespace {

Report RMReport1(const ReceiptData &d, const TopUpLabels &labels)
{
    Report r;
    r.title = QStringLiteral("充值凭证");
    r.page = ReportPage::rollPaper(120, QMarginsF(5, 5, 5, 5));
    const double w = r.page.contentWidth();
    const ReportFont body = font(10);
    const double row = 6;
    const double half = w / 2;

    centredPair(r.addBand(BandKind::Title, 9), w, 9, QStringLiteral("欢迎光临"), d.settings.text(QStringLiteral("店铺")),
                font(14, true));
    auto &h1 = r.addBand(BandKind::Header, row + 1);
    h1.text(0, 0, half, row + 1, QStringLiteral("充值凭证"), font(12, true));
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
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("日期时间："), d.preparedText(), body);
    centred(r.addBand(BandKind::Summary, row + 1), w, row + 1, d.settings.text(QStringLiteral("票尾")), body);
    r.addBand(BandKind::Summary, 9);
    return r;
}

Report RMReport2(const ReceiptData &d)
{
    Report r;
    r.title = QStringLiteral("充值凭证");
    r.page = ReportPage::rollPaper(76, QMarginsF(5.5, 5, 5.5, 15));
    const double w = r.page.contentWidth();
    const ReportFont body = font(9);
    const double row = 5.5;
    const double half = w / 2;

    welcomeTitle(r, w, d.settings.text(QStringLiteral("店铺")), false);
    auto &h1 = r.addBand(BandKind::Header, row + 1);
    h1.text(0, 0, 22, row + 1, QStringLiteral("充值凭证"), font(10.5, true));
    h1.pair(24, 0, w - 24, row + 1, QStringLiteral("经手人："), d.boxes.operatorName, body);
    auto &h2 = r.addBand(BandKind::Header, row);
    ruleAbove(h2, w);
    h2.pair(0, 0, w, row, QStringLiteral("卡号："), d.boxes.cardNo, body);
    auto &h3 = r.addBand(BandKind::Header, row);
    h3.pair(0, 0, half, row, QStringLiteral("姓名："), d.boxes.memberName, body);
    h3.pair(half, 0, half, row, QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分")), body);
    auto &s1 = r.addBand(BandKind::Summary, row);
    s1.pair(0, 0, half, row, QStringLiteral("充值："), d.boxes.amount, body);
    s1.pair(half, 0, half, row, QStringLiteral("实收金额："), d.boxes.received, body);
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("卡内金额："), d.card.text(QStringLiteral("卡内金额")), body);
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("日期时间："), d.preparedText(), body);
    centred(r.addBand(BandKind::Summary, row + 1), w, row + 1, d.settings.text(QStringLiteral("票尾")), body);
    r.addBand(BandKind::Summary, 9);
    return r;
}

Report RMReport3(const ReceiptData &d, const TopUpLabels &labels)
{
    Report r;
    r.title = QStringLiteral("充值凭证");
    r.page = ReportPage::rollPaper(58, kRoll58Margins);
    const double w = r.page.contentWidth();
    const ReportFont body = font(9);
    const double row = 5.5;

    welcomeTitle(r, w, d.settings.text(QStringLiteral("店铺")), true);
    centred(r.addBand(BandKind::Header, row + 1), w, row + 1, QStringLiteral("充值凭证"), font(10.5, true));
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
    items.insert(labels.pointsAfterName58 ? 2 : 5, points);
    bool first = true;
    for (const auto &[label, value] : items) {
        auto &band = r.addBand(BandKind::Summary, row);
        if (first)
            ruleAbove(band, w);
        first = false;
        band.pair(0, 0, w, row, label, value, body);
    }
    centred(r.addBand(BandKind::Summary, row + 1), w, row + 1, d.settings.text(QStringLiteral("票尾")), body);
    r.addBand(BandKind::Summary, 9);
    return r;
}

} // namespace

ReceiptTemplates topUpTemplates(const TopUpLabels &labels)
{
    return {[labels](const ReceiptData &d) { return RMReport1(d, labels); }, RMReport2,
            [labels](const ReceiptData &d) { return RMReport3(d, labels); }};
}

ReceiptTemplates chongzhi::templates()
{
    return topUpTemplates({QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), true});
}

ReceiptTemplates xinzenghuiyuan::templates()
{
    return topUpTemplates({QStringLiteral("卡  号："), QStringLiteral("姓  名："), false});
}

} // namespace reports
