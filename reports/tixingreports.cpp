/*
 * Builds the reminder window's two A4 member lists on one layout. memberList fixes the page and
 * five column widths, puts a bold centred title in the title band, repeats a bordered row of
 * column heads as the page header, and adds one bordered line band per row whose first cell is the
 * running number. RMReport1 and RMReport2 only choose the name, the title, the last head and its
 * width.
 */
#include "reports/tixingreports.h"

namespace reports::tixing {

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

// A4 portrait, 15 mm margins, 180 mm of content: a title, the column heads on
// every page and one numbered line per row.
Report memberList(const QString &name, const QString &title, const QString &lastHead, double lastWidth,
                  const QList<QStringList> &rows)
{
    Report r;
    r.title = name;
    r.page = ReportPage::a4(QMarginsF(15, 15, 15, 15));
    const double w = r.page.contentWidth();
    const QList<double> widths{9.5, 44.5, 25.4, 43.4, lastWidth};
    const double row = 7;

    r.addBand(BandKind::Title, 14).text(0, 0, w, 12, title, font(16, true), Qt::AlignCenter);

    auto cells = [&](platform::ReportBand &band, const QStringList &texts, const ReportFont &f) {
        double left = 0;
        for (int i = 0; i < widths.size(); ++i) {
            // texts.value(i) gives an empty cell when a row carries fewer fields; fields past the
            // fourth have no column and are not printed.
            auto &item = band.text(left, 0, widths[i], row, texts.value(i), f, Qt::AlignCenter);
            item.borders = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
            left += widths[i];
        }
    };
    cells(r.addBand(BandKind::PageHeader, row),
          {QStringLiteral("序号"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("移动电话"),
           lastHead},
          font(10, true));
    // Numbering starts at 1 because ++n runs before its first use.
    int n = 0;
    for (const QStringList &fields : rows)
        cells(r.addBand(BandKind::Line, row), QStringList{QString::number(++n)} + fields, font(10));
    return r;
}

} // namespace

Report RMReport1(const QString &days, const QList<QStringList> &rows)
{
    return memberList(QStringLiteral("会员生日提醒"), days + QStringLiteral("日内过生日的会员列表"),
                      QStringLiteral("会员生日"), 28.6, rows);
}

Report RMReport2(const QString &months, const QList<QStringList> &rows)
{
    return memberList(QString(), months + QStringLiteral("个月未在本店消费的会员列表"), QStringLiteral("上次消费日期"),
                      32.8, rows);
}

} // namespace reports::tixing
