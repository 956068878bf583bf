/*
 * Tests the system settings child window Txtshezhi, opened from the main menu entry N44, by
 * driving its widgets directly and checking the database, the ini file and the message log. The
 * SettingsTest fixture opens or reopens the window. It reads operator rights, stored passwords and
 * settings columns back through SQL, and it fills the four edit boxes of the operator dialogs.
 * Modal dialogs (add operator, modify operator, report preview) are handled by callbacks that
 * onModal registers before the button that runs them is clicked, and pendingModals shows
 * afterwards whether each callback was used. Replies to questions are set beforehand with answer.
 */
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/inifile.h"
#include "platform/radiogroup.h"
#include "platform/reportprinter.h"
#include "sales/receipt.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/xgcaozuofrm.h"
#include "shell/xincaozuofrm.h"
#include "shell/xtshezhifrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>

class SettingsTest : public AppTest {
protected:
    // Creates the main window only when none exists, so a test that replaced MAIN keeps its own.
    // It then triggers N44 and looks the window up among MAIN's children. It returns null when
    // none is found, and makes MAIN active only in the found case so that focus checks later in
    // the test behave.
    Txtshezhi *open()
    {
        if (!MAIN)
            createMain();
        MAIN->N44->trigger();
        auto *w = MAIN->findChild<Txtshezhi *>();
        if (w)
            QApplication::setActiveWindow(MAIN);
        return w;
    }

    // Closes the window and opens it again.
    Txtshezhi *reopen(Txtshezhi *w)
    {
        w->closeForm();
        // Delivers the pending deferred deletes so the closed window is really destroyed before
        // the check; otherwise findChild could still find it, and open would hand back the old
        // window instead of a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(MAIN->findChild<Txtshezhi *>(), nullptr);
        return open();
    }

    static QCheckBox *box(QWidget *w, int n)
    {
        // Boxes are looked up by object name, so n = 18 finds "CheckBox18". The result is null
        // when no such box exists, as the add dialog expects for 3.
        return w->findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(n));
    }

    // The rights rows of one operator, as "xuhao:name", in xuhao order.
    QStringList rightsOf(const QString &no)
    {
        QStringList rows;
        // Ordering by xuhao keeps the lists stable for comparison; column 0 is xuhao and column 1
        // the right's name, giving rows such as "1:数据备份".
        const QString sql = QStringLiteral("SELECT xuhao, quanxianming FROM 权限清单 WHERE bianhao = ? ORDER BY xuhao");
        for (const data::Row &r : data::selectRows(*DM1->ADOConnection1, sql, {no}))
            rows << r.value(0).toString() + u':' + r.value(1).toString();
        return rows;
    }

    QString storedPassword(const QString &no)
    {
        // The stored password column, which holds a hash; tests compare it through
        // data::OperatorPasswordMatches rather than as text.
        return scalar(QStringLiteral("SELECT 密码 FROM 操作员 WHERE 操作员 = ?"), {no}).toString();
    }

    QVariant setting(const char *column)
    {
        // The column name is spliced into the SQL text, so callers pass only fixed column names of
        // the settings table.
        return scalar(QStringLiteral("SELECT %1 FROM 系统设置").arg(QString::fromUtf8(column)));
    }

    static void fill(OperatorDialog *d, const QString &no, const QString &name, const QString &pw1,
                     const QString &pw2)
    {
        // Edit1 to Edit4 are the operator number, the name, the password and its repetition; a
        // mismatch between the last two gets the "两次密码不一致！" refusal.
        d->Edit1->setText(no);
        d->Edit2->setText(name);
        d->Edit3->setText(pw1);
        d->Edit4->setText(pw2);
    }

    // Leaves a box for the next one, as a click elsewhere in the dialog does.
    static void leave(QWidget *from, QWidget *to)
    {
        // The window is activated first so that the focus calls take effect; moving focus on with
        // TabFocusReason makes the first box lose focus, which is when the dialog checks the
        // number.
        QApplication::setActiveWindow(from->window());
        from->setFocus();
        to->setFocus(Qt::TabFocusReason);
    }
};

