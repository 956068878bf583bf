/*
 * Drives the new-member form through its parent hub and checks what each save writes to the
 * member, payment, top-up, team and journal tables, which messages it shows, whether a receipt is
 * printed or a drawer pulse is sent, and how the form resets afterwards. NewMemberTest seeds two
 * card types and one member with 40 points, then logs in an operator. It opens the hub from the
 * main window's action and the form from the hub's button, so each test starts from the same open
 * form. Results are read back through scalar queries and through the test app's recorders for
 * messages, printed reports and drawer pulses. NewMemberRightsTest builds one main window per
 * operator to check that the card-type button follows that operator's rights.
 */
#include "data/dm1frm.h"
#include "members/xinhuiyuanfrm.h"
#include "members/xinzenghuiyuanfrm.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {
// Key presses carrying characters that QTest cannot type.
void typeUnicode(QWidget *w, const QString &text)
{
    // Each character goes out as its own key press with key code 0 and the character as its text,
    // so the widget's key filter sees characters such as 元 or 明 that typeText cannot produce.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}
} // namespace

// Each test gets a freshly opened form, with the hub that opened it kept in hub so tests can watch
// its member list.
class NewMemberTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Seeding happens before createMain so the form's type box opens with both types, which
        // the first test counts as 2. The stored flag decides whether a save takes a top-up, as
        // the stored-value and plain-card tests show.
        build::CardType(u"储值卡"_s).stored(true).add();
        build::CardType(u"普通卡"_s).stored(false).add();
        // Member 7001, with 40 points, serves as the known introducer in later tests. Its
        // occupation value is what ComboBox4 offers first when the form opens. It is also the one
        // row the refusal tests expect to remain in 会员卡信息.
        build::Member(u"7001"_s).name(u"介绍人"_s).points(40).col(u"单位职业"_s, u"教师"_s).add();
        createMain(QStringLiteral("0001"), QStringLiteral("收银员乙"));
        // The main window is made active so the hasFocus checks in the tests can hold.
        QApplication::setActiveWindow(MAIN);
        MAIN->N29->trigger();
        hub = MAIN->findChild<Txinhuiyuan *>();
        // A fatal failure here stops SetUp, so no test body runs with a null hub or form.
        ASSERT_NE(hub, nullptr);
        // The hub's SpeedButton1 opens the new-member form as a child of MAIN, where findChild
        // then locates it by type.
        hub->SpeedButton1->click();
        w = MAIN->findChild<Txinzenghuiyuan *>();
        ASSERT_NE(w, nullptr);
    }
    // A member of `type` with the required fields filled in.
    void fill(const QString &card, const QString &type, const QString &name = QStringLiteral("张三"))
    {
        w->Edit1->setText(card);
        // setEditText rather than picking an item, so a test can enter a type that is not in the
        // list or leave it empty.
        w->ComboBox1->setEditText(type);
        w->Edit2->setText(name);
    }
    // The table name is pasted into the SQL, so only the fixed names used in these tests go
    // through here.
    int count(const QString &table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    QVariant member(const QString &card, const QString &column)
    {
        // The column name is formatted into the query, while the card number is bound as a
        // parameter.
        return scalar(QStringLiteral("SELECT %1 FROM 会员卡信息 WHERE 卡号 = ?").arg(column), {card});
    }

    Txinhuiyuan *hub = nullptr;
    Txinzenghuiyuan *w = nullptr;
};

TEST_F(NewMemberTest, OpensResetFromTheHub)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增会员"));
    EXPECT_EQ(w->Edit13->text(), QStringLiteral("收银员乙"));
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("储值卡"));
    EXPECT_EQ(w->ComboBox1->count(), 2);
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("男"));
    EXPECT_EQ(w->ComboBox3->currentText(), QStringLiteral("身份证"));
    EXPECT_EQ(w->ComboBox4->currentText(), QStringLiteral("教师"));
    // The birthday picker starts on the date the test app's clock supplies.
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2024, 3, 5));
    EXPECT_TRUE(w->BitBtn8->isEnabled());
    EXPECT_TRUE(w->Edit1->hasFocus());
    // A second click on the hub's button brings back the open form instead of opening another, so
    // one form is still found.
    hub->SpeedButton1->click();
    EXPECT_EQ(MAIN->findChildren<Txinzenghuiyuan *>().size(), 1);
}

