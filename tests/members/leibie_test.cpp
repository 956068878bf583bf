/*
 * Drives the card-type settings window Tleibie and its edit dialog Txiugaikaleibie through their
 * widgets. Each test checks the outcome in three places: the message log kept by the AppTest
 * harness, widget state and focus, and the 卡类别 table. Rows are seeded through the builders, the
 * window is opened from the main window's N10 action, and the test then types, ticks, clicks or
 * presses keys as an operator would. Replies to modal dialogs, questions and file dialogs are
 * scripted with onModal, answer and onFileDialog before the click that raises them, because the
 * window blocks until the dialog returns. The fixture's stored and typeCount helpers read the
 * table directly, apart from the window's grid.
 */
#include "data/dm1frm.h"
#include "data/statements.h"
#include "members/leibiefrm.h"
#include "members/xiugaikaleibiefrm.h"
#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "platform/radiogroup.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Fixture shared by every test here: it wraps an edit-dialog instance around the harness's setup
// and teardown, and adds helpers to open the window, seed types and read stored rows back.
class CardTypeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Created only after AppTest::SetUp has prepared the application, and deleted in TearDown
        // before the base teardown, so it never outlives the harness it was built under.
        xiugaikaleibie = new Txiugaikaleibie;
    }
    void TearDown() override
    {
        delete xiugaikaleibie;
        AppTest::TearDown();
    }

    // Returns null when the N10 action leaves no Tleibie under the main window; the tests catch
    // that with ASSERT_NE before touching any widget.
    Tleibie *open()
    {
        createMain();
        MAIN->N10->trigger();
        auto *w = MAIN->findChild<Tleibie *>();
        // Focus only moves inside the active window. Without this, the hasFocus and focusWidget
        // checks would fail even when the window moves focus correctly.
        if (w)
            QApplication::setActiveWindow(MAIN);
        return w;
    }

    // A type as the windows would store it.
    void addType(const QString &name, bool points, bool discount, bool stored, double ratio, double factor)
    {
        // Every seeded type needs a password, has the points band 100 to 1000, allows gifts and
        // has no cash-back. Only the name, the three function flags, the ratio and the factor vary
        // between calls.
        build::CardType(name).points(points).discount(discount).stored(stored).ratio(ratio).factor(factor)
            .password(true).range(100, 1000).gifts(true).cashBack(false).add();
    }

    // The stored row of a type, column by column; empty when there is none.
    QVariantMap stored(const QString &name)
    {
        // The name is bound and compared exactly, so " 金卡 " with spaces and "金卡" are different
        // rows; NameCheckOnLeavingTheBox relies on this.
        data::Statement q(*DM1->ADOConnection1, QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"));
        q.bind({name});
        QVariantMap m;
        // Only the first matching row is read. No match leaves the map empty, which the tests read
        // as "the type is not stored".
        if (q.next())
            for (int i = 0; i < q.columns(); ++i)
                m.insert(q.columnName(i), q.value(i));
        return m;
    }
    // Counts straight from the table rather than the grid, so it also sees rows the window did not
    // list.
    int typeCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM 卡类别")).toInt(); }

    // Sets the name box without running the leave check.
    static void setName(Tleibie *w, const QString &name) { w->Edit1->setText(name); }
};