// Two operators in one visit of the dialog; the second logs in and gets
// exactly the menu entries of the rights ticked.
TEST_F(SettingsTest, AddsOperatorsWithTheirRightsWhoThenLogIn)
{
    Txtshezhi *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget()->windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0) << "0001 is never listed";
    // The toolbar button reaches the window already open instead of opening a second one.
    MAIN->RzToolButton13->click();
    EXPECT_EQ(MAIN->findChildren<Txtshezhi *>().size(), 1) << "the toolbar finds the same window";
    ASSERT_NE(xincaozuo, nullptr);
    ASSERT_NE(xgcaozuo, nullptr);

    // Runs when w->BitBtn1 shows the add dialog modally; its return value ends that modal run.
    onModal([this](QDialog *dlg) {
        auto *d = qobject_cast<Txincaozuo *>(dlg);
        EXPECT_NE(d, nullptr);
        if (!d)
            return int(QDialog::Rejected);
        EXPECT_NE(d, xincaozuo) << "a new dialog for each use";
        d->show();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新增操作人员"));
        // 27 boxes, and there is no box 3, so box numbers have gaps.
        EXPECT_EQ(d->RightBoxes.size(), 27);
        EXPECT_EQ(box(d, 3), nullptr);
        EXPECT_EQ(d->BitBtn3->text(), QStringLiteral("全选"));
        fill(d, QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("li"), QStringLiteral("li"));
        box(d, 1)->setChecked(true);
        box(d, 2)->setChecked(true);
        // A successful save empties the boxes and unticks the rights, leaving the dialog ready for
        // the next operator.
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("新增操作人员成功！"));
        EXPECT_EQ(messages().back().icon, platform::Icon::Information);
        EXPECT_TRUE(d->Edit1->text().isEmpty());
        EXPECT_FALSE(box(d, 1)->isChecked());

        // The next operator: xuhao continues from the largest one.
        fill(d, QStringLiteral("0003"), QStringLiteral("小王"), QStringLiteral("wang"), QStringLiteral("wang"));
        // xuhao is the largest existing xuhao plus the box number: after 0002's rows 1 and 2, box
        // 7 gives 2 + 7 = 9 and box 31 gives 2 + 31 = 33.
        box(d, 31)->setChecked(true);
        box(d, 7)->setChecked(true);
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("新增操作人员成功！"));

        // 全选 then 全清.
        d->BitBtn3->click();
        EXPECT_EQ(d->BitBtn3->text(), QStringLiteral("全清"));
        EXPECT_TRUE(std::all_of(d->RightBoxes.begin(), d->RightBoxes.end(), [](QCheckBox *b) { return b->isChecked(); }));
        d->BitBtn3->click();
        EXPECT_TRUE(std::none_of(d->RightBoxes.begin(), d->RightBoxes.end(), [](QCheckBox *b) { return b->isChecked(); }));
        // BitBtn2 closes the dialog, and returning its result ends the modal run, which
        // pendingModals then confirms.
        d->BitBtn2->click();
        return d->result();
    });
    w->BitBtn1->click();
    EXPECT_EQ(pendingModals(), 0);

    EXPECT_EQ(rightsOf(QStringLiteral("0002")), (QStringList{QStringLiteral("1:数据备份"), QStringLiteral("2:数据恢复")}));
    EXPECT_EQ(rightsOf(QStringLiteral("0003")),
              (QStringList{QStringLiteral("9:软件系统设置"), QStringLiteral("33:会员充值历史记录")}));
    EXPECT_TRUE(data::OperatorPasswordMatches(storedPassword(QStringLiteral("0003")), QStringLiteral("wang")));
    EXPECT_NE(storedPassword(QStringLiteral("0003")), QStringLiteral("wang")) << "never in the clear";
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 2) << "the list shows the new rows";

    // A fresh main window and login form, so that the menu state comes only from the login as
    // 0003.
    delete MAIN;
    MAIN = new TMAIN;
    delete loginform;
    loginform = new Tloginform;
    loginform->show();
    loginform->cbusername->setEditText(QStringLiteral("0003"));
    loginform->edtpassword->setText(QStringLiteral("wang"));
    // Return in the password box submits the login.
    pressKey(loginform->edtpassword, Qt::Key_Return);
    ASSERT_EQ(loginform->result(), QDialog::Accepted);
    // N44 and N30 belong to the ticked boxes 7 and 31; N3 and N35 had no right ticked and stay
    // disabled.
    EXPECT_TRUE(MAIN->N44->isEnabled());
    EXPECT_TRUE(MAIN->N30->isEnabled());
    EXPECT_FALSE(MAIN->N3->isEnabled());
    EXPECT_FALSE(MAIN->N35->isEnabled());
}