TEST_F(NewMemberTest, StoredValueMemberWithTopUpAndReceipt)
{
    // Receipts are turned on for paper width 58, with one copy and the drawer on port com1.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = '58', 份数 = 1, 端口 = 'com1'"));
    // Blanks around the card number are trimmed on save: the row is found under 8001.
    fill(QStringLiteral("  8001 "), QStringLiteral("储值卡"));
    w->Edit4->setFocus();
    // The key filter drops the letter, so typing "1a00" leaves "100".
    typeText(w->Edit4, QStringLiteral("1a00"));
    // Leaving the top-up box with Return copies its value into the paid-amount box Edit14 and
    // moves focus there.
    pressKey(w->Edit4, Qt::Key_Return); // leaving copies the top-up
    EXPECT_TRUE(w->Edit14->hasFocus());
    EXPECT_EQ(w->Edit14->text(), QStringLiteral("100"));
    // Paid 90 against a top-up of 100: the balance gets the full 100, while the payment row
    // records 90 and the top-up row records both amounts.
    w->Edit14->setText(QStringLiteral("90"));
    w->Edit5->setText(QStringLiteral("Pw12"));
    w->DateTimePicker1->setDate(QDate(1980, 6, 9));
    w->CheckBox1->setChecked(true);
    // F2 saves from whichever box has focus, here the password box.
    pressKey(w->Edit5, Qt::Key_F2);

    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    const QString card = QStringLiteral("8001");
    EXPECT_EQ(member(card, QStringLiteral("卡内金额")).toDouble(), 100);
    EXPECT_EQ(member(card, QStringLiteral("积分")).toDouble(), 0);
    EXPECT_EQ(member(card, QStringLiteral("储值卡密码")).toString(), QStringLiteral("Pw12"));
    EXPECT_EQ(member(card, QStringLiteral("会员生日")).toString(), QStringLiteral("1980-06-09"));
    // 生日 keeps month and day without leading zeros: month 6, day 9 gives 6-9.
    EXPECT_EQ(member(card, QStringLiteral("生日")).toString(), QStringLiteral("6-9"));
    EXPECT_EQ(member(card, QStringLiteral("加入日期")).toString(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(member(card, QStringLiteral("变卡")).toInt(), 1);
    EXPECT_EQ(member(card, QStringLiteral("挂失标志")).toInt(), 0);
    EXPECT_EQ(member(card, QStringLiteral("介绍人卡号")).toString(), QString());
    // The columns are concatenated in SQL. "90.0" shows the amount is read back as a real, not as
    // the typed text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 || 类别 || 经手人 || 日期 FROM 收款记录")).toString(),
              QStringLiteral("90.0充值收银员乙2024-03-05"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 实收金额 || '/' || 充值金额 || 会员卡号 || 姓名 FROM 充值记录")).toString(),
              QStringLiteral("90.0/100.08001张三"));
    // No introducer was given, so no journal row is written.
    EXPECT_EQ(count(QStringLiteral("流水记录")), 0);

    // One pulse goes to the configured port, and its recorded bytes hold the escape sequence below
    // three times.
    ASSERT_EQ(drawerPulsesSent().size(), 1u);
    EXPECT_EQ(drawerPulsesSent()[0].first, QStringLiteral("com1"));
    EXPECT_EQ(drawerPulsesSent()[0].second.count("\x1b\x70"), 3);
    ASSERT_EQ(printedReports().size(), 1u);
    // The reference into the recorder stays valid only while nothing more is printed.
    const platform::Report &r = printedReports()[0];
    EXPECT_EQ(r.title, QStringLiteral("充值凭证"));
    // Page width follows the 打印机 setting, 58 here.
    EXPECT_EQ(r.page.width, 58);
    EXPECT_EQ(r.valueAfter(QStringLiteral("卡号：")), card);
    EXPECT_EQ(r.valueAfter(QStringLiteral("姓名：")), QStringLiteral("张三"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("本次充值：")), QStringLiteral("100"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("实收金额：")), QStringLiteral("90"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("卡内金额：")), QStringLiteral("100"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("现有积分：")), QStringLiteral("0"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("经手人：")), QStringLiteral("收银员乙"));

    // Ready for the next member; the hub lists the new one.
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit4->text().isEmpty());
    EXPECT_TRUE(w->Edit1->hasFocus());
    EXPECT_TRUE(w->CheckBox1->isChecked());
    // The hub's list now shows the seeded member and the new one.
    EXPECT_EQ(hub->DBGridEh1->model()->rowCount(), 2);
}

// Each paper width has its own template with its own labels.
TEST_F(NewMemberTest, ReceiptTemplatesByPaperWidth)
{
    // One row per printer setting. The label set differs per width: 120 spaces out the card label,
    // 76 shortens the top-up label, and 58 shortens the date label.
    const struct {
        const char *width;
        double page;
        const char16_t *cardLabel;
        const char16_t *amountLabel;
        const char16_t *dateLabel;
    } cases[] = {{"120", 120, u"卡  号：", u"本次充值：", u"日期时间："},
                 {"76", 76, u"卡号：", u"充值：", u"日期时间："},
                 {"58", 58, u"卡号：", u"本次充值：", u"日期："}};
    // n counts receipts printed so far and also makes the card numbers 9001, 9002 and 9003, so
    // each pass saves a new member.
    int n = 0;
    for (const auto &c : cases) {
        // The printer width is bound as a parameter, so one statement serves all three passes.
        exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 份数 = 1, 店铺 = '小店', 票尾 = '再会', 打印机 = ?"),
             {QString::fromLatin1(c.width)});
        const QString card = QStringLiteral("900%1").arg(++n);
        fill(card, QStringLiteral("储值卡"));
        w->Edit4->setText(QStringLiteral("50"));
        w->Edit14->setText(QStringLiteral("50"));
        w->BitBtn1->click();
        // ASSERT stops the loop when the count is off, since back() would otherwise check the
        // wrong report.
        ASSERT_EQ(printedReports().size(), size_t(n)) << c.width;
        const platform::Report &r = printedReports().back();
        EXPECT_EQ(r.page.width, c.page);
        EXPECT_EQ(r.valueAfter(QString::fromUtf16(c.cardLabel)), card);
        EXPECT_EQ(r.valueAfter(QString::fromUtf16(c.amountLabel)), QStringLiteral("50"));
        // The date value carries both the date and the time of the test clock.
        EXPECT_EQ(r.valueAfter(QString::fromUtf16(c.dateLabel)), QStringLiteral("2024-03-05 10:30:00"));
        // Title, header and summary band texts are joined with '|' so one contains() call can
        // search every band. The shop name and footer come from the settings written above.
        const QString all = (r.texts(platform::BandKind::Title) + r.texts(platform::BandKind::Header)
                             + r.texts(platform::BandKind::Summary))
                                .join(u'|');
        for (const char16_t *t : {u"欢迎光临", u"小店", u"充值凭证", u"实收金额：", u"卡内金额：", u"现有积分：", u"经手人：", u"再会"})
            EXPECT_TRUE(all.contains(QString::fromUtf16(t))) << c.width << " " << QString::fromUtf16(t).toStdString();
    }
}

