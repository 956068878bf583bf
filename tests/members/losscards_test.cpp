/*
 * Exercises the loss window Tguashi (opened from N32) and the card replacement window Thuanka
 * (opened from N33), end to end through their widgets. SetUp seeds two card types, one needing a
 * password and one not, and three members, one of them already lost with two open loss reports and
 * one closed. It also adds a replacement that retires 0999 in favour of 1002, then opens the main
 * window. Helpers swipe a card number, pick from the finder grid, script the next password prompt,
 * and count a card's rows across six history tables. Several tests change the tables between the
 * lookup and the confirm, or while the prompt is open, to show that the checks run again inside
 * the write.
 */
#include "data/dm1frm.h"
#include "members/cardlookup.h"
#include "members/guashifrm.h"
#include "members/huankafrm.h"
#include "members/huankalishifrm.h"
#include "members/mimafrm.h"
#include "platform/dbgrideh.h"
#include "platform/radiogroup.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QRadioButton>

using namespace Qt::StringLiterals;

// Loss reports, their cancellation and card replacement, through the windows.
class LossCardsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // One type has stored value and a password and the other has neither, so the tests can see
        // where the password prompt appears.
        build::CardType(u"密码卡"_s).stored(true).password(true).add();
        build::CardType(u"普通卡"_s).stored(false).password(false).add();
        // 1001 holds points, a balance and a password on the password type, so its loss report and
        // replacement both go through the prompt.
        build::Member(u"1001"_s).type(u"密码卡"_s).name(u"张三"_s).sex(u"男"_s).points(10.5).balance(100.25)
            .password(u"pw"_s).mobile(u"13900000001"_s).birthday(u"1980-06-09"_s).joined(u"2020-01-02"_s)
            .introducer(u""_s).lost(false).add();
        // 1002 is introduced by 1001, which lets the replacement tests check that the introducer
        // number is not rewritten.
        build::Member(u"1002"_s).type(u"普通卡"_s).name(u"李四"_s).sex(u"女"_s).points(20).balance(0).password(u""_s)
            .mobile(u"13900000002"_s).birthday(u""_s).joined(u""_s).introducer(u"1001"_s).lost(false).add();
        build::Member(u"1003"_s).type(u"普通卡"_s).name(u"王五"_s).sex(u"男"_s).points(30).balance(0).password(u""_s)
            .mobile(u"13900000003"_s).birthday(u""_s).joined(u""_s).introducer(u""_s).lost(true).add();
        // 1003 is lost with two open reports and one closed long ago.
        build::LossReport(u"1003"_s).name(u"王五"_s).reported(u"2023-01-01"_s, u"09:00:00"_s, u"甲"_s)
            .cancelled(u"2023-01-02"_s, u"09:00:00"_s, u"甲"_s).add();
        for (const QString &date : {u"2024-02-01"_s, u"2024-02-02"_s})
            build::LossReport(u"1003"_s).name(u"王五"_s).reported(date, u"09:00:00"_s, u"甲"_s).add();
        // 0999 is retired in favour of 1002, so looking it up offers the history instead of a
        // card.
        build::Replacement(u"0999"_s, u"1002"_s).name(u"李四"_s).add();
        // The second argument is what the tests later find recorded as the handler on every
        // report, cancellation and replacement.
        createMain(QStringLiteral("0001"), QStringLiteral("店长"));
        // Focus only moves inside the active window, which the focus checks need.
        QApplication::setActiveWindow(MAIN);
    }
    Tguashi *openLoss()
    {
        // Returns null when the N32 action leaves no sub-window with this title.
        MAIN->N32->trigger();
        auto *sub = MAIN->findChildWindow(QStringLiteral("会员卡挂失及取消"));
        return sub ? qobject_cast<Tguashi *>(sub->widget()) : nullptr;
    }
    Thuanka *openReplacement()
    {
        // Works like openLoss, for the N33 action and the replacement window.
        MAIN->N33->trigger();
        auto *sub = MAIN->findChildWindow(QStringLiteral("会员卡更换"));
        return sub ? qobject_cast<Thuanka *>(sub->widget()) : nullptr;
    }
    void swipe(QLineEdit *box, const QString &card)
    {
        // Clears the box first so the typed number replaces the previous one; Return then runs the
        // lookup, as a card reader would.
        box->clear();
        typeText(box, card);
        pressKey(box, Qt::Key_Return);
    }
    // Searches the finder's name box and double-clicks the first row.
    void pickByName(QLineEdit *nameBox, platform::DBGridEh *grid, const QString &name)
    {
        nameBox->setText(name);
        pressKey(nameBox, Qt::Key_Return);
        // The double-click is emitted directly on the first row's index, so the pick handler runs
        // without a mouse.
        grid->setCurrentRow(0);
        emit grid->doubleClicked(grid->currentIndex());
    }
    // The next password prompt gets this entry; "确定" or "退出".
    void password(const QString &typed, bool confirm = true, std::function<void()> meanwhile = {})
    {
        // Only the next modal is scripted, and it must be set before the click that opens the
        // prompt.
        onModal([=](QDialog *d) {
            auto *p = qobject_cast<Tmima *>(d);
            typeText(p->Edit1, typed);
            // meanwhile runs after typing and before the button is pressed, which lets a test
            // change the tables while the prompt is open.
            if (meanwhile)
                meanwhile();
            (confirm ? p->BitBtn1 : p->BitBtn2)->click();
            return d->result();
        });
    }
    int count(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }
    bool lost(const QString &card)
    {
        return scalar(QStringLiteral("SELECT 挂失标志 FROM 会员卡信息 WHERE 卡号 = ?"), {card}).toBool();
    }
    int openReports(const QString &card)
    {
        // A report counts as open only while all three cancellation columns are NULL; filling any
        // one of them closes it for this count.
        return count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录 WHERE 卡号 = ? AND 取消挂失日期 IS NULL "
                                    "AND 取消挂失时间 IS NULL AND 取消挂失经手人 IS NULL"),
                     {card});
    }
    // Every row that carries a card number, table by table.
    QList<int> rowsOf(const QString &card)
    {
        // Counts in this order: member row, journal, sales, top-ups (keyed by 会员卡号), stored-value
        // swipes, gifts. The expected lists in the tests follow the same order.
        return {count(QStringLiteral("SELECT COUNT(*) FROM 会员卡信息 WHERE 卡号 = ?"), {card}),
                count(QStringLiteral("SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = ?"), {card}),
                count(QStringLiteral("SELECT COUNT(*) FROM 消费记录 WHERE 卡号 = ?"), {card}),
                count(QStringLiteral("SELECT COUNT(*) FROM 充值记录 WHERE 会员卡号 = ?"), {card}),
                count(QStringLiteral("SELECT COUNT(*) FROM 储值卡刷卡记录 WHERE 卡号 = ?"), {card}),
                count(QStringLiteral("SELECT COUNT(*) FROM 礼品使用记录 WHERE 卡号 = ?"), {card})};
    }
    // The hub's list as another window left it: filtered down to one member.
    void filterHubList()
    {
        // After an operation the tests expect three rows again, which shows the window reloads the
        // full list.
        DM1->ADOQuery1->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = '1002'"));
        DM1->ADOQuery1->open();
    }
};

