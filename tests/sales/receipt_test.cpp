/*
 * Tests the sales receipt step. The fixture seeds a card type, a member, journal rows and sale
 * lines into the test database and rewrites the receipt columns of the settings row. A print hook
 * captures each Report that would go to the printer. Each test calls printSaleReceipt,
 * printReceipt or the drawer functions, then checks the captured report's bands, labels and page
 * geometry, the messages raised, the modal previews answered, or the port and bytes handed to the
 * drawer sink. TearDown clears both hooks, so later tests go back to the platform's normal
 * printing and drawer paths.
 */
#include "data/dm1frm.h"
#include "platform/drawer.h"
#include "platform/guard.h"
#include "platform/reportprinter.h"
#include "sales/receipt.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QBuffer>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

using platform::BandKind;
using platform::Report;

namespace {

// The document of the two-line sale that most tests print. 0000000001 is the same card's earlier
// sale, and 0000000009 belongs to another card.
const QString kDoc = QStringLiteral("0000000002");

class ReceiptTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Every report sent to the platform's print step lands in printed instead of on a printer,
        // so a test counts copies with printed.size(). The no-printer test clears this hook to
        // reach the real path.
        platform::setPrintHook([this](const Report &r) { printed.push_back(r); });
    }
    void TearDown() override
    {
        // Both hooks are cleared before the base TearDown so no later test calls a lambda that
        // captured this destroyed fixture or its vector.
        platform::setPrintHook({});
        platform::setDrawerSink({});
        AppTest::TearDown();
    }

    // The rows a cash sale of two lines, 30 and 20 at discount 0.9, leaves:
    // 27 and 18, 45 points, and an earlier sale of 100 on the same card.
    void arrangeSale()
    {
        // The 0.9 factor is the discount behind the sale line amounts below: 30 × 0.9 = 27 and 20
        // × 0.9 = 18.
        build::CardType(QStringLiteral("金卡")).points(true).discount(true).factor(0.9).ratio(1).add();
        // The card already holds the values after the save: 145 points (100 earlier plus 45 now)
        // and a 55.5 balance. The password is stored so the first test can check it never reaches
        // the printed summary.
        build::Member(QStringLiteral("1001")).type(QStringLiteral("金卡")).name(QStringLiteral("张三")).points(145)
            .balance(55.5).password(QStringLiteral("123456")).add();
        auto journal = [](const QString &doc, const QString &card, const QString &name) {
            return build::Journal().doc(doc).card(card).name(name).cardType(QStringLiteral("金卡"))
                .date(QStringLiteral("2024-03-05")).time(QStringLiteral("10:29:00"));
        };
        // The earlier sale's journal row has another operator and 100 points, so the receipt for
        // kDoc must not take its operator or points from this row.
        journal(QStringLiteral("0000000001"), QStringLiteral("1001"), QStringLiteral("张三")).points(100)
            .reason(QStringLiteral("购物消费")).by(QStringLiteral("小李")).add();
        journal(kDoc, QStringLiteral("1001"), QStringLiteral("张三")).points(45).reason(QStringLiteral("购物消费"))
            .by(QStringLiteral("小王")).add();
        // A second kDoc journal row on another card, worth 4.5 points. The receipt has to pick the
        // 45 from card 1001's own row rather than any row of the document.
        journal(kDoc, QStringLiteral("1000"), QStringLiteral("李四")).points(4.5).reason(QStringLiteral("团队贡献"))
            .by(QStringLiteral("小王")).add();
        auto line = [](const QString &doc, const QString &card, const QString &goods) {
            return build::Sale().doc(doc).card(card).name(QStringLiteral("张三")).goods(goods).payment(QStringLiteral("现金"));
        };
        // This 100, plus 27 and 18 below, gives card 1001 its total spent of 145.
        line(QStringLiteral("0000000001"), QStringLiteral("1001"), QStringLiteral("无商品")).amount(100).add();
        line(kDoc, QStringLiteral("1001"), QStringLiteral("可乐")).unit(QStringLiteral("瓶")).quantity(1).amount(30 * 0.9).add();
        line(kDoc, QStringLiteral("1001"), QStringLiteral("薯片")).unit(QStringLiteral("袋")).quantity(2).amount(20 * 0.9).add();
        // A 70 sale on card 1000 that must stay out of card 1001's total of 145.
        line(QStringLiteral("0000000009"), QStringLiteral("1000"), QStringLiteral("茶")).unit(QStringLiteral("盒")).quantity(1)
            .amount(70).add();
    }
    // Writes the receipt columns of the settings row through bound parameters, then reads them
    // back with ReceiptSettings::read. Each test therefore parses width, copies and preview the
    // same way the program does. copies is a QVariant so that non-numeric text can be stored.
    sales::ReceiptSettings settings(const QString &width, const QVariant &copies = 1,
                                    const QString &preview = QStringLiteral("否"))
    {
        exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = ?, 份数 = ?, 票尾1 = ?, 店铺 = '澄枫便利店', "
                            "票尾 = '谢谢惠顾，欢迎再来！', 端口 = 'LPT1'"),
             {width, copies, preview});
        return sales::ReceiptSettings::read();
    }
    static QStringList lineTexts(const Report &r, int n)
    {
        QStringList out;
        // Returns the item texts of the n-th Line band in column order: index, goods, quantity,
        // amount.
        for (const auto &item : r.bandsOf(BandKind::Line).at(n)->items)
            out << item.text;
        return out;
    }

    std::vector<Report> printed;
};

} // namespace