TEST_F(NewMemberTest, TypeWithoutStoredValueTakesNoTopUpButPulsesTheDrawer)
{
    // Receipts are turned on, with the drawer on port lpt1.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = '58', 份数 = 1, 端口 = 'lpt1'"));
    // 普通卡 is the type without stored value, so the top-up, paid amount and password typed below
    // are ignored.
    fill(QStringLiteral("8002"), QStringLiteral("普通卡"));
    w->Edit4->setText(QStringLiteral("200"));
    w->Edit14->setText(QStringLiteral("200"));
    w->Edit5->setText(QStringLiteral("secret"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    EXPECT_EQ(member(QStringLiteral("8002"), QStringLiteral("卡内金额")).toDouble(), 0);
    EXPECT_EQ(member(QStringLiteral("8002"), QStringLiteral("储值卡密码")).toString(), QString());
    EXPECT_EQ(count(QStringLiteral("收款记录")), 0);
    EXPECT_EQ(count(QStringLiteral("充值记录")), 0);
    // The drawer is still pulsed, but no receipt is printed since there is no top-up.
    EXPECT_EQ(drawerPulsesSent().size(), 1u);
    EXPECT_TRUE(printedReports().empty());
}

TEST_F(NewMemberTest, EmptyTopUpSavesNoTopUpRowsAndNoPortNoPulse)
{
    fill(QStringLiteral("8003"), QStringLiteral("储值卡"));
    // An empty points box is saved as 0 points. The top-up box is left empty, so no payment or
    // top-up rows are written.
    w->Edit3->setText(QString());
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    EXPECT_EQ(member(QStringLiteral("8003"), QStringLiteral("积分")).toDouble(), 0);
    EXPECT_EQ(count(QStringLiteral("收款记录")) + count(QStringLiteral("充值记录")), 0);
    // The seeded settings name no port, so no pulse is sent.
    EXPECT_TRUE(drawerPulsesSent().empty()); // 端口 "无"
}

TEST_F(NewMemberTest, IntroducerIsLinkedAndRewarded)
{
    // Each introduction is rewarded with 5 points: 7001 goes from 40 to 45.
    exec(QStringLiteral("UPDATE 系统设置 SET 奖励 = 5"));
    fill(QStringLiteral("8004"), QStringLiteral("普通卡"), QStringLiteral("新人"));
    w->Edit11->setFocus();
    // Blanks around the introducer's number are trimmed before the lookup.
    typeText(w->Edit11, QStringLiteral(" 7001 "));
    // Return in the introducer box looks up the name into Edit16 and moves focus there.
    pressKey(w->Edit11, Qt::Key_Return);
    EXPECT_EQ(w->Edit16->text(), QStringLiteral("介绍人"));
    EXPECT_TRUE(w->Edit16->hasFocus());
    pressKey(w->Edit16, Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    EXPECT_EQ(member(QStringLiteral("7001"), QStringLiteral("积分")).toDouble(), 45);
    EXPECT_EQ(member(QStringLiteral("8004"), QStringLiteral("介绍人卡号")).toString(), QStringLiteral("7001"));
    EXPECT_EQ(member(QStringLiteral("8004"), QStringLiteral("介绍人姓名")).toString(), QStringLiteral("介绍人"));
    // One team row links the introducer to the new member, by both number and name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 卡号 || 姓名 || 团队成员卡号 || 团队成员姓名 FROM 团队")).toString(),
              QStringLiteral("7001介绍人8004新人"));
    // The journal row records the reward with 编号 left NULL, shown here as '-'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 卡号 || '/' || 增减积分 || 增减原因 || 经手人 || 日期 || IFNULL(编号, '-') "
                                    "FROM 流水记录"))
                  .toString(),
              QStringLiteral("7001/5.0介绍会员收银员乙2024-03-05-"));
}