TEST_F(SettingsTest, TakenNumberIsRefusedOnLeavingTheBoxAndAtTheSave)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("li"));
    // A deleted operator's leftover row is not inherited by the next one of that number.
    build::Right(50, QStringLiteral("0005"), QStringLiteral("数据恢复")).add();
    Txtshezhi *w = open();
    onModal([this](QDialog *dlg) {
        auto *d = static_cast<Txincaozuo *>(dlg);
        d->show();
        QApplication::setActiveWindow(d);
        // Enter walks the boxes and stops on the save button without clicking it.
        QWidget *const chain[] = {d->Edit1, d->Edit2, d->Edit3, d->Edit4, d->BitBtn1};
        // Return in each box moves the focus to the next box in the chain. The last step lands on
        // BitBtn1, and the empty message log shows that no save ran.
        for (int i = 0; i < 4; ++i) {
            pressKey(chain[i], Qt::Key_Return);
            EXPECT_TRUE(chain[i + 1]->hasFocus()) << i;
        }
        EXPECT_TRUE(messages().empty());
        fill(d, QStringLiteral("0002"), QStringLiteral("甲"), QStringLiteral("x"), QStringLiteral("x"));
        // Leaving the number box with a taken number shows an error, empties the number, name and
        // first password boxes, and puts the focus back on the number.
        leave(d->Edit1, d->Edit2);
        EXPECT_EQ(lastMessage(), QStringLiteral("该操作人员编号已经存在！"));
        EXPECT_EQ(messages().back().icon, platform::Icon::Error);
        EXPECT_TRUE(d->Edit1->text().isEmpty());
        EXPECT_TRUE(d->Edit2->text().isEmpty());
        EXPECT_TRUE(d->Edit3->text().isEmpty());
        EXPECT_TRUE(d->Edit1->hasFocus());

        clearMessages();
        // The administrator's 0001 counts as taken too, though the grid never lists it.
        for (const QString &taken : {QStringLiteral("0002"), QStringLiteral("0001")}) {
            fill(d, taken, QStringLiteral("甲"), QString(), QString());
            d->BitBtn1->click();
            EXPECT_EQ(lastMessage(), QStringLiteral("该操作人员编号已经存在！")) << taken.toStdString();
        }
        fill(d, QString(), QStringLiteral("甲"), QString(), QString());
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("操作人员编号不能为空！"));
        // Differing passwords are refused with the focus on the first password box; the count of 2
        // (0001 and 0002) shows nothing was written.
        fill(d, QStringLiteral("0005"), QStringLiteral("甲"), QStringLiteral("a"), QStringLiteral("b"));
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("两次密码不一致！"));
        EXPECT_TRUE(d->Edit3->hasFocus());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 操作员")).toInt(), 2) << "nothing written";

        // Empty name and passwords are saved; the empty password in the hash form.
        fill(d, QStringLiteral("0005"), QString(), QString(), QString());
        // The expected 58 is the leftover's 50 plus box 8, while the leftover row itself is gone
        // afterwards.
        box(d, 8)->setChecked(true);
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("新增操作人员成功！"));
        return int(QDialog::Rejected);
    });
    w->BitBtn1->click();
    EXPECT_EQ(rightsOf(QStringLiteral("0005")), QStringList{QStringLiteral("58:会员卡类型设置")});
    EXPECT_TRUE(data::isOperatorPasswordHash(storedPassword(QStringLiteral("0005"))));
    EXPECT_TRUE(data::OperatorPasswordMatches(storedPassword(QStringLiteral("0005")), QString()));
}

