/*
 * Tests a member finder with four search boxes that fills DM1->ADOQuery7 with matching members and
 * shows a pick box. SetUp seeds three members and builds the finder with two callbacks: one counts
 * resets and one collects the card numbers handed on a pick. Each test types into a box, starts
 * the search with Return or a button, and reads the card numbers back from the query.
 */
#include "data/dm1frm.h"
#include "members/memberfinder.h"
#include "platform/dbgrideh.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

using namespace Qt::StringLiterals;

class MemberFinderTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        build::Member(u"1001"_s).name(u"张小明"_s).col(u"地址"_s, u"东大街1号"_s).col(u"固定电话"_s, u"0571-1111"_s)
            .mobile(u"13900000001"_s).add();
        build::Member(u"1002"_s).name(u"李明"_s).col(u"地址"_s, u"西路100%店"_s).col(u"固定电话"_s, u"0571-2222"_s)
            .mobile(u"13900000002"_s).add();
        // Member 1003 has an empty landline but no address or mobile, so the empty-box cases can
        // tell empty texts apart from missing ones.
        build::Member(u"1003"_s).name(u"O'Neil"_s).col(u"固定电话"_s, u""_s).add();
        // The first callback runs once per search, which the resets count checks. The second
        // records the card number handed back on a double-click in the grid.
        finder = new MemberFinder(&form, DM1->ADOQuery7, QStringLiteral("GroupBox2"), QString(),
                                  QStringLiteral("模糊查找"),
                                  {[this] { ++resets; }, [this](const QString &card) { picked << card; }});
        form.show();
    }
    QStringList cards()
    {
        QStringList out;
        // Column 0 of the pick query holds the card number. Sorting makes the comparison
        // independent of the order the query returns.
        for (int r = 0; r < DM1->ADOQuery7->rowCount(); ++r)
            out << DM1->ADOQuery7->valueAt(r, 0).toString();
        out.sort();
        return out;
    }
    QWidget form;
    MemberFinder *finder = nullptr;
    int resets = 0;
    QStringList picked;
};

TEST_F(MemberFinderTest, EachBoxSearchesItsFieldAndEmptiesTheOthers)
{
    const struct {
        int row;
        QString text;
        QStringList cards;
    } cases[] = {
        {0, QStringLiteral("明"), {QStringLiteral("1001"), QStringLiteral("1002")}},
        {1, QStringLiteral("大街"), {QStringLiteral("1001")}},
        {2, QStringLiteral("2222"), {QStringLiteral("1002")}},
        {3, QStringLiteral("0001"), {QStringLiteral("1001")}},
        // An empty box lists every member whose field holds a text, even an empty one.
        {2, QString(), {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}},
        {3, QString(), {QStringLiteral("1001"), QStringLiteral("1002")}},
        // Quotes are plain text; "%" and "_" act as wildcards.
        {0, QStringLiteral("O'N"), {QStringLiteral("1003")}},
        {1, QStringLiteral("街1%号"), {QStringLiteral("1001")}},
        {0, QStringLiteral("张_明"), {QStringLiteral("1001")}},
    };
    QLineEdit *edits[] = {finder->Edit2, finder->Edit3, finder->Edit4, finder->Edit5};
    for (const auto &c : cases) {
        // Every box is first filled with "x" so the test can show that a search empties the other
        // three boxes, not just leaves them as they were.
        for (QLineEdit *e : edits)
            e->setText(QStringLiteral("x"));
        edits[c.row]->setText(c.text);
        pressKey(edits[c.row], Qt::Key_Return);
        EXPECT_EQ(cards(), c.cards) << c.text.toStdString();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(edits[i]->text(), i == c.row ? c.text : QString());
        EXPECT_TRUE(finder->pickBox->isVisible());
    }
    // Each of the cases caused exactly one reset callback.
    EXPECT_EQ(resets, int(std::size(cases)));
    EXPECT_EQ(DM1->ADOQuery7->fieldNames(),
              (QStringList{QStringLiteral("卡号"), QStringLiteral("会员姓名"), QStringLiteral("移动电话")}));
}

TEST_F(MemberFinderTest, NoMatchOpensAnEmptyListAndAPickThereGivesNoNumber)
{
    finder->Edit2->setText(QStringLiteral("没有这个人"));
    finder->BitBtn5->click();
    EXPECT_TRUE(finder->pickBox->isVisible());
    EXPECT_EQ(DM1->ADOQuery7->rowCount(), 0);
    EXPECT_TRUE(messages().empty());
    // With no rows, a double-click on an invalid index still calls the pick callback, and it
    // passes an empty card number.
    emit finder->DBGridEh1->doubleClicked(QModelIndex());
    EXPECT_EQ(picked, QStringList{QString()});
}

TEST_F(MemberFinderTest, PickHandsTheSelectedCardToTheWindowAndHideHides)
{
    finder->Edit2->setText(QStringLiteral("李"));
    finder->BitBtn5->click();
    finder->DBGridEh1->setCurrentRow(0);
    emit finder->DBGridEh1->doubleClicked(finder->DBGridEh1->currentIndex());
    EXPECT_EQ(picked, QStringList{QStringLiteral("1002")});
    finder->BitBtn3->click();
    EXPECT_FALSE(finder->pickBox->isVisible());
    // Hiding the pick box leaves the query's rows in place.
    EXPECT_EQ(DM1->ADOQuery7->rowCount(), 1) << "the rows stay in the pick query";
}