// A number that no member holds is kept: team row with an empty name, a
// journal row, and no member's points change. The introducer who joins later
// is given that number: the reward row is no bill of anyone's.
TEST_F(NewMemberTest, UnknownIntroducerIsStillWrittenAndJoinsLater)
{
    exec(QStringLiteral("UPDATE 系统设置 SET 奖励 = 5"));
    fill(QStringLiteral("8005"), QStringLiteral("普通卡"));
    // 6666 belongs to no member, yet the save goes ahead and keeps the number.
    w->Edit11->setText(QStringLiteral("6666"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    EXPECT_EQ(member(QStringLiteral("8005"), QStringLiteral("介绍人卡号")).toString(), QStringLiteral("6666"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 卡号 || '/' || IFNULL(姓名, '') FROM 团队")).toString(), QStringLiteral("6666/"));
    EXPECT_EQ(count(QStringLiteral("流水记录")), 1);
    // The point total stays at 40: no member's points changed, and the new member starts with 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(积分) FROM 会员卡信息")).toDouble(), 40);

    clearMessages();
    w->Edit1->setFocus();
    w->Edit1->setText(QStringLiteral("6666"));
    // Leaving the card box runs the held-number check. 6666 only appears in the team and journal
    // tables, so no message appears.
    pressKey(w->Edit1, Qt::Key_Tab);
    EXPECT_TRUE(messages().empty());
    fill(QStringLiteral("6666"), QStringLiteral("普通卡"), QStringLiteral("介绍人乙"));
    pressKey(w->Edit2, Qt::Key_F2);
    // Exactly one message: the earlier reward rows under 6666 do not block its own creation.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("增加新会员成功！")});
    EXPECT_EQ(member(QStringLiteral("6666"), QStringLiteral("会员姓名")).toString(), QStringLiteral("介绍人乙"));
}

TEST_F(NewMemberTest, RefusalsWriteNothing)
{
    // emptied points to the box a refusal clears, or is null when that refusal clears nothing.
    const struct {
        const char16_t *card;
        const char16_t *type;
        const char16_t *introducer;
        const char16_t *message;
        QLineEdit *Txinzenghuiyuan::*emptied;
    } cases[] = {
        {u"   ", u"储值卡", u"", u"会员卡号不能为空！", nullptr},
        {u"8006", u"", u"", u"必须选择一种会员卡类别！", nullptr},
        {u" 8006", u"储值卡", u"8006 ", u"对不起！介绍人不可以是会员本人！", &Txinzenghuiyuan::Edit11},
        {u"8006", u"金卡", u"", u"请选择正确的会员卡类型！如果会员卡类型还没有设置，请您设置“会员卡类型”！", nullptr},
    };
    for (const auto &c : cases) {
        fill(QString::fromUtf16(c.card), QString::fromUtf16(c.type));
        w->Edit11->setText(QString::fromUtf16(c.introducer));
        // A top-up is set in every case so the final check also shows that no payment or top-up
        // rows slip through on a refusal.
        w->Edit4->setText(QStringLiteral("100"));
        w->BitBtn1->click();
        // ASSERT guards back() on an empty message list.
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back().text, QString::fromUtf16(c.message));
        EXPECT_EQ(messages().back().caption, QStringLiteral("提示"));
        // Refusals from the save button come with caption 提示 and an error icon.
        EXPECT_EQ(messages().back().icon, platform::Icon::Error);
        if (c.emptied) {
            EXPECT_TRUE((w->*c.emptied)->text().isEmpty());
        }
        EXPECT_EQ(w->Edit2->text(), QStringLiteral("张三")) << "the entries stay";
    }
    // Only the seeded member remains after all four refusals.
    EXPECT_EQ(count(QStringLiteral("会员卡信息")), 1);
    EXPECT_EQ(count(QStringLiteral("收款记录")) + count(QStringLiteral("充值记录")), 0);
}

// Numbers are read before anything is written: a bad one is named and the
// whole creation (top-up rows too) is left undone.
TEST_F(NewMemberTest, TextsThatAreNotNumbersWriteNothing)
{
    const struct {
        QLineEdit *Txinzenghuiyuan::*box;
        const char16_t *text;
    } cases[] = {{&Txinzenghuiyuan::Edit3, u"1.2.3"}, {&Txinzenghuiyuan::Edit4, u"１００"}, {&Txinzenghuiyuan::Edit14, u"9o"}};
    for (const auto &c : cases) {
        fill(QStringLiteral("8007"), QStringLiteral("储值卡"));
        w->Edit3->setText(QStringLiteral("0"));
        w->Edit4->setText(QStringLiteral("100"));
        w->Edit14->setText(QStringLiteral("100"));
        (w->*c.box)->setText(QString::fromUtf16(c.text)); // pasted past the key filter
        w->BitBtn1->click();
        // The message quotes the exact text that failed to parse.
        EXPECT_EQ(lastMessage(), QStringLiteral("“%1”不是有效的数字！").arg(QString::fromUtf16(c.text)));
        // The form is not reset, so the card number is still there.
        EXPECT_EQ(w->Edit1->text(), QStringLiteral("8007"));
    }
    // A non-number reward setting is also refused. The introducer is set so that the reward is
    // actually read.
    exec(QStringLiteral("UPDATE 系统设置 SET 奖励 = 'viel'"));
    w->Edit3->setText(QStringLiteral("0"));
    w->Edit4->setText(QStringLiteral("100"));
    w->Edit14->setText(QStringLiteral("100"));
    w->Edit11->setText(QStringLiteral("7001"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("“viel”不是有效的数字！"));
    EXPECT_EQ(count(QStringLiteral("会员卡信息")), 1);
    // No team row either: the reward is read before anything is written.
    EXPECT_EQ(count(QStringLiteral("收款记录")) + count(QStringLiteral("充值记录")) + count(QStringLiteral("团队")), 0);
    EXPECT_TRUE(drawerPulsesSent().empty());
}

TEST_F(NewMemberTest, KeyFiltersTakeDigitsAndPointOnly)
{
    // Each number box drops letters, minus, blanks and other characters: "1a2-.5 " plus 元 leaves
    // "12.5".
    for (QLineEdit *e : {w->Edit3, w->Edit4, w->Edit14}) {
        e->setFocus();
        e->clear();
        typeText(e, QStringLiteral("1a2-.5 "));
        typeUnicode(e, QStringLiteral("元"));
        EXPECT_EQ(e->text(), QStringLiteral("12.5")) << e->objectName().toStdString();
    }
}

// Enter walks the form in its order; the introducer's number is looked up on the way.
TEST_F(NewMemberTest, EnterWalksTheFormInItsOrder)
{
    // A preset introducer number is looked up when Enter passes through its box.
    w->Edit11->setText(QStringLiteral("7001"));
    // Enter moves focus through this exact list, ending on the save button.
    expectEnterWalks({w->Edit1,  w->ComboBox1, w->Edit2,  w->Edit3,           w->CheckBox1, w->Edit4,
                      w->Edit14, w->Edit5,     w->ComboBox2, w->DateTimePicker1, w->ComboBox4, w->Memo1,
                      w->Edit7,  w->Edit6,     w->Edit8,  w->Edit9,           w->ComboBox3, w->Edit10,
                      w->DateTimePicker2, w->Edit11, w->Edit16, w->BitBtn1});
    EXPECT_EQ(w->Edit16->text(), QStringLiteral("介绍人"));
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty()) << "Enter in the address moves on, it adds no line";
    // No message appears, so the lookup of 7001 on the way succeeded quietly.
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(count(QStringLiteral("会员卡信息")), 1) << "Enter on the save button's way saves nothing";
}

TEST_F(NewMemberTest, NumberAlreadyHeld)
{
    // Leaving the box with a held number (blanks around it too) empties it.
    w->Edit1->setFocus();
    // A leading blank does not hide a held number.
    typeText(w->Edit1, QStringLiteral(" 7001"));
    // Tab leaves the box and runs the held-number check, which empties the box and keeps focus in
    // it.
    pressKey(w->Edit1, Qt::Key_Tab);
    EXPECT_EQ(lastMessage(), QStringLiteral("该卡号已经存在！"));
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit1->hasFocus());

    // F2 with the number still in the box: the key refuses it, top-up rows included.
    clearMessages();
    fill(QStringLiteral("7001"), QStringLiteral("储值卡"), QStringLiteral("冒名"));
    w->Edit4->setText(QStringLiteral("100"));
    w->Edit14->setText(QStringLiteral("100"));
    // F2 with a held number is refused by the key handler before any save step.
    pressKey(w->Edit1, Qt::Key_F2);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("该卡号已经存在！")});
    // This refusal differs from the save button's: it uses the application title as caption and no
    // icon.
    EXPECT_EQ(messages().back().caption, platform::applicationTitle()) << "the plain box of the key's refusal";
    EXPECT_EQ(messages().back().icon, platform::Icon::None);
    // The existing member's name is unchanged.
    EXPECT_EQ(member(QStringLiteral("7001"), QStringLiteral("会员姓名")).toString(), QStringLiteral("介绍人"));
    EXPECT_EQ(count(QStringLiteral("收款记录")) + count(QStringLiteral("充值记录")), 0);
    EXPECT_TRUE(drawerPulsesSent().empty());
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("冒名"));
}