TEST_F(SettingsTest, ModifyRenumbersAndKeepsThePasswordWhileTheBoxesStayEmpty)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("li"), {QStringLiteral("数据备份")});
    addOperator(QStringLiteral("0003"), QStringLiteral("小王"), QStringLiteral("wang"), {QStringLiteral("积分兑换")});
    // Left behind by a deleted operator 0009.
    build::Right(300, QStringLiteral("0009"), QStringLiteral("数据恢复")).add();
    Txtshezhi *w = open();
    // The grid's first row is 0002 when the window opens, and the window's own boxes show that
    // row's rights (box 1 is 数据备份).
    ASSERT_EQ(w->DBGridEh1->currentText(QStringLiteral("操作员")), QStringLiteral("0002"));
    EXPECT_TRUE(box(w, 1)->isChecked());

    onModal([this](QDialog *dlg) {
        auto *d = qobject_cast<Txgcaozuo *>(dlg);
        // The modify dialog is the shared instance, reused on each use, unlike the add dialog.
        EXPECT_EQ(d, xgcaozuo);
        d->show();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改操作人员信息"));
        // OldOperatorNo holds the number the dialog was opened for, which is why keeping that
        // number passes the taken check.
        EXPECT_EQ(d->OldOperatorNo, QStringLiteral("0002"));
        EXPECT_EQ(d->Edit2->text(), QStringLiteral("小李"));
        EXPECT_TRUE(d->Edit3->text().isEmpty()) << "the stored password is never shown";
        EXPECT_TRUE(box(d, 1)->isChecked());
        EXPECT_FALSE(box(d, 18)->isChecked());

        // Its own number passes; another operator's is refused, at the leave and at the save.
        leave(d->Edit1, d->Edit2);
        EXPECT_TRUE(messages().empty());
        d->Edit1->setText(QStringLiteral("0003"));
        leave(d->Edit1, d->Edit2);
        EXPECT_EQ(lastMessage(), QStringLiteral("该操作人员编号已经存在！"));
        EXPECT_TRUE(d->Edit1->text().isEmpty());
        EXPECT_EQ(d->Edit2->text(), QStringLiteral("小李")) << "only the number is emptied";
        d->Edit1->setText(QStringLiteral("0003"));
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("该操作人员编号已经存在！"));

        // 0009 has only a leftover rights row and no operator row, so the number is free.
        d->Edit1->setText(QStringLiteral("0009"));
        d->Edit2->setText(QStringLiteral("小张"));
        box(d, 1)->setChecked(false);
        box(d, 7)->setChecked(true);
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("修改操作人员信息成功！"));
        return d->result();
    });
    w->BitBtn2->click();
    EXPECT_EQ(pendingModals(), 0);
    // Renumbering moves the operator: the name changes, the password "li" is kept because both
    // password boxes stayed empty, 0002's rights rows are deleted, and 0009's leftover row is
    // replaced by 101 + 7 = 108.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 FROM 操作员 WHERE 操作员 = '0009'")).toString(), QStringLiteral("小张"));
    EXPECT_TRUE(data::OperatorPasswordMatches(storedPassword(QStringLiteral("0009")), QStringLiteral("li")));
    EXPECT_TRUE(rightsOf(QStringLiteral("0002")).isEmpty());
    // The leftover row is gone, and M is read after the deletes (largest left: 0003's 101).
    EXPECT_EQ(rightsOf(QStringLiteral("0009")), QStringList{QStringLiteral("108:软件系统设置")});
    EXPECT_EQ(rightsOf(QStringLiteral("0003")), QStringList{QStringLiteral("101:积分兑换")});

    // A new password replaces the stored one once both boxes agree.
    for (int row = 0; row < w->DBGridEh1->model()->rowCount(); ++row) {
        w->DBGridEh1->setCurrentRow(row);
        if (w->DBGridEh1->currentText(QStringLiteral("操作员")) == QStringLiteral("0009"))
            break;
    }
    ASSERT_EQ(w->DBGridEh1->currentText(QStringLiteral("操作员")), QStringLiteral("0009"));
    onModal([this](QDialog *dlg) {
        auto *d = static_cast<Txgcaozuo *>(dlg);
        d->show();
        EXPECT_TRUE(box(d, 7)->isChecked());
        EXPECT_FALSE(box(d, 1)->isChecked()) << "refilled at every show";
        // The repetition differs only in letter case and is still refused.
        d->Edit3->setText(QStringLiteral("new"));
        d->Edit4->setText(QStringLiteral("neW"));
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("两次密码不一致！"));
        d->Edit4->setText(QStringLiteral("new"));
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("修改操作人员信息成功！"));
        return d->result();
    });
    w->BitBtn2->click();
    EXPECT_TRUE(data::OperatorPasswordMatches(storedPassword(QStringLiteral("0009")), QStringLiteral("new")));
}

