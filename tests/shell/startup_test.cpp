/*
 * Drives the main window's start (TMAIN::FormCreate) through its outcomes: a database that is
 * missing, foreign or of a newer schema, settings that style the window, a settings row that is
 * bad or absent, a login given up, and the daily reminder timer; the marquee pane is also tested
 * alone. Each fixture test prepares the database or files under folder(), scripts any modal dialog
 * with onModal, then calls start(). start() keeps FormCreate's result in m_result. Messages and
 * program ends are read back through messages(), lastMessage() and terminations().
 */
#include "data/dm1frm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/statuspanes.h"
#include "tests/support/testapp.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class StartupTest : public AppTest {
protected:
    // Logs in as "0001" with the empty password when the login is shown.
    void scriptAdminLogin()
    {
        onModal([](QDialog *d) {
            auto *login = qobject_cast<Tloginform *>(d);
            login->edtpassword->setText(QString());
            login->button1->click();
            return login->result();
        });
    }
    void writePicture(const QString &path)
    {
        // A small one-colour picture is enough, since the tests only need a file that loads as a
        // JPEG; BadPictureAndColoursAreSkippedSilently writes plain text under the same name
        // instead.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(path, "JPG"));
    }
    void start()
    {
        // MAIN is assigned before FormCreate runs, so a test can still inspect the window when the
        // start fails, as LoginGivenUpEndsTheProgramWithoutShowingTheMainWindow does with
        // isVisible().
        MAIN = new TMAIN;
        m_result = MAIN->FormCreate();
    }
    static QByteArray contentOf(const QString &path)
    {
        // A file that cannot be opened gives an empty array, so a missing file compares equal to
        // an empty one.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Stays false until start() has run.
    bool m_result = false;
};

TEST_F(StartupTest, MissingDatabaseEndsTheProgramWithOneMessage)
{
    // The fixture's own connection is closed before the database file is touched; every test here
    // that changes the file does this first.
    DM1->ADOConnection1->close();
    ASSERT_TRUE(QFile::remove(databasePath()));
    start();
    EXPECT_FALSE(m_result);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
    EXPECT_EQ(terminations(), 1);
    EXPECT_FALSE(QFile::exists(databasePath())) << "nothing is created";
    EXPECT_EQ(loginform, nullptr) << "the login is never shown";
}

TEST_F(StartupTest, WrongDatabasePasswordOrForeignFileCannotConnect)
{
    DM1->ADOConnection1->close();
    QFile f(databasePath());
    // Truncating and writing plain text leaves a file with no SQLite header, which is the case the
    // second line of the message names.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("not a database");
    f.close();
    start();
    EXPECT_FALSE(m_result);
    // What SQLite found follows, in Chinese, then in its own words.
    EXPECT_EQ(lastMessage(), QStringLiteral("无法连接到指定的数据库！请重试！\n文件已损坏，或者不是数据库文件！\n"
                                            "（SQLite：file is not a database）"));
    EXPECT_EQ(terminations(), 1);
}

// A database of a newer program's schema: the start says so (no retry can
// help), ends the program, and leaves the file as it was, with no log files.
TEST_F(StartupTest, ADatabaseOfANewerSchemaEndsTheProgramWithAMessageThatSaysWhy)
{
    DM1->ADOConnection1->close();
    // Another program sets the version: the plain SQLite client.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"), {databasePath(), QStringLiteral("PRAGMA user_version = 9")}), 0);
    // Proving there is no -wal file before the start gives the later checks their meaning: any
    // -wal or -shm file found afterwards could only have come from the start.
    ASSERT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal")));
    // Byte copy of the file taken before the start, compared with the file at the end.
    const QByteArray before = contentOf(databasePath());
    start();
    EXPECT_FALSE(m_result);
    ASSERT_EQ(messages().size(), 1u);
    // Both numbers are in the text: 9 is the version set by sqlite3 above, and 2 is the highest
    // version the program knows.
    EXPECT_EQ(messages()[0].text, QStringLiteral("数据库文件是新版本的软件建立的（数据库版本 9，本软件只认识到版本 2），"
                                                 "本软件不能使用它！请使用新版本的软件。"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(terminations(), 1);
    EXPECT_EQ(loginform, nullptr);
    EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral("-shm")));
    EXPECT_EQ(contentOf(databasePath()), before) << "nothing was written into it";
}