TEST_F(NewMemberTest, LeapDayBirthday)
{
    fill(QStringLiteral("8008"), QStringLiteral("普通卡"));
    // A 29th of February birthday gives 2-29.
    w->DateTimePicker1->setDate(QDate(2000, 2, 29));
    // The join date comes from DateTimePicker2 when it is changed from its default.
    w->DateTimePicker2->setDate(QDate(2023, 12, 1));
    w->BitBtn1->click();
    EXPECT_EQ(member(QStringLiteral("8008"), QStringLiteral("生日")).toString(), QStringLiteral("2-29"));
    EXPECT_EQ(member(QStringLiteral("8008"), QStringLiteral("会员生日")).toString(), QStringLiteral("2000-02-29"));
    EXPECT_EQ(member(QStringLiteral("8008"), QStringLiteral("加入日期")).toString(), QStringLiteral("2023-12-01"));
}

// The success message comes after the commit; a receipt that fails after it
// shows its error and the member stays.
TEST_F(NewMemberTest, ReceiptFailureAfterTheCommitKeepsTheMember)
{
    // 份数 'zwei' cannot be read as a whole number, so printing fails after the member is committed.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = '120', 份数 = 'zwei', 端口 = 'com2'"));
    int membersAtMessage = -1;
    QStringList messagesSeen;
    // The hook counts members at the moment the success message appears, records every message,
    // and answers Ok to each.
    platform::setMessageHook([&](const platform::Message &m) {
        if (m.text == QStringLiteral("增加新会员成功！"))
            membersAtMessage = count(QStringLiteral("会员卡信息"));
        messagesSeen << m.text;
        return platform::Answer::Ok;
    });
    fill(QStringLiteral("8009"), QStringLiteral("储值卡"));
    w->Edit4->setText(QStringLiteral("30"));
    w->Edit14->setText(QStringLiteral("30"));
    w->BitBtn1->click();
    // 2 means 8009 was already committed when success was reported.
    EXPECT_EQ(membersAtMessage, 2);
    // The success message comes first, then the copy-count error.
    EXPECT_EQ(messagesSeen, (QStringList{QStringLiteral("增加新会员成功！"), QStringLiteral("“zwei”不是有效的整数！")}));
    EXPECT_EQ(member(QStringLiteral("8009"), QStringLiteral("卡内金额")).toDouble(), 30);
    EXPECT_EQ(count(QStringLiteral("充值记录")), 1);
    // The drawer pulse is still sent, the top-up row is kept, and the form is reset despite the
    // failed receipt.
    EXPECT_EQ(drawerPulsesSent().size(), 1u);
    EXPECT_TRUE(w->Edit1->text().isEmpty());
}

