#include "reports/duihuanreports.h"
#include "reports/receiptlayout.h"
#include "reports/topupreports.h"
#include "reports/xiaofeijifenreports.h"
#include "reports/xtshezhireports.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::BandKind;
using platform::Report;

// Every roll receipt and test page, item by item, against the dumps in
// golden/: a change to the templates' code must not move, re-font or re-word
// anything the printer puts on paper. When a layout is changed on purpose,
// run the test once with HUIYUAN_UPDATE_GOLDEN=1 to rewrite the dumps, and
// read their diff before committing it. A value placed after its label moves
// with the width of the label in the program's fonts (fonts-noto-cjk), so a
// new version of those fonts asks for the dumps to be rewritten too.

namespace {

QString mm(double v) { return QString::number(std::round(v * 100) / 100); }

QString kindName(BandKind k)
{
    switch (k) {
    case BandKind::Title: return u"title"_s;
    case BandKind::Header: return u"header"_s;
    case BandKind::Line: return u"line"_s;
    case BandKind::Summary: return u"summary"_s;
    case BandKind::PageHeader: return u"page header"_s;
    case BandKind::PageFooter: return u"page footer"_s;
    }
    return u"?"_s;
}

QString alignName(Qt::Alignment a)
{
    const QString h = a & Qt::AlignHCenter ? u"centre"_s : a & Qt::AlignRight ? u"right"_s : u"left"_s;
    const QString v = a & Qt::AlignVCenter ? u"middle"_s : a & Qt::AlignBottom ? u"bottom"_s : u"top"_s;
    return h + u'-' + v;
}

QString edgeNames(Qt::Edges e)
{
    QStringList out;
    const std::pair<Qt::Edge, QString> names[] = {
        {Qt::TopEdge, u"top"_s}, {Qt::LeftEdge, u"left"_s}, {Qt::RightEdge, u"right"_s}, {Qt::BottomEdge, u"bottom"_s}};
    for (const auto &[edge, name] : names)
        if (e & edge)
            out << name;
    return out.join(u'+');
}

// One line for the page, one per band, one per item under its band:
//   left top width height (mm, in the band)  font  alignment [wrap] [rules]  "text"
QString dump(const Report &r)
{
    QString out;
    QTextStream s(&out);
    const auto &m = r.page.margins;
    s << '"' << r.title << "\": " << (r.page.roll ? "roll " : "page ") << mm(r.page.width) << " x "
      << mm(r.page.length) << ", margins " << mm(m.left()) << ' ' << mm(m.top()) << ' ' << mm(m.right()) << ' '
      << mm(m.bottom()) << '\n';
    for (const auto &band : r.bands) {
        s << kindName(band.kind) << ' ' << mm(band.height) << '\n';
        for (const auto &item : band.items) {
            const auto &f = item.font;
            s << "  " << mm(item.rect.left()) << ' ' << mm(item.rect.top()) << ' ' << mm(item.rect.width()) << ' '
              << mm(item.rect.height()) << "  " << (f.family == u"宋体"_s ? QString() : f.family + u' ')
              << mm(f.pointSize) << (f.bold ? "b" : "") << "  " << alignName(item.align);
            if (item.wrap)
                s << " wrap";
            if (item.borders)
                s << " rules=" << edgeNames(item.borders);
            s << "  \"" << item.text << "\"\n";
        }
    }
    return out;
}

reports::ReceiptRow row(const QVariantMap &fields) { return reports::ReceiptRow(fields); }

// What every receipt reads besides its document: the settings row, the card
// after the save, the card's total spent, the boxes of the top-up windows.
reports::ReceiptData common()
{
    reports::ReceiptData d;
    d.settings = row({{u"店铺"_s, u"澄枫便利店"_s}, {u"票尾"_s, u"谢谢惠顾，欢迎再来！"_s}});
    d.card = row({{u"会员卡类别"_s, u"金卡"_s}, {u"积分"_s, 145}, {u"卡内金额"_s, 55.5}});
    d.total = row({{u"总金额"_s, 145}});
    d.boxes = {u"1001"_s, u"张三"_s, u"100"_s, u"90"_s, u"小王"_s};
    d.preparedAt = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    return d;
}

reports::ReceiptRow journal(double points, double cash)
{
    return row({{u"卡号"_s, u"1001"_s}, {u"会员姓名"_s, u"张三"_s}, {u"经手人"_s, u"小王"_s}, {u"增减积分"_s, points},
                {u"返现金"_s, cash}});
}

// A sale of two goods lines, 27 and 18.
reports::ReceiptData sale()
{
    reports::ReceiptData d = common();
    d.journal = {journal(45, 0)};
    d.lines = {row({{u"商品"_s, u"可乐"_s}, {u"数量"_s, 1}, {u"消费金额"_s, 27}}),
               row({{u"商品"_s, u"薯片"_s}, {u"数量"_s, 2}, {u"消费金额"_s, 18}})};
    return d;
}

// A redemption of 50 points for two gifts and 10 in cash.
reports::ReceiptData redemption()
{
    reports::ReceiptData d = common();
    d.journal = {journal(-50, 10)};
    d.lines = {row({{u"礼品名称"_s, u"雨伞"_s}, {u"数量"_s, 1}}), row({{u"礼品名称"_s, u"保温杯"_s}, {u"数量"_s, 2}})};
    return d;
}

QString dumpAll(const reports::ReceiptTemplates &t, const reports::ReceiptData &d)
{
    return dump(t.RMReport1(d)) + u'\n' + dump(t.RMReport2(d)) + u'\n' + dump(t.RMReport3(d));
}

} // namespace

