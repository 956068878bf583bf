#include "reports/xtshezhireports.h"

#include "reports/receiptlayout.h"

namespace reports::xtshezhi {

using platform::BandKind;
using platform::Report;
using platform::ReportPage;

namespace {
Report testPage(const QString &title, double paperWidth, const QMarginsF &margins, double pointSize,
                const QString &shopName, const QString &sentence)
{
    Report r;
    r.title = title;
    r.page = ReportPage::rollPaper(paperWidth, margins);
    const double w = r.page.contentWidth();
    centred(r.addBand(BandKind::PageHeader, 7), w, 7, QStringLiteral("欢迎光临"), font(pointSize + 2, true));
    centred(r.addBand(BandKind::PageHeader, 7), w, 7, shopName, font(pointSize + 2, true));
    auto &body = r.addBand(BandKind::PageHeader, 12);
    body.text(0, 0, w, 12, QStringLiteral("    ") + sentence, font(pointSize)).wrap = true;
    r.addBand(BandKind::Summary, 9);
    return r;
}
} // namespace

Report RMReport1(const QString &shopName)
{
    return testPage(QStringLiteral("58毫米打印纸测试"), 58, kRoll58Margins, 9, shopName,
                    QStringLiteral("恭喜你，如果你能打印这段文字，说明58毫米宽的打印是正常的！"));
}

Report RMReport2(const QString &shopName)
{
    return testPage(QStringLiteral("76毫米宽度打印测试"), 76, QMarginsF(5.5, 5, 5.5, 15), 9, shopName,
                    QStringLiteral("恭喜你，如果你能打印这段完整的文字，说明76毫米宽的打印是正常的！"));
}

Report RMReport3(const QString &shopName)
{
    return testPage(QStringLiteral("120毫米宽度打印测试"), 115, QMarginsF(5, 5, 5, 5), 10, shopName,
                    QStringLiteral("恭喜你，如果你能打印这段完整的文字，那就说明120毫米宽的打印是正常的！"));
}

} // namespace reports::xtshezhi
