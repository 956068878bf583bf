#include "reports/duihuanreports.h"

#include "reports/receiptlayout.h"

namespace reports::duihuan {

using platform::BandKind;
using platform::Report;
using platform::ReportFont;
using platform::ReportPage;

namespace {

ReportFont font(double size, bool bold = false)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

const Qt::Alignment kLeft = Qt::AlignLeft;
const Qt::Alignment kCentre = Qt::AlignHCenter;
const Qt::Alignment kRight = Qt::AlignRight;

// The column heads and one band per gift handed out under the document.
void giftLines(Report &r, const ReceiptData &d, double width, const QList<Column> &columns, const QString &numberHead,
               double height, const ReportFont &body)
{
    auto &heads = r.addBand(BandKind::Header, height);
    ruleAbove(heads, width);
    cells(heads, columns, {numberHead, QStringLiteral("礼品名称"), QStringLiteral("数量")}, height, font(body.pointSize, true));
    int n = 0;
    for (const ReceiptRow &line : d.lines)
        cells(r.addBand(BandKind::Line, height), columns,
              {QString::number(++n), line.text(QStringLiteral("礼品名称")), line.text(QStringLiteral("数量"))}, height,
              body);
    ruleAbove(r.addBand(BandKind::Summary, 1), width);
}

} // namespace

Report RMReport1(const ReceiptData &d)
{
    Report r;
    r.title = QStringLiteral("积分兑换");
    r.page = ReportPage::rollPaper(115, QMarginsF(5, 5, 5, 5));
    const double w = r.page.contentWidth(); // 105
    const ReportFont body = font(10);
    const double row = 6;
    const ReceiptRow j = d.firstJournal();

    centredPair(r.addBand(BandKind::Title, 9), w, 9, QStringLiteral("欢迎光临"), d.settings.text(QStringLiteral("店铺")),
                font(14, true));

    auto &h1 = r.addBand(BandKind::Header, row + 1);
    h1.text(0, 0, 50, row + 1, QStringLiteral("兑换积分"), font(12, true));
    h1.pair(55, 0, 50, row + 1, QStringLiteral("经手人："), j.text(QStringLiteral("经手人")), body);
    r.addBand(BandKind::Header, row).pair(0, 0, w, row, QStringLiteral("会员卡号："), j.text(QStringLiteral("卡号")), body);
    auto &h3 = r.addBand(BandKind::Header, row);
    h3.pair(0, 0, 50, row, QStringLiteral("会员姓名："), j.text(QStringLiteral("会员姓名")), body);
    h3.pair(55, 0, 50, row, QStringLiteral("会员类型："), d.card.text(QStringLiteral("会员卡类别")), body);
    auto &h4 = r.addBand(BandKind::Header, row);
    h4.pair(0, 0, 50, row, QStringLiteral("兑换积分:"), j.text(QStringLiteral("增减积分")), body);
    h4.pair(55, 0, 50, row, QStringLiteral("兑换现金:"), j.text(QStringLiteral("返现金")), body);

    giftLines(r, d, w, {{0, 14, kCentre}, {14, 67, kLeft}, {81, 24, kRight}}, QStringLiteral("序号"), row, body);

    auto &s1 = r.addBand(BandKind::Summary, row);
    s1.pair(0, 0, 50, row, QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分")), body);
    s1.pair(55, 0, 50, row, QStringLiteral("历史消费总金额："), d.total.text(QStringLiteral("总金额")), body);
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("日期时间："), d.preparedText(), body);
    boxedFooter(r, w, d.settings.text(QStringLiteral("票尾")), body);
    return r;
}

Report RMReport2(const ReceiptData &d)
{
    Report r;
    r.title = QStringLiteral("积分兑换");
    r.page = ReportPage::rollPaper(76, QMarginsF(5.5, 5, 5.5, 15));
    const double w = r.page.contentWidth(); // 65
    const ReportFont body = font(9);
    const double row = 5.5;
    const ReceiptRow j = d.firstJournal();

    welcomeTitle(r, w, d.settings.text(QStringLiteral("店铺")), false);

    auto &h1 = r.addBand(BandKind::Header, row + 1);
    h1.text(0, 0, 22, row + 1, QStringLiteral("兑换积分"), font(10.5, true));
    h1.pair(24, 0, 41, row + 1, QStringLiteral("经手人："), j.text(QStringLiteral("经手人")), body);
    r.addBand(BandKind::Header, row).pair(0, 0, w, row, QStringLiteral("会员卡号"), j.text(QStringLiteral("卡号")), body);
    auto &h3 = r.addBand(BandKind::Header, row);
    h3.pair(0, 0, 30, row, QStringLiteral("会员姓名"), j.text(QStringLiteral("会员姓名")), body);
    h3.pair(31, 0, 34, row, QStringLiteral("会员类型"), d.card.text(QStringLiteral("会员卡类别")), body);
    auto &h4 = r.addBand(BandKind::Header, row);
    h4.pair(0, 0, 30, row, QStringLiteral("兑换积分"), j.text(QStringLiteral("增减积分")), body);
    h4.pair(31, 0, 34, row, QStringLiteral("兑换现金"), j.text(QStringLiteral("返现金")), body);

    giftLines(r, d, w, {{0, 9, kCentre}, {9, 41, kLeft}, {50, 15, kRight}}, QStringLiteral("序号"), row, body);

    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分")), body);
    r.addBand(BandKind::Summary, row)
        .pair(0, 0, w, row, QStringLiteral("历史总金额："), d.total.text(QStringLiteral("总金额")), body);
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("日期："), d.preparedText(), body);
    centred(r.addBand(BandKind::Summary, row + 1), w, row + 1, d.settings.text(QStringLiteral("票尾")), body);
    r.addBand(BandKind::Summary, 9);
    return r;
}