TEST(ReceiptTemplates, PrintEveryItemWhereItAlwaysStood)
{
    const QString shop = u"澄枫便利店"_s;
    const struct {
        const char *file;
        QString model;
    } cases[] = {
        {"sale.txt", dumpAll(reports::xiaofeijifen::templates(), sale())},
        {"redemption.txt", dumpAll(reports::duihuan::templates(), redemption())},
        {"recharge.txt", dumpAll(reports::chongzhi::templates(), common())},
        {"newmember.txt", dumpAll(reports::xinzenghuiyuan::templates(), common())},
        {"testpage.txt", dump(reports::xtshezhi::RMReport1(shop)) + u'\n' + dump(reports::xtshezhi::RMReport2(shop)) +
                             u'\n' + dump(reports::xtshezhi::RMReport3(shop))},
    };
    const bool update = qEnvironmentVariableIsSet("HUIYUAN_UPDATE_GOLDEN");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QFile f(QStringLiteral(RECEIPT_GOLDEN "/") + QString::fromLatin1(c.file));
        if (update) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.model.toUtf8());
            continue;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QStringList golden = QString::fromUtf8(f.readAll()).split(u'\n');
        const QStringList now = c.model.split(u'\n');
        if (golden == now)
            continue;
        // The first line that differs, and the whole dump as it is now to diff.
        qsizetype i = 0;
        while (i < golden.size() && i < now.size() && golden[i] == now[i])
            ++i;
        QFile actual(QDir::temp().filePath(QString::fromLatin1(c.file)));
        if (actual.open(QIODevice::WriteOnly | QIODevice::Truncate))
            actual.write(c.model.toUtf8());
        ADD_FAILURE() << "line " << i + 1 << "\n  was: " << golden.value(i).toStdString()
                      << "\n  now: " << now.value(i).toStdString() << "\nthe whole dump now: "
                      << actual.fileName().toStdString();
    }
}

