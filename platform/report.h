#pragma once
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <deque>

class QIODevice;
class QPagedPaintDevice;

// The report engine's page model: what a template prepares, what the printer,
// the preview and the PDF writer paint, and what tests read. All lengths are
// millimetres.
namespace platform {

struct ReportFont {
    QString family = QStringLiteral("宋体");
    double pointSize = 9;
    bool bold = false;
};

// Page number and page count, replaced when a page is painted.
inline const QString kPageNumber = QStringLiteral("[PAGE#]");
inline const QString kPageCount = QStringLiteral("[TOTALPAGES]");

// One text of a band, placed from the band's top-left corner (inside the margins).
struct ReportItem {
    QString text;
    QRectF rect;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // Breaks into lines (at words, or anywhere when a word is too long) and
    // lets its band grow; otherwise the text stays on one line.
    bool wrap = false;
    // Lines drawn along the item's edges (a box, a rule under a heading).
    Qt::Edges borders;
};

enum class BandKind {
    Title,      // once, at the top of the report
    Header,     // once, where it stands in the flow
    Line,       // one per data row
    Summary,    // once, after the rows
    PageHeader, // at the top of every page, wherever it stands in the list
    PageFooter, // at the bottom of every page
};

struct ReportBand {
    BandKind kind = BandKind::Header;
    double height = 0;
    // A deque, so a reference to an item stays good while more are added.
    std::deque<ReportItem> items;

    ReportItem &text(double left, double top, double width, double height, const QString &text,
                     const ReportFont &font = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    // A label and its value on one line: the label as wide as its text, the
    // value from just after it to `left + width`, wrapping.
    void pair(double left, double top, double width, double height, const QString &label, const QString &value,
              const ReportFont &font = {});
    // The height the band takes once its wrapping items have grown.
    double layoutHeight() const;
};

struct ReportPage {
    double width = 210;
    double length = 297;
    QMarginsF margins;
    // A roll: printed as one sheet cut after the content.
    bool roll = false;

    static ReportPage rollPaper(double width, const QMarginsF &margins);
    static ReportPage a4(const QMarginsF &margins);
    double contentWidth() const { return width - margins.left() - margins.right(); }
};

// An item where it lands: the page and its rectangle on the sheet.
struct PlacedItem {
    const ReportItem *item = nullptr;
    QRectF rect;
};

class Report {
public:
    QString title; // the print job's name
    ReportPage page;
    std::deque<ReportBand> bands; // top to bottom; references stay good while bands are added

    ReportBand &addBand(BandKind kind, double height);

    // The items of each page, ready to paint.
    QList<QList<PlacedItem>> layout() const;
    int pageCount() const { return int(layout().size()); }
    // The sheet: a roll is cut after its content (with the margins), so the
    // printer does not feed metres of paper.
    QSizeF paperSize() const;

    // For readers of the model: the texts of the bands of one kind, in order.
    QStringList texts(BandKind kind) const;
    QList<const ReportBand *> bandsOf(BandKind kind) const;
    // The text of the item that follows the first item reading `label` in the
    // same band (a label's value); empty when there is none.
    QString valueAfter(const QString &label) const;
};

// Width and height of a text in millimetres in a font (one line, or wrapped to `wrapWidth`).
double textWidth(const QString &text, const ReportFont &font);
double textHeight(const QString &text, const ReportFont &font, double wrapWidth);

// Sets a device's page to the report's sheet, without margins of its own (the
// report places its items inside the template's margins).
void setUpPage(const Report &report, QPagedPaintDevice &device);
// Paints every page on a device that setUpPage prepared; false when painting
// cannot begin.
bool paintReport(const Report &report, QPagedPaintDevice &device);
// Writes the report as a PDF document; false when it cannot be written.
bool writePdf(const Report &report, QIODevice *device);

} // namespace platform
