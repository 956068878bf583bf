/*
 * Tests the member information view and the conditional member search. Each fixture seeds the
 * database through builders, creates the main window, triggers a menu action and finds the opened
 * child window by its caption. The view is driven through Edit1 and Return, or through its
 * embedded finder and grid. Results are read from the view's edits and labels, or from shared
 * queries such as DM1->ADOQuery19 (points journal), ADOQuery21 (card replacements), ADOQuery22
 * (loss reports) and ADOQuery2 (search results). Message boxes are recorded by messages(), and the
 * reply to the next question is set beforehand with answer().
 */
#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "members/guashilishifrm.h"
#include "members/huankalishifrm.h"
#include "members/huiyuanchaxunfrm.h"
#include "members/quanbuhuiyuanfrm.h"
#include "platform/dbgrideh.h"
#include "sales/xiangxijilufrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace {
// Returns null both when no subwindow has this caption and when its widget is not a T.
template <class T>
T *childWindow(const QString &caption)
{
    QMdiSubWindow *sub = MAIN->findChildWindow(caption);
    return sub ? qobject_cast<T *>(sub->widget()) : nullptr;
}

// Collects one field from every row, sorted, so comparisons ignore row order. If the field name is
// absent, i is -1 and QList::value gives a null QVariant, so every entry becomes an empty string.
QStringList column(data::SharedQuery *q, const QString &field)
{
    QStringList out;
    const int i = q->fieldNames().indexOf(field);
    q->forEachRow([&](const QVariantList &row) { out << row.value(i).toString(); });
    out.sort();
    return out;
}
} // namespace

class MemberViewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A real 8x8 PNG is saved under the test folder so member 8001 has a loadable photo. 8003
        // names "missing.jpg", and the tests expect Image1 hidden for it.
        photo = folder() + QStringLiteral("zhang.png");
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(photo));
        const auto member = [](const QString &card, const QString &type, const QString &name, const QString &sex) {
            return build::Member(card).type(type).name(name).sex(sex);
        };
        // For 8001 the expected purchase count is 2, which matches its two 购物消费 journal rows. The
        // expected sales total of 50.5 is 30 + 20.5 from its two 消费记录 rows.
        member(u"8001"_s, u"金卡"_s, u"张三"_s, u"男"_s).col(u"证件号码"_s, u"110101"_s).birthday(u"1980-06-09"_s)
            .col(u"地址"_s, u"东街1号"_s).col(u"固定电话"_s, u"0571-1"_s).mobile(u"13900000001"_s).points(120.5)
            .joined(u"2020-01-02"_s).balance(88.8).lost(false).col(u"照片"_s, photo).add();
        member(u"8002"_s, u"普通卡"_s, u"李四"_s, u"女"_s).col(u"证件号码"_s, u""_s).birthday(u""_s)
            .col(u"地址"_s, u""_s).col(u"固定电话"_s, u""_s).mobile(u"13900000002"_s).points(5)
            .joined(u"2021-01-01"_s).balance(0).lost(true).col(u"照片"_s, u""_s).add();
        member(u"8003"_s, u"普通卡"_s, u"王五"_s, u"男"_s).col(u"证件号码"_s, u""_s).birthday(u""_s)
            .col(u"地址"_s, u"西街"_s).col(u"固定电话"_s, u""_s).mobile(u"13900000003"_s).points(0)
            .joined(u"2022-02-02"_s).balance(0).lost(false).col(u"照片"_s, u"missing.jpg"_s).add();
        // 7001 was replaced by 8001, while 7002 was replaced twice, by 8009 and 8010. Neither of
        // those is a member, so a lookup of 7002 finds only its replacement history.
        build::Replacement(u"7001"_s, u"8001"_s).name(u"张三"_s).add();
        build::Replacement(u"7002"_s, u"8009"_s).name(u"赵六"_s).add();
        build::Replacement(u"7002"_s, u"8010"_s).name(u"赵六"_s).add();
        // 8002 has a cancelled and an open loss report. 8001's cancelled 2023 report must not show
        // up in 8002's history.
        build::LossReport(u"8002"_s).name(u"李四"_s).reported(u"2024-01-01"_s).col(u"取消挂失日期"_s, u"2024-01-05"_s).add();
        build::LossReport(u"8002"_s).name(u"李四"_s).reported(u"2024-03-01"_s).add();
        build::LossReport(u"8001"_s).name(u"张三"_s).reported(u"2023-01-01"_s).col(u"取消挂失日期"_s, u"2023-01-02"_s).add();
        // Journal rows 01–03 belong to 8001 and 04–06 to 8003. The journal window is expected to
        // list only the rows of the card shown.
        const struct {
            const char16_t *no, *card;
            int points;
            const char16_t *reason;
        } journal[] = {{u"01", u"8001", 30, u"购物消费"}, {u"02", u"8001", 20, u"购物消费"}, {u"03", u"8001", -10, u"兑换积分"},
                       {u"04", u"8003", -1, u"兑换积分"}, {u"05", u"8003", 2, u"团队贡献"}, {u"06", u"8003", 3, u"介绍会员"}};
        for (const auto &j : journal)
            build::Row(u"流水记录"_s).set(u"编号"_s, QString::fromUtf16(j.no)).set(u"卡号"_s, QString::fromUtf16(j.card))
                .set(u"增减积分"_s, j.points).set(u"增减原因"_s, QString::fromUtf16(j.reason)).add();
        build::Row(u"消费记录"_s).set(u"编号"_s, u"01"_s).set(u"卡号"_s, u"8001"_s).set(u"消费金额"_s, 30).add();
        build::Row(u"消费记录"_s).set(u"编号"_s, u"02"_s).set(u"卡号"_s, u"8001"_s).set(u"消费金额"_s, 20.5).add();
        createMain();
        QApplication::setActiveWindow(MAIN);
        MAIN->N2->trigger();
        view = childWindow<Thuiyuanchaxun>(QStringLiteral("会员信息查询"));
        ASSERT_NE(view, nullptr);
    }
    void lookUp(const QString &card)
    {
        view->Edit1->setText(card);
        pressKey(view->Edit1, Qt::Key_Return);
    }
    QStringList details() const
    {
        // The order is name, address, landline, mobile, card type, sex, birthday, ID number,
        // points, balance, join date, purchase count and sales total, as the expected list in the
        // first test shows.
        return {view->Edit2->text(),  view->Edit3->text(),  view->Edit4->text(),  view->Edit5->text(),
                view->Label16->text(), view->Label17->text(), view->Label18->text(), view->Label19->text(),
                view->Label20->text(), view->Label11->text(), view->Label21->text(), view->Label22->text(),
                view->Label23->text()};
    }
    // Selects the row first and then emits doubleClicked with the current index, the way a user
    // double-click reaches the grid.
    void pick(int row)
    {
        view->DBGridEh1->setCurrentRow(row);
        emit view->DBGridEh1->doubleClicked(view->DBGridEh1->currentIndex());
    }
    QString photo;
    Thuiyuanchaxun *view = nullptr;
};

