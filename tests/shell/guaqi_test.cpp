#include "data/dbpassword.h"
#include "shell/guaqi1.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

using LockScreenTest = AppTest;

TEST_F(LockScreenTest, OpenStateOffersOnlyLeaveAndCancel)
{
    createMain(QStringLiteral("0001"), QStringLiteral("系统管理员"), QStringLiteral("Pw"));
    Tguaqi lock;
    lock.show();
    EXPECT_FALSE(lock.Edit1->isVisible());
    EXPECT_FALSE(lock.BitBtn3->isVisible());
    EXPECT_TRUE(lock.BitBtn1->isVisible());
    lock.BitBtn2->click();
    EXPECT_FALSE(lock.isVisible());
}

TEST_F(LockScreenTest, LockedScreenOpensOnlyWithTheLoginPassword)
{
    createMain(QStringLiteral("0001"), QStringLiteral("系统管理员"));
    // What the login keeps: the stored hash, never the typed text.
    loginform->OperatorPasswordHash = data::HashOperatorPassword(QStringLiteral("Pw"));
    Tguaqi lock;
    lock.show();
    lock.BitBtn1->click();
    EXPECT_EQ(lock.windowTitle(), QStringLiteral("唤醒系统"));
    EXPECT_FALSE(lock.BitBtn2->isVisible());
    EXPECT_TRUE(lock.BitBtn3->isVisible());

    // Esc, Alt+F4 and the window manager's close do not unlock.
    pressKey(lock.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(lock.isVisible());
    lock.close();
    EXPECT_TRUE(lock.isVisible());

    for (const char *wrong : {"Px", "", "Pw "}) {
        lock.Edit1->setText(QString::fromLatin1(wrong));
        lock.BitBtn3->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("对不起，密码错误！")) << wrong;
        EXPECT_EQ(lock.Edit1->text(), QString::fromLatin1(wrong));
        EXPECT_TRUE(lock.isVisible());
    }

    lock.Edit1->setText(QStringLiteral("pw")); // as the login: ASCII case does not count
    lock.BitBtn3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("系统已被成功唤醒！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Information);
    EXPECT_FALSE(lock.isVisible());
}

// No border icons: a minimised lock would leave the program blocked with no
// way back. It stays above the program's windows.
TEST_F(LockScreenTest, HasNoBorderIconsAndStaysOnTop)
{
    createMain();
    Tguaqi lock;
    const Qt::WindowFlags f = lock.windowFlags();
    EXPECT_TRUE(f & Qt::FramelessWindowHint);
    EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
    for (Qt::WindowType icon : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(f & icon) << icon;
    lock.show();
    EXPECT_EQ(lock.Caption->text(), QStringLiteral("暂时离开"));
    lock.BitBtn1->click();
    EXPECT_EQ(lock.Caption->text(), QStringLiteral("唤醒系统"));
    lock.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lock.isMinimized());
}

// While locked, the windows behind (and the member data on them) are hidden;
// the right password brings them back.
TEST_F(LockScreenTest, HidesTheWindowsBehindUntilUnlocked)
{
    createMain();
    MAIN->N2->trigger(); // 会员信息查询
    QMdiSubWindow *child = MAIN->findChildWindow(QStringLiteral("会员信息查询"));
    ASSERT_NE(child, nullptr);
    QWidget other;
    other.show();
    Tguaqi lock;
    lock.show();
    EXPECT_TRUE(child->isVisible()) << "nothing is hidden before 离开";
    lock.BitBtn1->click();
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(MAIN->isVisible()) << "the main window shows its background";
    lock.Edit1->setText(QStringLiteral("wrong"));
    lock.BitBtn3->click();
    EXPECT_FALSE(child->isVisible());
    lock.Edit1->setText(QString());
    lock.BitBtn3->click();
    EXPECT_FALSE(lock.isVisible());
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(other.isVisible());
}

TEST_F(LockScreenTest, EmptyLoginPasswordUnlocksWithAnEmptyBox)
{
    createMain(QStringLiteral("0001"), QStringLiteral("系统管理员"), QString());
    Tguaqi lock;
    lock.show();
    lock.BitBtn1->click();
    lock.BitBtn3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("系统已被成功唤醒！"));
}

TEST_F(LockScreenTest, ToolbarButtonShowsTheLockScreen)
{
    createMain();
    bool shown = false;
    onModal([&](QDialog *d) {
        shown = qobject_cast<Tguaqi *>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    MAIN->RzToolButton5->click();
    EXPECT_TRUE(shown);
}

// The lock stays above every window, so its messages open above it, as
// children of it that stay on top too; underneath they would block the
// password box unseen and the till would look frozen.
TEST_F(LockScreenTest, ItsMessagesOpenAboveIt)
{
    createMain();
    loginform->OperatorPasswordHash = data::HashOperatorPassword(QStringLiteral("Pw"));
    Tguaqi lock;
    lock.show();
    lock.BitBtn1->click();
    platform::setMessageHook({}); // the real boxes
    struct Seen {
        QString text;
        QWidget *parent;
        bool onTop;
    };
    std::vector<Seen> seen;
    for (const QString &typed : {QStringLiteral("Px"), QStringLiteral("Pw")}) {
        lock.Edit1->setText(typed);
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen.push_back({box->text(), box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            box->accept();
        });
        lock.BitBtn3->click();
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, QStringLiteral("对不起，密码错误！"));
    EXPECT_EQ(seen[1].text, QStringLiteral("系统已被成功唤醒！"));
    for (const Seen &s : seen) {
        EXPECT_EQ(s.parent, &lock);
        EXPECT_TRUE(s.onTop);
    }
    EXPECT_FALSE(lock.isVisible());
}