// A type earning points, 10 money per point, band 100 to 1000.
TEST_F(CardTypeTest, AddsAPointsTypeAndListsItAtOnce)
{
    Tleibie *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget()->windowTitle(), QStringLiteral("会员卡类别设置"));
    // The factor list holds 19 entries and starts on "1". The points group stays disabled until
    // its function is ticked.
    EXPECT_EQ(w->ComboBox1->count(), 19);
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(w->RzGroupBox2->isEnabled());

    setName(w, QStringLiteral("金卡"));
    // Uses click rather than setChecked, so the tick takes the button's click path as a mouse
    // would; the next line shows this enables the points group.
    w->CheckBox1->click();
    EXPECT_TRUE(w->RzGroupBox2->isEnabled());
    w->Edit2->setText(QStringLiteral("10"));
    w->Edit3->setText(QStringLiteral("100"));
    w->Edit4->setText(QStringLiteral("1000"));
    w->BitBtn1->click();

    EXPECT_EQ(lastMessage(), QStringLiteral("增加会员卡类型成功！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Information);
    const QVariantMap row = stored(QStringLiteral("金卡"));
    EXPECT_EQ(row.value(QStringLiteral("积分")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("打折")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("储值")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("积分比例")).toDouble(), 10);
    // No discount was chosen, yet the window stores a factor of 1. The edit dialog stores 0 in the
    // same case, as EditDialogChangesTheSelectedTypeAfterASort shows.
    EXPECT_EQ(row.value(QStringLiteral("折扣率")).toDouble(), 1);
    EXPECT_EQ(row.value(QStringLiteral("积分区间下")).toDouble(), 100);
    EXPECT_EQ(row.value(QStringLiteral("积分区间上")).toDouble(), 1000);
    // Password, gifts and cash-back all come out 1, although this test touches none of their
    // boxes.
    EXPECT_EQ(row.value(QStringLiteral("需要密码")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("允许兑换礼品")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("允许返现金")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("积分比例")).typeId(), QMetaType::Double) << "a number, not text";

    // The grid is refreshed right after the save: one row, and a footer whose first cell is the
    // label and whose second is the count, 1.
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGridEh1->model()->index(0, 0).data().toString(), QStringLiteral("金卡"));
    EXPECT_EQ(w->DBGridEh1->footerText(0), QStringLiteral("合计数量"));
    EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("1"));
    // The entry side starts again.
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_FALSE(w->RzGroupBox2->isEnabled());
    // After the reset, CheckBox4 comes back ticked.
    EXPECT_TRUE(w->CheckBox4->isChecked());
}

TEST_F(CardTypeTest, AddsAStoredValueTypeWithoutPassword)
{
    Tleibie *w = open();
    setName(w, QStringLiteral("储值卡"));
    // Only the stored-value function is ticked, so the points fields and the factor are left
    // empty.
    w->CheckBox3->click();
    w->RzRadioGroup1->button(1)->click();
    w->CheckBox5->click();
    w->BitBtn1->click();
    const QVariantMap row = stored(QStringLiteral("储值卡"));
    // The message texts are attached so that a refused save shows its reason instead of only an
    // empty row.
    ASSERT_FALSE(row.isEmpty()) << messageTexts().join(u'|').toStdString();
    // Empty points fields are stored as 0 and the unused factor as 1, the same as for the points
    // type above.
    EXPECT_EQ(row.value(QStringLiteral("积分比例")).toDouble(), 0);
    EXPECT_EQ(row.value(QStringLiteral("积分区间下")).toDouble(), 0);
    EXPECT_EQ(row.value(QStringLiteral("积分区间上")).toDouble(), 0);
    EXPECT_EQ(row.value(QStringLiteral("折扣率")).toDouble(), 1);
    // In the first test both came out 1; here the radio choice and the CheckBox5 click leave
    // password and cash-back at 0.
    EXPECT_EQ(row.value(QStringLiteral("需要密码")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("允许返现金")).toInt(), 0);
}