TEST_F(MemberViewTest, LookupShowsTheMemberWithPurchasesTotalAndPhoto)
{
    EXPECT_EQ(view->placeLeft(), 130);
    EXPECT_EQ(view->placeTop(), 0);
    lookUp(QStringLiteral("8001"));
    EXPECT_EQ(details(), (QStringList{QStringLiteral("张三"), QStringLiteral("东街1号"), QStringLiteral("0571-1"),
                                      QStringLiteral("13900000001"), QStringLiteral("金卡"), QStringLiteral("男"),
                                      QStringLiteral("1980-06-09"), QStringLiteral("110101"), QStringLiteral("120.5"),
                                      QStringLiteral("88.8"), QStringLiteral("2020-01-02"), QStringLiteral("2"),
                                      QStringLiteral("50.5")}));
    EXPECT_FALSE(view->CheckBox1->isChecked());
    EXPECT_FALSE(view->Image1->isHidden());
    EXPECT_EQ(view->ShownCardNo, QStringLiteral("8001"));
    // A successful lookup shows no message at all.
    EXPECT_TRUE(messages().empty());

    // Journal rows of other reasons only: no purchases; no sales: total "0"; a missing photo stays hidden.
    lookUp(QStringLiteral("8003"));
    // 8003 has journal rows only with reasons other than 购物消费 and no 消费记录 rows, so both the
    // purchase count and the sales total read "0".
    EXPECT_EQ(view->Label22->text(), QStringLiteral("0"));
    EXPECT_EQ(view->Label23->text(), QStringLiteral("0"));
    EXPECT_TRUE(view->Image1->isHidden());
    // BitBtn4 opens the journal for ShownCardNo. That is 8003 here, so it shows rows 04–06,
    // negative points included.
    view->BitBtn4->click();
    auto *journal = childWindow<Txiangxijilu>(QStringLiteral("会员积分增减详细记录"));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(column(DM1->ADOQuery19, QStringLiteral("编号")), (QStringList{u"04"_s, u"05"_s, u"06"_s}));

    // An unknown number, and a number with blanks (not trimmed), keep what was shown.
    const QStringList shown = details();
    // The second number has a leading blank. It is not trimmed, so it fails like an unknown card.
    // After each failure the details and ShownCardNo still show 8003.
    for (const QString &card : {QStringLiteral("9999"), QStringLiteral(" 8001")}) {
        clearMessages();
        lookUp(card);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, QStringLiteral("此卡号不存在！"));
        EXPECT_EQ(messages()[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
        EXPECT_EQ(details(), shown);
        EXPECT_EQ(view->ShownCardNo, QStringLiteral("8003"));
    }
}

TEST_F(MemberViewTest, RetiredAndLostCardsAreRefusedWithTheirHistoryOnOffer)
{
    lookUp(QStringLiteral("8003"));
    const QStringList shown = details();

    // A retired number with no member: Cancel opens nothing, OK opens its replacements.
    answer(platform::Answer::Cancel);
    lookUp(QStringLiteral("7002"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("此卡已经更换，不能查询,需要打开换卡记录吗？"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(messages()[0].icon, platform::Icon::Question);
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("换卡历史记录")), nullptr);
    answer(platform::Answer::Ok);
    lookUp(QStringLiteral("7002"));
    ASSERT_NE(childWindow<Thuankalishi>(QStringLiteral("换卡历史记录")), nullptr);
    // Both replacements of 7002 are listed.
    EXPECT_EQ(column(DM1->ADOQuery21, QStringLiteral("新卡号")), (QStringList{u"8009"_s, u"8010"_s}));
    // A refused lookup leaves the previously shown member untouched.
    EXPECT_EQ(details(), shown);

    // A lost card: its loss reports, open and closed, and none of another card.
    clearMessages();
    // With OK, the loss history opens with both of 8002's reports, open and cancelled, and not
    // 8001's report.
    answer(platform::Answer::Ok);
    lookUp(QStringLiteral("8002"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("系统提示"));
    ASSERT_NE(childWindow<Tguashilishi>(QStringLiteral("挂失记录")), nullptr);
    EXPECT_EQ(column(DM1->ADOQuery22, QStringLiteral("挂失日期")), (QStringList{u"2024-01-01"_s, u"2024-03-01"_s}));
    EXPECT_EQ(details(), shown);
    // The lost card is never taken as the shown card.
    EXPECT_EQ(view->ShownCardNo, QStringLiteral("8003"));
}

TEST_F(MemberViewTest, FinderPickShowsThePickedCardAndItsJournal)
{
    // Right after opening, the journal opens empty.
    view->BitBtn4->click();
    ASSERT_NE(childWindow<Txiangxijilu>(QStringLiteral("会员积分增减详细记录")), nullptr);
    EXPECT_EQ(DM1->ADOQuery19->totalRows(), 0);

    lookUp(QStringLiteral("8003"));
    // Edit3 here is the finder's address box. "东" matches only 8001's 东街1号, since 8003 has 西街 and
    // 8002 an empty address. The search clears the view's card number, purchase count and name
    // box, hides the photo and shows GroupBox2.
    view->Edit3->setText(QStringLiteral("东"));
    pressKey(view->Edit3, Qt::Key_Return);
    EXPECT_TRUE(view->Edit1->text().isEmpty());
    EXPECT_TRUE(view->Label22->text().isEmpty());
    EXPECT_TRUE(view->Image1->isHidden());
    EXPECT_TRUE(view->Edit2->text().isEmpty());
    EXPECT_FALSE(view->GroupBox2->isHidden());
    ASSERT_EQ(DM1->ADOQuery7->totalRows(), 1);
    // Picking fills the view as a lookUp of 8001 would, and it hides the pick box.
    pick(0);
    EXPECT_EQ(view->Edit1->text(), QStringLiteral("8001"));
    EXPECT_EQ(view->Edit2->text(), QStringLiteral("张三"));
    EXPECT_EQ(view->Label22->text(), QStringLiteral("2"));
    EXPECT_EQ(view->Label23->text(), QStringLiteral("50.5"));
    EXPECT_EQ(view->ShownCardNo, QStringLiteral("8001"));
    EXPECT_TRUE(view->GroupBox2->isHidden());
    view->BitBtn4->click();
    EXPECT_EQ(column(DM1->ADOQuery19, QStringLiteral("编号")), (QStringList{u"01"_s, u"02"_s, u"03"_s}));

    // A lost member picked: the question, and the box hides whatever the answer.
    view->Edit2->setText(QStringLiteral("李四"));
    view->BitBtn5->click();
    answer(platform::Answer::Cancel);
    pick(0);
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"));
    EXPECT_TRUE(view->GroupBox2->isHidden());
    EXPECT_TRUE(view->Edit1->text().isEmpty());

    // A member deleted since the search.
    view->Edit5->setText(QStringLiteral("0003"));
    view->BitBtn8->click();
    exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = '8003'"));
    pick(0);
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    EXPECT_TRUE(view->GroupBox2->isHidden());
}

// ---- the conditional search ----

class MemberSearchTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A3's job is a null QVariant while A2's is an empty string, which the "empty value" case
        // tells apart. The addresses hold a quote, "%" and "_", and A4's "10x0店" would match
        // "1_0店" if "_" acted as a wildcard. The passwords must never reach the grid or the
        // export.
        const auto member = [](const QString &card, const QString &type, const QString &name, double points,
                               double balance, const QVariant &job, const QString &address, const QString &joined,
                               const QString &password) {
            build::Member(card).type(type).name(name).points(points).balance(balance).col(u"单位职业"_s, job)
                .col(u"地址"_s, address).joined(joined).password(password).add();
        };
        member(u"A1"_s, u"金卡"_s, u"张三"_s, 0, 10, u"教师"_s, u"O'Brien路"_s, u"2024-03-01"_s, u"secret1"_s);
        member(u"A2"_s, u"金卡"_s, u"李四"_s, 50, 20, u""_s, u"100%店"_s, u"2024-03-05"_s, u"secret2"_s);
        member(u"A3"_s, u"普通卡"_s, u"王五"_s, 100.5, 0, QVariant(), u"1_0店"_s, u"2024-03-06"_s, u""_s);
        member(u"A4"_s, u"普通卡"_s, u"赵六"_s, 200, 5, u"医生"_s, u"10x0店"_s, u"2023-12-31"_s, u""_s);
        createMain();
        QApplication::setActiveWindow(MAIN);
        MAIN->N31->trigger();
        w = childWindow<Tquanbuhuiyuan>(QStringLiteral("按条件查询会员信息"));
        ASSERT_NE(w, nullptr);
    }
    // Each empty optional means the matching show-all box is ticked, so that condition is off.
    struct Search {
        std::optional<std::pair<QDate, QDate>> dates;
        std::optional<std::pair<QString, QString>> equals;
        std::optional<std::pair<QString, QString>> points;
    };
    QStringList run(const Search &s)
    {
        // A ticked CheckBox means show all, so it is ticked exactly when no date range is given.
        w->CheckBox1->setChecked(!s.dates);
        if (s.dates) {
            w->DateTimePicker1->setDate(s.dates->first);
            w->DateTimePicker2->setDate(s.dates->second);
        }
        w->CheckBox2->setChecked(!s.equals);
        if (s.equals) {
            // findText returns -1 for a text that is not an item, which would leave the combo
            // without a selection.
            w->ComboBox1->setCurrentIndex(w->ComboBox1->findText(s.equals->first));
            w->Edit1->setText(s.equals->second);
        }
        w->CheckBox3->setChecked(!s.points);
        if (s.points) {
            w->Edit2->setText(s.points->first);
            w->Edit3->setText(s.points->second);
        }
        // SpeedButton1 runs the search. The grid's column 0 holds the card numbers.
        w->SpeedButton1->click();
        return cards();
    }
    QStringList cards() const
    {
        QStringList out;
        for (int r = 0; r < w->DBGridEh1->model()->rowCount(); ++r)
            out << w->DBGridEh1->model()->index(r, 0).data().toString();
        out.sort();
        return out;
    }
    Tquanbuhuiyuan *w = nullptr;
};

TEST_F(MemberSearchTest, OpensEmptyWithItsEightColumnsAndToday)
{
    EXPECT_EQ(w->placeLeft(), 0);
    // The results query stays closed until the first search. Both pickers start on 2024-03-05.
    EXPECT_FALSE(DM1->ADOQuery2->isOpen());
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2024, 3, 5));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2024, 3, 5));
    QStringList items;
    for (int i = 0; i < w->ComboBox1->count(); ++i)
        items << w->ComboBox1->itemText(i);
    EXPECT_EQ(items, QString::fromUtf16(u"卡号 会员卡类别 会员姓名 证件号码 单位职业 地址 固定电话 移动电话").split(u' '));
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(w->ComboBox1->isEditable());
}