// The receipt shows the sale as saved: the discounted lines, their sum, the
// sale's points from the member's own journal row (not the introducer's),
// and the card's points, balance and total spent after the sale.
TEST_F(ReceiptTest, TheSaleReceiptShowsTheSaleAsSaved)
{
    arrangeSale();
    // Width "120" selects template 1 (see TheWidthSelectsTheTemplate), with the long labels such
    // as "合计金额：".
    sales::printSaleReceipt(settings(QStringLiteral("120")), QStringLiteral("1001"), kDoc);
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(printed.size(), 1u);
    const Report &r = printed[0];
    EXPECT_EQ(r.title, QStringLiteral("刷卡消费，增加积分"));
    EXPECT_EQ(r.texts(BandKind::Title), QStringList({QStringLiteral("欢迎光临"), QStringLiteral("澄枫便利店")}));
    EXPECT_EQ(r.valueAfter(QStringLiteral("经手人：")), QStringLiteral("小王"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("卡号：")), QStringLiteral("1001"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("姓名：")), QStringLiteral("张三"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("会员类型：")), QStringLiteral("金卡"));
    EXPECT_TRUE(r.texts(BandKind::Header).contains(QStringLiteral("消费金额")));
    ASSERT_EQ(r.bandsOf(BandKind::Line).size(), 2);
    EXPECT_EQ(lineTexts(r, 0), QStringList({QStringLiteral("1"), QStringLiteral("可乐"), QStringLiteral("1"),
                                            QStringLiteral("27")}));
    EXPECT_EQ(lineTexts(r, 1), QStringList({QStringLiteral("2"), QStringLiteral("薯片"), QStringLiteral("2"),
                                            QStringLiteral("18")}));
    EXPECT_EQ(r.valueAfter(QStringLiteral("合计金额：")), QStringLiteral("45"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("增加积分：")), QStringLiteral("45"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("现有积分：")), QStringLiteral("145"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("卡内余额：")), QStringLiteral("55.5"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("历史消费总金额：")), QStringLiteral("145"));
    // The printed time is 10:30:00, not the journal rows' 10:29:00, so the journal time is not
    // what the receipt shows.
    EXPECT_EQ(r.valueAfter(QStringLiteral("日期时间：")), QStringLiteral("2024-03-05 10:30:00"));
    EXPECT_TRUE(r.texts(BandKind::Summary).contains(QStringLiteral("谢谢惠顾，欢迎再来！")));
    // The summary text, joined, must not contain the card password stored in arrangeSale.
    EXPECT_FALSE(r.texts(BandKind::Summary).join(QString()).contains(QStringLiteral("123456")));
    // The shared receipt queries keep the document's rows, as other windows expect.
    EXPECT_EQ(DM1->ADOQuery16->totalRows(), 2);
    EXPECT_EQ(DM1->ADOQuery17->totalRows(), 2);
    EXPECT_EQ(DM1->ADOQuery31->text(QStringLiteral("总金额")), QStringLiteral("145"));
}