// Each check stops the save with its message, focus and nothing written.
TEST_F(CardTypeTest, AddChecksRefuseInTheirOrder)
{
    // One refusal: a label for the trace, how to fill the window, the single message expected, and
    // the widget that must hold focus afterwards.
    struct Case {
        const char *why;
        std::function<void(Tleibie *)> fill;
        QString message;
        std::function<QWidget *(Tleibie *)> focus;
    };
    // Builds a filler for a named points type with the given ratio and band texts. Any text may be
    // empty, to hit one check.
    auto points = [](const QString &ratio, const QString &low, const QString &high) {
        return [=](Tleibie *w) {
            setName(w, QStringLiteral("金卡"));
            w->CheckBox1->setChecked(true);
            w->Edit2->setText(ratio);
            w->Edit3->setText(low);
            w->Edit4->setText(high);
        };
    };
    // Builds a filler for a named discount type, with the factor text typed into the editable
    // combo box.
    auto discount = [](const QString &factor) {
        return [=](Tleibie *w) {
            setName(w, QStringLiteral("折扣卡"));
            w->CheckBox2->setChecked(true);
            w->ComboBox1->setEditText(factor);
        };
    };
    const QString range = QStringLiteral("折扣率填写错误，请填写大于0、小于或等于1的数字！");
    // Listed in the order the window checks, so each case passes every earlier check: "no
    // function" has a name, and the band cases have a valid ratio. Both band cases focus Edit3,
    // whichever bound is empty. A factor of 0, 1.2 or -0.5 gets the same message, so the accepted
    // range is above 0 up to and including 1.
    const std::vector<Case> cases = {
        {"empty name", [](Tleibie *w) { w->CheckBox1->setChecked(true); }, QStringLiteral("会员卡类别名称不能为空！"),
         [](Tleibie *w) { return w->Edit1; }},
        {"no function", [](Tleibie *w) { setName(w, QStringLiteral("金卡")); },
         QStringLiteral("至少要选择一种会员卡功能，请根据自己的实际需求选择会员卡的功能！"),
         [](Tleibie *w) { return w->CheckBox1; }},
        {"no ratio", points(QString(), QStringLiteral("1"), QStringLiteral("2")),
         QStringLiteral("请填写本类会员卡消费多少元积1分！"), [](Tleibie *w) { return w->Edit2; }},
        {"ratio 0", points(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")),
         QStringLiteral("请不要填写消费0元积1分！"), [](Tleibie *w) { return w->Edit2; }},
        {"no lower bound", points(QStringLiteral("10"), QString(), QStringLiteral("2")),
         QStringLiteral("请填写本类会员卡积分区间！"), [](Tleibie *w) { return w->Edit3; }},
        {"no upper bound", points(QStringLiteral("10"), QStringLiteral("1"), QString()),
         QStringLiteral("请填写本类会员卡积分区间！"), [](Tleibie *w) { return w->Edit3; }},
        {"no factor", discount(QString()), QStringLiteral("请填写本类会员卡的折扣率！"),
         [](Tleibie *w) { return w->ComboBox1; }},
        {"factor 0", discount(QStringLiteral("0")), range, [](Tleibie *w) { return w->ComboBox1; }},
        {"factor 1.2", discount(QStringLiteral("1.2")), range, [](Tleibie *w) { return w->ComboBox1; }},
        {"factor -0.5", discount(QStringLiteral("-0.5")), range, [](Tleibie *w) { return w->ComboBox1; }},
    };
    Tleibie *w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Only the ticks and the name are reset between cases. The number boxes and the factor
        // keep their text, and each filler sets the ones its case needs.
        w->CheckBox1->setChecked(false);
        w->CheckBox2->setChecked(false);
        w->CheckBox3->setChecked(false);
        w->Edit1->clear();
        // Cleared for each case, so the size check counts only this case's messages.
        clearMessages();
        c.fill(w);
        w->BitBtn1->click();
        // Exactly one message: a refusal must not also report success or a second error.
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(messages().back().icon, platform::Icon::Error);
        EXPECT_EQ(QApplication::focusWidget(), c.focus(w));
        // Nothing is written for any refusal, not even a partial row.
        EXPECT_EQ(typeCount(), 0);
    }
    EXPECT_TRUE(w->Edit2->text().isEmpty()) << "the box is emptied after a ratio of 0";
}

