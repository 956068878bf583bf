/*
 * Drives three card-password windows on a fixture of three members and one replacement record. The
 * windows are the prompt Tmima, run through platform::runModal, the change form Tkamimaxiugai,
 * opened by N19, and the lookup form Tzhaohuimima, opened by N20. Each test swipes a number into
 * Edit1 (clear, type, Return), then reads button states, the last message shown and the stored
 * 储值卡密码 column. In the change form, BitBtn1 stays disabled until a swipe is accepted, and typing
 * over the checked number disables it again.
 */
#include "members/kamimaxiugaifrm.h"
#include "members/mimafrm.h"
#include "members/zhaohuimimafrm.h"
#include "platform/modal.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>

using namespace Qt::StringLiterals;

class CardPasswordTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        build::Member(u"1001"_s).name(u"张三"_s).password(u"Ab12"_s).add();
        build::Member(u"1002"_s).name(u"李四"_s).add();
        // The leading blank is part of the stored number;
        // TrimmingTheBoxDoesNotChangeWhichCardIsWritten relies on it.
        build::Member(u" 1003"_s).name(u"王五"_s).password(u"x"_s).add();
        // 0999 is recorded as replaced by 1001, so a swipe of 0999 is refused as a retired number.
        build::Replacement(u"0999"_s, u"1001"_s).add();
        createMain();
    }
    QString stored(const QString &card)
    {
        // Reads the column straight from the table with the card bound, so the assertions see what
        // was written, not what a form shows.
        return scalar(QStringLiteral("SELECT 储值卡密码 FROM 会员卡信息 WHERE 卡号 = ?"), {card}).toString();
    }
    Tkamimaxiugai *openChange()
    {
        // findChild returns the first Tkamimaxiugai under MAIN, or null if N19 created none.
        MAIN->N19->trigger();
        return MAIN->findChild<Tkamimaxiugai *>();
    }
    void swipe(QLineEdit *box, const QString &card)
    {
        // Clearing first makes the typed number replace an earlier one; Return is what hands the
        // number to the form's card check.
        box->clear();
        typeText(box, card);
        pressKey(box, Qt::Key_Return);
    }
};

TEST_F(CardPasswordTest, PromptStartsEmptyAndGivesOnlyAConfirmedEntry)
{
    // The first script confirms Ab12 with Return, and EnteredPassword then returns exactly that
    // text.
    onModal([](QDialog *d) {
        auto *p = qobject_cast<Tmima *>(d);
        typeText(p->Edit1, QStringLiteral("Ab12"));
        pressKey(p->Edit1, Qt::Key_Return);
        return d->result();
    });
    platform::runModal(mima);
    EXPECT_EQ(mima->EnteredPassword(), QStringLiteral("Ab12"));

    // The second run of the same mima starts empty and is left with BitBtn2, so EnteredPassword
    // gives the empty text instead of the earlier Ab12 or the unconfirmed typing.
    onModal([](QDialog *d) {
        auto *p = qobject_cast<Tmima *>(d);
        EXPECT_TRUE(p->Edit1->text().isEmpty()) << "a new prompt starts empty";
        typeText(p->Edit1, QStringLiteral("typed but not confirmed"));
        p->BitBtn2->click();
        return d->result();
    });
    platform::runModal(mima);
    EXPECT_EQ(mima->EnteredPassword(), QString());
}

// BitBtn1 starts disabled; each refused number must show its message, empty Edit1 and keep the
// button disabled, and only the exact stored 1001 enables it.
TEST_F(CardPasswordTest, ChangeChecksTheCardFirst)
{
    Tkamimaxiugai *w = openChange();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    const struct {
        QString card;
        QString message;
    } refused[] = {
        {QStringLiteral("0999"), QStringLiteral("此卡号已经被更换，不能使用!")},
        {QStringLiteral("7777"), QStringLiteral("此卡号不存在!")},
        {QStringLiteral("1001 "), QStringLiteral("此卡号不存在!")}, // not trimmed
    };
    for (const auto &c : refused) {
        swipe(w->Edit1, c.card);
        EXPECT_EQ(lastMessage(), c.message) << c.card.toStdString();
        EXPECT_TRUE(w->Edit1->text().isEmpty());
        EXPECT_FALSE(w->BitBtn1->isEnabled());
    }
    swipe(w->Edit1, QStringLiteral("1001"));
    EXPECT_TRUE(w->BitBtn1->isEnabled());
}