TEST_F(MemberSearchTest, EachConditionAndTheirCombinations)
{
    using D = std::pair<QDate, QDate>;
    using P = std::pair<QString, QString>;
    // Both ends are included: A1 joined on 03-01 and A2 on 03-05 match, but A3 on 03-06 does not.
    const D march5{QDate(2024, 3, 1), QDate(2024, 3, 5)};
    const struct {
        const char *name;
        Search search;
        QStringList cards;
    } cases[] = {
        {"all three off", {}, {u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s}},
        // Both days included; a from-day after the to-day lists nothing.
        {"dates", {march5, {}, {}}, {u"A1"_s, u"A2"_s}},
        {"one day", {D{QDate(2024, 3, 6), QDate(2024, 3, 6)}, {}, {}}, {u"A3"_s}},
        {"dates reversed", {D{QDate(2024, 3, 6), QDate(2024, 3, 1)}, {}, {}}, {}},
        // The column equals the text exactly: no partial match, quotes, % and _ are plain text.
        {"equals", {{}, P{u"会员卡类别"_s, u"金卡"_s}, {}}, {u"A1"_s, u"A2"_s}},
        {"no partial match", {{}, P{u"会员姓名"_s, u"张"_s}, {}}, {}},
        {"quote", {{}, P{u"地址"_s, u"O'Brien路"_s}, {}}, {u"A1"_s}},
        {"percent", {{}, P{u"地址"_s, u"100%店"_s}, {}}, {u"A2"_s}},
        {"percent is no wildcard", {{}, P{u"地址"_s, u"1%店"_s}, {}}, {}},
        {"underscore", {{}, P{u"地址"_s, u"1_0店"_s}, {}}, {u"A3"_s}},
        {"injection stays text", {{}, P{u"会员姓名"_s, u"x' OR '1'='1"_s}, {}}, {}},
        // An empty value lists the empty texts, not the missing ones.
        {"empty value", {{}, P{u"单位职业"_s, QString()}, {}}, {u"A2"_s}},
        // Both ends of the points range included, decimals too.
        {"points", {{}, {}, P{u"50"_s, u"100.5"_s}}, {u"A2"_s, u"A3"_s}},
        {"points empty", {{}, {}, P{QString(), QString()}}, {u"A1"_s}},
        {"points reversed", {{}, {}, P{u"100"_s, u"50"_s}}, {}},
        {"dates and points", {march5, {}, P{u"1"_s, u"300"_s}}, {u"A2"_s}},
        {"all three", {D{QDate(2023, 1, 1), QDate(2024, 12, 31)}, P{u"会员卡类别"_s, u"普通卡"_s}, P{u"150"_s, u"250"_s}},
         {u"A4"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.search), c.cards) << c.name;
    EXPECT_TRUE(messages().empty());

    // Empty points boxes read as 0 and show it.
    run({{}, {}, P{QString(), QString()}});
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Edit3->text(), QStringLiteral("0"));
    // Show-all boxes win over whatever is typed.
    w->Edit1->setText(QStringLiteral("nobody"));
    w->Edit2->setText(QStringLiteral("."));
    for (QCheckBox *c : {w->CheckBox1, w->CheckBox2, w->CheckBox3})
        c->setChecked(true);
    w->SpeedButton1->click();
    EXPECT_EQ(cards().size(), 4);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MemberSearchTest, PointsBoxesTakeDigitsAndPointAndBadNumbersAreRefused)
{
    // typeText sends keystrokes, and only digits and "." get through, so "1a2-.5 e" becomes
    // "12.5".
    typeText(w->Edit2, QStringLiteral("1a2-.5 e"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("12.5"));

    run({{}, {}, std::pair{QStringLiteral("0"), QStringLiteral("300")}});
    ASSERT_EQ(cards().size(), 4);
    // "." and "1.2.3" pass the key filter but are not numbers. Each one is refused with a message
    // quoting it, the grid stays empty, and ADOQuery2 is left closed even though the search before
    // it had opened it.
    for (const QString &bad : {QStringLiteral("."), QStringLiteral("1.2.3")}) {
        clearMessages();
        EXPECT_TRUE(run({{}, {}, std::pair{QStringLiteral("0"), bad}}).isEmpty()) << bad.toStdString();
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, QStringLiteral("“%1”不是有效的数字！").arg(bad));
        EXPECT_FALSE(DM1->ADOQuery2->isOpen());
    }
}

