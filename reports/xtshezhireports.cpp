/*
 * Builds the settings window's three printer test pages through testPage, which takes the
 * receipts' own roll page and body size. It prints "欢迎光临" and the shop name centred, each 7 high
 * and bold at two points over the body size, then the sentence wrapped behind a four-space indent,
 * then an empty 9-high band that only adds room at the end.
 */
#include "reports/xtshezhireports.h"

#include "reports/receiptlayout.h"

namespace reports::xtshezhi {

using platform::BandKind;
using platform::Report;

namespace {
// On the receipts' own roll and in their body size.
Report testPage(const QString &title, Paper paper, const QString &shopName, const QString &sentence)
{
    const Roll roll = reports::roll(paper);
    const double size = roll.body.pointSize;
    Report r;
    r.title = title;
    r.page = roll.page;
    const double w = roll.width();
    centred(r.addBand(BandKind::PageHeader, 7), w, 7, QStringLiteral("欢迎光临"), font(size + 2, true));
    centred(r.addBand(BandKind::PageHeader, 7), w, 7, shopName, font(size + 2, true));
    auto &body = r.addBand(BandKind::PageHeader, 12);
    body.text(0, 0, w, 12, QStringLiteral("    ") + sentence, font(size)).wrap = true;
    r.addBand(BandKind::Summary, 9);
    return r;
}
} // namespace

Report RMReport1(const QString &shopName)
{
    return testPage(QStringLiteral("58毫米打印纸测试"), Paper::Roll58, shopName,
                    QStringLiteral("恭喜你，如果你能打印这段文字，说明58毫米宽的打印是正常的！"));
}

Report RMReport2(const QString &shopName)
{
    return testPage(QStringLiteral("76毫米宽度打印测试"), Paper::Roll76, shopName,
                    QStringLiteral("恭喜你，如果你能打印这段完整的文字，说明76毫米宽的打印是正常的！"));
}

Report RMReport3(const QString &shopName)
{
    // The 120 mm test prints on the 115 mm page that roll(Paper::Roll120) gives.
    return testPage(QStringLiteral("120毫米宽度打印测试"), Paper::Roll120, shopName,
                    QStringLiteral("恭喜你，如果你能打印这段完整的文字，那就说明120毫米宽的打印是正常的！"));
}

} // namespace reports::xtshezhi