// "0.0" is not the text "0" and passes; a factor of 1 and one of 0.1 pass; a
// factor that is not a number stops with the conversion error.
TEST_F(CardTypeTest, RatioAndFactorEdges)
{
    Tleibie *w = open();
    setName(w, QStringLiteral("零点零"));
    w->CheckBox1->setChecked(true);
    w->Edit2->setText(QStringLiteral("0.0"));
    // A lower bound of 0 is accepted as well; only an empty bound is refused.
    w->Edit3->setText(QStringLiteral("0"));
    w->Edit4->setText(QStringLiteral("10"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("增加会员卡类型成功！"));

    // " 0.85 " with spaces passes too. Its type name keeps the spaces, while the stored factor
    // equals the trimmed text read as a number, 0.85.
    for (const QString &factor : {QStringLiteral("1"), QStringLiteral("0.1"), QStringLiteral(" 0.85 ")}) {
        setName(w, QStringLiteral("折扣") + factor);
        w->CheckBox2->setChecked(true);
        w->ComboBox1->setEditText(factor);
        w->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("增加会员卡类型成功！")) << factor.toStdString();
        EXPECT_EQ(stored(QStringLiteral("折扣") + factor).value(QStringLiteral("折扣率")).toDouble(),
                  factor.trimmed().toDouble());
    }

    // Cleared so that the single message below is the conversion error alone.
    clearMessages();
    setName(w, QStringLiteral("坏折扣"));
    w->CheckBox2->setChecked(true);
    w->ComboBox1->setEditText(QStringLiteral("八折"));
    w->BitBtn1->click();
    ASSERT_EQ(messages().size(), 1u);
    // The conversion error carries the application title as its caption and names the offending
    // text; the type is not stored.
    EXPECT_EQ(messages().back().caption, platform::applicationTitle());
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("八折")));
    EXPECT_TRUE(stored(QStringLiteral("坏折扣")).isEmpty());
}

// Leaving the name box with an existing name empties it and keeps the focus;
// a name typed with spaces is another name, stored as typed.
TEST_F(CardTypeTest, NameCheckOnLeavingTheBox)
{
    addType(QStringLiteral("金卡"), true, false, false, 10, 1);
    Tleibie *w = open();
    w->Edit1->setFocus();
    w->Edit1->setText(QStringLiteral("金卡"));
    // Return takes focus out of the box, which runs the check tied to leaving it.
    pressKey(w->Edit1, Qt::Key_Return);
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡类型已经存在！"));
    // The box is emptied and keeps the focus, so the operator must type another name.
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit1->hasFocus());

    clearMessages();
    w->Edit1->setText(QStringLiteral(" 金卡 "));
    // The exact check does not find the spaced name, so no message appears and Return moves on to
    // CheckBox1.
    pressKey(w->Edit1, Qt::Key_Return);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(w->CheckBox1->hasFocus());
    // Ticking stored value alone is enough to pass the function check.
    w->CheckBox3->setChecked(true);
    w->BitBtn1->click();
    EXPECT_FALSE(stored(QStringLiteral(" 金卡 ")).isEmpty());
    // Both names now exist side by side.
    EXPECT_EQ(typeCount(), 2);
}

// F2 with the focus still in the name box skips the leave check: the key of
// the table refuses the duplicate, the transaction is rolled back and the
// entries stay.
TEST_F(CardTypeTest, DuplicateThatSkipsTheCheckIsRefusedByTheKey)
{
    addType(QStringLiteral("金卡"), true, false, false, 10, 1);
    Tleibie *w = open();
    w->Edit1->setFocus();
    w->Edit1->setText(QStringLiteral("金卡"));
    w->CheckBox3->setChecked(true);
    // Focus goes back to the name box so that F2 saves without focus ever leaving it, and the
    // leave check never runs.
    w->Edit1->setFocus();
    pressKey(w->Edit1, Qt::Key_F2);
    ASSERT_EQ(messages().size(), 1u);
    // Here the database's own error reaches the operator: a message with no icon whose text names
    // the UNIQUE constraint.
    EXPECT_EQ(messages().back().icon, platform::Icon::None) << "the error's own text in a plain message";
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("UNIQUE"))) << lastMessage().toStdString();
    // The entries stay for correction, and the count stays at the one seeded row.
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("金卡"));
    EXPECT_TRUE(w->CheckBox3->isChecked());
    EXPECT_EQ(typeCount(), 1);
    // The refused insert leaves no transaction open on the shared connection.
    EXPECT_FALSE(DM1->ADOConnection1->inTransaction());
}