TEST_F(MemberSearchTest, GridShowsDeclaredColumnsWithFooterAndExportsWithoutPasswords)
{
    // Nothing found: no dialog, no message.
    run({{}, std::pair{QStringLiteral("卡号"), QStringLiteral("none")}, {}});
    w->SpeedButton2->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("0"));

    // March 1–6 gives A1–A3, so the footers show a count of 3, points of 0 + 50 + 100.5 = 150.5
    // and a balance of 10 + 20 + 0 = 30.
    run({std::pair{QDate(2024, 3, 1), QDate(2024, 3, 6)}, {}, {}});
    EXPECT_EQ(w->DBGridEh1->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("3"));
    EXPECT_EQ(w->DBGridEh1->footerText(3), QStringLiteral("150.5"));
    EXPECT_EQ(w->DBGridEh1->footerText(4), QStringLiteral("30"));
    QStringList titles;
    for (int c = 0; c < w->DBGridEh1->model()->columnCount(); ++c)
        titles << w->DBGridEh1->model()->headerData(c, Qt::Horizontal).toString();
    // The grid has 19 declared columns ending with 自动升级. The password column is absent from both
    // the grid and the query's fields.
    EXPECT_EQ(titles.size(), 19);
    EXPECT_EQ(titles.last(), QStringLiteral("自动升级"));
    EXPECT_FALSE(titles.contains(QStringLiteral("储值卡密码")));
    EXPECT_FALSE(DM1->ADOQuery2->fieldNames().contains(QStringLiteral("储值卡密码")));

    QString proposed;
    int preselected = 0;
    // The hook records the proposed name "file1" and filter index 5, then answers with a path
    // under the test folder and filter 2. The file is then expected at members.csv.
    onFileDialog([&](platform::FileDialogRequest &r) {
        proposed = r.fileName;
        preselected = r.filterIndex;
        r.fileName = folder() + QStringLiteral("members");
        r.filterIndex = 2;
        return true;
    });
    w->SpeedButton2->click();
    EXPECT_EQ(proposed, QStringLiteral("file1"));
    EXPECT_EQ(preselected, 5);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("导出数据成功！"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("提示"));
    // The export holds exactly the three listed cards and no password text.
    QFile f(folder() + QStringLiteral("members.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    for (const char16_t *card : {u"A1", u"A2", u"A3"})
        EXPECT_TRUE(csv.contains(QString::fromUtf16(card)));
    EXPECT_FALSE(csv.contains(QStringLiteral("A4")));
    EXPECT_FALSE(csv.contains(QStringLiteral("secret")));
}