TEST_F(StartupTest, CaptionColoursAndBackgroundComeFromTheSettingsRow)
{
    // Colours are stored as decimal numbers, with red in the low byte: 255 is 0x0000FF, checked
    // below as (255,0,0), and 65280 is 0x00FF00, checked as (0,255,0).
    exec(QStringLiteral("UPDATE 系统设置 SET 店铺 = '澄枫小店', 颜色1 = '255', 颜色2 = '65280'"));
    writePicture(folder() + QStringLiteral("image/001.jpg"));
    QFile ini(folder() + QStringLiteral("myini.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[程序参数]\n滚动字幕=本店今日八折\n").toUtf8());
    ini.close();
    scriptAdminLogin();
    start();
    EXPECT_TRUE(m_result);
    // The caption is the shop name followed by the fixed title; with no settings row it is the
    // title alone, as NoSettingsRowGivesTheBareCaption shows.
    EXPECT_EQ(MAIN->windowTitle(), QStringLiteral("澄枫小店会员管理系统V8.0"));
    EXPECT_EQ(MAIN->Label1->text(), QStringLiteral("澄枫小店"));
    EXPECT_EQ(MAIN->RzToolButton9->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    EXPECT_EQ(MAIN->Label2->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(MAIN->backgroundPath(), folder() + QStringLiteral("image/001.jpg"));
    EXPECT_TRUE(MAIN->Image1->isVisible());
    EXPECT_TRUE(MAIN->isVisible());
    EXPECT_EQ(MAIN->SaveDialog1FileName, QStringLiteral("2024-03-05"));
    // The pane names 系统管理员 because the scripted login above is the one that went through.
    EXPECT_EQ(MAIN->RzStatusPane1->text(), QStringLiteral("当前用户为:系统管理员"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(StartupTest, BadPictureAndColoursAreSkippedSilently)
{
    // 背景 names a file that does not exist, 颜色1 is not a number and 颜色2 is empty; each is a
    // different bad value the start must pass over without a message.
    exec(QStringLiteral("UPDATE 系统设置 SET 背景 = ?, 颜色1 = 'abc', 颜色2 = ''"),
         {folder() + QStringLiteral("image/missing.jpg")});
    QFile notPicture(folder() + QStringLiteral("image/001.jpg"));
    notPicture.open(QIODevice::WriteOnly);
    notPicture.write("text");
    notPicture.close();
    scriptAdminLogin();
    start();
    EXPECT_TRUE(m_result);
    EXPECT_FALSE(MAIN->Image1->isVisible());
    // Yellow and navy (0,0,128) are the colours left in place when the stored ones cannot be used.
    EXPECT_EQ(MAIN->RzToolButton9->palette().color(QPalette::ButtonText), QColor(Qt::yellow));
    EXPECT_EQ(MAIN->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(messages().empty());
}

TEST_F(StartupTest, NoSettingsRowGivesTheBareCaption)
{
    // With the row gone, the shop name is empty both in the caption and in Label1.
    exec(QStringLiteral("DELETE FROM 系统设置"));
    scriptAdminLogin();
    start();
    EXPECT_EQ(MAIN->windowTitle(), QStringLiteral("会员管理系统V8.0"));
    EXPECT_EQ(MAIN->Label1->text(), QString());
}

TEST_F(StartupTest, LoginGivenUpEndsTheProgramWithoutShowingTheMainWindow)
{
    onModal([](QDialog *d) {
        // button2 gives up the login, and the handler returns the dialog's result as the button
        // left it.
        qobject_cast<Tloginform *>(d)->button2->click();
        return d->result();
    });
    start();
    EXPECT_FALSE(m_result);
    EXPECT_FALSE(MAIN->isVisible());
    EXPECT_EQ(terminations(), 1);
}

TEST_F(StartupTest, ReminderOpensOnlyWhenTheSettingSaysYes)
{
    const struct {
        const char16_t *value;
        int opened;
    } cases[] = {{u"是", 1}, {u"否", 0}, {u"是 ", 0}};
    for (const auto &c : cases) {
        exec(QStringLiteral("UPDATE 系统设置 SET 每日提醒 = ?"), {QString::fromUtf16(c.value)});
        keepStartupTimer();
        createMain(QStringLiteral("0002"), QStringLiteral("无权限"));
        QSignalSpy spy(MAIN->N42, &QAction::triggered);
        EXPECT_TRUE(MAIN->N42->isEnabled()) << "bound to no right";
        // Timer1 must still be running after createMain; otherwise the wait below would prove
        // nothing.
        ASSERT_TRUE(MAIN->Timer1->isActive());
        // Waits up to 2000 ms for Timer1 to stop; by then the spy shows whether N42 fired.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !MAIN->Timer1->isActive(); }, 2000));
        EXPECT_EQ(spy.count(), c.opened);
        // Each case deletes the window and the login form and clears both pointers, so the next
        // case builds them afresh.
        delete MAIN;
        MAIN = nullptr;
        delete loginform;
        loginform = nullptr;
    }
}

// A huge 滚动字幕 line is cut once when set, not measured at every scroll step.
TEST(MarqueeStatus, AHugeCaptionIsCutToASaneLength)
{
    TMarqueeStatus pane;
    // Two million characters is far past kMaxCaption, and the caption comes back cut to exactly
    // that length; a short caption set afterwards is kept whole.
    pane.setCaption(QString(2'000'000, u'折'));
    EXPECT_EQ(pane.caption().size(), TMarqueeStatus::kMaxCaption);
    pane.setCaption(QStringLiteral("本店今日八折"));
    EXPECT_EQ(pane.caption(), QStringLiteral("本店今日八折"));
}

// The marquee moves 50 pixels a second in steps of 40 ms, and only while the
// pane can be seen: nothing runs for a hidden or minimised main window, and
// it moves again when the window comes back.
TEST(MarqueeStatus, ScrollsOnlyWhileItCanBeSeen)
{
    // kStepPixels pixels every kStepMs milliseconds must give 50 pixels a second, for example 2
    // pixels every 40 ms: 2 * 1000 / 40 = 50.
    EXPECT_EQ(TMarqueeStatus::kStepPixels * 1000 / TMarqueeStatus::kStepMs, 50);
    QWidget window;
    // The pane is a child of window, which deletes it.
    auto *pane = new TMarqueeStatus(&window);
    pane->setCaption(QStringLiteral("欢迎使用澄枫会员管理系统！"));
    EXPECT_FALSE(pane->isScrolling()) << "not shown yet";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Scrolling starts only once the window is exposed, so the test waits for it rather than
    // checking right after show().
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isScrolling(); }));
    window.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->isScrolling(); }));
    window.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->isScrolling(); }));
    window.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->isScrolling(); }));
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->isScrolling(); }));
    // Clearing the caption stops the scrolling at once, with no wait needed.
    pane->setCaption(QString());
    EXPECT_FALSE(pane->isScrolling());
}