TEST_F(CardTypeTest, EnterMovesOnlyIntoEnabledGroupsAndNumberBoxesFilterKeys)
{
    Tleibie *w = open();
    w->CheckBox1->setChecked(true);
    w->Edit4->setFocus();
    // With only points ticked, Return in the upper-bound box has nowhere to go, because the
    // discount group is disabled.
    pressKey(w->Edit4, Qt::Key_Return);
    EXPECT_TRUE(w->Edit4->hasFocus()) << "the discount group is disabled";
    w->CheckBox2->setChecked(true);
    pressKey(w->Edit4, Qt::Key_Return);
    // Once discount is ticked, Return moves into the factor box.
    EXPECT_TRUE(w->ComboBox1->hasFocus());
    w->CheckBox3->setChecked(true);
    pressKey(w->ComboBox1, Qt::Key_Return);
    // With stored value ticked, Return from the factor box reaches the first radio button.
    EXPECT_TRUE(w->RzRadioGroup1->button(0)->hasFocus());
    w->RzRadioGroup1->button(1)->click();
    // Choosing an option in the radio group moves focus on to CheckBox4.
    EXPECT_TRUE(w->CheckBox4->hasFocus());
    pressKey(w->CheckBox4, Qt::Key_Return);
    // Return on CheckBox4 and then on CheckBox5 walks to the save button without pressing it.
    pressKey(w->CheckBox5, Qt::Key_Return);
    EXPECT_TRUE(w->BitBtn1->hasFocus());
    EXPECT_TRUE(messages().empty()) << "Enter on the last tick does not save";

    w->Edit2->clear();
    w->Edit2->setFocus();
    // Letters, the minus sign and the space are dropped; digits and one dot are kept.
    typeText(w->Edit2, QStringLiteral("1a2.5- "));
    for (const QString &wide : {QStringLiteral("中"), QStringLiteral("．")}) {
        // These characters have no Qt key code, so the events carry only their text. Both are
        // refused, which leaves "12.5".
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, wide);
        QApplication::sendEvent(w->Edit2, &press);
    }
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("12.5"));
    // Backspace is let through, so editing keys are not filtered with the rest.
    pressKey(w->Edit2, Qt::Key_Backspace);
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("12."));

    // Unticking empties and disables.
    w->CheckBox1->click();
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    EXPECT_FALSE(w->RzGroupBox2->isEnabled());
    // Index 4 moves the factor off its start value, so the next check can show that unticking
    // discount puts it back to "1".
    w->ComboBox1->setCurrentIndex(4);
    w->CheckBox2->click();
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("1"));
    w->CheckBox3->click();
    // Unticking stored value returns the radio group to its first option.
    EXPECT_EQ(w->RzRadioGroup1->itemIndex(), 0);
}