// The operator deleted meanwhile: the update changes nothing and says so.
TEST_F(SettingsTest, ModifyOfAVanishedOperatorIsNoSuccess)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("li"), {QStringLiteral("数据备份")});
    Txtshezhi *w = open();
    onModal([this](QDialog *dlg) {
        auto *d = static_cast<Txgcaozuo *>(dlg);
        d->show();
        // Emptying the operator table and adding the administrator back removes 0002 while the
        // dialog is open.
        exec(QStringLiteral("DELETE FROM 操作员"));
        build::Operator(QStringLiteral("0001")).name(QStringLiteral("系统管理员")).add();
        box(d, 2)->setChecked(true);
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("该操作人员已经不存在！"));
        return d->result();
    });
    w->BitBtn2->click();
    EXPECT_EQ(rightsOf(QStringLiteral("0002")), QStringList{QStringLiteral("101:数据备份")}) << "rolled back";
}

TEST_F(SettingsTest, DeletesAfterAskingAndShowsTheRightsOfTheRowClicked)
{
    Txtshezhi *w = open();
    // With only the administrator nothing is listed and the buttons do nothing.
    w->BitBtn2->click();
    w->BitBtn3->click();
    EXPECT_TRUE(messages().empty());
    addOperator(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("li"), {QStringLiteral("数据备份")});
    addOperator(QStringLiteral("0003"), QStringLiteral("小王"), QStringLiteral("wang"), {QStringLiteral("积分兑换")});
    w = reopen(w);
    ASSERT_EQ(w->DBGridEh1->model()->rowCount(), 2);
    // The grid's row order is not assumed; 0003's row is found by its first column.
    const int row0003 = w->DBGridEh1->model()->index(0, 0).data().toString() == QStringLiteral("0003") ? 0 : 1;
    const QRect cell = w->DBGridEh1->visualRect(w->DBGridEh1->model()->index(row0003, 1));
    // Clicking a cell in 0003's row shows that operator's rights in the window's boxes: box 18
    // (积分兑换) is ticked and box 1 is not.
    QTest::mouseClick(w->DBGridEh1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(box(w, 18)->isChecked());
    EXPECT_FALSE(box(w, 1)->isChecked());

    // Answering No keeps all three operators; the question carries the caption 删除询问.
    answer(platform::Answer::No);
    w->BitBtn3->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 操作员")).toInt(), 3);
    EXPECT_EQ(messages().back().caption, QStringLiteral("删除询问"));
    answer(platform::Answer::Yes);
    w->BitBtn3->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 操作员 WHERE 操作员 = '0003'")).toInt(), 0);
    // The last message is the question itself, since the Yes reply leads to no further message.
    EXPECT_EQ(lastMessage(), QStringLiteral("确实要删除该操作人员？！请谨慎操作！"));
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(rightsOf(QStringLiteral("0003")).size(), 1) << "its rights rows stay";
}

TEST_F(SettingsTest, ReceiptSettingsAreReadBackByTheReceiptStep)
{
    Txtshezhi *w = open();
    // The defaults of a new database.
    EXPECT_EQ(w->RadioGroup1->itemIndex(), -1);
    EXPECT_EQ(w->RadioGroup3->itemIndex(), 0);
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("无"));
    EXPECT_EQ(w->Edit4->text(), QStringLiteral("1"));
    EXPECT_EQ(w->RzRadioGroup1->itemIndex(), 1);
    EXPECT_FALSE(w->RzGroupBox1->isEnabled());
    EXPECT_EQ(w->ComboBox1->count(), 5);

    w->RzRadioGroup1->button(0)->click();
    EXPECT_TRUE(w->RzGroupBox1->isEnabled());
    w->Edit3->setText(QStringLiteral("新店"));
    // Width index 1 is read back as "76", and preview index 1 as "否".
    w->RadioGroup1->button(1)->click();
    w->RadioGroup3->button(1)->click();
    w->Edit4->clear();
    // The copies box takes digits only, so typing "2x" leaves "2".
    typeText(w->Edit4, QStringLiteral("2x"));
    EXPECT_EQ(w->Edit4->text(), QStringLiteral("2"));
    w->ComboBox1->setEditText(QStringLiteral("lpt2"));
    w->BitBtn6->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改成功！"));
    sales::ReceiptSettings s = sales::ReceiptSettings::read();
    EXPECT_TRUE(s.printReceipt);
    EXPECT_EQ(s.width, QStringLiteral("76"));
    EXPECT_EQ(s.copies, QStringLiteral("2"));
    EXPECT_EQ(s.preview, QStringLiteral("否"));
    EXPECT_EQ(s.port, QStringLiteral("lpt2"));
    EXPECT_EQ(setting("店铺").toString(), QStringLiteral("新店"));

    // Empty boxes take their defaults; no width stores the empty text.
    w->Edit4->clear();
    w->ComboBox1->setEditText(QString());
    w->RadioGroup1->setItemIndex(-1);
    w->RadioGroup3->button(0)->click();
    w->BitBtn6->click();
    s = sales::ReceiptSettings::read();
    EXPECT_EQ(w->Edit4->text(), QStringLiteral("1"));
    EXPECT_EQ(s.copies, QStringLiteral("1"));
    EXPECT_EQ(s.port, QStringLiteral("LPT1"));
    EXPECT_EQ(s.width, QString());
    EXPECT_FALSE(setting("打印机").isNull()) << "the empty text, not NULL";
    EXPECT_EQ(setting("打印机").toString(), QString());
    EXPECT_EQ(s.preview, QStringLiteral("是"));

    // Copies that are no whole number are refused before anything is written.
    w->Edit4->setText(QStringLiteral("1.5"));
    w->Edit3->setText(QStringLiteral("别的店"));
    w->BitBtn6->click();
    EXPECT_NE(lastMessage(), QStringLiteral("修改成功！"));
    EXPECT_EQ(setting("店铺").toString(), QStringLiteral("新店"));
}