// ---- loss report and cancellation ----

TEST_F(LossCardsTest, ReportThroughTheFinderThenCancel)
{
    Tguashi *w = openLoss();
    ASSERT_NE(w, nullptr);
    // Confirm stays disabled until a lookup, and the radio group starts on reporting.
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_EQ(w->RzRadioGroup1->itemIndex(), 0);
    filterHubList();

    // The name search leaves 1002 first, and the pick fills the card box and the type label.
    pickByName(w->Edit2, w->DBGridEh1, QStringLiteral("李"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("1002"));
    EXPECT_EQ(w->Label16->text(), QStringLiteral("普通卡"));
    EXPECT_FALSE(w->CheckBox1->isChecked());
    // The finder closes after the pick and focus lands on confirm, so F2 there confirms.
    EXPECT_FALSE(w->GroupBox2->isVisible());
    EXPECT_TRUE(w->BitBtn1->hasFocus());
    pressKey(w->BitBtn1, Qt::Key_F2);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("挂失成功！")});
    EXPECT_TRUE(lost(QStringLiteral("1002")));
    // One report names the member, the handler, and the fixed date and time these tests expect.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录 WHERE 卡号 = '1002' AND 会员姓名 = '李四' "
                                   "AND 挂失日期 = '2024-03-05' AND 挂失时间 = '10:30:00' AND 挂失经手人 = '店长'")),
              1);
    EXPECT_EQ(openReports(QStringLiteral("1002")), 1);
    // After success the entries are cleared and confirm is disabled until the next lookup.
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_EQ(DM1->ADOQuery1->rowCount(), 3) << "the hub's list holds every member again";

    // Looked up again, the card shows its flag.
    swipe(w->Edit1, QStringLiteral("1002"));
    EXPECT_TRUE(w->CheckBox1->isChecked());
    // Option 1 cancels the loss.
    w->RzRadioGroup1->button(1)->click();
    clearMessages();
    w->BitBtn1->click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("取消挂失成功！")});
    EXPECT_FALSE(lost(QStringLiteral("1002")));
    EXPECT_EQ(openReports(QStringLiteral("1002")), 0);
    // The same report is closed in place, keeping its report date.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录 WHERE 卡号 = '1002' AND 取消挂失日期 = '2024-03-05' "
                                   "AND 取消挂失时间 = '10:30:00' AND 取消挂失经手人 = '店长' AND 挂失日期 = '2024-03-05'")),
              1);
    EXPECT_EQ(w->RzRadioGroup1->itemIndex(), 1) << "the choice stays";
}