// The dialog is filled from the selected row, also after a sort; unticking
// "打折" stores 0; a renamed type keeps its row and the members keep the old name.
TEST_F(CardTypeTest, EditDialogChangesTheSelectedTypeAfterASort)
{
    addType(QStringLiteral("金卡"), true, true, false, 10, 0.8);
    addType(QStringLiteral("银卡"), true, false, true, 20, 1);
    // The member refers to the type by name, which lets the test check what a rename does to it.
    build::Member(u"001"_s).type(u"金卡"_s).add();
    Tleibie *w = open();
    // Descending by name puts 银卡 first and 金卡 in row 1. The assertion below confirms the selection
    // follows the sorted row, not the stored order.
    w->DBGridEh1->sortByTitle(0, Qt::DescendingOrder);
    w->DBGridEh1->setCurrentRow(1);
    ASSERT_EQ(w->DBGridEh1->currentText(QStringLiteral("卡类别")), QStringLiteral("金卡"));

    // Registered before the SpeedButton1 click, since the dialog runs modally and the test resumes
    // only after it closes.
    onModal([this](QDialog *dlg) {
        auto *d = qobject_cast<Txiugaikaleibie *>(dlg);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改会员卡类型信息"));
        EXPECT_EQ(d->OldTypeName, QStringLiteral("金卡"));
        EXPECT_EQ(d->Edit2->text(), QStringLiteral("10")) << "ticks set before texts";
        EXPECT_EQ(d->Edit5->text(), QStringLiteral("0.8"));
        // The dialog's groups follow the row's flags: 金卡 has points and discount but not stored
        // value.
        EXPECT_TRUE(d->RzGroupBox3->isEnabled());
        EXPECT_FALSE(d->RzGroupBox4->isEnabled());
        EXPECT_EQ(d->RzRadioGroup1->itemIndex(), 0);
        EXPECT_FALSE(d->CheckBox5->isChecked());
        d->Edit1->setText(QStringLiteral("黄金卡"));
        // Unticking discount in the dialog empties the factor box at once.
        d->CheckBox2->click();
        EXPECT_TRUE(d->Edit5->text().isEmpty());
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("修改会员卡类型信息成功！"));
        // The dialog's result is handed back to the harness as the modal's return value.
        return d->result();
    });
    w->SpeedButton1->click();
    // The rename updates the existing row in place: the old name is gone and the ratio is kept.
    EXPECT_TRUE(stored(QStringLiteral("金卡")).isEmpty());
    const QVariantMap row = stored(QStringLiteral("黄金卡"));
    EXPECT_EQ(row.value(QStringLiteral("打折")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("折扣率")).toDouble(), 0) << "the dialog stores 0 without discount";
    EXPECT_EQ(row.value(QStringLiteral("积分比例")).toDouble(), 10);
    // The member row still holds the old name; the rename is not carried into 会员卡信息.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员卡类别 FROM 会员卡信息")).toString(), QStringLiteral("金卡"));
    // The grid has been reloaded, so it lists the new name.
    QStringList listed;
    for (int r = 0; r < w->DBGridEh1->model()->rowCount(); ++r)
        listed << w->DBGridEh1->model()->index(r, 0).data().toString();
    EXPECT_TRUE(listed.contains(QStringLiteral("黄金卡")));
    EXPECT_EQ(typeCount(), 2);
}

