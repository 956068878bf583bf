/*
 * Drives the sale window through its widgets as a cashier would, then checks what it shows and
 * which rows it writes. SetUp seeds card types, one member and two goods, logs a cashier in, opens
 * the window from a main-window action and keeps it for every test. The helpers type a card or
 * barcode and press Return, write the points rounding rule to the ini file, read single values
 * back by SQL, and press F2 to save. Replies to message boxes and modal prompts are queued before
 * the action that raises them, through answer, onModal or a message hook.
 */
#include "data/dm1frm.h"
#include "members/guashilishifrm.h"
#include "members/huankalishifrm.h"
#include "members/memberfinder.h"
#include "members/mimafrm.h"
#include "platform/advstringgrid.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/inifile.h"
#include "sales/xiaofeijifenfrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>

// Each test starts from a fresh AppTest with this seed data and an open, active sale window. A
// test adds any other members or settings it needs before the swipe that reads them.
class SaleTest : public AppTest {
protected:
    // The card types differ only in the flags and numbers a test needs. For a factor below 1, the
    // factor shows in Edit9 on lookup and scales the amount due. The ratio divides the amount into
    // points. The range is the point threshold that members who follow their points move between.
    void SetUp() override
    {
        AppTest::SetUp();
        // With ranges 0, 100 and 500 a following member walks through these three types. For
        // example, 80 + 30 = 110 points lands on the type ranged 100, and 520 − 40 = 480 falls
        // from the type ranged 500 to the same one.
        build::CardType(QStringLiteral("普通卡")).points(true).stored(true).ratio(1).factor(1).range(0).add();
        build::CardType(QStringLiteral("银卡")).points(true).stored(true).ratio(1).factor(1).range(100).add();
        // Factor 0.8: a lookup shows 0.8 in Edit9, a 50 return then counts as −40 points, and a
        // type shown after it must set Edit9 back to 1.
        build::CardType(QStringLiteral("金卡")).points(true).discount(true).stored(true).ratio(1).factor(0.8).range(500)
            .add();
        // Discount without stored value: choosing stored value for this type puts the choice back
        // to cash.
        build::CardType(QStringLiteral("折扣卡")).points(true).discount(true).stored(false).ratio(1).factor(0.9)
            .range(10000).add();
        build::CardType(QStringLiteral("无积分卡")).points(false).stored(false).ratio(1).factor(1).range(20000).add();
        // The password flag makes a stored-value save open the Tmima prompt before anything is
        // written.
        build::CardType(QStringLiteral("密码卡")).points(true).stored(true).ratio(1).factor(1).password(true).range(30000)
            .add();
        // Ratio 3: an amount of 10 gives 3.33 points by default and 3 under the rounding rule set
        // with setRule.
        build::CardType(QStringLiteral("三分卡")).points(true).stored(false).ratio(3).factor(1).range(40000).add();
        // Ratio 0 is refused at lookup with a message that names the type.
        build::CardType(QStringLiteral("零比例卡")).points(true).stored(false).ratio(0).factor(1).range(50000).add();
        // Member 8001 has 80 points and a balance of 100. A 50 cash sale takes it to 130 points, a
        // 30 sale to 110.
        build::Member(QStringLiteral("8001")).name(QStringLiteral("张三")).type(QStringLiteral("普通卡")).points(80)
            .balance(100).password(QStringLiteral("Pw")).add();
        build::Goods(QStringLiteral("6901")).name(QStringLiteral("苹果")).initials(QStringLiteral("pg"))
            .unit(QStringLiteral("斤")).category(QStringLiteral("水果")).price(30).add();
        build::Goods(QStringLiteral("6902")).name(QStringLiteral("香蕉")).initials(QStringLiteral("xj"))
            .unit(QStringLiteral("斤")).category(QStringLiteral("水果")).price(20).add();
        // The cashier name given here is what the payment row stores as its handler.
        createMain(QStringLiteral("0001"), QStringLiteral("收银员甲"));
        // The action opens the sale window as an MDI child, so the fixture finds it by type, not
        // by a returned pointer.
        MAIN->N35->trigger();
        w = MAIN->findChild<Txiaofeijifen *>();
        ASSERT_NE(w, nullptr);
        // Focus changes and key presses reach widgets only in the active window, and some tests
        // assert where focus lands.
        QApplication::setActiveWindow(MAIN);
    }
    // Clearing first matters: the lookup runs on the box's whole text, so a number left from an
    // earlier swipe would be extended instead of replaced.
    void swipe(const QString &card)
    {
        w->Edit1->clear();
        w->Edit1->setFocus();
        typeText(w->Edit1, card);
        pressKey(w->Edit1, Qt::Key_Return);
    }
    // A scan adds one line with quantity 1 and empties Edit6 again, so scans can follow one
    // another without clearing.
    void scan(const QString &code)
    {
        w->Edit6->setFocus();
        typeText(w->Edit6, code);
        pressKey(w->Edit6, Qt::Key_Return);
    }
    // The window reads the rule again on the next amount change, so tests set it mid-sale without
    // reopening the window.
    void setRule(const QString &rule)
    {
        platform::IniFile ini(folder() + QStringLiteral("myini.ini"));
        ini.writeString(QStringLiteral("程序参数"), QStringLiteral("积分规则"), rule);
        ini.save();
    }
    // scalar returns the first column of the first row. number turns it into a double, so the REAL
    // columns compare to plain numbers.
    double number(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toDouble(); }
    int count(const QString &table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // F2 is the save key. Edit7 only gives it a focused target;
    // OpenCellEditorIsCommittedBeforeTheSave sends it to an open cell editor instead.
    void save() { pressKey(w->Edit7, Qt::Key_F2); }

    Txiaofeijifen *w = nullptr;
};

TEST_F(SaleTest, CashSaleOfTwoScannedLines)
{
    // Label22 shows the document number the next save will use. It starts at 0000000001 and steps
    // by one after each save.
    EXPECT_EQ(w->Label22->text(), QStringLiteral("0000000001"));
    swipe(QStringLiteral("8001"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("张三"));
    // A member with no sales shows 0 in both labels. TheMembersValuesShowWhole shows Label57
    // carrying a sale amount.
    EXPECT_EQ(w->Label56->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Label57->text(), QStringLiteral("0"));
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    // Grid cells are addressed column first: cell(3, 2) is the name on the second line, and column
    // 6 is the quantity a scan sets to 1.
    EXPECT_EQ(w->AdvStringGrid1->cell(3, 2), QStringLiteral("香蕉"));
    EXPECT_EQ(w->AdvStringGrid1->cell(6, 1), QStringLiteral("1"));
    // 30 + 20 = 50 in the total. Factor 1 leaves 50 due, and ratio 1 gives 50 points.
    EXPECT_EQ(w->Edit8->text(), QStringLiteral("50"));
    EXPECT_EQ(w->Edit10->text(), QStringLiteral("50"));
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("50"));
    EXPECT_TRUE(w->Edit6->text().isEmpty());
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
    // A cash sale writes one payment row for the whole amount, with the cashier named by
    // createMain.
    EXPECT_EQ(number(QStringLiteral("SELECT 金额 FROM 收款记录 WHERE 类别 = '现金' AND 经手人 = '收银员甲'")), 50);
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 130);
    // One points row per sale. 商品 is NULL for a type with points;
    // TypeWithoutPointsWritesGoodsNamesAndZeroPoints shows the other case. Points come back as
    // 50.0 because the column is REAL.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 编号 || 增减原因 || 增减积分 || IFNULL(商品, '-') FROM 流水记录")).toString(),
              QStringLiteral("0000000001购物消费50.0-"));
    // One goods row per scanned line, each with its own line amount, payment kind and the shared
    // document number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(商品 || 消费金额 || 付款方式 || 编号, ',') FROM 消费记录")).toString(),
              QStringLiteral("苹果30.0现金0000000001,香蕉20.0现金0000000001"));
    EXPECT_EQ(count(QStringLiteral("储值卡刷卡记录")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 日期 || ' ' || 时间 FROM 收款记录")).toString(),
              QStringLiteral("2024-03-05 10:30:00"));
    // The window is cleared for the next sale, which cannot be saved again.
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->AdvStringGrid1->cell(3, 1).isEmpty());
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 1), QStringLiteral("1"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_EQ(w->Label22->text(), QStringLiteral("0000000002"));
    clearMessages();
    // F2 with no looked-up card does nothing at all: no message and no second payment row.
    save();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(count(QStringLiteral("收款记录")), 1);
}