TEST_F(NewMemberTest, IntroducerPicker)
{
    // These members and 7001 make four rows. 5700 has an empty mobile number and sorts first by
    // card number.
    build::Member(u"7002"_s).name(u"王小明"_s).sex(u"男"_s).mobile(u"139"_s).add();
    build::Member(u"7003"_s).name(u"李明"_s).sex(u"女"_s).mobile(u"138"_s).add();
    build::Member(u"5700"_s).name(u"赵六"_s).sex(u"男"_s).mobile(u""_s).add();
    // Opening the picker clears any text left in the introducer box.
    w->Edit11->setText(QStringLiteral("stale"));
    w->BitBtn9->click();
    EXPECT_TRUE(w->GroupBox4->isVisible());
    expectHidesWhatIsUnder(w->GroupBox4);
    EXPECT_TRUE(w->Edit11->text().isEmpty());
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 4);
    EXPECT_EQ(w->DBGridEh1->currentText(QStringLiteral("卡号")), QStringLiteral("5700")); // ordered by 卡号
    // One typed character narrows the list to the two names containing it.
    typeUnicode(w->Edit12, QStringLiteral("明"));
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 2);
    // "00" appears in all four card numbers, so all four rows return.
    w->Edit12->setText(QStringLiteral("00"));
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 4); // in 卡号: 5700, 7001, 7002, 7003
    // Row 3 in card-number order is 7003.
    w->DBGridEh1->setCurrentRow(3);
    // Confirming copies the chosen number and name into Edit11 and Edit16 and hides the picker.
    w->BitBtn3->click();
    EXPECT_FALSE(w->GroupBox4->isVisible());
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("7003"));
    EXPECT_EQ(w->Edit16->text(), QStringLiteral("李明"));

    // Nothing found: "确定" only hides the picker.
    w->BitBtn9->click();
    w->Edit12->setText(QStringLiteral("无此人"));
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0);
    // With no rows, confirming only hides the picker and leaves the introducer box empty.
    w->BitBtn3->click();
    EXPECT_FALSE(w->GroupBox4->isVisible());
    EXPECT_TRUE(w->Edit11->text().isEmpty());
    w->BitBtn9->click();
    // BitBtn4 hides the picker without choosing anyone.
    w->BitBtn4->click();
    EXPECT_FALSE(w->GroupBox4->isVisible());
}