// Each paper width has its own template, page and labels; every one fits its
// roll (no text runs past the printable width) and renders to PDF at its width.
TEST_F(ReceiptTest, EachWidthPrintsItsOwnTemplate)
{
    arrangeSale();
    exec(QStringLiteral("UPDATE 消费记录 SET 商品 = '特级手工精制西湖龙井茶叶礼盒装（半斤）' WHERE 商品 = '可乐'"));
    exec(QStringLiteral("UPDATE 会员卡信息 SET 会员姓名 = '欧阳长孙无忌' WHERE 卡号 = '1001'"));
    const struct {
        const char *width;
        const char *title;
        double page;
        QMarginsF margins;
        const char *sumLabel, *totalLabel, *cardLabel;
    } cases[] = {
        {"120", "刷卡消费，增加积分", 115, {5, 5, 5, 5}, "合计金额：", "历史消费总金额：", "卡号："},
        {"76", "增加积分", 76, {5.5, 5, 5.5, 15}, "合计：", "历史消费总金额：", "卡号"},
        {"58", "增加积分", 58, {2, 5, 5.5, 15}, "合计：", "历史总金额：", "会员卡号"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        printed.clear();
        sales::printSaleReceipt(settings(QString::fromLatin1(c.width)), QStringLiteral("1001"), kDoc);
        ASSERT_EQ(printed.size(), 1u);
        const Report &r = printed[0];
        EXPECT_EQ(r.title, QString::fromUtf8(c.title));
        // The page width is not the setting itself for every case: "120" gives a 115 page, while
        // 76 and 58 match their setting.
        EXPECT_DOUBLE_EQ(r.page.width, c.page);
        EXPECT_EQ(r.page.margins, c.margins);
        EXPECT_TRUE(r.page.roll);
        EXPECT_EQ(r.valueAfter(QString::fromUtf8(c.sumLabel)), QStringLiteral("45"));
        EXPECT_EQ(r.valueAfter(QString::fromUtf8(c.totalLabel)), QStringLiteral("145"));
        EXPECT_EQ(r.valueAfter(QString::fromUtf8(c.cardLabel)), QStringLiteral("1001"));
        EXPECT_EQ(r.valueAfter(QStringLiteral("经手人：")), QStringLiteral("小王"));
        EXPECT_EQ(lineTexts(r, 1), QStringList({QStringLiteral("2"), QStringLiteral("薯片"), QStringLiteral("2"),
                                                QStringLiteral("18")}));

        const auto pages = r.layout();
        ASSERT_EQ(pages.size(), 1);
        // The printable right edge in page units, with 0.01 of tolerance for rounding. For 58: 58
        // − 5.5 (right margin) + 0.01 = 52.51.
        const double right = r.page.width - r.page.margins.right() + 0.01;
        for (const auto &placed : pages[0]) {
            EXPECT_LE(placed.rect.right(), right) << placed.item->text.toStdString();
            // Wrapping items may hold more text than fits on one line, so only unwrapped,
            // non-empty items are measured against their rect's width.
            if (!placed.item->wrap && !placed.item->text.isEmpty()) {
                EXPECT_LE(platform::textWidth(placed.item->text, placed.item->font), placed.rect.width() + 0.01)
                    << placed.item->text.toStdString();
            }
        }
        const QSizeF paper = r.paperSize();
        // A roll page takes its height from the content, so one receipt must stay under 250.
        EXPECT_LT(paper.height(), 250);

        QBuffer pdf;
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        ASSERT_TRUE(platform::writePdf(r, &pdf));
        EXPECT_TRUE(pdf.data().startsWith("%PDF"));
        const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                             .match(QString::fromLatin1(pdf.data()));
        ASSERT_TRUE(box.hasMatch());
        // The MediaBox is in points; × 25.4 / 72 converts it to millimetres. A 58 mm page is about
        // 164.41 pt, which converts back to 58 within the 0.5 tolerance.
        EXPECT_NEAR(box.captured(1).toDouble() * 25.4 / 72, c.page, 0.5);
        EXPECT_NEAR(box.captured(2).toDouble() * 25.4 / 72, paper.height(), 0.5);
    }
}

// A sale without goods lines prints its one "无商品" line with an empty quantity.
TEST_F(ReceiptTest, ASaleWithoutGoodsPrintsNoGoodsWithAnEmptyQuantity)
{
    arrangeSale();
    // Document 0000000001 has a single sale line, the no-goods row of 100.
    sales::printSaleReceipt(settings(QStringLiteral("58")), QStringLiteral("1001"), QStringLiteral("0000000001"));
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].bandsOf(BandKind::Line).size(), 1);
    EXPECT_EQ(lineTexts(printed[0], 0),
              QStringList({QStringLiteral("1"), QStringLiteral("无商品"), QString(), QStringLiteral("100")}));
    EXPECT_EQ(printed[0].valueAfter(QStringLiteral("合计：")), QStringLiteral("100"));
}

