#pragma once
#include "platform/report.h"

// Small layout helpers shared by the roll receipts.
namespace reports {

// The margins of the 58 mm roll: 2 mm on the left, where a thermal head loses
// what lies nearer the paper's edge; top, right and bottom as the 58 mm
// templates always had them. The wider rolls keep 5 mm and more.
inline const QMarginsF kRoll58Margins(2, 5, 5.5, 15);

// The receipts' font (the program's 宋体) at a point size.
platform::ReportFont font(double pointSize, bool bold = false);

// "欢迎光临" over the shop name, centred: the title of the narrow rolls
// (the shop in a smaller font on 58 mm).
void welcomeTitle(platform::Report &r, double width, const QString &shop, bool narrow);
// The receipt's closing text in a box two lines high, then room before the
// cutter (the wide roll).
void boxedFooter(platform::Report &r, double width, const QString &text, const platform::ReportFont &font);

// One line of text centred across the band; wraps when it is too long.
void centred(platform::ReportBand &band, double width, double height, const QString &text,
             const platform::ReportFont &font);
// A label and its value centred as one line (a greeting beside the shop name).
void centredPair(platform::ReportBand &band, double width, double height, const QString &label,
                 const QString &value, const platform::ReportFont &font);
// A rule across the band at its top.
void ruleAbove(platform::ReportBand &band, double width);
// Column heads, and one row of cells under them; each cell wraps in its column.
struct Column {
    double left;
    double width;
    Qt::Alignment align;
};
void cells(platform::ReportBand &band, const QList<Column> &columns, const QStringList &texts, double height,
           const platform::ReportFont &font);

} // namespace reports