// In the dialog the type's own name passes the check, another type's does
// not; a ratio of 0 is refused with the text kept; 0.05 is a valid factor; a
// ratio that is not a number is refused inside the transaction.
TEST_F(CardTypeTest, EditDialogChecks)
{
    addType(QStringLiteral("金卡"), true, true, false, 10, 0.8);
    addType(QStringLiteral("银卡"), true, false, false, 20, 1);
    Tleibie *w = open();
    onModal([this](QDialog *dlg) {
        auto *d = qobject_cast<Txiugaikaleibie *>(dlg);
        // The dialog is made active so that moving focus from Edit1 to Edit2 really leaves the
        // name box and runs its check.
        QApplication::setActiveWindow(d);
        d->Edit1->setFocus();
        // The name the dialog was opened with passes, because it belongs to this type's own row.
        d->Edit1->setText(d->OldTypeName);
        d->Edit2->setFocus();
        EXPECT_TRUE(messages().empty()) << "its own name passes";
        d->Edit1->setFocus();
        // Which type is selected depends on the grid's starting row, so the test picks the other
        // type's name either way.
        d->Edit1->setText(d->OldTypeName == QStringLiteral("金卡") ? QStringLiteral("银卡") : QStringLiteral("金卡"));
        d->Edit2->setFocus();
        EXPECT_EQ(lastMessage(), QStringLiteral("此卡类型已经存在！"));
        EXPECT_TRUE(d->Edit1->text().isEmpty());
        EXPECT_TRUE(d->Edit1->hasFocus());
        // The dialog's own name is put back so the later saves reach the number checks.
        d->Edit1->setText(d->OldTypeName);

        d->CheckBox2->setChecked(true);
        // A ratio of 0 is refused with this message; unlike the window, the dialog keeps the text.
        d->Edit2->setText(QStringLiteral("0"));
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("请正确填写本类会员卡消费多少元积1分！"));
        EXPECT_EQ(d->Edit2->text(), QStringLiteral("0")) << "the text stays";

        // A ratio that is not a number fails its conversion with a plain message naming the text,
        // and the dialog stays open.
        d->Edit2->setText(QStringLiteral("十"));
        d->Edit5->setText(QStringLiteral("0.05"));
        d->BitBtn1->click();
        EXPECT_EQ(messages().back().icon, platform::Icon::None);
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("十")));
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open with its entries";

        // A factor above 1 is refused with the range message, with the ratio now a valid 0.5.
        d->Edit5->setText(QStringLiteral("1.2"));
        d->Edit2->setText(QStringLiteral("0.5"));
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("折扣率填写错误，请填写大于0、小于或等于1的数字！"));
        d->Edit5->setText(QStringLiteral("0.05"));
        // F2 in the factor box saves, just as the confirm button does.
        pressKey(d->Edit5, Qt::Key_F2);
        EXPECT_EQ(lastMessage(), QStringLiteral("修改会员卡类型信息成功！"));
        return d->result();
    });
    w->SpeedButton1->click();
    // The edited row is found by its factor of 0.05, because which of the two types was edited is
    // not fixed.
    const QString edited = scalar(QStringLiteral("SELECT 卡类别 FROM 卡类别 WHERE 折扣率 = 0.05")).toString();
    EXPECT_FALSE(edited.isEmpty());
    EXPECT_EQ(stored(edited).value(QStringLiteral("积分比例")).toDouble(), 0.5);
}

// A type deleted meanwhile: the update changes nothing and says so.
TEST_F(CardTypeTest, EditOfATypeDeletedMeanwhileIsAFailure)
{
    addType(QStringLiteral("金卡"), true, false, false, 10, 1);
    Tleibie *w = open();
    onModal([this](QDialog *dlg) {
        auto *d = qobject_cast<Txiugaikaleibie *>(dlg);
        // All types are removed while the dialog is open, so the update matches no row.
        exec(QStringLiteral("DELETE FROM 卡类别"));
        d->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("此卡类型已经不存在！"));
        // No success message follows the failure.
        EXPECT_NE(lastMessage(), QStringLiteral("修改会员卡类型信息成功！"));
        // Escape closes the dialog and ends the modal, so the test can go on.
        pressKey(d->Edit1, Qt::Key_Escape);
        return d->result();
    });
    w->SpeedButton1->click();
    EXPECT_EQ(typeCount(), 0);
}

// With no rows, edit, delete and export return before any question, dialog or message.
TEST_F(CardTypeTest, EditDeleteAndExportDoNothingOnAnEmptyList)
{
    Tleibie *w = open();
    w->SpeedButton1->click();
    w->SpeedButton2->click();
    w->SpeedButton4->click();
    EXPECT_TRUE(messages().empty());
}

