#include "reports/xiaofeijifenreports.h"

#include "reports/receiptlayout.h"

namespace reports::xiaofeijifen {

using platform::BandKind;
using platform::Report;
using platform::ReportFont;
using platform::ReportPage;

namespace {


// The goods lines, one band per sales row of the document.
void lines(Report &r, const ReceiptData &d, const QList<Column> &columns, double height, const ReportFont &f)
{
    int n = 0;
    for (const ReceiptRow &line : d.lines)
        cells(r.addBand(BandKind::Line, height), columns, {QString::number(++n), line.text(QStringLiteral("商品")),
              line.text(QStringLiteral("数量")), line.text(QStringLiteral("消费金额"))},
              height, f);
}

const Qt::Alignment kLeft = Qt::AlignLeft;
const Qt::Alignment kCentre = Qt::AlignHCenter;
const Qt::Alignment kRight = Qt::AlignRight;

} // namespace

Report RMReport1(const ReceiptData &d)
{
    Report r;
    r.title = QStringLiteral("刷卡消费，增加积分");
    r.page = ReportPage::rollPaper(115, QMarginsF(5, 5, 5, 5));
    const double w = r.page.contentWidth(); // 105
    const ReportFont body = font(10);
    const double row = 6;
    const ReceiptRow j = d.firstJournal();

    centredPair(r.addBand(BandKind::Title, 9), w, 9, QStringLiteral("欢迎光临"), d.settings.text(QStringLiteral("店铺")),
                font(14, true));

    auto &h1 = r.addBand(BandKind::Header, row + 1);
    h1.text(0, 0, 50, row + 1, QStringLiteral("消费积分"), font(12, true));
    h1.pair(55, 0, 50, row + 1, QStringLiteral("经手人："), j.text(QStringLiteral("经手人")), body);
    r.addBand(BandKind::Header, row).pair(0, 0, w, row, QStringLiteral("卡号："), j.text(QStringLiteral("卡号")), body);
    auto &h3 = r.addBand(BandKind::Header, row);
    h3.pair(0, 0, 50, row, QStringLiteral("姓名："), j.text(QStringLiteral("会员姓名")), body);
    h3.pair(55, 0, 50, row, QStringLiteral("会员类型："), d.card.text(QStringLiteral("会员卡类别")), body);
    const QList<Column> columns = {{0, 14, kCentre}, {14, 51, kLeft}, {65, 16, kRight}, {81, 24, kRight}};
    auto &heads = r.addBand(BandKind::Header, row);
    ruleAbove(heads, w);
    cells(heads, columns, {QStringLiteral("序号"), QStringLiteral("商品名"), QStringLiteral("数量"), QStringLiteral("消费金额")},
          row, font(10, true));

    lines(r, d, columns, row, body);

    auto &s1 = r.addBand(BandKind::Summary, row);
    ruleAbove(s1, w);
    s1.pair(0, 0, 50, row, QStringLiteral("合计金额："), d.sumOfLines(QStringLiteral("消费金额")), body);
    s1.pair(55, 0, 50, row, QStringLiteral("增加积分："), j.text(QStringLiteral("增减积分")), body);
    auto &s2 = r.addBand(BandKind::Summary, row);
    s2.pair(0, 0, 50, row, QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分")), body);
    s2.pair(55, 0, 50, row, QStringLiteral("卡内余额："), d.card.text(QStringLiteral("卡内金额")), body);
    r.addBand(BandKind::Summary, row)
        .pair(0, 0, w, row, QStringLiteral("历史消费总金额："), d.total.text(QStringLiteral("总金额")), body);
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("日期时间："), d.preparedText(), body);
    boxedFooter(r, w, d.settings.text(QStringLiteral("票尾")), body);
    return r;
}

Report RMReport2(const ReceiptData &d)
{
    Report r;
    r.title = QStringLiteral("增加积分");
    r.page = ReportPage::rollPaper(76, QMarginsF(5.5, 5, 5.5, 15));
    const double w = r.page.contentWidth(); // 65
    const ReportFont body = font(9);
    const double row = 5.5;
    const ReceiptRow j = d.firstJournal();

    welcomeTitle(r, w, d.settings.text(QStringLiteral("店铺")), false);

    auto &h1 = r.addBand(BandKind::Header, row + 1);
    h1.text(0, 0, 22, row + 1, QStringLiteral("消费积分"), font(10.5, true));
    h1.pair(24, 0, 41, row + 1, QStringLiteral("经手人："), j.text(QStringLiteral("经手人")), body);
    r.addBand(BandKind::Header, row).pair(0, 0, w, row, QStringLiteral("卡号"), j.text(QStringLiteral("卡号")), body);
    auto &h3 = r.addBand(BandKind::Header, row);
    h3.pair(0, 0, 30, row, QStringLiteral("姓名"), j.text(QStringLiteral("会员姓名")), body);
    h3.pair(31, 0, 34, row, QStringLiteral("会员类型"), d.card.text(QStringLiteral("会员卡类别")), body);
    const QList<Column> columns = {{0, 9, kCentre}, {9, 27, kLeft}, {36, 12, kRight}, {48, 17, kRight}};
    auto &heads = r.addBand(BandKind::Header, row);
    ruleAbove(heads, w);
    cells(heads, columns, {QStringLiteral("序号"), QStringLiteral("商品名"), QStringLiteral("数量"), QStringLiteral("消费金额")},
          row, font(9, true));

    lines(r, d, columns, row, body);

    auto &s1 = r.addBand(BandKind::Summary, row);
    ruleAbove(s1, w);
    s1.pair(0, 0, 30, row, QStringLiteral("合计："), d.sumOfLines(QStringLiteral("消费金额")), body);
    s1.pair(31, 0, 34, row, QStringLiteral("增加积分："), j.text(QStringLiteral("增减积分")), body);
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分")), body);
    r.addBand(BandKind::Summary, row)
        .pair(0, 0, w, row, QStringLiteral("卡内余额："), d.card.text(QStringLiteral("卡内金额")), body);
    r.addBand(BandKind::Summary, row)
        .pair(0, 0, w, row, QStringLiteral("历史消费总金额："), d.total.text(QStringLiteral("总金额")), body);
    r.addBand(BandKind::Summary, row).pair(0, 0, w, row, QStringLiteral("日期："), d.preparedText(), body);
    centred(r.addBand(BandKind::Summary, row + 1), w, row + 1, d.settings.text(QStringLiteral("票尾")), body);
    r.addBand(BandKind::Summary, 9);
    return r;
}

Report RMReport3(const ReceiptData &d)
{
    Report r;
    r.title = QStringLiteral("增加积分");
    r.page = ReportPage::rollPaper(58, kRoll58Margins);
    const double w = r.page.contentWidth(); // 50.5
    const ReportFont body = font(9);
    const double row = 5.5;
    const ReceiptRow j = d.firstJournal();

    welcomeTitle(r, w, d.settings.text(QStringLiteral("店铺")), true);

    centred(r.addBand(BandKind::Header, row + 1), w, row + 1, QStringLiteral("消费凭证"), font(10.5, true));
    r.addBand(BandKind::Header, row).pair(0, 0, w, row, QStringLiteral("会员卡号"), j.text(QStringLiteral("卡号")), body);
    r.addBand(BandKind::Header, row)
        .pair(0, 0, w, row, QStringLiteral("会员姓名"), j.text(QStringLiteral("会员姓名")), body);
    r.addBand(BandKind::Header, row)
        .pair(0, 0, w, row, QStringLiteral("会员类型"), d.card.text(QStringLiteral("会员卡类别")), body);
    const QList<Column> columns = {{0, 6, kCentre}, {6, 21.5, kLeft}, {27.5, 10, kRight}, {37.5, 13, kRight}};
    auto &heads = r.addBand(BandKind::Header, row);
    ruleAbove(heads, w);
    cells(heads, columns, {QStringLiteral("序"), QStringLiteral("商品名"), QStringLiteral("数量"), QStringLiteral("金额")}, row,
          font(9, true));

    lines(r, d, columns, row, body);

    auto &s1 = r.addBand(BandKind::Summary, row);
    ruleAbove(s1, w);
    s1.pair(0, 0, w, row, QStringLiteral("合计："), d.sumOfLines(QStringLiteral("消费金额")), body);
    const std::pair<QString, QString> rest[] = {
        {QStringLiteral("增加积分："), j.text(QStringLiteral("增减积分"))},
        {QStringLiteral("现有积分："), d.card.text(QStringLiteral("积分"))},
        {QStringLiteral("卡内余额："), d.card.text(QStringLiteral("卡内金额"))},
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

} // namespace reports::xiaofeijifen