// The old password is compared case for case, so ab12 fails against Ab12. Focus goes back to the
// box at fault, Edit2 and then Edit3, and nothing is stored until both checks pass. After the
// success the form returns to its unchecked state, with Edit1 empty and BitBtn1 disabled.
TEST_F(CardPasswordTest, ChangeNeedsTheExactOldPasswordAndTheSameRepeat)
{
    Tkamimaxiugai *w = openChange();
    QApplication::setActiveWindow(MAIN);
    swipe(w->Edit1, QStringLiteral("1001"));
    w->Edit2->setText(QStringLiteral("ab12"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("旧密码不正确！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("错误"));
    EXPECT_TRUE(w->Edit2->hasFocus());
    w->Edit2->setText(QStringLiteral("Ab12"));
    w->Edit3->setText(QStringLiteral("n1"));
    w->Edit4->setText(QStringLiteral("N1"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("两次密码不一致！"));
    EXPECT_TRUE(w->Edit3->hasFocus());
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    EXPECT_EQ(stored(QStringLiteral("1001")), QStringLiteral("Ab12"));

    w->Edit4->setText(QStringLiteral("n1"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("储值卡密码修改成功！请操作人员提醒会员朋友牢记密码！"));
    EXPECT_EQ(stored(QStringLiteral("1001")), QStringLiteral("n1"));
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_FALSE(w->BitBtn1->isEnabled());
}

// With no stored password and all three boxes left empty, the empty old text matches and the empty
// new password is saved.
TEST_F(CardPasswordTest, EmptyNewPasswordIsAllowedForACardWithoutOne)
{
    Tkamimaxiugai *w = openChange();
    swipe(w->Edit1, QStringLiteral("1002"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("储值卡密码修改成功！请操作人员提醒会员朋友牢记密码！"));
    EXPECT_EQ(stored(QStringLiteral("1002")), QString());
}

// The change acts on the checked card: a number typed over it afterwards
// must be checked again, never written blindly.
TEST_F(CardPasswordTest, NumberTypedOverTheCheckedCardDisablesTheChange)
{
    Tkamimaxiugai *w = openChange();
    swipe(w->Edit1, QStringLiteral("1002"));
    ASSERT_TRUE(w->BitBtn1->isEnabled());
    w->Edit1->selectAll();
    typeText(w->Edit1, QStringLiteral("1001"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    // Even if the button were pressed, nothing is written for 1001.
    w->BitBtn1->setEnabled(true);
    w->Edit2->setText(QStringLiteral("Ab12"));
    // The click does not write 1001's password although Edit2 holds its right old one: a refusal
    // is shown and Ab12 stays.
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在!"));
    EXPECT_EQ(stored(QStringLiteral("1001")), QStringLiteral("Ab12"));
}

// A stored number with a leading blank: the trimmed box must not redirect
// the change to another card.
TEST_F(CardPasswordTest, TrimmingTheBoxDoesNotChangeWhichCardIsWritten)
{
    // Adds a second member whose number is the trimmed form of " 1003", so a write keyed on the
    // trimmed box text would land here and change "other".
    build::Member(u"1003"_s).password(u"other"_s).add();
    Tkamimaxiugai *w = openChange();
    swipe(w->Edit1, QStringLiteral(" 1003"));
    w->Edit2->setText(QStringLiteral("x"));
    w->Edit3->setText(QStringLiteral("y"));
    w->Edit4->setText(QStringLiteral("y"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("储值卡密码修改成功！请操作人员提醒会员朋友牢记密码！"));
    EXPECT_EQ(stored(QStringLiteral(" 1003")), QStringLiteral("y"));
    EXPECT_EQ(stored(QStringLiteral("1003")), QStringLiteral("other"));
}

// The lookup shows the stored password in Edit2 with no message, or shows empty for a card without
// one. A retired or unknown number gives a message, empties Edit1 and leaves Edit2 empty. The
// quote in "nobody'--" is taken as part of the number.
TEST_F(CardPasswordTest, LookupShowsThePasswordOnlyForALiveCard)
{
    MAIN->N20->trigger();
    auto *w = MAIN->findChild<Tzhaohuimima *>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("储值卡密码忘记，重新找回"));
    swipe(w->Edit1, QStringLiteral("1001"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("Ab12"));
    EXPECT_TRUE(messages().empty());
    swipe(w->Edit1, QStringLiteral("1002"));
    EXPECT_EQ(w->Edit2->text(), QString());
    swipe(w->Edit1, QStringLiteral("0999"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号已经被更换，不能使用!"));
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    swipe(w->Edit1, QStringLiteral("nobody'--"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在!"));
    EXPECT_TRUE(w->Edit2->text().isEmpty());
}