Report RMReport3(const ReceiptData &d)
{
    Report r;
    r.title = QStringLiteral("积分兑换");
    r.page = ReportPage::rollPaper(58, kRoll58Margins);
    const double w = r.page.contentWidth(); // 50.5
    const ReportFont body = font(9);
    const double row = 5.5;
    const ReceiptRow j = d.firstJournal();

    welcomeTitle(r, w, d.settings.text(QStringLiteral("店铺")), true);

    centred(r.addBand(BandKind::Header, row + 1), w, row + 1, QStringLiteral("兑换积分"), font(10.5, true));
    const std::pair<QString, QString> head[] = {
        {QStringLiteral("会员卡号"), j.text(QStringLiteral("卡号"))},
        {QStringLiteral("会员姓名"), j.text(QStringLiteral("会员姓名"))},
        {QStringLiteral("会员类型"), d.card.text(QStringLiteral("会员卡类别"))},
        {QStringLiteral("兑换积分"), j.text(QStringLiteral("增减积分"))},
        {QStringLiteral("兑换现金"), j.text(QStringLiteral("返现金"))},
    };
    for (const auto &[label, value] : head)
        r.addBand(BandKind::Header, row).pair(0, 0, w, row, label, value, body);

    giftLines(r, d, w, {{0, 6, kCentre}, {6, 32.5, kLeft}, {38.5, 12, kRight}}, QStringLiteral("序"), row, body);

    const std::pair<QString, QString> rest[] = {
        {QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分"))},
        {QStringLiteral("历史总金额："), d.total.text(QStringLiteral("总金额"))},
        {QStringLiteral("经手人："), j.text(QStringLiteral("经手人"))},
        {QStringLiteral("日期："), d.preparedText()},
    };
    for (const auto &[label, value] : rest)
        r.addBand(BandKind::Summary, row).pair(0, 0, w, row, label, value, body);
    centred(r.addBand(BandKind::Summary, row + 1), w, row + 1, d.settings.text(QStringLiteral("票尾")), body);
    r.addBand(BandKind::Summary, 9);
    return r;
}

ReceiptTemplates templates() { return {RMReport1, RMReport2, RMReport3}; }

} // namespace reports::duihuan