TEST_F(CardTypeTest, DeleteAsksAndRemovesTheSelectedType)
{
    addType(QStringLiteral("金卡"), true, false, false, 10, 1);
    addType(QStringLiteral("银卡"), true, false, false, 20, 1);
    build::Member(u"001"_s).type(u"银卡"_s).add();
    Tleibie *w = open();
    w->DBGridEh1->sortByTitle(0, Qt::DescendingOrder); // 银卡 first; 金卡 stays selected
    EXPECT_EQ(w->DBGridEh1->currentRow(), 1);
    // The mouse click on the first visible row selects 银卡 through the grid's own selection path.
    const QRect first = w->DBGridEh1->visualRect(w->DBGridEh1->model()->index(0, 0));
    QTest::mouseClick(w->DBGridEh1->viewport(), Qt::LeftButton, {}, first.center());
    // Cancel at the confirmation keeps both types; the question carries its own caption.
    answer(platform::Answer::Cancel);
    w->SpeedButton2->click();
    EXPECT_EQ(typeCount(), 2);
    EXPECT_EQ(messages().back().caption, QStringLiteral("温馨提醒"));

    answer(platform::Answer::Ok);
    w->SpeedButton2->click();
    // OK deletes the clicked type, not the one selected before the sort, and the grid drops it.
    EXPECT_EQ(lastMessage(), QStringLiteral("删除成功！"));
    EXPECT_TRUE(stored(QStringLiteral("银卡")).isEmpty());
    EXPECT_FALSE(stored(QStringLiteral("金卡")).isEmpty());
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 1);
    // The member keeps the deleted type's name; the delete is not carried into 会员卡信息.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员卡类别 FROM 会员卡信息")).toString(), QStringLiteral("银卡"));

    // Deleted meanwhile elsewhere: no success message.
    exec(QStringLiteral("DELETE FROM 卡类别"));
    answer(platform::Answer::Ok);
    w->SpeedButton2->click();
    // The delete matches no row, so the window reports the type as gone, with the application
    // title and an error icon, and still reloads the now empty grid.
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡类型已经不存在！"));
    EXPECT_EQ(messages().back().caption, platform::applicationTitle());
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0);
}

// Accepting the proposed "file1" with XLS preselected writes file1.xls.
TEST_F(CardTypeTest, ExportProposesFile1AsXls)
{
    addType(QStringLiteral("金卡"), true, false, false, 10, 1);
    Tleibie *w = open();
    // The request is checked, then its file name is pointed at the test folder; returning true
    // accepts, as if the operator pressed save.
    onFileDialog([this](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.objectName, QStringLiteral("SaveDialog1"));
        EXPECT_EQ(r.fileName, QStringLiteral("file1"));
        // The filter is a list of label and pattern pairs, so index 5, counting from 1, is the
        // fifth pair, XLS.
        EXPECT_EQ(r.filterIndex, 5);
        EXPECT_EQ(r.filter, QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS"));
        r.fileName = folder() + r.fileName;
        return true;
    });
    w->SpeedButton4->click();
    // The window adds the lower-case extension of the chosen filter to the bare name.
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("file1.xls")));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("导出数据成功！")});
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示"));
}

TEST_F(CardTypeTest, EscClosesTheWindowAndTheMenuFindsItAgain)
{
    build::CardType(QStringLiteral("金卡")).add();
    Tleibie *w = open();
    // Triggering the menu again while the window is open does not create a second one.
    MAIN->N10->trigger();
    EXPECT_EQ(MAIN->findChildren<Tleibie *>().size(), 1);
    // The name check belongs to leaving the box, not to closing the window.
    w->Edit1->setFocus();
    w->Edit1->setText(QStringLiteral("金卡"));
    // Escape closes the window even with a duplicate name in the box, and no duplicate message
    // appears.
    pressKey(w->Edit1, Qt::Key_Escape);
    // Closing deletes the window later, so deferred deletions are run before checking that it is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MAIN->findChild<Tleibie *>(), nullptr);
    EXPECT_TRUE(messages().empty()) << messageTexts().join(u'|').toStdString();
}