TEST_F(LossCardsTest, CancelClosesEveryOpenReportAndKeepsTheClosedOne)
{
    Tguashi *w = openLoss();
    swipe(w->Edit1, QStringLiteral("1003"));
    w->RzRadioGroup1->button(1)->click();
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("取消挂失成功！"));
    EXPECT_FALSE(lost(QStringLiteral("1003")));
    EXPECT_EQ(openReports(QStringLiteral("1003")), 0);
    // Both open reports of 1003 are closed with the same cancellation date, making 2, while the
    // report closed earlier keeps its own dates.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录 WHERE 取消挂失日期 = '2024-03-05'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录 WHERE 取消挂失日期 = '2023-01-02' "
                                   "AND 挂失日期 = '2023-01-01'")),
              1);
}

TEST_F(LossCardsTest, LossRefusalsWriteNothing)
{
    Tguashi *w = openLoss();
    const struct {
        QString card;
        int choice;
        QString message;
    } cases[] = {
        {QStringLiteral("1003"), 0, QStringLiteral("此卡已经挂失！")},
        {QStringLiteral("1002"), 1, QStringLiteral("此卡还没有挂失！")},
    };
    for (const auto &c : cases) {
        swipe(w->Edit1, c.card);
        w->RzRadioGroup1->button(c.choice)->click();
        clearMessages();
        w->BitBtn1->click();
        EXPECT_EQ(messageTexts(), QStringList{c.message});
        // A refusal disables confirm but keeps the card in the box.
        EXPECT_FALSE(w->BitBtn1->isEnabled()) << c.card.toStdString();
        EXPECT_EQ(w->Edit1->text(), c.card) << "the card stays shown";
        // F2 on the disabled button does nothing.
        pressKey(w->Edit1, Qt::Key_F2);
        // Still one message, so the F2 did nothing.
        EXPECT_EQ(messages().size(), 1u);
    }
    // Only the three seeded reports remain.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录")), 3);

    // A number no member holds keeps the previous card on screen.
    swipe(w->Edit1, QStringLiteral("1002"));
    // The unknown number leaves the previous member's details on screen, but the box no longer
    // matches them, so confirm stays off.
    swipe(w->Edit1, QStringLiteral("7777"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("李四"));
    EXPECT_FALSE(w->BitBtn1->isEnabled()) << "the box no longer holds the card looked up";

    // A retired number offers the replacement history; Cancel opens nothing.
    answer(platform::Answer::Cancel);
    swipe(w->Edit1, QStringLiteral("0999"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经更换，不能使用,需要打开换卡记录吗？"));
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("换卡历史记录")), nullptr);
    answer(platform::Answer::Ok);
    swipe(w->Edit1, QStringLiteral("0999"));
    EXPECT_NE(MAIN->findChildWindow(QStringLiteral("换卡历史记录")), nullptr);
    // The history query holds one row, the replacement of 0999.
    EXPECT_EQ(DM1->ADOQuery21->rowCount(), 1);
}

// A replacement row with an empty 旧卡号 (written by hand or by an old
// import) must not make an empty card box a retired number.
TEST_F(LossCardsTest, EmptyCardBoxIsNoRetiredNumber)
{
    // A replacement row with an empty old number is seeded; the shared lookup must still not
    // report the empty box as replaced.
    build::Replacement(QStringLiteral(""), QStringLiteral("1003")).add();
    EXPECT_FALSE(IsCardReplaced(QStringLiteral("")));
    Tguashi *loss = openLoss();
    Thuanka *replacement = openReplacement();
    for (QLineEdit *box : {loss->Edit1, replacement->Edit1}) {
        clearMessages();
        box->clear();
        pressKey(box, Qt::Key_Return);
        // Both windows answer an empty box with the plain not-found message rather than the
        // history question.
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("此卡号不存在！")});
    }
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("换卡历史记录")), nullptr);
}

