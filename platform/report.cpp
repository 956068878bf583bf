/*
 * Turns a Report's bands into pages and paints them. lay() sorts bands into page headers, page
 * footers and the flow. It places flow bands one after another and starts a new page when the next
 * band would reach into the footers' space. Each page gets the headers at its top and the footers
 * after its content, or at the bottom of a sheet. Positions are in millimetres, while text is
 * shaped by QTextLayout in hundredths of a millimetre. unitFont and doLayout are shared by
 * textWidth, textHeight and paintReport, so measured heights match painted ones.
 */
#include "platform/report.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Text is laid out and painted in hundredths of a millimetre, so the same
// line breaks come out on the screen, in the preview, on paper and in PDF.
constexpr double kUnitsPerMm = 100;
// Millimetres given to roll paper as its length: a ten-metre page whose used part paperSize cuts
// off.
constexpr double kLongRoll = 10000;

QFont unitFont(const ReportFont &f)
{
    QFont font(f.family);
    // Converts points to units: a point is 1/72 inch, an inch is 25.4 mm, and a millimetre is 100
    // units. For example, 9 pt gives 317.5, which rounds to 318. Without hinting, glyph metrics
    // are not snapped to a device's pixels.
    font.setPixelSize(std::max(1, int(std::lround(f.pointSize * 25.4 / 72 * kUnitsPerMm))));
    font.setBold(f.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString layoutText(QString text)
{
    // Windows line ends are joined first, so \r\n makes one break, not two. Each newline then
    // becomes a line separator, which breaks the line within the single paragraph QTextLayout
    // holds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// Lays a text out in a width (units); returns the height taken (units).
double doLayout(QTextLayout &layout, double width, bool wrap, Qt::Alignment align)
{
    // Only the horizontal part of the alignment goes to the layout; paintReport does the vertical
    // placement.
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

double itemHeight(const ReportItem &item)
{
    // An unwrapped or empty item keeps its set height. A wrapping item grows to its text's height
    // at its rect's width, but never shrinks below the rect.
    if (!item.wrap || item.text.isEmpty())
        return item.rect.height();
    return std::max(item.rect.height(), textHeight(item.text, item.font, item.rect.width()));
}

struct Laid {
    QList<QList<PlacedItem>> pages;
    double end = 0; // where the content of the last page ends
};

Laid lay(const Report &r)
{
    Laid out;
    const ReportPage &pg = r.page;
    const double top = pg.margins.top();
    // The lowest y content may reach on a sheet, measured from the sheet's top.
    const double bottom = pg.length - pg.margins.bottom();
    const double left = pg.margins.left();
    QList<const ReportBand *> headers, footers, flow;
    for (const ReportBand &b : r.bands) {
        // Page headers and footers are taken out wherever they stand in the list; every other kind
        // keeps its flow order.
        if (b.kind == BandKind::PageHeader)
            headers << &b;
        else if (b.kind == BandKind::PageFooter)
            footers << &b;
        else
            flow << &b;
    }
    double footerHeight = 0;
    for (const ReportBand *b : footers)
        footerHeight += b->layoutHeight();

    QList<PlacedItem> page;
    double y = top;
    auto place = [&](const ReportBand &b) {
        for (const ReportItem &item : b.items) {
            // Item rects are relative to their band. They are moved to the left margin and the
            // band's current y, and a wrapping item takes its grown height.
            QRectF rect = item.rect.translated(left, y);
            rect.setHeight(itemHeight(item));
            page << PlacedItem{&item, rect};
        }
        y += b.layoutHeight();
    };
    auto startPage = [&] {
        page.clear();
        y = top;
        for (const ReportBand *b : headers)
            place(*b);
    };
    auto finishPage = [&] {
        // On a roll the footer follows the content; on a sheet it sits at the bottom.
        if (!pg.roll)
            y = std::max(y, bottom - footerHeight);
        for (const ReportBand *b : footers)
            place(*b);
        // Overwritten by every finished page, so at the end it holds where the last page's footers
        // end.
        out.end = y;
        out.pages << page;
    };

    startPage();
    double pageStart = y;
    for (const ReportBand *b : flow) {
        const double h = b->layoutHeight();
        // A band that would cross the footers' space starts a new page, unless nothing has been
        // placed since the headers. A band taller than the space is then placed anyway, and no
        // page is left with headers only. For example, on A4 with 10 mm margins and a 10 mm
        // footer, the limit is 277, so a 12 mm band at y 270 moves on.
        if (y + h > bottom - footerHeight && y > pageStart) {
            finishPage();
            startPage();
            pageStart = y;
        }
        place(*b);
    }
    finishPage();
    return out;
}

} // namespace

ReportItem &ReportBand::text(double left, double top, double width, double height, const QString &text,
                             const ReportFont &font, Qt::Alignment align)
{
    ReportItem item;
    item.text = text;
    item.rect = QRectF(left, top, width, height);
    item.font = font;
    item.align = align;
    items.push_back(item);
    return items.back();
}

void ReportBand::pair(double left, double top, double width, double height, const QString &label,
                      const QString &value, const ReportFont &font)
{
    // A label without its own colon keeps a blank's distance from its value.
    const bool colon = label.endsWith(u'：') || label.endsWith(u':');
    // The label's width is its text width plus a gap: 0.3 mm after a colon, 1.5 mm otherwise. It
    // is capped at the whole width, which then leaves the value no width.
    const double labelWidth = std::min(width, textWidth(label, font) + (colon ? 0.3 : 1.5));
    text(left, top, labelWidth, height, label, font);
    // Only the value wraps, so a long value grows the band downward while the label stays on one
    // line.
    text(left + labelWidth, top, width - labelWidth, height, value, font).wrap = true;
}

double ReportBand::layoutHeight() const
{
    // Starts from the band's set height; any item that reaches lower, after growing, extends it.
    double h = height;
    for (const ReportItem &item : items)
        h = std::max(h, item.rect.top() + itemHeight(item));
    return h;
}

ReportPage ReportPage::rollPaper(double width, const QMarginsF &margins)
{
    ReportPage p;
    p.width = width;
    p.length = kLongRoll;
    p.margins = margins;
    p.roll = true;
    return p;
}

ReportPage ReportPage::a4(const QMarginsF &margins)
{
    ReportPage p;
    p.width = 210;
    p.length = 297;
    p.margins = margins;
    return p;
}

ReportBand &Report::addBand(BandKind kind, double height)
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    bands.push_back(b);
    return bands.back();
}

QList<QList<PlacedItem>> Report::layout() const { return lay(*this).pages; }

QSizeF Report::paperSize() const
{
    if (!page.roll)
        return QSizeF(page.width, page.length);
    // A roll's length needs a full layout. If the content ran over more than one page, the whole
    // roll length stays. Otherwise the sheet ends at the content plus the bottom margin: content
    // ending at 120 mm with a 5 mm margin gives 125 mm.
    const Laid l = lay(*this);
    if (l.pages.size() > 1)
        return QSizeF(page.width, page.length);
    return QSizeF(page.width, std::min(page.length, l.end + page.margins.bottom()));
}

QStringList Report::texts(BandKind kind) const
{
    QStringList out;
    // Items with borders and no text are skipped. An empty item without borders still adds an
    // empty string.
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            for (const ReportItem &item : b.items)
                if (!(item.text.isEmpty() && item.borders)) // rules carry no text
                    out << item.text;
    return out;
}

QList<const ReportBand *> Report::bandsOf(BandKind kind) const
{
    QList<const ReportBand *> out;
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            out << &b;
    return out;
}

QString Report::valueAfter(const QString &label) const
{
    // Bands are searched in order and items by position, and only the first match counts. A label
    // that is its band's last item has no value.
    for (const ReportBand &b : bands)
        for (size_t i = 0; i + 1 < b.items.size(); ++i)
            if (b.items[i].text == label)
                return b.items[i + 1].text;
    return {};
}

double textWidth(const QString &text, const ReportFont &font)
{
    QTextLayout layout(layoutText(text), unitFont(font));
    // Laid out unwrapped in a practically unbounded width, so only forced line breaks start new
    // lines; the widest line gives the width.
    doLayout(layout, 1e9, false, Qt::AlignLeft);
    double w = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        w = std::max(w, layout.lineAt(i).naturalTextWidth());
    return w / kUnitsPerMm;
}

double textHeight(const QString &text, const ReportFont &font, double wrapWidth)
{
    QTextLayout layout(layoutText(text), unitFont(font));
    // The wrap width goes in as units and the height comes back in units, hence the scaling both
    // ways.
    return doLayout(layout, wrapWidth * kUnitsPerMm, true, Qt::AlignLeft) / kUnitsPerMm;
}

void setUpPage(const Report &report, QPagedPaintDevice &device)
{
    const QSizeF paper = report.paperSize();
    // The page size is the report's exact paper with no margins of the device's own; full-page
    // mode makes painting start at the sheet's corner.
    QPageLayout layout(QPageSize(paper, QPageSize::Millimeter, report.title, QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

bool paintReport(const Report &report, QPagedPaintDevice &device)
{
    const QList<QList<PlacedItem>> pages = report.layout();
    QPainter p;
    if (!p.begin(&device))
        return false;
    // Scales units to device pixels: dots per inch, over 25.4 mm, over 100 units per mm. At 600
    // dpi one unit is about 0.236 px.
    const double sx = device.logicalDpiX() / 25.4 / kUnitsPerMm;
    const double sy = device.logicalDpiY() / 25.4 / kUnitsPerMm;
    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            device.newPage();
        p.save();
        p.scale(sx, sy);
        // A pen width of 0.2 mm in units, so rules come out equally thick at every resolution.
        p.setPen(QPen(Qt::black, 0.2 * kUnitsPerMm));
        for (const PlacedItem &placed : pages[n]) {
            const ReportItem &item = *placed.item;
            const QRectF r(placed.rect.left() * kUnitsPerMm, placed.rect.top() * kUnitsPerMm,
                           placed.rect.width() * kUnitsPerMm, placed.rect.height() * kUnitsPerMm);
            if (item.borders & Qt::TopEdge)
                p.drawLine(r.topLeft(), r.topRight());
            if (item.borders & Qt::BottomEdge)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            if (item.borders & Qt::LeftEdge)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (item.borders & Qt::RightEdge)
                p.drawLine(r.topRight(), r.bottomRight());
            if (item.text.isEmpty())
                continue;
            QString text = item.text;
            // Page tokens are replaced on each page before layout, so the numbers take their real
            // width.
            text.replace(kPageNumber, QString::number(n + 1));
            text.replace(kPageCount, QString::number(pages.size()));
            QTextLayout layout(layoutText(text), unitFont(item.font));
            const double h = doLayout(layout, r.width(), item.wrap, item.align);
            double y = r.top();
            // Centres or bottom-aligns the laid-out block in its rect by the height left over.
            // When the text is taller than the rect, that amount is negative and the text rises
            // above the rect.
            if (item.align & Qt::AlignVCenter)
                y += (r.height() - h) / 2;
            else if (item.align & Qt::AlignBottom)
                y += r.height() - h;
            layout.draw(&p, QPointF(r.left(), y));
        }
        p.restore();
    }
    return p.end();
}

bool writePdf(const Report &report, QIODevice *device)
{
    QPdfWriter pdf(device);
    pdf.setTitle(report.title);
    // At 600 dpi, paintReport's scaling turns one unit into about 0.236 px of this writer.
    pdf.setResolution(600);
    setUpPage(report, pdf);
    return paintReport(report, pdf);
}

} // namespace platform
