/*
 * Exercises the main window's child windows, the rights that switch its menu entries on, and its
 * close path. Child windows are found by exact caption. Opening a caption that is already open
 * brings that window forward instead of making a second one, and two captions give two windows
 * even when both use one class. The administrator gets every rights-bound entry, another operator
 * only the entries its rights name, and entries bound to no right stay on for everyone. Closing
 * asks first, and a close request while long work runs is ignored.
 */
#include "platform/progress.h"
#include "platform/platformlook.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/rights.h"
#include "shell/xiugaimimafrm.h"
#include "tests/support/testapp.h"

#include <QImage>
#include <QSignalSpy>

using MainWindowTest = AppTest;

TEST_F(MainWindowTest, FindChildBringsTheSameCaptionForward)
{
    createMain();
    EXPECT_FALSE(MAIN->FindChild(QStringLiteral("修改操作员密码")));
    MAIN->N11->trigger();
    ASSERT_EQ(MAIN->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *sub = MAIN->mdiArea()->subWindowList().first();
    sub->showMinimized();
    // The second trigger finds the minimised child by its caption, restores it and makes it the
    // active sub-window rather than opening another.
    MAIN->N11->trigger();
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(sub->isMinimized()) << "a minimised child is restored";
    EXPECT_EQ(MAIN->mdiArea()->activeSubWindow(), sub);
    // Exact comparison: no trimming, same case.
    EXPECT_FALSE(MAIN->FindChild(QStringLiteral("修改操作员密码 ")));
}

TEST_F(MainWindowTest, TwoCaptionsGiveTwoWindowsOfOneClass)
{
    createMain();
    // openChild is keyed by caption, not by class: one form class under two captions makes two
    // sub-windows, and the first caption again returns the form already open.
    auto *a = MAIN->openChild<Txiugaimima>(QStringLiteral("挂失记录"));
    auto *b = MAIN->openChild<Txiugaimima>(QStringLiteral("会员卡挂失历史记录"));
    EXPECT_NE(a, b);
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(MAIN->openChild<Txiugaimima>(QStringLiteral("挂失记录")), a);
    // Children free themselves when closed.
    QPointer<Txiugaimima> guard(a);
    // Closing only schedules deletion; delivering DeferredDelete by hand lets the test see the
    // form gone and its caption no longer found.
    a->closeForm();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(MAIN->FindChild(QStringLiteral("挂失记录")));
}

TEST_F(MainWindowTest, ChildPlacesItselfAtItsSpot)
{
    createMain();
    MAIN->N11->trigger();
    QMdiSubWindow *sub = MAIN->mdiArea()->subWindowList().first();
    // N11's form moves itself to a fixed spot inside the MDI area.
    EXPECT_EQ(sub->pos(), QPoint(350, 150));
}

TEST_F(MainWindowTest, AdministratorHoldsAllThirtyOneEntries)
{
    createMain(QStringLiteral("0001"));
    // rightsBoundEntries lists the 31 actions a right can switch on; the administrator 0001 gets
    // every one.
    const auto entries = MAIN->rightsBoundEntries();
    EXPECT_EQ(entries.size(), 31);
    for (QAction *a : entries)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MainWindowTest, RightsEnableExactlyTheirEntries)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QStringLiteral("x"),
                {QStringLiteral("刷卡消费增加积分"), QStringLiteral("会员信息管理"),
                 // the menu caption, not the right's name: grants nothing
                 QStringLiteral("接收短信记录查询/阅读"), QStringLiteral("积分手动清零")});
    // Rows of other operators do not count.
    addOperator(QStringLiteral("0003"), QStringLiteral("店长"), QStringLiteral("x"), {QStringLiteral("数据备份")});
    // Of 0002's four rows only two switch an entry on, giving N29 and N35 in list order; 0003's
    // backup right does nothing for 0002.
    createMain(QStringLiteral("0002"), QStringLiteral("收银员"));
    QStringList enabled;
    for (QAction *a : MAIN->rightsBoundEntries())
        if (a->isEnabled())
            enabled << a->objectName();
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("N29"), QStringLiteral("N35")}));
    // Entries that belong to no right stay usable by everyone.
    for (QAction *a : {MAIN->N8, MAIN->N11, MAIN->N24, MAIN->N42, MAIN->N27, MAIN->N28})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MainWindowTest, ToolbarButtonOfADisabledEntryDoesNothing)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QStringLiteral("x"));
    createMain(QStringLiteral("0002"), QStringLiteral("收银员"));
    // 0002 holds no right, so N44 is off and its toolbar button must not trigger it; for the
    // administrator the N29 button triggers it once.
    QSignalSpy settings(MAIN->N44, &QAction::triggered);
    MAIN->RzToolButton13->click();
    EXPECT_EQ(settings.count(), 0);

    // Both globals are deleted and reset before createMain builds a fresh main window for the
    // administrator.
    delete MAIN;
    MAIN = nullptr;
    delete loginform;
    loginform = nullptr;
    createMain();
    QSignalSpy members(MAIN->N29, &QAction::triggered);
    MAIN->RzToolButton4->click();
    EXPECT_EQ(members.count(), 1);
}

