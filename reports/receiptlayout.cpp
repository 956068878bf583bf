#include "reports/receiptlayout.h"

#include <algorithm>

namespace reports {

using platform::ReportBand;
using platform::ReportFont;

void centred(ReportBand &band, double width, double height, const QString &text, const ReportFont &font)
{
    band.text(0, 0, width, height, text, font, Qt::AlignHCenter | Qt::AlignVCenter).wrap = true;
}

void centredPair(ReportBand &band, double width, double height, const QString &label, const QString &value,
                 const ReportFont &font)
{
    const double lw = platform::textWidth(label, font) + 2;
    const double vw = platform::textWidth(value, font) + 0.5;
    const double left = std::max(0.0, (width - lw - vw) / 2);
    band.text(left, 0, lw, height, label, font);
    band.text(left + lw, 0, width - left - lw, height, value, font).wrap = true;
}

void ruleAbove(ReportBand &band, double width)
{
    band.text(0, 0, width, 0, QString()).borders = Qt::TopEdge;
}

void cells(ReportBand &band, const QList<Column> &columns, const QStringList &texts, double height,
           const ReportFont &font)
{
    for (int i = 0; i < columns.size() && i < texts.size(); ++i)
        band.text(columns[i].left, 0, columns[i].width, height, texts[i], font, columns[i].align | Qt::AlignVCenter)
            .wrap = true;
}

platform::ReportFont font(double pointSize, bool bold)
{
    platform::ReportFont f;
    f.pointSize = pointSize;
    f.bold = bold;
    return f;
}

void welcomeTitle(platform::Report &r, double width, const QString &shop, bool narrow)
{
    using platform::BandKind;
    centred(r.addBand(BandKind::Title, 7), width, 7, QStringLiteral("欢迎光临"), font(12, true));
    const double height = narrow ? 6.5 : 7;
    centred(r.addBand(BandKind::Title, height), width, height, shop, font(narrow ? 10.5 : 12, true));
}

void boxedFooter(platform::Report &r, double width, const QString &text, const platform::ReportFont &font)
{
    using platform::BandKind;
    auto &foot = r.addBand(BandKind::Summary, 13);
    auto &box = foot.text(0, 1, width, 11, text, font, Qt::AlignCenter);
    box.wrap = true;
    box.borders = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
    r.addBand(BandKind::Summary, 9); // room before the cutter
}

} // namespace reports