TEST_F(ReceiptTest, TheWidthSelectsTheTemplate)
{
    const struct {
        const char *width;
        int n;
    } cases[] = {{"120", 1}, {"76", 2}, {"58", 3}, {"1", 0}, {"", 0}, {"58mm", 0}, {" 58", 0}, {"80", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(sales::receiptTemplateNumber(QString::fromLatin1(c.width)), c.n) << c.width;

    // The fresh settings row's "1" prints nothing, and its copies are not even read.
    arrangeSale();
    // Copies "x" would raise an error under template 58 (see CopiesAreAWholeNumber). With width
    // "1" no message appears, which shows copies is not parsed when no template is chosen.
    sales::printSaleReceipt(settings(QStringLiteral("1"), QStringLiteral("x")), QStringLiteral("1001"), kDoc);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(messages().empty());
}

// Copies: a whole number; 0 or less prints nothing; anything else is an
// error, shown after the save in a plain message.
TEST_F(ReceiptTest, CopiesAreAWholeNumber)
{
    arrangeSale();
    const struct {
        QVariant copies;
        size_t printed;
        const char *message;
    } cases[] = {
        {2, 2, nullptr},
        {0, 0, nullptr},
        {-1, 0, nullptr},
        {QStringLiteral("x"), 0, "“x”不是有效的整数！"},
        {QStringLiteral("1.5"), 0, "“1.5”不是有效的整数！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copies.toString().toStdString());
        printed.clear();
        clearMessages();
        sales::printSaleReceipt(settings(QStringLiteral("58"), c.copies), QStringLiteral("1001"), kDoc);
        EXPECT_EQ(printed.size(), c.printed);
        if (c.message) {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages()[0].caption, platform::applicationTitle());
            EXPECT_EQ(messages()[0].icon, platform::Icon::None);
        } else {
            EXPECT_TRUE(messages().empty());
        }
    }
    // The sale's two rows are still saved after every case, including the error cases, so a copies
    // error does not undo the save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 消费记录 WHERE 编号 = ?"), {kDoc}).toInt(), 2);
}

TEST_F(ReceiptTest, NoReceiptWhenReceiptsAreOff)
{
    arrangeSale();
    sales::ReceiptSettings s = settings(QStringLiteral("58"), 2);
    // Turning off printReceipt in the struct skips printing even though the settings row asks for
    // 2 copies.
    s.printReceipt = false;
    sales::printSaleReceipt(s, QStringLiteral("1001"), kDoc);
    EXPECT_TRUE(printed.empty());
}

// "是": each copy opens in the modal preview, from which the operator prints
// or closes; nothing goes to the printer by itself.
TEST_F(ReceiptTest, PreviewShowsEachCopyFromWhichTheOperatorPrints)
{
    arrangeSale();
    const QString pdf = folder() + QStringLiteral("preview.pdf");
    // Each onModal handler answers one modal dialog. With 2 copies and preview "是", the first
    // preview prints to a PDF and the second is closed; pendingModals() == 0 later shows that both
    // were shown.
    onModal([&](QDialog *d) {
        auto *preview = qobject_cast<platform::ReportPreview *>(d);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(QDialog::Rejected);
        EXPECT_DOUBLE_EQ(preview->report().page.width, 58);
        auto *view = preview->findChild<QPrintPreviewWidget *>();
        EXPECT_EQ(view ? view->pageCount() : 0, 1);
        // The operator prints from the preview (to a PDF file here).
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        if (view)
            view->print();
        return int(QDialog::Accepted);
    });
    onModal([](QDialog *d) {
        EXPECT_NE(qobject_cast<platform::ReportPreview *>(d), nullptr);
        return int(QDialog::Rejected); // closed without printing
    });
    sales::printSaleReceipt(settings(QStringLiteral("58"), 2, QStringLiteral("是")), QStringLiteral("1001"), kDoc);
    EXPECT_EQ(pendingModals(), 0);
    // Printing from the preview goes through QPrintPreviewWidget's own printer, not the print
    // hook, so printed stays empty while the PDF file is written.
    EXPECT_TRUE(printed.empty());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

// Without a printer the receipt says so and the program goes on.
TEST_F(ReceiptTest, NoPrinterIsAClearError)
{
    // The no-printer message only arises without a default printer, so the test cannot run on a
    // machine that has one.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    // Clearing the hook sends the report down the real printing path, where the missing printer is
    // detected.
    platform::setPrintHook({});
    arrangeSale();
    sales::printSaleReceipt(settings(QStringLiteral("76")), QStringLiteral("1001"), kDoc);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].text.startsWith(QStringLiteral("没有找到默认打印机，无法打印“增加积分”")))
        << messages()[0].text.toStdString();
}

// The redemption and the top-ups use the same step with their own templates:
// the redemption's lines are its gift-use rows, the top-ups read only the
// settings, the card after the save and the boxes of their window.
TEST_F(ReceiptTest, TheOtherWindowsGetTheirOwnData)
{
    arrangeSale();
    build::GiftUse().doc(kDoc).card(QStringLiteral("1001")).gift(QStringLiteral("雨伞"), QStringLiteral("把"), 1).add();
    std::vector<reports::ReceiptData> seen;
    auto capture = [&](const reports::ReceiptData &d) {
        seen.push_back(d);
        return Report();
    };
    sales::ReceiptJob job;
    job.kind = sales::ReceiptKind::Redemption;
    job.cardNo = QStringLiteral("1001");
    job.documentNo = kDoc;
    // The Redemption kind renders through the RMReport2 template slot. capture records the
    // ReceiptData it is given and returns an empty Report, so the test checks the data rather than
    // the rendering.
    job.templates.RMReport2 = capture;
    sales::printReceipt(settings(QStringLiteral("76")), job);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].lines.size(), 1);
    EXPECT_EQ(seen[0].lines[0].text(QStringLiteral("礼品名称")), QStringLiteral("雨伞"));
    EXPECT_EQ(seen[0].firstJournal().text(QStringLiteral("增减积分")), QStringLiteral("45"));
    EXPECT_EQ(seen[0].total.text(QStringLiteral("总金额")), QStringLiteral("145"));

    sales::ReceiptJob topUp;
    topUp.kind = sales::ReceiptKind::TopUp;
    topUp.cardNo = QStringLiteral("1001");
    // Boxes are assigned by position; the fourth value shows up as boxes.received in the captured
    // data.
    topUp.boxes = {QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("100"), QStringLiteral("90"),
                   QStringLiteral("小王")};
    topUp.templates.RMReport3 = capture;
    sales::printReceipt(settings(QStringLiteral("58")), topUp);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].card.text(QStringLiteral("卡内金额")), QStringLiteral("55.5"));
    EXPECT_EQ(seen[1].settings.text(QStringLiteral("店铺")), QStringLiteral("澄枫便利店"));
    EXPECT_EQ(seen[1].boxes.received, QStringLiteral("90"));
    // A top-up carries no journal rows; its data is the settings, the card after the save and the
    // window's boxes.
    EXPECT_TRUE(seen[1].journal.isEmpty());
}

