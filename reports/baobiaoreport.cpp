/*
 * Builds the A4 takings list as a platform::Report, adding bands top to bottom in the order they
 * print. The title comes first, then a header with the period and the summary column heads, and
 * one line band per entry of d.summary. A band with the total and the detail column heads follows,
 * then one line band per entry of d.details, and last a page footer with the print time and page
 * numbering. Both tables draw their cells through row(), so they share bordered, centred cells.
 */
#include "reports/baobiaoreport.h"

namespace reports {

namespace {

using platform::BandKind;
using platform::ReportBand;
using platform::ReportFont;

// Height of one table row in page units; the header and footer bands place their rows at multiples
// of it.
constexpr double kRow = 6;

// A cell's left edge and width. The detail columns end at 145 + 35 = 180, the A4 content width
// once 15 is taken off each side.
struct Column {
    double left;
    double width;
};

// 序号, 操作人员, 收款金额
const Column kSummary[] = {{0, 15}, {15, 80}, {95, 45}};
// 序号, 金额, 操作人员, 类别, 日期, 时间
const Column kDetail[] = {{0, 15}, {15, 30}, {45, 40}, {85, 25}, {110, 35}, {145, 35}};

// Draws one bordered, centred cell per column, stopping when either the columns or the texts run
// out. A shorter list leaves the last cells undrawn, and extra texts are dropped.
template <size_t N>
void row(ReportBand &band, double top, const Column (&columns)[N], const QStringList &texts, const ReportFont &font)
{
    for (size_t i = 0; i < N && i < size_t(texts.size()); ++i) {
        auto &item = band.text(columns[i].left, top, columns[i].width, kRow, texts[int(i)], font,
                               Qt::AlignCenter);
        item.borders = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
    }
}

} // namespace

platform::Report takingsReport(const TakingsReportData &d)
{
    platform::Report r;
    r.title = QStringLiteral("操作人员收款报表");
    r.page = platform::ReportPage::a4(QMarginsF(15, 15, 15, 15));
    const double width = r.page.contentWidth();
    const ReportFont body;
    ReportFont bold = body;
    bold.bold = true;
    // Copies bold, so the title is both bold and 16 point.
    ReportFont big = bold;
    big.pointSize = 16;

    r.addBand(BandKind::Title, 12).text(0, 0, width, 12, r.title, big, Qt::AlignCenter);

    // Two rows plus 2 of space: the period line at 0 and the column heads at kRow + 2 = 8.
    auto &header = r.addBand(BandKind::Header, 2 * kRow + 2);
    header.text(0, 0, 30, kRow, QStringLiteral("汇总报表"), bold);
    header.text(60, 0, 18, kRow, QStringLiteral("开始日期:"), body);
    header.text(78, 0, 35, kRow, d.startText, body);
    header.text(118, 0, 18, kRow, QStringLiteral("结束日期:"), body);
    header.text(136, 0, 44, kRow, d.endText, body);
    row(header, kRow + 2, kSummary, {QStringLiteral("序号"), QStringLiteral("操作人员"), QStringLiteral("收款金额")},
        bold);

    // Numbering starts at 1. value() gives an empty string for a missing entry, so a short
    // operator list prints blank cells.
    int n = 0;
    for (const QStringList &s : d.summary)
        row(r.addBand(BandKind::Line, kRow), 0, kSummary, {QString::number(++n), s.value(0), s.value(1)}, body);

    // The total sits at 0, the detail title at 2 * kRow - 2 = 10 and the detail heads at 3 * kRow
    // - 2 = 16. The heads end at 22, inside the 24-high band.
    auto &footer = r.addBand(BandKind::Header, 4 * kRow);
    // The label spans the first two summary columns (0 to 95), so the amount lands under the 收款金额
    // column.
    footer.text(0, 0, 95, kRow, QStringLiteral("合计金额"), bold, Qt::AlignRight | Qt::AlignVCenter);
    footer.text(95, 0, 45, kRow, d.total, bold, Qt::AlignCenter);
    footer.text(0, 2 * kRow - 2, 30, kRow, QStringLiteral("明细报表"), bold);
    row(footer, 3 * kRow - 2, kDetail,
        {QStringLiteral("序号"), QStringLiteral("金额"), QStringLiteral("操作人员"), QStringLiteral("类别"),
         QStringLiteral("日期"), QStringLiteral("时间")},
        bold);

    n = 0;
    for (const QStringList &line : d.details) {
        // The row number goes first, then the row's own fields; row() draws only the first six
        // texts.
        QStringList texts{QString::number(++n)};
        texts << line;
        row(r.addBand(BandKind::Line, kRow), 0, kDetail, texts, body);
    }

    auto &pageFooter = r.addBand(BandKind::PageFooter, kRow);
    pageFooter.text(0, 0, 90, kRow, d.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), body);
    // The page-number and page-count markers are joined with " of " and right-aligned in the width
    // left after the 90 taken by the print time.
    pageFooter.text(90, 0, width - 90, kRow,
                    platform::kPageNumber + QStringLiteral(" of ") + platform::kPageCount, body,
                    Qt::AlignRight | Qt::AlignVCenter);
    return r;
}

} // namespace reports
