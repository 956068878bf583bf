/*
 * Provides the layout pieces every receipt builds on. roll() gives each paper its page, body font
 * and row height. newReceipt creates the report, sets its page and adds the greeting with the shop
 * name. heading, fieldLine, footer and boxedFooter then append bands below, so the receipt prints
 * in call order. Both footers end with an empty band of kRoomBeforeCutter.
 */
#include "reports/receiptlayout.h"

#include <algorithm>

namespace reports {

using platform::BandKind;
using platform::Report;
using platform::ReportBand;
using platform::ReportFont;
using platform::ReportPage;

void centred(ReportBand &band, double width, double height, const QString &text, const ReportFont &font)
{
    // Spans the whole width and wraps, so a long text takes several lines inside the band's fixed
    // height.
    band.text(0, 0, width, height, text, font, Qt::AlignHCenter | Qt::AlignVCenter).wrap = true;
}

namespace {

// Room left after the last line, so the cutter does not cut through it.
constexpr double kRoomBeforeCutter = 9;

// A label and its value centred as one line (the greeting beside the shop name).
void centredPair(ReportBand &band, double width, double height, const QString &label, const QString &value,
                 const ReportFont &font)
{
    // The label gets 2 extra as the gap before the value, and the value 0.5 of slack.
    const double lw = platform::textWidth(label, font) + 2;
    const double vw = platform::textWidth(value, font) + 0.5;
    // For example, width 105 with a label 20 wide and a value 40 wide gives (105 - 22 - 40.5) / 2
    // = 21.25. A pair wider than the band starts at 0, and its value wraps in what is left.
    const double left = std::max(0.0, (width - lw - vw) / 2);
    band.text(left, 0, lw, height, label, font);
    band.text(left + lw, 0, width - left - lw, height, value, font).wrap = true;
}

} // namespace

void ruleAbove(ReportBand &band, double width)
{
    // A zero-high empty cell whose top border draws the rule.
    band.text(0, 0, width, 0, QString()).borders = Qt::TopEdge;
}

Roll roll(Paper paper)
{
    // Content widths: 115 - 10 = 105, 76 - 11 = 65 and 58 - 7.5 = 50.5.
    switch (paper) {
    case Paper::Roll120:
        return {paper, ReportPage::rollPaper(115, QMarginsF(5, 5, 5, 5)), font(10), 6};
    case Paper::Roll76:
        return {paper, ReportPage::rollPaper(76, QMarginsF(5.5, 5, 5.5, 15)), font(9), 5.5};
    case Paper::Roll58:
        return {paper, ReportPage::rollPaper(58, QMarginsF(2, 5, 5.5, 15)), font(9), 5.5};
    }
    Q_UNREACHABLE();
}

ReportFont font(double pointSize, bool bold)
{
    ReportFont f;
    f.pointSize = pointSize;
    f.bold = bold;
    return f;
}

Report newReceipt(const Roll &roll, const QString &title, const QString &shop)
{
    Report r;
    r.title = title;
    r.page = roll.page;
    const double w = roll.width();
    const QString welcome = QStringLiteral("欢迎光临");
    // 120 mm puts the greeting and the shop on one 9-high line. The narrower rolls give each its
    // own centred band, with the shop in 10.5 point on 58 mm and 12 on 76 mm.
    if (roll.paper == Paper::Roll120) {
        centredPair(r.addBand(BandKind::Title, 9), w, 9, welcome, shop, font(14, true));
        return r;
    }
    centred(r.addBand(BandKind::Title, 7), w, 7, welcome, font(12, true));
    const bool narrow = roll.paper == Paper::Roll58;
    const double height = narrow ? 6.5 : 7;
    centred(r.addBand(BandKind::Title, height), w, height, shop, font(narrow ? 10.5 : 12, true));
    return r;
}

void heading(Report &r, const Roll &roll, const QString &text, const QString &operatorName)
{
    // One more than a field row: 7 on 120 mm, 6.5 on the narrower rolls.
    const double height = roll.row + 1;
    auto &band = r.addBand(BandKind::Header, height);
    // On 58 mm the operator is left out here; documentReceipt prints it as a summary line instead.
    if (roll.paper == Paper::Roll58) {
        centred(band, roll.width(), height, text, font(10.5, true));
        return;
    }
    const bool wide = roll.paper == Paper::Roll120;
    // Just past the heading's width of 50 on 120 mm or 22 on 76 mm.
    const double operatorLeft = wide ? 55 : 24;
    band.text(0, 0, wide ? 50 : 22, height, text, font(wide ? 12 : 10.5, true));
    band.pair(operatorLeft, 0, roll.width() - operatorLeft, height, QStringLiteral("经手人："), operatorName,
              roll.body);
}

ReportBand &fieldLine(Report &r, BandKind kind, const Roll &roll, const QString &label, const QString &value)
{
    auto &band = r.addBand(kind, roll.row);
    band.pair(0, 0, roll.width(), roll.row, label, value, roll.body);
    return band;
}

void footer(Report &r, const Roll &roll, const QString &text)
{
    centred(r.addBand(BandKind::Summary, roll.row + 1), roll.width(), roll.row + 1, text, roll.body);
    r.addBand(BandKind::Summary, kRoomBeforeCutter);
}

void boxedFooter(Report &r, const Roll &roll, const QString &text)
{
    // A 13-high band holding an 11-high bordered box from 1, which leaves 1 clear above and below.
    auto &box = r.addBand(BandKind::Summary, 13).text(0, 1, roll.width(), 11, text, roll.body, Qt::AlignCenter);
    box.wrap = true;
    box.borders = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
    r.addBand(BandKind::Summary, kRoomBeforeCutter);
}

} // namespace reports