TEST_F(LossCardsTest, PasswordCardAsksBeforeReporting)
{
    Tguashi *w = openLoss();
    const QString refused = QStringLiteral("储值卡密码不正确，无法进行挂失操作！");
    // The prompt is scripted before the lookup because only the confirm click opens it.
    password(QStringLiteral("wrong"));
    swipe(w->Edit1, QStringLiteral("1001"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), refused);
    // A wrong password refuses and disables confirm, so the card must be looked up again.
    EXPECT_FALSE(w->BitBtn1->isEnabled());

    password(QStringLiteral("pw"), false); // typed, then "退出"
    swipe(w->Edit1, QStringLiteral("1001"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), refused);
    // Leaving the prompt with exit counts as a wrong password and writes nothing.
    EXPECT_FALSE(lost(QStringLiteral("1001")));
    EXPECT_EQ(openReports(QStringLiteral("1001")), 0);

    password(QStringLiteral("pw"));
    swipe(w->Edit1, QStringLiteral("1001"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("挂失成功！"));
    EXPECT_TRUE(lost(QStringLiteral("1001")));
    // All three scripted prompts were used, so each confirm asked once.
    EXPECT_EQ(pendingModals(), 0);
}

// The flag and the open report change together from the state the
// transaction finds, not from the tick shown at the lookup.
TEST_F(LossCardsTest, ConfirmActsOnTheCardAsItStandsAndOnTheCardLookedUp)
{
    Tguashi *w = openLoss();
    swipe(w->Edit1, QStringLiteral("1002"));
    // After the lookup, the card is marked lost and given an open report behind the window's back.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = '1002'"));
    build::LossReport(u"1002"_s).reported(u"2024-03-05"_s).add();
    // The radio still says report, but the transaction sees the card as lost and refuses, adding
    // no second report.
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经挂失！"));
    EXPECT_EQ(openReports(QStringLiteral("1002")), 1);
    EXPECT_FALSE(w->BitBtn1->isEnabled());

    // The report names the member of the card, whatever the name box holds by then.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 0 WHERE 卡号 = '1002'"));
    exec(QStringLiteral("DELETE FROM 挂失记录 WHERE 卡号 = '1002'"));
    swipe(w->Edit1, QStringLiteral("1002"));
    // The name box is overwritten before confirming.
    w->Edit2->setText(QStringLiteral("随便写的"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("挂失成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员姓名 FROM 挂失记录 WHERE 卡号 = '1002'")).toString(),
              QStringLiteral("李四"));

    // Editing the card box after the lookup disables confirm.
    swipe(w->Edit1, QStringLiteral("1003"));
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    // One extra typed digit is enough.
    typeText(w->Edit1, QStringLiteral("9"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
}

// The books' check runs before the password prompt and again under the
// write lock: a card lost elsewhere since the lookup is refused without asking
// for the password, and one lost while the prompt is open writes nothing.
TEST_F(LossCardsTest, TheCheckComesBeforeThePromptAndAgainUnderTheLock)
{
    Tguashi *w = openLoss();
    swipe(w->Edit1, QStringLiteral("1001"));
    // The card is lost elsewhere after the lookup, and confirm refuses from the tables before any
    // prompt.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = '1001'"));
    clearMessages();
    w->BitBtn1->click(); // no prompt scripted: none may open
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("此卡已经挂失！")});
    EXPECT_FALSE(w->BitBtn1->isEnabled());

    exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 0 WHERE 卡号 = '1001'"));
    swipe(w->Edit1, QStringLiteral("1001"));
    // This time the card is marked lost while the prompt is open, after the password has been
    // typed.
    password(QStringLiteral("pw"), true,
             [this] { exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = '1001'")); });
    clearMessages();
    w->BitBtn1->click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("此卡已经挂失！")});
    // The repeated check under the lock refuses with the caption 提示, and no report is written.
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_EQ(openReports(QStringLiteral("1001")), 0);
}

// ---- card replacement ----

class ReplacementTest : public LossCardsTest {
protected:
    void SetUp() override
    {
        LossCardsTest::SetUp();
        // Each of 1001 and 1002 gets two journal rows and one row in each of the other history
        // tables, so rowsOf gives {1, 2, 1, 1, 1, 1} for both before any move.
        for (const QString &card : {QStringLiteral("1001"), QStringLiteral("1002")}) {
            for (int points : {1, 2})
                build::Row(u"流水记录"_s).set(u"卡号"_s, card).set(u"增减积分"_s, points).add();
            build::Row(u"消费记录"_s).set(u"卡号"_s, card).set(u"消费金额"_s, 10).add();
            build::Row(u"充值记录"_s).set(u"会员卡号"_s, card).set(u"充值金额"_s, 5).add();
            build::Row(u"储值卡刷卡记录"_s).set(u"卡号"_s, card).set(u"总金额"_s, 5).add();
            build::Row(u"礼品使用记录"_s).set(u"卡号"_s, card).set(u"数量"_s, 1).add();
        }
        // 1001 is lost (one open report, one closed), introduced 1002, and was itself a replacement.
        exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = '1001'"));
        // One open report, which the replacement is expected to close.
        build::LossReport(u"1001"_s).reported(u"2024-01-01"_s).add();
        build::LossReport(u"1001"_s).reported(u"2023-01-01"_s).cancelled(u"2023-01-05"_s, u"08:00:00"_s, u"甲"_s).add();
        // Team links in both directions, with 1001 as leader in one and as member in the other.
        build::Team(u"1001"_s, u"1002"_s).add();
        build::Team(u"1003"_s, u"1001"_s).add();
        // 0888 was replaced by 1001, so 0888 is retired as well.
        build::Replacement(u"0888"_s, u"1001"_s).add();
        // The window is opened here, so every test starts with it and with w set.
        w = openReplacement();
        ASSERT_NE(w, nullptr);
    }
    QStringList replacementRow(const QString &newCard)
    {
        // Runs one query per column of the new card's replacement row, read as text in this order:
        // balance, old number, name, points, date, time, handler.
        QStringList out;
        for (const char *col : {"原有金额", "旧卡号", "会员姓名", "原有积分", "日期", "时间", "经手人"})
            out << scalar(QStringLiteral("SELECT %1 FROM 换卡记录 WHERE 新卡号 = ?").arg(QString::fromUtf8(col)),
                          {newCard})
                       .toString();
        return out;
    }
    Thuanka *w = nullptr;
};

TEST_F(ReplacementTest, MovesTheCardAndItsHistoryToTheNewNumber)
{
    filterHubList();
    swipe(w->Edit1, QStringLiteral("1001"));
    // The labels show the card's balance and points as stored.
    EXPECT_EQ(w->Label11->text(), QStringLiteral("100.25"));
    EXPECT_EQ(w->Label20->text(), QStringLiteral("10.5"));
    EXPECT_TRUE(w->Edit12->isEnabled());
    // A found card enables the new-number box and moves focus into it.
    EXPECT_TRUE(w->Edit12->hasFocus());
    typeText(w->Edit12, QStringLiteral("2001"));
    // Return in the new-number box moves focus to confirm.
    pressKey(w->Edit12, Qt::Key_Return);
    EXPECT_TRUE(w->BitBtn1->hasFocus());
    password(QStringLiteral("pw"));
    pressKey(w->BitBtn1, Qt::Key_F2);

    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("会员卡更换、补发新卡成功!")});
    // 2001 now has exactly the counts 1001 had, 1001 has none, and 1002's rows are untouched.
    EXPECT_EQ(rowsOf(QStringLiteral("2001")), (QList<int>{1, 2, 1, 1, 1, 1}));
    EXPECT_EQ(rowsOf(QStringLiteral("1001")), (QList<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rowsOf(QStringLiteral("1002")), (QList<int>{1, 2, 1, 1, 1, 1})) << "other cards untouched";
    // The member row carries the points, balance and password over, with the loss flag cleared to
    // 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 积分 || '/' || 卡内金额 || '/' || 挂失标志 || '/' || 储值卡密码 "
                                    "FROM 会员卡信息 WHERE 卡号 = '2001'"))
                  .toString(),
              QStringLiteral("10.5/100.25/0/pw"));
    // The replacement row records the old balance and points, the old number, the member's name,
    // and the fixed date, time and handler.
    EXPECT_EQ(replacementRow(QStringLiteral("2001")),
              (QStringList{QStringLiteral("100.25"), QStringLiteral("1001"), QStringLiteral("张三"),
                           QStringLiteral("10.5"), QStringLiteral("2024-03-05"), QStringLiteral("10:30:00"),
                           QStringLiteral("店长")}));
    EXPECT_TRUE(IsCardReplaced(QStringLiteral("1001")));

    // Left under the old number: loss reports (the open one now closed), the
    // team, the introducer number of 1002 and the earlier replacement.
    EXPECT_EQ(openReports(QStringLiteral("1001")), 0);
    // The open loss report of 1001 is closed by the replacement, while the report closed earlier
    // keeps its dates.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录 WHERE 卡号 = '1001' AND 挂失日期 = '2024-01-01' "
                                   "AND 取消挂失日期 = '2024-03-05' AND 取消挂失经手人 = '店长'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 挂失记录 WHERE 卡号 = '1001' AND 取消挂失日期 = '2023-01-05'")), 1);
    // Both team links still name 1001.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 团队 WHERE 卡号 = '1001' OR 团队成员卡号 = '1001'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 介绍人卡号 FROM 会员卡信息 WHERE 卡号 = '1002'")).toString(),
              QStringLiteral("1001"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 换卡记录 WHERE 旧卡号 = '0888' AND 新卡号 = '1001'")), 1);

    // The window is reset and the hub's list is reloaded to all three members.
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit12->text().isEmpty());
    EXPECT_FALSE(w->Edit12->isEnabled());
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_EQ(DM1->ADOQuery1->rowCount(), 3);

    // The retired number is refused by the lookup, which offers its history.
    answer(platform::Answer::Ok);
    swipe(w->Edit1, QStringLiteral("1001"));
    // This window words the question slightly differently from the loss window; the history opened
    // holds only the new replacement.
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经更换，不能使用,需要打开更换记录吗？"));
    EXPECT_NE(MAIN->findChildWindow(QStringLiteral("换卡历史记录")), nullptr);
    EXPECT_EQ(DM1->ADOQuery21->rowCount(), 1);
    EXPECT_FALSE(w->BitBtn1->isEnabled());
}

