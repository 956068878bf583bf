#include "reports/documentreceipt.h"

#include <cmath>
#include <utility>

namespace reports {

using platform::BandKind;
using platform::Report;
using platform::ReportBand;
using platform::ReportFont;

namespace {

// One cell per column: a name wrapping in its column, a number on one line.
void cells(ReportBand &band, const QList<LineColumn> &columns, const QStringList &texts, double height,
           const ReportFont &font)
{
    for (int i = 0; i < columns.size() && i < texts.size(); ++i) {
        const LineColumn &c = columns[i];
        ReportFont f = font;
        if (c.kind == LineColumn::Number) {
            // A millimetre kept clear of the column before, so two numbers do
            // not run together; widths grow with the size, which is rounded down.
            const double room = c.width - 1;
            const double wide = platform::textWidth(texts[i], f);
            if (wide > room)
                f.pointSize = std::floor(f.pointSize * room / wide * 10) / 10;
        }
        band.text(c.left, 0, c.width, height, texts[i], f, c.align | Qt::AlignVCenter).wrap = c.kind == LineColumn::Name;
    }
}

// Where two fields side by side stand on the 120 and the 76 mm roll.
struct Slot {
    double left;
    double width;
};
constexpr Slot kHalves120[] = {{0, 50}, {55, 50}};
constexpr Slot kHalves76[] = {{0, 30}, {31, 34}};

// Each line of fields in a band of its own, the first under a rule when
// `ruled`: a field alone across the width, two side by side (on 58 mm one
// under the other).
void fieldLines(Report &r, BandKind kind, const Roll &roll, const QList<Fields> &lines, bool ruled = false)
{
    QList<Fields> bands;
    for (const Fields &fields : lines) {
        Q_ASSERT(fields.size() <= 2);
        if (fields.isEmpty())
            continue;
        if (roll.paper != Paper::Roll58)
            bands << fields;
        else
            for (const Field &field : fields)
                bands << Fields{field};
    }
    const Slot *halves = roll.paper == Paper::Roll120 ? kHalves120 : kHalves76;
    for (const Fields &fields : bands) {
        auto &band = r.addBand(kind, roll.row);
        if (std::exchange(ruled, false))
            ruleAbove(band, roll.width());
        if (fields.size() == 1)
            band.pair(0, 0, roll.width(), roll.row, fields[0].label, fields[0].value, roll.body);
        else
            for (int i = 0; i < 2; ++i)
                band.pair(halves[i].left, 0, halves[i].width, roll.row, fields[i].label, fields[i].value, roll.body);
    }
}

// The column heads under a rule, one numbered line per row of the document,
// and the rule that closes them, with the total under it when there is one.
void documentLines(Report &r, const Roll &roll, const ReceiptData &d, const DocumentReceipt &receipt)
{
    auto &heads = r.addBand(BandKind::Header, roll.row);
    ruleAbove(heads, roll.width());
    QStringList headTexts;
    for (const LineColumn &c : receipt.columns)
        headTexts << c.head;
    cells(heads, receipt.columns, headTexts, roll.row, font(roll.body.pointSize, true));
    int n = 0;
    for (const ReceiptRow &line : d.lines) {
        QStringList texts{QString::number(++n)};
        for (const QString &field : receipt.lineFields)
            texts << line.text(field);
        cells(r.addBand(BandKind::Line, roll.row), receipt.columns, texts, roll.row, roll.body);
    }
    if (receipt.total.isEmpty())
        ruleAbove(r.addBand(BandKind::Summary, 1), roll.width());
    else
        fieldLines(r, BandKind::Summary, roll, {receipt.total}, true);
}

} // namespace

DocumentFields::DocumentFields(const ReceiptData &d)
{
    const ReceiptRow j = d.firstJournal();
    cardNo = j.text(QStringLiteral("卡号"));
    memberName = j.text(QStringLiteral("会员姓名"));
    cardType = d.card.text(QStringLiteral("会员卡类别"));
    pointsChange = j.text(QStringLiteral("增减积分"));
    points = d.card.text(QStringLiteral("积分"));
    balance = d.card.text(QStringLiteral("卡内金额"));
    totalSpent = d.total.text(QStringLiteral("总金额"));
    sum = d.sumOfLines(QStringLiteral("消费金额"));
    cash = j.text(QStringLiteral("返现金"));
}

Report documentReceipt(Paper paper, const ReceiptData &d, const DocumentReceipt &receipt)
{
    const Roll roll = reports::roll(paper);
    const QString operatorName = d.firstJournal().text(QStringLiteral("经手人"));
    const QString footerText = d.settings.text(QStringLiteral("票尾"));
    Report r = newReceipt(roll, receipt.title, d.settings.text(QStringLiteral("店铺")));
    heading(r, roll, receipt.heading, operatorName);
    fieldLines(r, BandKind::Header, roll, receipt.member);
    documentLines(r, roll, d, receipt);
    fieldLines(r, BandKind::Summary, roll, receipt.summary);
    if (paper == Paper::Roll58)
        fieldLine(r, BandKind::Summary, roll, QStringLiteral("经手人："), operatorName);
    if (paper == Paper::Roll120) {
        fieldLine(r, BandKind::Summary, roll, QStringLiteral("日期时间："), d.preparedText());
        boxedFooter(r, roll, footerText);
    } else {
        fieldLine(r, BandKind::Summary, roll, QStringLiteral("日期："), d.preparedText());
        footer(r, roll, footerText);
    }
    return r;
}

} // namespace reports