TEST_F(NewMemberTest, PhotoPathIsKeptWhateverThePicture)
{
    const QString good = folder() + QStringLiteral("image/photo.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(good));
    const QString broken = folder() + QStringLiteral("image/broken.jpg");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const struct {
        QString path;
        bool shown;
    } cases[] = {{good, true}, {broken, false}, {folder() + QStringLiteral("missing.jpg"), false}};
    for (const auto &c : cases) {
        // Sets c.path as the file the form's file dialog will return.
        chooseFile(c.path, 1);
        w->SpeedButton1->click();
        EXPECT_EQ(w->Edit15->text(), c.path);
        // The picture is shown only when the file loads as an image, but the path is kept either
        // way.
        EXPECT_EQ(w->Image1->isVisible(), c.shown) << c.path.toStdString();
    }
    fill(QStringLiteral("8010"), QStringLiteral("普通卡"));
    w->BitBtn1->click();
    // The last chosen path, a missing file, is the one saved.
    EXPECT_EQ(member(QStringLiteral("8010"), QStringLiteral("照片")).toString(), cases[2].path);
    // The image is hidden again when the form resets after saving.
    EXPECT_FALSE(w->Image1->isVisible());
}

TEST_F(NewMemberTest, CardTypeButtonOpensTheCardTypesAndStaysOpen)
{
    w->BitBtn8->click();
    // The card-type window opens beside the form rather than replacing it.
    EXPECT_NE(MAIN->findChildWindow(QStringLiteral("会员卡类别设置")), nullptr);
    EXPECT_NE(MAIN->findChildWindow(QStringLiteral("新增会员")), nullptr);
}

TEST_F(NewMemberTest, EscClosesTheWindow)
{
    w->Edit1->setFocus();
    // A held number is in the box, yet closing shows no message.
    w->Edit1->setText(QStringLiteral("7001"));
    pressKey(w->Edit1, Qt::Key_Escape);
    // Deferred deletes are flushed so the closed window is really gone before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MAIN->FindChild(QStringLiteral("新增会员")));
    EXPECT_TRUE(messages().empty()) << messageTexts().join(u'|').toStdString();
}

// No seeding: each case logs in its own operator.
class NewMemberRightsTest : public AppTest {};

TEST_F(NewMemberRightsTest, CardTypeButtonFollowsTheRight)
{
    // 0002 lacks the card-type right, while 0003 has it in addition to member management.
    addOperator(QStringLiteral("0002"), QStringLiteral("甲"), QStringLiteral("p"), {QStringLiteral("会员信息管理")});
    addOperator(QStringLiteral("0003"), QStringLiteral("乙"), QStringLiteral("p"),
                {QStringLiteral("会员信息管理"), QStringLiteral("会员卡类型设置")});
    const struct {
        const char *no;
        bool enabled;
    } cases[] = {{"0002", false}, {"0003", true}};
    for (const auto &c : cases) {
        createMain(QString::fromLatin1(c.no));
        auto *w = MAIN->openChild<Txinzenghuiyuan>(QStringLiteral("新增会员"));
        EXPECT_EQ(w->BitBtn8->isEnabled(), c.enabled) << c.no;
        // Both windows are deleted and nulled so the next case's createMain starts from nothing.
        delete MAIN;
        MAIN = nullptr;
        delete loginform;
        loginform = nullptr;
    }
}

// What a shop types into the personal boxes shows whole (an 18-digit ID
// number showed cut in a box 95 pixels wide), and dates typed over the whole
// date box are the dates saved.
TEST_F(NewMemberTest, TypedDetailsShowWholeAndDatesAreSaved)
{
    fill(QStringLiteral("8009"), QStringLiteral("普通卡"));
    // Processing events lets the layout give the boxes their real widths.
    QApplication::processEvents();
    const std::pair<QLineEdit *, QString> typed[] = {
        {w->Edit7, QStringLiteral("0571-88886666-801")},
        {w->Edit9, QStringLiteral("zhangsan@163.com")},
        {w->Edit10, QStringLiteral("33010219900506123X")},
        {w->Edit6, QStringLiteral("老顾客，周末来店")},
    };
    for (const auto &[box, text] : typed) {
        box->setText(text);
        // Frame width on both sides plus 4 px of margin: a frame width of 1 gives 6. The text's
        // advance plus this must fit within the box.
        const int chrome = 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) + 4;
        EXPECT_LE(box->fontMetrics().horizontalAdvance(text) + chrome, box->width()) << box->objectName().toStdString();
    }
    w->DateTimePicker1->setFocus();
    // Ctrl+A selects the whole date so the typed text replaces it.
    pressKey(w->DateTimePicker1, Qt::Key_A, Qt::ControlModifier);
    typeText(w->DateTimePicker1, QStringLiteral("1990-05-06"));
    w->DateTimePicker2->setFocus();
    pressKey(w->DateTimePicker2, Qt::Key_A, Qt::ControlModifier);
    typeText(w->DateTimePicker2, QStringLiteral("2023-12-01"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    EXPECT_EQ(member(QStringLiteral("8009"), QStringLiteral("会员生日")).toString(), QStringLiteral("1990-05-06"));
    EXPECT_EQ(member(QStringLiteral("8009"), QStringLiteral("生日")).toString(), QStringLiteral("5-6"));
    EXPECT_EQ(member(QStringLiteral("8009"), QStringLiteral("加入日期")).toString(), QStringLiteral("2023-12-01"));
    EXPECT_EQ(member(QStringLiteral("8009"), QStringLiteral("证件号码")).toString(), QStringLiteral("33010219900506123X"));
}

// A birthday typed with a one-digit day and saved with F2 from the date box,
// as a cashier who types the birthday last does, is the birthday saved.
TEST_F(NewMemberTest, BirthdayTypedLastAndSavedWithF2IsSaved)
{
    fill(QStringLiteral("8010"), QStringLiteral("普通卡"));
    w->DateTimePicker1->setFocus();
    pressKey(w->DateTimePicker1, Qt::Key_A, Qt::ControlModifier);
    // One-digit month and day are accepted and saved zero-padded.
    typeText(w->DateTimePicker1, QStringLiteral("1990-5-3"));
    // F2 straight from the date box, without leaving it, still saves the typed date.
    pressKey(w->DateTimePicker1, Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    // Compared as std::string so a failure prints readable text.
    EXPECT_EQ(member(QStringLiteral("8010"), QStringLiteral("会员生日")).toString().toStdString(), "1990-05-03");
    EXPECT_EQ(member(QStringLiteral("8010"), QStringLiteral("生日")).toString().toStdString(), "5-3");
}