TEST_F(ReplacementTest, RefusedNewNumbersChangeNothing)
{
    // The stored-value bill of a member deleted keeping his history: on a
    // new card its reversal would pay this member.
    const QString bill = QStringLiteral("0000000009");
    build::Sale().doc(bill).card(u"2009"_s).payment(u"储值卡"_s).amount(64.5).add();
    build::Journal().doc(bill).card(u"2009"_s).points(64.5).reason(u"购物消费"_s).add();
    build::CardPayment(u"2009"_s).doc(bill).total(64.5).add();
    swipe(w->Edit1, QStringLiteral("1002"));
    // Each case: a new number, the single message expected, and what the box holds afterwards.
    const struct {
        QString newCard;
        QString message;
        QString left; // what the new-number box holds afterwards
    } cases[] = {
        {QString(), QStringLiteral("请输入新卡号！"), QString()},
        {QStringLiteral("1003"), QStringLiteral("选定的新卡号已经存在！"), QString()},
        {QStringLiteral("1002"), QStringLiteral("选定的新卡号已经存在！"), QString()},
        {QStringLiteral("0999"), QStringLiteral("此新卡号已经被更换，不能使用！"), QStringLiteral("0999")},
        {QStringLiteral("0888"), QStringLiteral("此新卡号已经被更换，不能使用！"), QStringLiteral("0888")},
        {QStringLiteral("2009"), QStringLiteral("此卡号下还有消费记录，不能使用！"), QStringLiteral("2009")},
    };
    // Each number is refused while 1002 stays looked up. Taken numbers (1003 and the card's own
    // 1002) clear the box; retired numbers and 2009 keep it.
    for (const auto &c : cases) {
        w->Edit12->setText(c.newCard);
        clearMessages();
        w->BitBtn1->click();
        EXPECT_EQ(messageTexts(), QStringList{c.message}) << c.newCard.toStdString();
        EXPECT_EQ(w->Edit12->text(), c.left);
        EXPECT_TRUE(w->BitBtn1->isEnabled()) << "the operator corrects the number and confirms again";
    }
    // Only the two seeded replacement rows exist.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 换卡记录")), 2);
    EXPECT_EQ(rowsOf(QStringLiteral("1002")), (QList<int>{1, 2, 1, 1, 1, 1}));
    // The journal, sale and stored-value payment rows under 2009 are left as they were.
    EXPECT_EQ(rowsOf(QStringLiteral("2009")), (QList<int>{0, 1, 1, 0, 1, 0}));
}