// A thermal head loses what lies nearer the roll's edge than about 2 mm:
// every receipt and test page of every window keeps its text and rules at
// least that far from both edges, with long names, goods and footers.
TEST(ReceiptLayout, EveryRollTemplateKeepsTwoMillimetresFromEachEdge)
{
    reports::ReceiptData d;
    const QString longText = QStringLiteral("特级手工精制西湖龙井茶叶礼盒装（半斤）欧阳长孙无忌");
    d.settings = reports::ReceiptRow({{QStringLiteral("店铺"), longText}, {QStringLiteral("票尾"), longText}});
    d.card = reports::ReceiptRow({{QStringLiteral("会员卡类别"), longText}, {QStringLiteral("积分"), -12345678.9012345},
                                  {QStringLiteral("卡内金额"), 99999999.99}});
    const QVariantMap journal = {{QStringLiteral("卡号"), QStringLiteral("12345678901234567890")},
                                 {QStringLiteral("会员姓名"), longText}, {QStringLiteral("经手人"), longText},
                                 {QStringLiteral("增减积分"), -12345678.9012345}, {QStringLiteral("返现金"), 99999999.99}};
    d.journal = {reports::ReceiptRow(journal)};
    d.lines = {reports::ReceiptRow({{QStringLiteral("商品"), longText}, {QStringLiteral("礼品名称"), longText},
                                    {QStringLiteral("数量"), 99999}, {QStringLiteral("消费金额"), -12345678.9012345}})};
    d.total = reports::ReceiptRow({{QStringLiteral("总金额"), 123456789012.345}});
    d.boxes = {QStringLiteral("12345678901234567890"), longText, QStringLiteral("99999999.99"),
               QStringLiteral("99999999.99"), longText};
    d.preparedAt = QDateTime(QDate(2024, 3, 5), QTime(10, 30));

    std::vector<std::pair<const char *, Report>> all;
    const std::pair<const char *, reports::ReceiptTemplates> windows[] = {
        {"sale", reports::xiaofeijifen::templates()},
        {"redemption", reports::duihuan::templates()},
        {"recharge", reports::chongzhi::templates()},
        {"new member", reports::xinzenghuiyuan::templates()},
    };
    for (const auto &[name, t] : windows)
        for (const auto &make : {t.RMReport1, t.RMReport2, t.RMReport3})
            all.emplace_back(name, make(d));
    for (const auto &make : {reports::xtshezhi::RMReport1, reports::xtshezhi::RMReport2, reports::xtshezhi::RMReport3})
        all.emplace_back("settings test page", make(longText));

    for (const auto &[name, r] : all) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(r.page.width));
        ASSERT_TRUE(r.page.roll);
        for (const auto &page : r.layout())
            for (const auto &placed : page) {
                EXPECT_GE(placed.rect.left(), 2 - 0.01) << placed.item->text.toStdString();
                EXPECT_LE(placed.rect.right(), r.page.width - 2 + 0.01) << placed.item->text.toStdString();
            }
    }
}

// A customer must not read 10648.3 for 10648.341: on every roll an amount
// of up to ten characters stays whole on one line in the body font, a longer
// one in a smaller font that fits its column, where a long goods name wraps.
TEST(ReceiptLayout, AmountsStayWholeOnOneLineWhereNamesWrap)
{
    reports::ReceiptData d = sale();
    const QString longName = QStringLiteral("特级手工精制西湖龙井茶叶礼盒装（半斤）");
    const QStringList amounts = {u"10648.341"_s, u"100,000.00"_s, u"-12345678.9012345"_s};
    d.lines.clear();
    for (const QString &amount : amounts)
        d.lines << row({{u"商品"_s, longName}, {u"数量"_s, 999}, {u"消费金额"_s, amount}});
    const reports::ReceiptTemplates t = reports::xiaofeijifen::templates();
    for (const auto &make : {t.RMReport1, t.RMReport2, t.RMReport3}) {
        const Report r = make(d);
        SCOPED_TRACE(r.page.width);
        const double body = reports::roll(r.page.width == 115 ? reports::Paper::Roll120
                                          : r.page.width == 76 ? reports::Paper::Roll76
                                                               : reports::Paper::Roll58)
                                .body.pointSize;
        const QList<const platform::ReportBand *> lines = r.bandsOf(BandKind::Line);
        ASSERT_EQ(lines.size(), amounts.size());
        for (int i = 0; i < lines.size(); ++i) {
            const auto &items = lines[i]->items;
            const platform::ReportItem &name = items[1];
            const platform::ReportItem &amount = items.back();
            ASSERT_EQ(amount.text, amounts[i]);
            EXPECT_FALSE(amount.wrap);
            EXPECT_LE(platform::textWidth(amount.text, amount.font), amount.rect.width());
            if (amount.text.size() <= 10) {
                EXPECT_EQ(amount.font.pointSize, body) << amount.text.toStdString();
            }
            EXPECT_TRUE(name.wrap);
            EXPECT_GT(lines[i]->layoutHeight(), lines[i]->height) << "the long name wraps";
        }
    }
}