// The cash sale's four pulses go to the port read at the save; F9 reads the
// port when pressed and sends three; "无" sends nothing.
TEST_F(ReceiptTest, TheDrawerGetsThePulsesOfItsOccasion)
{
    QList<QPair<QString, QByteArray>> sent;
    // The sink records each port name and byte string instead of writing to a device.
    platform::setDrawerSink([&](const QString &port, const QByteArray &bytes) { sent << qMakePair(port, bytes); });
    const sales::ReceiptSettings s = settings(QStringLiteral("58"));
    // The save's path uses the port held in the struct s, read when the settings were read, with a
    // count of 4.
    sales::openCashDrawer(s, 4);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, QStringLiteral("LPT1"));
    EXPECT_EQ(sent[0].second.toHex(' '), QByteArray("1b 70 07 0d 0a 1b 70 00 11 08 0d 0a 1b 70 00 3c ff 0d 0a "
                                                    "1b 70 00 19 ff 0d 0a"));
    exec(QStringLiteral("UPDATE 系统设置 SET 端口 = 'com2'"));
    // The key path reads the settings row when called, so it picks up the "com2" written just
    // before. Its bytes are the first three groups of the save's four.
    sales::openCashDrawerByKey();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].first, QStringLiteral("com2"));
    EXPECT_EQ(sent[1].second.toHex(' '), QByteArray("1b 70 07 0d 0a 1b 70 00 11 08 0d 0a 1b 70 00 3c ff 0d 0a"));
    exec(QStringLiteral("UPDATE 系统设置 SET 端口 = '无'"));
    sales::openCashDrawerByKey();
    sales::ReceiptSettings none = s;
    none.port = QStringLiteral("无");
    sales::openCashDrawer(none, 4);
    // Port "无" suppresses sending on both paths, so the count stays at 2 and no message is raised.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(messages().empty());
}