TEST_F(SaleTest, LookupRefusesRetiredMissingAndLostCards)
{
    // 8002 is flagged lost and has a loss report. 8001 is retired by a replacement to 9001 while
    // its member row stays.
    build::Member(QStringLiteral("8002")).name(QStringLiteral("李四")).type(QStringLiteral("普通卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = '8002'"));
    build::LossReport(QStringLiteral("8002")).name(QStringLiteral("李四")).add();
    build::Replacement(QStringLiteral("8001"), QStringLiteral("9001")).add();
    // The lookup compares the raw text, so a trailing space finds no card.
    swipe(QStringLiteral("8002 ")); // not trimmed
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    swipe(QString());
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));

    // These rows name 8001 as a new card and hold a cancelled report for another card. The history
    // windows opened below must show only the open report and only the replacement where the
    // swiped card is the old one, so each has one row.
    build::Replacement(QStringLiteral("7001"), QStringLiteral("8001")).add();
    build::LossReport(QStringLiteral("7002")).name(QStringLiteral("王五")).cancelled(QStringLiteral("2024-01-01")).add();

    // Cancel opens nothing.
    answer(platform::Answer::Cancel);
    swipe(QStringLiteral("8001"));
    answer(platform::Answer::Cancel);
    swipe(QStringLiteral("8002"));
    // After Cancel only the sale window is open.
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 1);

    answer(platform::Answer::Ok);
    swipe(QStringLiteral("8001")); // retired although the member row still exists
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经更换，不能使用,需要打开换卡记录吗？"));
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    QMdiSubWindow *replaced = MAIN->findChildWindow(QStringLiteral("换卡历史记录"));
    ASSERT_NE(replaced, nullptr);
    auto *replacements = qobject_cast<Thuankalishi *>(replaced->widget());
    ASSERT_NE(replacements, nullptr);
    // The replacement history is filtered to the swiped card: one row, whose new card is 9001.
    ASSERT_EQ(replacements->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(replacements->DBGridEh1->currentText(QStringLiteral("新卡号")), QStringLiteral("9001"));

    answer(platform::Answer::Ok);
    swipe(QStringLiteral("8002"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"));
    EXPECT_TRUE(w->Edit2->text().isEmpty()) << "a lost card's member is not shown";
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    QMdiSubWindow *lost = MAIN->findChildWindow(QStringLiteral("挂失记录"));
    ASSERT_NE(lost, nullptr);
    auto *losses = qobject_cast<Tguashilishi *>(lost->widget());
    ASSERT_NE(losses, nullptr);
    // The loss history opened by the question becomes the active subwindow, in front of the sale
    // window.
    EXPECT_EQ(MAIN->mdiArea()->activeSubWindow(), lost);
    ASSERT_EQ(losses->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(losses->DBGridEh1->currentText(QStringLiteral("卡号")), QStringLiteral("8002"));
    EXPECT_TRUE(losses->DBGridEh1->currentText(QStringLiteral("取消挂失日期")).isEmpty()) << "the open report";

    // The finder's pick captions its window otherwise: a second loss history.
    answer(platform::Answer::Ok);
    // Return in the name box opens the finder. A double click on its first row runs the same
    // lookup checks as a swipe. It raises the same question, but opens a second loss window under
    // another caption.
    w->Edit2->setText(QStringLiteral("李四"));
    pressKey(w->Edit2, Qt::Key_Return);
    w->finder()->DBGridEh1->setCurrentRow(0);
    emit w->finder()->DBGridEh1->doubleClicked(w->finder()->DBGridEh1->currentIndex());
    QMdiSubWindow *picked = MAIN->findChildWindow(QStringLiteral("挂失历史记录"));
    ASSERT_NE(picked, nullptr);
    EXPECT_NE(picked, lost);
    EXPECT_NE(qobject_cast<Tguashilishi *>(picked->widget()), nullptr);
    // Sale, replacement history, loss history and the finder's loss history: four subwindows.
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 4);
}

// A refused card's message or question stands over an empty window, not over
// the previous customer (a cashier read the lost card's question as being
// about the member still shown).
TEST_F(SaleTest, RefusedCardIsAskedAboutOverAnEmptyWindow)
{
    build::Member(QStringLiteral("8002")).name(QStringLiteral("李四")).type(QStringLiteral("普通卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = '8002'"));
    build::Member(QStringLiteral("8003")).name(QStringLiteral("王五")).type(QStringLiteral("金卡")).points(7).balance(0)
        .password(QStringLiteral("Pw")).add();
    build::Replacement(QStringLiteral("7001"), QStringLiteral("8001")).add();
    // Searches the finder by the lost member's name and picks the first row, the second way a lost
    // card reaches the lookup.
    const auto pickLost = [this] {
        w->Edit2->setText(QStringLiteral("李四"));
        pressKey(w->Edit2, Qt::Key_Return);
        w->finder()->DBGridEh1->setCurrentRow(0);
        emit w->finder()->DBGridEh1->doubleClicked(w->finder()->DBGridEh1->currentIndex());
    };
    const struct {
        const char *what;
        std::function<void()> refuse;
    } cases[] = {
        {"lost card swiped", [this] { swipe(QStringLiteral("8002")); }},
        {"lost card picked", pickLost},
        {"retired card", [this] { swipe(QStringLiteral("7001")); }},
        {"no such card", [this] { swipe(QStringLiteral("0000")); }},
    };
    // Each case first shows 8003. Its gold type sets the discount to 0.8, so the reset to 1 is
    // visible when the message appears.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        swipe(QStringLiteral("8003"));
        ASSERT_EQ(w->Edit9->text(), QStringLiteral("0.8"));
        QStringList shown;
        // The hook records the fields each time a message is raised. It answers Cancel, so no
        // history window opens and the loop can go on.
        platform::setMessageHook([&](const platform::Message &) {
            shown = QStringList{w->Edit2->text(), w->Edit5->text(), w->Label50->text(), w->Label52->text(),
                                w->Edit9->text()};
            return platform::Answer::Cancel;
        });
        c.refuse();
        // Name, Edit5 and both type labels empty, and the discount back to 1, at the moment the
        // refusal is shown.
        EXPECT_EQ(shown.join(u'|').toStdString(), "||||1");
        EXPECT_FALSE(w->BitBtn1->isEnabled());
    }
}

// The save acts on the card that was looked up.
TEST_F(SaleTest, RefusedLookupOrEditedCardBoxDisablesTheSave)
{
    build::Member(QStringLiteral("8003")).name(QStringLiteral("王五")).type(QStringLiteral("普通卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    swipe(QStringLiteral("8001"));
    ASSERT_TRUE(w->BitBtn1->isEnabled());
    // An unknown card after a good one leaves the save disabled, so the earlier member cannot be
    // charged.
    swipe(QStringLiteral("0000"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());

    swipe(QStringLiteral("8001"));
    w->Edit1->setFocus();
    // The cursor goes to the end without selecting, so the typed 9 turns the box into 80019 rather
    // than replacing it.
    w->Edit1->end(false);
    typeText(w->Edit1, QStringLiteral("9"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_FALSE(w->Edit8->isEnabled());
    // Even a button pressed by force refuses a card box that changed.
    w->BitBtn1->setEnabled(true);
    // The save compares the box with the card that was looked up, not only the button state. It
    // refuses with the swipe-first message and writes no points row.
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("请您先刷卡！"));
    EXPECT_EQ(count(QStringLiteral("流水记录")), 0);

    swipe(QStringLiteral("8001"));
    w->Edit2->setText(QStringLiteral("王"));
    // Opening the finder also withdraws the looked-up card until a pick is made.
    w->BitBtn5->click(); // a finder search
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_TRUE(w->GroupBox3->isVisible());
}

// The photo is decoded and fitted to the box once; the same file looked up
// again is shown from what was kept, a file changed since is read again.
TEST_F(SaleTest, PhotoIsDecodedOnceUntilTheFileChanges)
{
    const QString photo = folder() + QStringLiteral("zhang.png");
    // A small image in the shop folder, whose path is stored in the member's photo column.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(photo));
    exec(QStringLiteral("UPDATE 会员卡信息 SET 照片 = ? WHERE 卡号 = '8001'"), {photo});
    int decoded = 0;
    // The loader hook counts real decodes, so the test can tell a kept picture from a fresh read.
    platform::setPictureLoader([&](const QString &path, QPixmap &out) {
        ++decoded;
        return out.load(path);
    });
    swipe(QStringLiteral("8001"));
    ASSERT_TRUE(w->Image1->isVisible());
    // The kept pixmap is already scaled to the label's size in device pixels, so showing it again
    // needs no second scaling.
    EXPECT_EQ(w->Image1->pixmap().size(), w->Image1->size() * w->Image1->devicePixelRatioF());
    swipe(QStringLiteral("8001"));
    EXPECT_EQ(decoded, 1);
    EXPECT_TRUE(w->Image1->isVisible());

    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moving the modification time a minute forward is what marks the file as changed; its content
    // stays the same.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    swipe(QStringLiteral("8001"));
    EXPECT_EQ(decoded, 2);

    // A file that is gone leaves the photo hidden.
    ASSERT_TRUE(QFile::remove(photo));
    // A missing file hides the label instead of showing the old picture.
    swipe(QStringLiteral("8001"));
    EXPECT_FALSE(w->Image1->isVisible());
}

TEST_F(SaleTest, FinderPickShowsTheMemberAsASwipeDoes)
{
    build::Member(QStringLiteral("8003")).name(QStringLiteral("王五")).type(QStringLiteral("金卡")).points(7).balance(0)
        .password(QStringLiteral("Pw")).add();
    // A partial name is enough: 王 matches the one member added here.
    w->Edit2->setText(QStringLiteral("王"));
    pressKey(w->Edit2, Qt::Key_Return);
    ASSERT_TRUE(w->GroupBox3->isVisible());
    // The finder lists the rows of ADOQuery3 on the shared data module, which the goods search
    // also uses.
    ASSERT_EQ(DM1->ADOQuery3->rowCount(), 1);
    w->finder()->DBGridEh1->setCurrentRow(0);
    emit w->finder()->DBGridEh1->doubleClicked(w->finder()->DBGridEh1->currentIndex());
    // The pick fills the card box, type and discount exactly as a swipe does, closes the finder
    // and enables the save.
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("8003"));
    EXPECT_EQ(w->Label50->text(), QStringLiteral("金卡"));
    EXPECT_EQ(w->Edit9->text(), QStringLiteral("0.8"));
    EXPECT_FALSE(w->GroupBox3->isVisible());
    EXPECT_TRUE(w->BitBtn1->isEnabled());
}

TEST_F(SaleTest, StoredValueAtExactlyTheBalanceAndOneCentShort)
{
    build::Member(QStringLiteral("8004")).name(QStringLiteral("赵六")).type(QStringLiteral("普通卡")).points(0)
        .balance(49.99).password(QStringLiteral("Pw")).add();
    // 8004 is one cent short of the 50 sale; 8001 holds exactly 50.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = 50 WHERE 卡号 = '8001'"));
    swipe(QStringLiteral("8004"));
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    w->RadioStoredValue->click();
    EXPECT_TRUE(w->RadioStoredValue->isChecked());
    // This save is refused for 8004's balance. The lines stay, so swiping 8001 next reuses the
    // same 50 sale.
    save();
    // The refused sale stays on screen; the same lines for a card holding 50.
    swipe(QStringLiteral("8001"));
    save();
    EXPECT_EQ(messageTexts().first(), QStringLiteral("卡内金额不足，请先充值再继续使用！"));
    EXPECT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
    EXPECT_EQ(number(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8004'")), 49.99);
    // The balance 50 − 50 = 0 is allowed. The stored-value row records 50, and no cash payment row
    // is written.
    EXPECT_EQ(number(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT 总金额 FROM 储值卡刷卡记录 WHERE 卡号 = '8001'")), 50);
    EXPECT_EQ(count(QStringLiteral("储值卡刷卡记录")), 1);
    EXPECT_EQ(count(QStringLiteral("收款记录")), 0);
    // The refused sale wrote no points row for 8004.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = '8004'")).toInt(), 0);
}

// 0.3 - 0.2 leaves 0.09999999999999998 in a REAL column: it still pays 0.1.
TEST_F(SaleTest, BalanceComparesAtCentPrecision)
{
    exec(QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = 0.3 WHERE 卡号 = '8001'"));
    exec(QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = 卡内金额 - 0.2 WHERE 卡号 = '8001'"));
    swipe(QStringLiteral("8001"));
    // The amount is typed directly. With no goods lines the sale still saves as one row without
    // goods.
    w->Edit10->setText(QStringLiteral("0.1"));
    w->RadioStoredValue->click();
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
}

TEST_F(SaleTest, CardPasswordGuardsStoredValue)
{
    build::Member(QStringLiteral("8005")).name(QStringLiteral("钱七")).type(QStringLiteral("密码卡")).points(0).balance(100)
        .password(QStringLiteral("Pw")).add();
    // The first pass types the password in the wrong case and is refused, so the compare is
    // case-sensitive. The second pass takes 10 off 100.
    for (const QString &typed : {QStringLiteral("pw"), QStringLiteral("Pw")}) {
        swipe(QStringLiteral("8005"));
        w->Edit10->setText(QStringLiteral("10"));
        w->RadioStoredValue->click();
        // onModal answers the password prompt: it types into the prompt's box, presses its OK
        // button and returns the dialog result as exec's.
        onModal([typed](QDialog *d) {
            auto *p = qobject_cast<Tmima *>(d);
            typeText(p->Edit1, typed);
            p->BitBtn1->click();
            return d->result();
        });
        save();
    }
    EXPECT_EQ(messageTexts().first(), QStringLiteral("储值卡密码不正确，无法使用！"));
    EXPECT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
    EXPECT_EQ(number(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8005'")), 90);
    EXPECT_EQ(count(QStringLiteral("储值卡刷卡记录")), 1);
}

// The save checks the sale again under the write lock: what changed
// elsewhere while the card-password prompt was open refuses it, and the card
// keeps its balance and points.
TEST_F(SaleTest, ChangesMadeWhileThePasswordPromptIsOpenRefuseTheSale)
{
    build::Member(QStringLiteral("8005")).name(QStringLiteral("钱七")).type(QStringLiteral("密码卡")).points(0).balance(100)
        .password(QStringLiteral("Pw")).add();
    // Each case changes the database from inside the open prompt, after the password is typed and
    // before OK. The save then meets a state the lookup never saw.
    const struct {
        const char *change;
        QString message;
        const char *card; // the card's balance and points afterwards
    } cases[] = {
        {"UPDATE 卡类别 SET 储值 = 0 WHERE 卡类别 = '密码卡'", QStringLiteral("对不起！本卡无“储值”功能！"), "8005|100.0|0.0"},
        {"UPDATE 会员卡信息 SET 储值卡密码 = 'New' WHERE 卡号 = '8005'", QStringLiteral("储值卡密码不正确，无法使用！"),
         "8005|100.0|0.0"},
        {"UPDATE 会员卡信息 SET 卡内金额 = 9.99 WHERE 卡号 = '8005'", QStringLiteral("卡内金额不足，请先充值再继续使用！"),
         "8005|9.99|0.0"},
        {"UPDATE 会员卡信息 SET 卡号 = '9005' WHERE 卡号 = '8005'", QStringLiteral("此卡号不存在！"), "9005|100.0|0.0"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.change);
        swipe(QStringLiteral("8005"));
        w->Edit10->setText(QStringLiteral("10"));
        w->RadioStoredValue->click();
        // The handler captures k by reference, and the loop replaces it before each new prompt.
        onModal([&](QDialog *d) {
            auto *p = qobject_cast<Tmima *>(d);
            typeText(p->Edit1, QStringLiteral("Pw"));
            exec(QString::fromUtf8(k.change));
            p->BitBtn1->click();
            return d->result();
        });
        clearMessages();
        save();
        // Exactly one message per refusal, and no success message after it.
        EXPECT_EQ(messageTexts(), QStringList{k.message});
        EXPECT_EQ(scalar(QStringLiteral("SELECT 卡号 || '|' || 卡内金额 || '|' || 积分 FROM 会员卡信息 "
                                        "WHERE 卡号 IN ('8005', '9005')"))
                      .toString(),
                  QString::fromUtf8(k.card));
        // Neither a stored-value row nor a points row is written on any refusal.
        EXPECT_EQ(count(QStringLiteral("储值卡刷卡记录")) + count(QStringLiteral("流水记录")), 0);
        EXPECT_EQ(w->Edit1->text(), QStringLiteral("8005")) << "the refused sale stays on screen";
        // Both the type and the card are put back before the next case. The rename case needs IN
        // to find the card under either number.
        exec(QStringLiteral("UPDATE 卡类别 SET 储值 = 1 WHERE 卡类别 = '密码卡'"));
        exec(QStringLiteral("UPDATE 会员卡信息 SET 卡号 = '8005', 储值卡密码 = 'Pw', 卡内金额 = 100.0 "
                            "WHERE 卡号 IN ('8005', '9005')"));
    }
}

TEST_F(SaleTest, StoredValueChoiceNeedsACardAndAStoredValueType)
{
    // With no card looked up, choosing stored value is refused with the swipe-first message.
    w->RadioStoredValue->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("请您先刷卡！"));
    build::Member(QStringLiteral("8006")).name(QStringLiteral("孙八")).type(QStringLiteral("折扣卡")).points(0).balance(100)
        .password(QStringLiteral("Pw")).add();
    swipe(QStringLiteral("8006"));
    w->RadioStoredValue->click();
    EXPECT_TRUE(w->RadioCash->isChecked());
}

// After a stored-value sale the choice stays, as the till expects; while it
// stays, the choice and the amount due stand out from a cash sale's, and a
// cash choice brings the usual look back.
TEST_F(SaleTest, StoredValueChoiceStaysAndStandsOut)
{
    // The colours at rest are kept to check that the highlight is later removed.
    const QColor groupColour = w->RadioGroup1->palette().color(QPalette::Window);
    const QColor amountColour = w->Edit10->palette().color(QPalette::Base);
    swipe(QStringLiteral("8001"));
    w->Edit10->setText(QStringLiteral("10"));
    w->RadioStoredValue->click();
    save();
    ASSERT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
    EXPECT_TRUE(w->RadioStoredValue->isChecked());
    EXPECT_NE(w->RadioGroup1->palette().color(QPalette::Window), groupColour);
    EXPECT_NE(w->Edit10->palette().color(QPalette::Base), amountColour);
    // Without autoFillBackground the group box would not paint its Window colour, so the highlight
    // would not show.
    EXPECT_TRUE(w->RadioGroup1->autoFillBackground());

    swipe(QStringLiteral("8001"));
    w->RadioCash->click();
    EXPECT_EQ(w->RadioGroup1->palette().color(QPalette::Window), groupColour);
    EXPECT_EQ(w->Edit10->palette().color(QPalette::Base), amountColour);
    // A type without stored value puts the choice back to cash, and its look.
    w->RadioStoredValue->click();
    build::Member(QStringLiteral("8006")).name(QStringLiteral("孙八")).type(QStringLiteral("折扣卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    swipe(QStringLiteral("8006"));
    w->RadioStoredValue->click();
    EXPECT_TRUE(w->RadioCash->isChecked());
    EXPECT_EQ(w->Edit10->palette().color(QPalette::Base), amountColour);
}

TEST_F(SaleTest, TypeWithoutPointsWritesGoodsNamesAndZeroPoints)
{
    build::Member(QStringLiteral("8007")).name(QStringLiteral("周九")).type(QStringLiteral("无积分卡")).points(5).balance(0)
        .password(QStringLiteral("Pw")).add();
    swipe(QStringLiteral("8007"));
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    save();
    // For a type without points the row lists the goods names, each with a leading space, and adds
    // 0 points. The member's 5 points stay.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 商品 FROM 流水记录")).toString(), QStringLiteral(" 苹果 香蕉"));
    EXPECT_EQ(number(QStringLiteral("SELECT 增减积分 FROM 流水记录")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8007'")), 5);
}

TEST_F(SaleTest, NoLinesWritesOneNoGoodsRowForTheTypedAmount)
{
    swipe(QStringLiteral("8001"));
    w->Edit10->setText(QStringLiteral("35"));
    save();
    // Without lines the typed 35 becomes a single goods row named 无商品 with a NULL quantity.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 商品 || 消费金额 FROM 消费记录")).toString(), QStringLiteral("无商品35.0"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 数量 FROM 消费记录")).isNull());
}

TEST_F(SaleTest, DiscountAndAnOvertypedAmount)
{
    build::Member(QStringLiteral("8008")).name(QStringLiteral("吴十")).type(QStringLiteral("折扣卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    swipe(QStringLiteral("8008"));
    EXPECT_EQ(w->Edit9->text(), QStringLiteral("0.9"));
    // A line filled by hand: category, code, name, price 100 and quantity 1 in columns 1, 2, 3, 5
    // and 6.
    w->AdvStringGrid1->setCell(1, 1, QStringLiteral("杂货"));
    w->AdvStringGrid1->setCell(2, 1, QStringLiteral("X1"));
    w->AdvStringGrid1->setCell(3, 1, QStringLiteral("礼盒"));
    w->AdvStringGrid1->setCell(5, 1, QStringLiteral("100"));
    w->AdvStringGrid1->setCell(6, 1, QStringLiteral("1"));
    w->AdvStringGrid1->setCurrentCellIndex(6, 1);
    // Leaving the row writes price × quantity = 100 into column 7. Factor 0.9 makes 90 due.
    w->AdvStringGrid1->setCurrentCellIndex(1, 2); // leaving the row computes its amount
    EXPECT_EQ(w->AdvStringGrid1->cell(7, 1), QStringLiteral("100"));
    EXPECT_EQ(w->Edit10->text(), QStringLiteral("90"));
    // Overtyping the amount due to 80 changes the points to 80. The goods row still records the
    // discounted 90.
    w->Edit10->setText(QStringLiteral("80"));
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("80"));
    save();
    EXPECT_EQ(number(QStringLiteral("SELECT 金额 FROM 收款记录")), 80);
    EXPECT_EQ(number(QStringLiteral("SELECT 增减积分 FROM 流水记录")), 80);
    EXPECT_EQ(number(QStringLiteral("SELECT 消费金额 FROM 消费记录")), 90);
}

TEST_F(SaleTest, IntroducerGetsTheShareOnlyWhenThereIsOne)
{
    // A share of 0.1 gives the introducer 50 × 0.1 = 5 points, 10 → 15. These are written as a
    // points row under the introducer's type, name and card.
    exec(QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1"));
    build::Member(QStringLiteral("7001")).name(QStringLiteral("介绍人")).type(QStringLiteral("银卡")).points(10).balance(0)
        .password(QStringLiteral("Pw")).add();
    build::Member(QStringLiteral("8009")).name(QStringLiteral("郑一")).type(QStringLiteral("普通卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).introducer(QStringLiteral("7001")).add();
    swipe(QStringLiteral("8009"));
    w->Edit10->setText(QStringLiteral("50"));
    save();
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '7001'")), 15);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员卡类型 || 会员姓名 || 编号 || 卡号 FROM 流水记录 "
                                    "WHERE 增减原因 = '团队贡献'"))
                  .toString(),
              QStringLiteral("银卡介绍人00000000017001"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT 增减积分 FROM 流水记录 WHERE 增减原因 = '团队贡献'")), 5);
    // 8001 has no introducer, so its sale adds no second share row.
    swipe(QStringLiteral("8001"));
    w->Edit10->setText(QStringLiteral("50"));
    save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 流水记录 WHERE 增减原因 = '团队贡献'")).toInt(), 1);
}

TEST_F(SaleTest, CardsThatFollowTheirPointsMoveUpAndDown)
{
    // 8010 and 8011 follow their points and 8012 does not. 8012 keeps its type at 110 points,
    // above the range-100 threshold.
    build::Member(QStringLiteral("8010")).name(QStringLiteral("升级")).type(QStringLiteral("普通卡")).points(80).balance(0)
        .password(QStringLiteral("Pw")).follows(true).add();
    build::Member(QStringLiteral("8011")).name(QStringLiteral("降级")).type(QStringLiteral("金卡")).points(520).balance(0)
        .password(QStringLiteral("Pw")).follows(true).add();
    build::Member(QStringLiteral("8012")).name(QStringLiteral("不变")).type(QStringLiteral("普通卡")).points(80).balance(0)
        .password(QStringLiteral("Pw")).add();
    const struct {
        const char16_t *card;
        const char16_t *amount;
        bool negativeLine;
        const char16_t *type;
    } cases[] = {{u"8010", u"30", false, u"银卡"}, {u"8011", u"", true, u"银卡"}, {u"8012", u"30", false, u"普通卡"}};
    for (const auto &c : cases) {
        swipe(QString::fromUtf16(c.card));
        if (c.negativeLine) {
            // A return: 50 at a discount of 0.8 gives -40 points (520 → 480).
            scan(QStringLiteral("6901"));
            w->AdvStringGrid1->setCell(5, 1, QStringLiteral("50"));
            w->AdvStringGrid1->setCell(6, 1, QStringLiteral("-1"));
            // Moving from column 6 of row 1 to row 2 leaves the line, which computes −50, and −50
            // × 0.8 = −40 points.
            w->AdvStringGrid1->setCurrentCellIndex(6, 1);
            w->AdvStringGrid1->setCurrentCellIndex(6, 2);
            ASSERT_EQ(w->Edit11->text(), QStringLiteral("-40"));
        } else {
            w->Edit10->setText(QString::fromUtf16(c.amount));
        }
        save();
        EXPECT_EQ(scalar(QStringLiteral("SELECT 会员卡类别 FROM 会员卡信息 WHERE 卡号 = ?"), {QString::fromUtf16(c.card)})
                      .toString(),
                  QString::fromUtf16(c.type));
    }
}

// Points changed by another window since the lookup count for the type.
TEST_F(SaleTest, TypeWalkUsesTheStoredPointsAfterTheSale)
{
    build::Member(QStringLiteral("8013")).name(QStringLiteral("并发")).type(QStringLiteral("普通卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).follows(true).add();
    swipe(QStringLiteral("8013"));
    // Points are raised to 90 after the lookup read 0. The walk uses the stored 90 + 20 = 110 and
    // reaches the type ranged 100; the lookup's 0 + 20 would not.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 90 WHERE 卡号 = '8013'"));
    w->Edit10->setText(QStringLiteral("20"));
    save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员卡类别 FROM 会员卡信息 WHERE 卡号 = '8013'")).toString(),
              QStringLiteral("银卡"));
}

TEST_F(SaleTest, SmsRowOnlyWithAMobileNumber)
{
    // With the flag on, a sale queues one row in sms_send only for a member with a mobile number.
    // The message carries the card, name, amount and points.
    exec(QStringLiteral("UPDATE 系统设置 SET 发送消费短信 = 1"));
    build::Member(QStringLiteral("8014")).name(QStringLiteral("短信")).type(QStringLiteral("普通卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).mobile(QStringLiteral("13800000000")).add();
    swipe(QStringLiteral("8014"));
    w->Edit10->setText(QStringLiteral("12.5"));
    save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT mobile || msg FROM sms_send")).toString(),
              QStringLiteral("13800000000祝您在本店购物愉快！具体消费情况：会员卡号.8014.会员姓名.短信.消费金额.12.5.增加积分.12.5。"));
    swipe(QStringLiteral("8001"));
    w->Edit10->setText(QStringLiteral("5"));
    save();
    EXPECT_EQ(count(QStringLiteral("sms_send")), 1);
}

TEST_F(SaleTest, PointsFollowTheRoundingRule)
{
    build::Member(QStringLiteral("8015")).name(QStringLiteral("三分")).type(QStringLiteral("三分卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    swipe(QStringLiteral("8015"));
    w->Edit10->setText(QStringLiteral("10"));
    // By default 10 / 3 shows two decimals.
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("3.33"));
    setRule(QStringLiteral("取整"));
    w->Edit10->setText(QStringLiteral("10.0"));
    // Under the rule the next amount change drops the fraction: 3.33 → 3.
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("3"));
    w->Edit10->clear();
    // A cleared amount box shows 0 again.
    EXPECT_EQ(w->Edit10->text(), QStringLiteral("0"));

    // The lookup itself rounds half up whatever the rule says.
    w->ResetSaleForm();
    w->Edit10->setText(QStringLiteral("10.5"));
    swipe(QStringLiteral("8001"));
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("10.5"));
    w->Edit10->setText(QStringLiteral("10.6"));
    // 10.6 typed after the lookup falls to 10 under the rule, while the lookup left 10.5 whole.
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("10"));
}

TEST_F(SaleTest, RatioZeroIsRefusedNamingTheType)
{
    build::Member(QStringLiteral("8016")).name(QStringLiteral("零")).type(QStringLiteral("零比例卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    swipe(QStringLiteral("8016"));
    EXPECT_EQ(lastMessage(), QStringLiteral("你好,本卡所属的会员卡类型是：零比例卡!零比例卡的积分比例设置错误，积分比例不能为0，"
                                            "请进“会员卡类型设置”里重新设置！"));
    // The member is still shown with the refusal, unlike lost or unknown cards, but the save stays
    // disabled.
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("零"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
}

TEST_F(SaleTest, DeletingALineRecalculatesTheTotal)
{
    swipe(QStringLiteral("8001"));
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6902"));
    w->AdvStringGrid1->setCurrentCellIndex(3, 1);
    answer(platform::Answer::Ok);
    // F4 asks under the caption checked next. The queued Ok lets it remove the current line.
    pressKey(w->Edit7, Qt::Key_F4);
    EXPECT_EQ(messages().back().caption, QStringLiteral("删除"));
    EXPECT_EQ(w->AdvStringGrid1->cell(3, 1), QStringLiteral("香蕉"));
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 1), QStringLiteral("1"));
    // The remaining line moves up, is renumbered 1, and the total and points follow it: 20.
    EXPECT_EQ(w->Edit8->text(), QStringLiteral("20"));
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("20"));
    pressKey(w->Edit7, Qt::Key_F5);
    // After F5 the grid has the title row plus lines numbered up to 24.
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 25);
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 24), QStringLiteral("24"));

    // The last amount gone: the total follows the lines down to 0.
    w->AdvStringGrid1->setCurrentCellIndex(3, 1);
    answer(platform::Answer::Ok);
    pressKey(w->Edit7, Qt::Key_F4);
    EXPECT_EQ(w->Edit8->text(), QStringLiteral("0"));
}

// A total typed without goods lines survives F4 on an empty row; the amount
// boxes of a freshly opened window show "0", "1", "0".
TEST_F(SaleTest, TypedTotalSurvivesDeletingAnEmptyRow)
{
    // A fresh window shows total 0, discount 1, amount due 0 and no points.
    EXPECT_EQ(w->Edit8->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Edit9->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Edit10->text(), QStringLiteral("0"));
    EXPECT_TRUE(w->Edit11->text().isEmpty());
    swipe(QStringLiteral("8001"));
    w->Edit8->setText(QStringLiteral("50"));
    ASSERT_EQ(w->Edit11->text(), QStringLiteral("50"));
    // Row 2 has no line. Deleting it must not add the lines up again, which would replace the
    // typed 50 with 0.
    w->AdvStringGrid1->setCurrentCellIndex(3, 2);
    answer(platform::Answer::Ok);
    pressKey(w->Edit7, Qt::Key_F4);
    EXPECT_EQ(w->Edit8->text(), QStringLiteral("50"));
    EXPECT_EQ(w->Edit10->text(), QStringLiteral("50"));
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("50"));
}

// Emptying the window refills the amount boxes with "1", "0", "0" and an
// empty points box, after a save as after a refused card; what the refill
// reports on the way (a type whose ratio is 0, a total that is no number)
// is still reported, in order, and before the refusal, which is shown over
// the emptied window.
TEST_F(SaleTest, ClearingTheWindowRefillsTheAmountBoxes)
{
    build::Member(QStringLiteral("8016")).name(QStringLiteral("零")).type(QStringLiteral("零比例卡")).points(0).balance(0)
        .password(QStringLiteral("Pw")).add();
    build::Member(QStringLiteral("8017")).name(QStringLiteral("金")).type(QStringLiteral("金卡")).points(600).balance(0)
        .password(QStringLiteral("Pw")).add();
    const QString ratioZero = QStringLiteral("你好,本卡所属的会员卡类型是：零比例卡!零比例卡的积分比例设置错误，积分比例不能为0，"
                                             "请进“会员卡类型设置”里重新设置！");
    const QString missing = QStringLiteral("此卡号不存在！");
    // Each case scans one line, then empties the window by saving or by swiping an unknown card.
    // It lists the messages raised from that step on.
    struct Case {
        QString card, total; // total "" keeps the scanned one
        bool saved;
        QStringList said; // from the save or the refused card on
    } cases[] = {
        {QStringLiteral("8017"), {}, true, {QStringLiteral("刷卡消费，增加积分成功！")}},
        {QStringLiteral("8001"), QStringLiteral("12.5"), true, {QStringLiteral("刷卡消费，增加积分成功！")}},
        {QStringLiteral("8016"), {}, false, {ratioZero, ratioZero, missing}},
        {QStringLiteral("8001"), QStringLiteral("abc"), false,
         {QStringLiteral("“abc”不是有效的数字！"), QStringLiteral("“abc”不是有效的数字！"), missing}},
        // Its amount "1e+12" was reported when it was typed.
        {QStringLiteral("8001"), QStringLiteral("999999999999.9999"), false, {missing}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.card + u' ' + c.total).toStdString());
        swipe(c.card);
        scan(QStringLiteral("6901"));
        // A set total replaces the one from the scanned line.
        if (!c.total.isEmpty())
            w->Edit8->setText(c.total);
        clearMessages();
        if (c.saved)
            save();
        else
            swipe(QStringLiteral("9999"));
        QStringList said;
        for (const platform::Message &m : messages())
            said << m.text;
        EXPECT_EQ(said.join(u'|').toStdString(), c.said.join(u'|').toStdString());
        EXPECT_EQ(w->Edit9->text(), QStringLiteral("1"));
        EXPECT_EQ(w->Edit8->text(), QStringLiteral("0"));
        EXPECT_EQ(w->Edit10->text(), QStringLiteral("0"));
        EXPECT_TRUE(w->Edit11->text().isEmpty());
        EXPECT_TRUE(w->Edit1->text().isEmpty());
        EXPECT_TRUE(w->Label50->text().isEmpty());
        // After a save the grid is empty and focus is back on the card box, ready for the next
        // swipe.
        if (c.saved) {
            EXPECT_TRUE(w->AdvStringGrid1->cell(3, 1).isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), w->Edit1);
        }
    }
}

// A quantity still being typed when F2 is pressed belongs to the sale.
TEST_F(SaleTest, OpenCellEditorIsCommittedBeforeTheSave)
{
    swipe(QStringLiteral("8001"));
    scan(QStringLiteral("6901"));
    w->AdvStringGrid1->setFocus();
    w->AdvStringGrid1->setCurrentCellIndex(6, 1);
    // A key press in the quantity cell opens the cell editor holding 3, not yet written to the
    // grid.
    pressKey(w->AdvStringGrid1, Qt::Key_3);
    ASSERT_TRUE(w->AdvStringGrid1->isEditing());
    // F2 goes to the editor itself. The save commits it first: 3 × 30 = 90.
    pressKey(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
    EXPECT_EQ(number(QStringLiteral("SELECT 数量 FROM 消费记录")), 3);
    EXPECT_EQ(number(QStringLiteral("SELECT 金额 FROM 收款记录")), 90);
}

TEST_F(SaleTest, IncompleteLinesAreRefused)
{
    swipe(QStringLiteral("8001"));
    scan(QStringLiteral("6901"));
    // A line without a quantity is incomplete.
    w->AdvStringGrid1->setCell(6, 1, QString());
    w->AdvStringGrid1->setFocus();
    // Leaving the grid reports the incomplete line and puts the current row back on it.
    w->Edit12->setFocus(); // leaving the grid
    EXPECT_EQ(lastMessage(), QStringLiteral("请将详细消费项目表格填写完整！"));
    EXPECT_EQ(w->AdvStringGrid1->currentRowIndex(), 1);

    // A third line with only a category: the save refuses, puts the current row on it and writes
    // nothing.
    w->AdvStringGrid1->setCell(1, 3, QStringLiteral("只有类别"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("请将商品表格填写完整！"));
    EXPECT_EQ(w->AdvStringGrid1->currentRowIndex(), 3);
    EXPECT_EQ(count(QStringLiteral("流水记录")), 0);
}

TEST_F(SaleTest, NonNumbersAreRefusedBeforeAnythingIsWritten)
{
    // A share that is not a number is found before any row is written, so neither the points nor
    // the payment table grows.
    exec(QStringLiteral("UPDATE 系统设置 SET 贡献 = 'abc'"));
    swipe(QStringLiteral("8001"));
    w->Edit10->setText(QStringLiteral("5"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("“abc”不是有效的数字！"));
    EXPECT_EQ(count(QStringLiteral("流水记录")), 0);
    EXPECT_EQ(count(QStringLiteral("收款记录")), 0);
}

TEST_F(SaleTest, GoodsSearchAndPick)
{
    swipe(QStringLiteral("8001"));
    // Return in Edit7 searches goods by initials and opens GroupBox4 over the form.
    typeText(w->Edit7, QStringLiteral("xj"));
    pressKey(w->Edit7, Qt::Key_Return);
    ASSERT_TRUE(w->GroupBox4->isVisible());
    expectHidesWhatIsUnder(w->GroupBox4);
    ASSERT_EQ(DM1->ADOQuery3->rowCount(), 1);
    w->DBGridEh2->setCurrentRow(0);
    // The goods list shows five columns.
    EXPECT_EQ(w->DBGridEh2->model()->columnCount(), 5);
    // The pick adds the goods as a line, updates the total and closes the search.
    emit w->DBGridEh2->doubleClicked(w->DBGridEh2->currentIndex());
    EXPECT_EQ(w->AdvStringGrid1->cell(3, 1), QStringLiteral("香蕉"));
    EXPECT_EQ(w->Edit8->text(), QStringLiteral("20"));
    EXPECT_FALSE(w->GroupBox4->isVisible());

    w->Edit7->setText(QStringLiteral("没有"));
    pressKey(w->Edit7, Qt::Key_F6);
    // A double click on an invalid index closes the search and adds no line.
    emit w->DBGridEh2->doubleClicked(QModelIndex());
    EXPECT_FALSE(w->GroupBox4->isVisible());
    EXPECT_EQ(w->AdvStringGrid1->cell(3, 2), QString());
}

TEST_F(SaleTest, CashSaleOpensTheDrawerAndPrintsAfterTheCommit)
{
    // Receipts on at width 58 with one copy, and a drawer port set.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = '58', 份数 = 1, 端口 = 'LPT1'"));
    exec(QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = 100 WHERE 卡号 = '8001'"));
    swipe(QStringLiteral("8001"));
    scan(QStringLiteral("6901"));
    save();
    ASSERT_EQ(drawerPulsesSent().size(), 1u);
    // A cash sale sends the pulse sequence four times in one burst.
    EXPECT_EQ(drawerPulsesSent()[0].second.count("\x1b\x70"), 4);
    ASSERT_EQ(printedReports().size(), 1u);
    const platform::Report &r = printedReports()[0];
    EXPECT_EQ(r.page.width, 58);
    EXPECT_EQ(r.valueAfter(QStringLiteral("会员卡号")), QStringLiteral("8001"));
    // The receipt shows the points after the sale: 80 + 30 = 110.
    EXPECT_EQ(r.valueAfter(QStringLiteral("现有积分：")), QStringLiteral("110")) << "the points after the sale";

    // Stored value opens no drawer.
    swipe(QStringLiteral("8001"));
    w->Edit10->setText(QStringLiteral("10"));
    w->RadioStoredValue->click();
    save();
    // A stored-value sale opens no drawer but still prints.
    EXPECT_EQ(drawerPulsesSent().size(), 1u);
    EXPECT_EQ(printedReports().size(), 2u);

    // F9 sends the three pulses on demand.
    pressKey(w->Edit1, Qt::Key_F9);
    ASSERT_EQ(drawerPulsesSent().size(), 2u);
    // F9 sends a burst with three pulses. With the port set to 无, F9 sends nothing.
    EXPECT_EQ(drawerPulsesSent()[1].second.count("\x1b\x70"), 3);
    exec(QStringLiteral("UPDATE 系统设置 SET 端口 = '无'"));
    pressKey(w->Edit1, Qt::Key_F9);
    EXPECT_EQ(drawerPulsesSent().size(), 2u);
}

TEST_F(SaleTest, CopiesThatAreNotANumberRefuseTheSaleBeforeWriting)
{
    // A copy count that is not an integer refuses the sale before any row is written or printed.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = '76', 份数 = 'x'"));
    swipe(QStringLiteral("8001"));
    w->Edit10->setText(QStringLiteral("5"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("“x”不是有效的整数！"));
    EXPECT_EQ(count(QStringLiteral("流水记录")), 0);
    EXPECT_TRUE(printedReports().empty());
    // The sale stays on screen with the save enabled, so it can be saved once the setting is
    // corrected.
    EXPECT_TRUE(w->BitBtn1->isEnabled()) << "the sale stays on screen";
}

// The member's values show whole: a total spent whose sum reads in fifteen
// digits ("9625.09999999999" on the benchmark shop), a long card type and
// introducer name.
TEST_F(SaleTest, TheMembersValuesShowWhole)
{
    build::CardType(QStringLiteral("至尊钻石会员卡")).points(true).stored(true).ratio(1).factor(1).range(60000).add();
    // Every value is stretched: a long type name, negative points with many digits, a large
    // balance and a long introducer name.
    build::Member(QStringLiteral("8009")).name(QStringLiteral("李四")).type(QStringLiteral("至尊钻石会员卡"))
        .points(-12345678.9012345).balance(99999999.99).introducer(QStringLiteral("8001"))
        .col(QStringLiteral("介绍人姓名"), QStringLiteral("欧阳长孙无忌")).add();
    // One sale row for the card carries the long amount that Label57 must show.
    build::Sale().doc(QStringLiteral("0000000001")).card(QStringLiteral("8009")).goods(QStringLiteral("无商品"))
        .amount(-12345678.9012345).add();
    swipe(QStringLiteral("8009"));
    EXPECT_EQ(w->Label57->text(), QStringLiteral("-12345678.9012345"));
    for (QLabel *value : {w->Label50, w->Label52, w->Label54, w->Label57, w->Label11}) {
        ASSERT_FALSE(value->text().isEmpty()) << value->objectName().toStdString();
        // Each value label must be wide enough that its text's advance fits in its contents rect.
        EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->contentsRect().width())
            << value->objectName().toStdString() << " " << value->text().toStdString();
    }
}

// The goods lines lie clear of every other control, also in a window dragged
// smaller, and a line filled below the visible ones is scrolled into view.
TEST_F(SaleTest, GoodsLinesStayClearAndAFilledLineIsShown)
{
    platform::AdvStringGrid *grid = w->AdvStringGrid1;
    // Lists every visible widget, other than the grid, its ancestors and its descendants, whose
    // rect in window coordinates meets the grid's. An empty list means nothing overlaps.
    const auto overlapping = [&] {
        QStringList names;
        const QRect lines(grid->mapTo(w, QPoint(0, 0)), grid->size());
        for (QWidget *other : w->findChildren<QWidget *>()) {
            if (!other->isVisible() || other == grid || other->isAncestorOf(grid) || grid->isAncestorOf(other))
                continue;
            if (QRect(other->mapTo(w, QPoint(0, 0)), other->size()).intersects(lines))
                names << other->objectName() + u'/' + QString::fromLatin1(other->metaObject()->className());
        }
        return names.join(u' ').toStdString();
    };
    // Layout settles only after pending events run, so positions are read afterwards.
    QApplication::processEvents();
    EXPECT_EQ(overlapping(), "");
    EXPECT_GE(grid->height(), 20 * 6) << "the titles and five lines";
    // The subwindow is dragged smaller, and the layout must still keep every control clear of the
    // lines.
    w->parentWidget()->resize(600, 300);
    QApplication::processEvents();
    EXPECT_EQ(overlapping(), "");

    swipe(QStringLiteral("8001"));
    // Each of fourteen scans adds a line past the visible ones. The new line must be scrolled into
    // the viewport.
    for (int line = 1; line <= 14; ++line) {
        scan(QStringLiteral("6901"));
        ASSERT_EQ(grid->cell(3, line), QStringLiteral("苹果"));
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(line, 3)))) << line;
    }
    // The next sale starts from the titles and the first line.
    save();
    ASSERT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
    // The save scrolls back, so the title row and first line are in view again.
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(0, 3))));
}