TEST_F(MainWindowTest, ExitQuestionCancelKeepsTheProgram)
{
    createMain();
    // Cancel to the exit question keeps the window, after exactly one message with the system
    // caption and OK/Cancel buttons.
    answer(platform::Answer::Cancel);
    MAIN->RzToolButton6->click();
    EXPECT_TRUE(MAIN->isVisible());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("确实要退出本系统吗？"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(messages()[0].buttons, platform::Buttons::OkCancel);
    // OK to the exit question leads to a second question, about a further manual backup copy,
    // answered Cancel; N8 then closes the main window.
    answer(platform::Answer::Ok);
    answer(platform::Answer::Cancel); // no second backup copy
    MAIN->N8->trigger();
    EXPECT_FALSE(MAIN->isVisible());
}

// A close request (the window manager's close box) while long work runs and
// repaints the screen, before its dialog is up: nothing asked, nothing closed.
TEST_F(MainWindowTest, TheProgramDoesNotCloseUnderLongWork)
{
    createMain();
    {
        // While a Progress object is alive, a close request is dropped without any question; once
        // it leaves scope the next close asks as usual.
        platform::Progress work(QStringLiteral("历史数据清除"), QStringLiteral("正在清除……"));
        MAIN->close();
        EXPECT_TRUE(MAIN->isVisible());
        EXPECT_TRUE(messages().empty());
    }
    answer(platform::Answer::Cancel);
    MAIN->close();
    EXPECT_EQ(messages().size(), 1u) << "asked once the work is done";
    EXPECT_TRUE(MAIN->isVisible());
}

TEST_F(MainWindowTest, PasswordLookupIsForTheAdministratorOnly)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QStringLiteral("x"));
    createMain(QStringLiteral("0002"), QStringLiteral("收银员"));
    // N20 is off for this operator, so it is switched on by hand to reach the handler's own
    // administrator check, which refuses with an error and opens no window.
    MAIN->N20->setEnabled(true);
    MAIN->N20->trigger();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("只有系统管理员有找回会员密码的权限！请用系统管理员身份登陆后进行本次操作！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    EXPECT_TRUE(MAIN->mdiArea()->subWindowList().isEmpty());
}

// Child windows show the program's icon (not Qt's logo) and exactly the
// caption they were opened with.
TEST_F(MainWindowTest, ChildWindowsShowTheProgramsIconAndTheirCaption)
{
    createMain();
    MAIN->openChild<Txiugaimima>(QStringLiteral("修改操作员密码"));
    QMdiSubWindow *sub = MAIN->findChildWindow(QStringLiteral("修改操作员密码"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("修改操作员密码"));
    // Icons are compared as 32-pixel images, since QIcon offers no equality comparison.
    EXPECT_EQ(sub->windowIcon().pixmap(32).toImage(), platform::programIcon().pixmap(32).toImage());
}
