#include "platform/report.h"
#include "platform/reportprinter.h"
#include "tests/support/testapp.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <gtest/gtest.h>

using platform::BandKind;
using platform::Report;
using platform::ReportPage;

namespace {
// The page sizes of a PDF, in millimetres, from its MediaBox entries.
QList<QSizeF> pdfPages(const QByteArray &pdf)
{
    QList<QSizeF> out;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        out << QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    }
    return out;
}
} // namespace

// A roll page is 10 m long; the sheet is cut after the content so a roll
// printer does not feed metres of paper.
TEST(Report, CutsARollAfterItsContent)
{
    Report r;
    r.page = ReportPage::rollPaper(58, QMarginsF(0, 5, 5.5, 15));
    r.addBand(BandKind::Title, 7).text(0, 0, 52.5, 7, QStringLiteral("欢迎光临"));
    for (int i = 0; i < 3; ++i)
        r.addBand(BandKind::Line, 5).text(0, 0, 52.5, 5, QString::number(i));
    r.addBand(BandKind::Summary, 9);
    EXPECT_EQ(r.pageCount(), 1);
    EXPECT_DOUBLE_EQ(r.paperSize().width(), 58);
    EXPECT_DOUBLE_EQ(r.paperSize().height(), 5 + 7 + 15 + 9 + 15);

    QBuffer pdf;
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    ASSERT_TRUE(platform::writePdf(r, &pdf));
    const QList<QSizeF> pages = pdfPages(pdf.data());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(pages[0].width(), 58, 0.5);
    EXPECT_NEAR(pages[0].height(), 51, 0.5);
}

// A long text wraps inside its column and its band grows, so nothing is cut
// off and the next band moves down.
TEST(Report, AWrappingTextGrowsItsBand)
{
    Report r;
    r.page = ReportPage::rollPaper(58, QMarginsF(0, 5, 5.5, 15));
    auto &line = r.addBand(BandKind::Line, 5);
    line.text(0, 0, 20, 5, QStringLiteral("特级手工精制龙井茶叶礼盒装（半斤）")).wrap = true;
    line.text(20, 0, 10, 5, QStringLiteral("1"));
    r.addBand(BandKind::Summary, 5).text(0, 0, 52.5, 5, QStringLiteral("合计："));
    const double grown = r.bands[0].layoutHeight();
    EXPECT_GT(grown, 10);
    EXPECT_NEAR(grown, platform::textHeight(line.items[0].text, line.items[0].font, 20), 0.01);
    const auto pages = r.layout();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_DOUBLE_EQ(pages[0].last().rect.top(), 5 + grown);
}

// The A4 lists: the page header repeats on every page, the footer sits at the
// bottom and learns its page number and the page count.
TEST(Report, AnA4ListRunsOverPagesWithHeadersAndFooters)
{
    Report r;
    r.page = ReportPage::a4(QMarginsF(15, 15, 15, 15));
    r.addBand(BandKind::Title, 10).text(0, 0, 180, 10, QStringLiteral("操作人员收款报表"));
    r.addBand(BandKind::PageHeader, 6).text(0, 0, 180, 6, QStringLiteral("序号"));
    r.addBand(BandKind::PageFooter, 6)
        .text(0, 0, 180, 6, platform::kPageNumber + QStringLiteral(" of ") + platform::kPageCount);
    for (int i = 0; i < 100; ++i)
        r.addBand(BandKind::Line, 6).text(0, 0, 180, 6, QString::number(i + 1));
    const auto pages = r.layout();
    // 261 mm above the footer: header, title and 40 lines; then header and 42 lines; then 18.
    ASSERT_EQ(pages.size(), 3);
    for (const auto &page : pages) {
        EXPECT_EQ(page.first().item->text, QStringLiteral("序号"));
        EXPECT_DOUBLE_EQ(page.last().rect.top(), 297 - 15 - 6);
    }
    EXPECT_EQ(pages[1][1].item->text, QStringLiteral("41"));
    EXPECT_EQ(pages[2].size(), 1 + 18 + 1);
    EXPECT_DOUBLE_EQ(r.paperSize().height(), 297);

    QBuffer pdf;
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    ASSERT_TRUE(platform::writePdf(r, &pdf));
    EXPECT_EQ(pdfPages(pdf.data()).size(), 3);
}

class ReportPreviewTest : public AppTest {};

// The preview's own Print button prints the receipt on its roll sheet, not on
// the printer's default A4; and the preview fits on the screen.
TEST_F(ReportPreviewTest, PrintButtonKeepsTheRollSheetAndTheWindowFitsTheScreen)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer: the print dialog would be shown";
    Report r;
    r.title = QStringLiteral("消费小票");
    r.page = ReportPage::rollPaper(76, QMarginsF(0, 5, 5.5, 15));
    r.addBand(BandKind::Title, 7).text(0, 0, 70, 7, QStringLiteral("欢迎光临"));
    r.addBand(BandKind::Line, 5).text(0, 0, 70, 5, QStringLiteral("卡号：1001"));
    const QString pdf = folder() + QStringLiteral("receipt.pdf");
    chooseFile(pdf, 0);
    QSize shown;
    onModal([&](QDialog *d) {
        auto *preview = qobject_cast<platform::ReportPreview *>(d);
        EXPECT_NE(preview, nullptr);
        if (!preview || !preview->printAction())
            return int(QDialog::Rejected);
        shown = preview->frameGeometry().size();
        preview->printAction()->trigger();
        return preview->result();
    });
    platform::previewReport(r);
    EXPECT_EQ(pendingModals(), 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(shown.height(), screen.height());
    EXPECT_LE(shown.width(), screen.width());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QSizeF> pages = pdfPages(f.readAll());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(pages[0].width(), 76, 0.5);
    EXPECT_NEAR(pages[0].height(), r.paperSize().height(), 0.5);
}