TEST_F(SettingsTest, PointsRuleGoesToTheIniFileAndRewardsToTheSettingsRow)
{
    Txtshezhi *w = open();
    EXPECT_EQ(w->RadioGroup2->itemIndex(), 0) << "a missing key counts as 四舍五入";
    w->RadioGroup2->button(1)->click();
    w->Edit1->clear();
    w->Edit2->clear();
    // The reward boxes filter what is typed: "0.5f" leaves "0.5".
    typeText(w->Edit2, QStringLiteral("0.5f"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("0.5"));
    w->BitBtn5->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改成功！"));
    // The rule goes into myini.ini in the program directory, under section 程序参数 and key 积分规则;
    // button 1 stands for 取整.
    const platform::IniFile ini(platform::programDir() + QStringLiteral("myini.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("程序参数"), QStringLiteral("积分规则")), QStringLiteral("取整"));
    // An emptied Edit1 is saved as 0 and shown as "0".
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(setting("贡献").toDouble(), 0.5);
    EXPECT_EQ(setting("奖励").toDouble(), 0);

    // The rule is written even when the numbers are refused.
    w->RadioGroup2->button(0)->click();
    w->Edit1->setText(QStringLiteral("1..2"));
    w->BitBtn5->click();
    EXPECT_NE(lastMessage(), QStringLiteral("修改成功！"));
    // A fresh IniFile reads the file again, so the check sees what was really written.
    EXPECT_EQ(platform::IniFile(ini.path()).readString(QStringLiteral("程序参数"), QStringLiteral("积分规则")),
              QStringLiteral("四舍五入"));
    EXPECT_EQ(setting("奖励").toDouble(), 0);

    w = reopen(w);
    // Reopening reads the rule from the ini file and the rewards from the settings row.
    EXPECT_EQ(w->RadioGroup2->itemIndex(), 0);
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("0.5"));
}

TEST_F(SettingsTest, ReminderDaysAndMonthsAreChecked)
{
    struct Case {
        const char *days, *months, *message;
    };
    // Days run from 0 to 10 and months from 1 up, both as whole numbers; an empty box in either
    // gives 信息不完整.
    const Case cases[] = {
        {"0", "3", "修改成功！"},
        {"10", "12", "修改成功！"},
        {"3", "0.5", "“0.5”不是有效的整数！"}, // whole months only
        {"3", "1e1", "“1e1”不是有效的整数！"},
        {"11", "6", "最多提前10进行提醒！"},
        {"-1", "6", "提前天数不能小于0！"},
        {"3", "0", "超过月数不能小于1！"},
        {"", "6", "信息不完整！"},
        {"3", "", "信息不完整！"},
    };
    Txtshezhi *w = open();
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("3"));
    EXPECT_EQ(w->ComboBox3->currentText(), QStringLiteral("6"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days + std::string(" / ") + c.months);
        // Both columns are reset to 7 before each case, so a refused case shows up as unchanged
        // sevens.
        exec(QStringLiteral("UPDATE 系统设置 SET 生日 = 7, 流失 = 7"));
        w->ComboBox2->setEditText(QString::fromUtf8(c.days));
        w->ComboBox3->setEditText(QString::fromUtf8(c.months));
        w->BitBtn8->click();
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        if (QString::fromUtf8(c.message) == QStringLiteral("修改成功！")) {
            EXPECT_EQ(setting("生日").toString(), QString::fromUtf8(c.days));
            EXPECT_EQ(setting("流失").toString(), QString::fromUtf8(c.months));
        } else {
            EXPECT_EQ(setting("生日").toInt(), 7);
            EXPECT_EQ(setting("流失").toInt(), 7);
        }
    }
    // Not a number: the conversion error, nothing written.
    w->ComboBox2->setEditText(QStringLiteral("三"));
    w->ComboBox3->setEditText(QStringLiteral("6"));
    w->BitBtn8->click();
    EXPECT_NE(lastMessage(), QStringLiteral("修改成功！"));
    EXPECT_EQ(setting("生日").toInt(), 7);
}

TEST_F(SettingsTest, SmsTextsAreSavedAndShownAgain)
{
    Txtshezhi *w = open();
    // The default birthday text of a new database.
    EXPECT_EQ(w->Memo3->toPlainText(), QStringLiteral("墨川软件祝您生日快乐！"));
    w->CheckBox40->setChecked(true);
    w->Memo4->setPlainText(QStringLiteral("谢谢光临"));
    w->Memo6->setPlainText(QString());
    // Memo5 keeps at most 100 characters, so 120 set become 100.
    w->Memo5->setPlainText(QString(120, u'兑'));
    EXPECT_EQ(w->Memo5->toPlainText().size(), 100);
    w->BitBtn9->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改成功！"));
    // The ticked CheckBox40 is stored as 1, and the other flag stays 0.
    EXPECT_EQ(setting("发送消费短信").toInt(), 1);
    EXPECT_EQ(setting("发送兑换短信").toInt(), 0);
    w = reopen(w);
    EXPECT_TRUE(w->CheckBox40->isChecked());
    EXPECT_EQ(w->Memo4->toPlainText(), QStringLiteral("谢谢光临"));
    EXPECT_TRUE(w->Memo6->toPlainText().isEmpty());
    EXPECT_EQ(w->Memo5->toPlainText(), QString(100, u'兑'));

    // Without the settings row the update changes nothing: no success.
    exec(QStringLiteral("DELETE FROM 系统设置"));
    w->BitBtn9->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("找不到系统设置记录！"));
}