TEST_F(ReplacementTest, PasswordAndChangesMadeWhileThePromptIsOpen)
{
    const QString refused = QStringLiteral("储值卡密码不正确，无法进行会员卡更换操作！");
    swipe(w->Edit1, QStringLiteral("1001"));
    w->Edit12->setText(QStringLiteral("2001"));
    password(QStringLiteral("nope"));
    // A wrong password refuses and returns focus to confirm.
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), refused);
    EXPECT_TRUE(w->BitBtn1->hasFocus());
    password(QString(), false);
    // An empty entry left with exit refuses too, and confirm stays enabled, unlike in the loss
    // window.
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), refused);
    EXPECT_TRUE(w->BitBtn1->isEnabled());

    // The new number is taken while the prompt is open: checked again under the lock.
    password(QStringLiteral("pw"), true, [this] {
        // 2001 becomes a member while the prompt is open, so the repeated check refuses and clears
        // the box.
        build::Member(u"2001"_s).name(u"别人"_s).add();
    });
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("选定的新卡号已经存在！"));
    EXPECT_TRUE(w->Edit12->text().isEmpty());

    // The old card (with an empty password) is renumbered elsewhere meanwhile: nothing moves.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 储值卡密码 = '' WHERE 卡号 = '1001'"));
    w->Edit12->setText(QStringLiteral("2002"));
    // With the password now empty, an empty confirmed entry passes the prompt.
    password(QString(), true, [this] {
        // The old card is renumbered while the prompt is open, so the transaction no longer finds
        // 1001.
        exec(QStringLiteral("UPDATE 会员卡信息 SET 卡号 = '3001' WHERE 卡号 = '1001'"));
    });
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    // Nothing moved: 2002 has no rows and 1001's history rows stay, while its member row now
    // carries 3001.
    EXPECT_EQ(rowsOf(QStringLiteral("2002")), (QList<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rowsOf(QStringLiteral("1001")), (QList<int>{0, 2, 1, 1, 1, 1}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 换卡记录")), 2);
    // The open report of 1001 stays open.
    EXPECT_EQ(openReports(QStringLiteral("1001")), 1);
}

TEST_F(ReplacementTest, FinderPickReadiesTheNewNumberBox)
{
    // Picking from the finder fills in the old card's details, closes the finder, and readies the
    // new-number box and confirm.
    pickByName(w->Edit2, w->DBGridEh1, QStringLiteral("张"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("1001"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->Edit5->text(), QStringLiteral("13900000001"));
    EXPECT_FALSE(w->GroupBox2->isVisible());
    EXPECT_TRUE(w->Edit12->isEnabled());
    EXPECT_TRUE(w->Edit12->hasFocus());
    EXPECT_TRUE(w->BitBtn1->isEnabled());

    // A search leaves no card to replace; an empty list's pick finds none.
    w->Edit12->setText(QStringLiteral("2001"));
    // A search by a name nobody has clears the card and the new number and disables confirm.
    w->Edit2->setText(QStringLiteral("没有这个人"));
    pressKey(w->Edit2, Qt::Key_Return);
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit12->text().isEmpty());
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    // A double-click on an empty list has no valid index, so the card is reported as not found.
    emit w->DBGridEh1->doubleClicked(QModelIndex());
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    EXPECT_FALSE(w->GroupBox2->isVisible());

    // Editing the old number after the lookup disables the replacement.
    swipe(w->Edit1, QStringLiteral("1002"));
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    // Appending a digit disables both the new-number box and confirm.
    typeText(w->Edit1, QStringLiteral("3"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_FALSE(w->Edit12->isEnabled());
}

TEST_F(ReplacementTest, F3ListsEveryReplacement)
{
    // F3 in the card box opens the full replacement history, holding both seeded rows, for 0999
    // and 0888.
    pressKey(w->Edit1, Qt::Key_F3);
    auto *sub = MAIN->findChildWindow(QStringLiteral("会员卡更换历史记录"));
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(qobject_cast<Thuankalishi *>(sub->widget()), nullptr);
    EXPECT_EQ(DM1->ADOQuery21->rowCount(), 2);
}

// A card without a stored balance or points is replaced like any other; the
// replacement row records them as 0.
TEST_F(ReplacementTest, CardWithoutBalanceIsReplaced)
{
    // Points and balance are NULL for this member.
    build::Member(u"1004"_s).type(u"普通卡"_s).name(u"赵六"_s).col(u"积分"_s, QVariant()).col(u"卡内金额"_s, QVariant()).add();
    swipe(w->Edit1, QStringLiteral("1004"));
    // For NULL, the balance label is left empty rather than showing 0.
    EXPECT_TRUE(w->Label11->text().isEmpty());
    w->Edit12->setText(QStringLiteral("2004"));
    // No password prompt is scripted, because this card type needs none.
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("会员卡更换、补发新卡成功!"));
    EXPECT_EQ(rowsOf(QStringLiteral("2004")).first(), 1);
    // The NULL balance and points are recorded as 0, beside the old number and the name.
    EXPECT_EQ(replacementRow(QStringLiteral("2004")).mid(0, 4),
              (QStringList{QStringLiteral("0"), QStringLiteral("1004"), QStringLiteral("赵六"), QStringLiteral("0")}));
}
