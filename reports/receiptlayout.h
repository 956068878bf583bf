#pragma once
#include "platform/report.h"

// What the roll receipts share: their papers, their greeting and heading,
// their closing lines.
namespace reports {

// The receipt papers, by the width the 打印机 setting names.
enum class Paper { Roll120, Roll76, Roll58 };

// A roll's page and the body text the receipts print on it.
struct Roll {
    Paper paper;
    platform::ReportPage page;
    platform::ReportFont body;
    double row; // the height of one line of body text
    double width() const { return page.contentWidth(); }
};
// "120" prints on a 115 mm page. The 58 mm roll keeps 2 mm on the left, where
// a thermal head loses what lies nearer the paper's edge; the wider rolls keep
// 5 mm and more.
Roll roll(Paper paper);

// The receipts' font (the program's 宋体) at a point size.
platform::ReportFont font(double pointSize, bool bold = false);

// A receipt on the roll, opened by "欢迎光临" and the shop name: side by
// side on 120 mm, one over the other on the narrower rolls (the shop in a
// smaller font on 58 mm).
platform::Report newReceipt(const Roll &roll, const QString &title, const QString &shop);
// The receipt's heading in bold and, beside it, "经手人：" and the operator;
// on 58 mm the heading alone, centred.
void heading(platform::Report &r, const Roll &roll, const QString &text, const QString &operatorName);
// A label and its value across the width, in a band of their own.
platform::ReportBand &fieldLine(platform::Report &r, platform::BandKind kind, const Roll &roll, const QString &label,
                                const QString &value);
// The footer (票尾) centred, then room before the cutter.
void footer(platform::Report &r, const Roll &roll, const QString &text);
// The footer in a box two lines high, then room before the cutter.
void boxedFooter(platform::Report &r, const Roll &roll, const QString &text);

// One line of text centred across the band; wraps when it is too long.
void centred(platform::ReportBand &band, double width, double height, const QString &text,
             const platform::ReportFont &font);
// A rule across the band at its top.
void ruleAbove(platform::ReportBand &band, double width);

} // namespace reports