TEST_F(SettingsTest, PrinterTestPagePreviewsTheWidthChosenWithTheShopNameTyped)
{
    Txtshezhi *w = open();
    w->BitBtn7->click();
    // While receipt printing is off, the printer test is refused with a message.
    EXPECT_EQ(lastMessage(), QStringLiteral("您选择的是“不需要打印小票”，因此不需要进行POS打印机测试！"));
    w->RzRadioGroup1->button(0)->click();
    w->BitBtn7->click(); // no width chosen: nothing happens
    w->Edit3->setText(QStringLiteral("测试小店"));
    const struct {
        int index;
        double width;
        const char *title;
    } widths[] = {{0, 58, "58毫米打印纸测试"}, {1, 76, "76毫米宽度打印测试"}, {2, 115, "120毫米宽度打印测试"}};
    for (const auto &c : widths) {
        w->RadioGroup1->button(c.index)->click();
        // Captures the case by reference, then checks the previewed report: its title and width,
        // the greeting and the typed shop name in the page header, and a single page.
        onModal([&c](QDialog *d) {
            auto *preview = qobject_cast<platform::ReportPreview *>(d);
            EXPECT_NE(preview, nullptr);
            if (!preview)
                return int(QDialog::Rejected);
            const platform::Report &r = preview->report();
            EXPECT_EQ(r.title, QString::fromUtf8(c.title));
            EXPECT_DOUBLE_EQ(r.page.width, c.width);
            const QStringList texts = r.texts(platform::BandKind::PageHeader);
            EXPECT_TRUE(texts.contains(QStringLiteral("欢迎光临")));
            EXPECT_TRUE(texts.contains(QStringLiteral("测试小店")));
            EXPECT_EQ(r.pageCount(), 1);
            return int(QDialog::Rejected);
        });
        w->BitBtn7->click();
        EXPECT_EQ(pendingModals(), 0);
    }
    EXPECT_EQ(sales::ReceiptSettings::read().width, QStringLiteral("1")) << "the test saves nothing";
}

// At 1366×768 under a window manager the main window's client area below the
// toolbar is about 650 pixels high: the window, placed 50 from its top, fits
// with its bottom row of buttons.
TEST_F(SettingsTest, FitsUnderTheToolbarOfA1366By768Screen)
{
    Txtshezhi *w = open();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The title bar's height is the difference between the sub-window and the widget inside it.
    const int titleBar = sub->height() - w->height();
    EXPECT_EQ(sub->y(), 50);
    // With the top at 50, the title bar and the minimum height of the contents must end by 640,
    // inside the client area of about 650.
    EXPECT_LE(sub->y() + titleBar + w->minimumSizeHint().height(), 640);
    EXPECT_LE(sub->y() + sub->height(), 640);
}
