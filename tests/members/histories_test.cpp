/*
 * Exercises the loss history Tguashilishi, the replacement history Thuankalishi and the team view
 * Ttuandui. HistoriesTest seeds six loss reports and three replacements, then opens windows either
 * from the main menu (N40, N41) or through openers that load one card's rows under a given
 * caption. Menu windows load nothing until BitBtn2 is clicked. The tests show that windows of one
 * kind show the same query: rows loaded through one appear in the others and are still there after
 * a window is closed and opened again. The helpers read the grid as shown, click header titles and
 * read exported files back line by line.
 */
#include "data/dm1frm.h"
#include "members/guashilishifrm.h"
#include "members/huankalishifrm.h"
#include "members/tuanduifrm.h"
#include "platform/gridfind.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Every row of a grid as shown, cell by cell.

QStringList shownColumn(platform::DBGridEh *grid, int column)
{
    // row.value gives an empty string for a missing column, so a short row yields an empty cell
    // instead of failing.
    QStringList values;
    for (const QStringList &row : shownRows(grid))
        values << row.value(column);
    return values;
}

// Header text of each model column in model order, which is the order the tests compare against.
QStringList titles(platform::DBGridEh *grid)
{
    QStringList list;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        list << grid->model()->headerData(c, Qt::Horizontal).toString();
    return list;
}

// The lines of an exported text or CSV file, without its byte-order mark.
QStringList exportedLines(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the single line "<missing>", so a comparison fails with a
    // readable value instead of an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString text = QString::fromUtf8(f.readAll());
    // A leading U+FEFF is dropped so the first line compares equal to the plain title text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines end in CRLF, so the last terminator leaves one empty piece, removed below:
    // "a\r\nb\r\n" gives {a, b}.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// An MDI form's parent widget is its QMdiSubWindow; qobject_cast gives null for a form shown any
// other way.
QMdiSubWindow *frameOf(QWidget *form) { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }

void clickTitle(platform::DBGridEh *grid, int column)
{
    const QHeaderView *h = grid->horizontalHeader();
    // Clicks 5 pixels right of the section's left edge and halfway down; sectionViewportPosition
    // is in viewport coordinates, so the click lands on that column's title even if the header is
    // scrolled.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}
} // namespace

class HistoriesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Every report is made by 甲. A non-null cancelDay adds a cancellation at 10:00:00 by 乙;
        // otherwise the three cancel columns stay empty.
        auto loss = [](const QString &card, const QString &name, const QString &day, const QString &time,
                       const QVariant &cancelDay) {
            build::LossReport report(card);
            report.name(name).reported(day, time, u"甲"_s);
            if (!cancelDay.isNull())
                report.cancelled(cancelDay.toString(), u"10:00:00"_s, u"乙"_s);
            report.add();
        };
        // 8002 gets two reports, the first cancelled. The others carry a quote, a "%" name, an
        // underscore and an empty name, so exact finds can be told apart from pattern matches.
        loss(QStringLiteral("8002"), QStringLiteral("李四"), QStringLiteral("2024-01-02"), QStringLiteral("09:05:03"),
             QStringLiteral("2024-01-10"));
        loss(QStringLiteral("8002"), QStringLiteral("李四"), QStringLiteral("2024-02-01"), QStringLiteral("8:07:09"),
             QVariant());
        loss(QStringLiteral("8003"), QStringLiteral("李四四"), QStringLiteral("2024-02-03"), QStringLiteral("11:00:00"),
             QVariant());
        loss(QStringLiteral("O'Brien"), QStringLiteral("%"), QStringLiteral("2024-02-04"), QStringLiteral("12:00:00"),
             QVariant());
        loss(QStringLiteral("8_05"), QStringLiteral(""), QStringLiteral("2024-02-05"), QStringLiteral("12:00:00"),
             QVariant());
        // Five reports from the lambda plus this bare one make the six rows that show-all loads.
        build::LossReport(u"8006"_s).add(); // no name at all

        // All replacements share points 12.5, money 100, date, time and handler, so only the
        // numbers and the name tell them apart. 7001 → 7101 → 7201 is one member's chain.
        auto replaced = [](const QString &from, const QString &to, const QString &name) {
            build::Replacement(from, to).name(name).col(u"原有积分"_s, 12.5).col(u"原有金额"_s, 100)
                .col(u"日期"_s, u"2024-03-01"_s).col(u"时间"_s, u"14:30:00"_s).col(u"经手人"_s, u"甲"_s).add();
        };
        replaced(QStringLiteral("7001"), QStringLiteral("7101"), QStringLiteral("赵一"));
        replaced(QStringLiteral("7101"), QStringLiteral("7201"), QStringLiteral("赵一"));
        replaced(QStringLiteral("7002"), QStringLiteral("7102"), QStringLiteral("钱二"));
        createMain();
        QApplication::setActiveWindow(MAIN);
    }

    // findChildWindow looks the window up by caption; the menu window's caption differs from those
    // the openers are given, which is what keeps them separate windows.
    Tguashilishi *menuLossHistory()
    {
        MAIN->N40->trigger();
        return qobject_cast<Tguashilishi *>(MAIN->findChildWindow(QStringLiteral("会员卡挂失历史记录"))->widget());
    }
    Thuankalishi *menuReplacementHistory()
    {
        MAIN->N41->trigger();
        return qobject_cast<Thuankalishi *>(MAIN->findChildWindow(QStringLiteral("会员卡更换历史记录"))->widget());
    }
    // Picks the search column by its title text; Return in Edit1 then runs the query for that
    // column and value.
    void find(THistoryList *w, const QString &column, const QString &value)
    {
        w->ComboBox1->setCurrentIndex(w->ComboBox1->findText(column));
        w->Edit1->setText(value);
        pressKey(w->Edit1, Qt::Key_Return);
    }
};

TEST_F(HistoriesTest, MenuOpensEmptyHistoriesUntilShowAll)
{
    Tguashilishi *loss = menuLossHistory();
    ASSERT_NE(loss, nullptr);
    // Loss windows open at x = 100 and replacement windows at x = 150, both at the top.
    EXPECT_EQ(frameOf(loss)->pos(), QPoint(100, 0));
    EXPECT_EQ(loss->GroupBox2->title(), QStringLiteral("全部挂失历史记录"));
    EXPECT_EQ(titles(loss->DBGridEh1),
              (QStringList{QStringLiteral("卡号"), QStringLiteral("会员姓名"), QStringLiteral("挂失日期"),
                           QStringLiteral("挂失时间"), QStringLiteral("挂失经手人"), QStringLiteral("取消挂失日期"),
                           QStringLiteral("取消挂失时间"), QStringLiteral("取消挂失经手人")}));
    EXPECT_EQ(loss->ComboBox1->count(), 2);
    EXPECT_EQ(loss->ComboBox1->currentText(), QStringLiteral("卡号"));
    EXPECT_TRUE(shownRows(loss->DBGridEh1).isEmpty()) << "the menu loads nothing";
    loss->BitBtn2->click();
    // Six rows: the five lambda reports and the one for 8006.
    EXPECT_EQ(shownRows(loss->DBGridEh1).size(), 6);

    Thuankalishi *replacement = menuReplacementHistory();
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(frameOf(replacement)->pos(), QPoint(150, 0));
    EXPECT_EQ(replacement->GroupBox2->title(), QStringLiteral("全部会员卡更换历史记录"));
    // Three search columns in the replacement window against two in the loss window.
    EXPECT_EQ(replacement->ComboBox1->count(), 3);
    EXPECT_TRUE(shownRows(replacement->DBGridEh1).isEmpty());
    replacement->BitBtn2->click();
    const auto rows = shownRows(replacement->DBGridEh1);
    ASSERT_EQ(rows.size(), 3);
    // Points and money show as 12.5 and 100, without padding zeros.
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("7001"), QStringLiteral("7101"), QStringLiteral("赵一"),
                                    QStringLiteral("12.5"), QStringLiteral("100"), QStringLiteral("2024-03-01"),
                                    QStringLiteral("14:30:00"), QStringLiteral("甲")}));

    // Close and minimise, no maximise.
    const Qt::WindowFlags flags = frameOf(loss)->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // The query outlives the window: opened again, it shows the rows last loaded.
    replacement->BitBtn1->click();
    // BitBtn1 closes the window, and the deferred delete has to be processed before
    // findChildWindow can report it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("会员卡更换历史记录")), nullptr);
    // The new window comes from the menu, which loads nothing, yet it shows three rows: the rows
    // last loaded into the query.
    EXPECT_EQ(shownRows(menuReplacementHistory()->DBGridEh1).size(), 3);
}

TEST_F(HistoriesTest, OpenersLoadOneCardAndCaptionTheirWindow)
{
    Tguashilishi *menu = menuLossHistory();
    // Same form type but a different caption than the menu window, so a second window is created.
    Tguashilishi *card = openLossHistoryOfCard(QStringLiteral("8002"), QStringLiteral("挂失记录"));
    ASSERT_NE(card, menu) << "another caption is another window";
    EXPECT_EQ(card->windowTitle(), QStringLiteral("挂失记录"));
    const auto rows = shownRows(card->DBGridEh1);
    // 8002 has two reports; the second is the one never cancelled.
    ASSERT_EQ(rows.size(), 2);
    // Times as hh:mm:ss; the open report has empty cancel columns.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("8002"), QStringLiteral("李四"), QStringLiteral("2024-02-01"),
                                    QStringLiteral("08:07:09"), QStringLiteral("甲"), QString(), QString(), QString()}));
    // Row 0's cancel time, column 6, is the 10:00:00 the lambda writes for a cancellation.
    EXPECT_EQ(rows[0][6], QStringLiteral("10:00:00"));
    // Both windows show the one shared query.
    EXPECT_EQ(shownRows(menu->DBGridEh1), rows);

    // The same caption again brings that window forward with the new rows.
    EXPECT_EQ(openLossHistoryOfCard(QStringLiteral("8003"), QStringLiteral("挂失记录")), card);
    // Loading 8003 replaces 8002's rows, so one card shows.
    EXPECT_EQ(shownColumn(card->DBGridEh1, 0), QStringList{QStringLiteral("8003")});
    EXPECT_EQ(MAIN->mdiArea()->activeSubWindow(), frameOf(card));
    Tguashilishi *pick = openLossHistoryOfCard(QStringLiteral("8002"), QStringLiteral("挂失历史记录"));
    // Three sub-windows: the menu one, 挂失记录 and this new 挂失历史记录, whose load of 8002 gives two rows
    // again.
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(shownRows(pick->DBGridEh1).size(), 2);

    // The opener loads the replacement whose old number is 7101, so its new number in column 1 is
    // 7201, the chain's second step.
    Thuankalishi *retired = openReplacementHistoryOfCard(QStringLiteral("7101"));
    EXPECT_EQ(retired->windowTitle(), QStringLiteral("换卡历史记录"));
    EXPECT_EQ(shownColumn(retired->DBGridEh1, 1), QStringList{QStringLiteral("7201")});
    // An unknown number loads an empty grid, with no failure.
    EXPECT_TRUE(shownRows(openReplacementHistoryOfCard(QStringLiteral("9999"))->DBGridEh1).isEmpty());

    // The replacement window's F3 shows every replacement in the menu's window.
    Thuankalishi *menuReplacement = menuReplacementHistory();
    // openAllReplacements returns the menu's window, and the retired card's window shows all three
    // rows too.
    EXPECT_EQ(openAllReplacements(), menuReplacement);
    EXPECT_EQ(shownRows(menuReplacement->DBGridEh1).size(), 3);
    EXPECT_EQ(shownRows(retired->DBGridEh1).size(), 3);
}

TEST_F(HistoriesTest, QuickFindMatchesTheChosenColumnExactly)
{
    Tguashilishi *loss = menuLossHistory();
    struct Case {
        QString column, value;
        QStringList cards;
    };
    // Each case gives a column, a value and the cards expected, in shown order. Wildcards, quotes
    // and a trailing blank must match only values literally equal to the text, and "李" alone finds
    // nothing.
    const Case cases[] = {
        {QStringLiteral("会员姓名"), QStringLiteral("李四"), {QStringLiteral("8002"), QStringLiteral("8002")}},
        {QStringLiteral("会员姓名"), QStringLiteral("李"), {}},
        {QStringLiteral("卡号"), QStringLiteral("O'Brien"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("会员姓名"), QStringLiteral("%"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("卡号"), QStringLiteral("8_0%"), {}},
        {QStringLiteral("卡号"), QStringLiteral("8_05"), {QStringLiteral("8_05")}},
        {QStringLiteral("卡号"), QStringLiteral("8002' OR '1'='1"), {}},
        // The empty text, not a missing name.
        {QStringLiteral("会员姓名"), QString(), {QStringLiteral("8_05")}},
        {QStringLiteral("卡号"), QStringLiteral("8002 "), {}},
    };
    for (const Case &c : cases) {
        find(loss, c.column, c.value);
        EXPECT_EQ(shownColumn(loss->DBGridEh1, 0), c.cards) << c.column.toStdString() << " = " << c.value.toStdString();
    }
    // BitBtn2 brings back all six rows after the narrowed finds.
    loss->BitBtn2->click();
    EXPECT_EQ(shownRows(loss->DBGridEh1).size(), 6);

    Thuankalishi *replacement = menuReplacementHistory();
    find(replacement, QStringLiteral("新卡号"), QStringLiteral("7101"));
    EXPECT_EQ(shownColumn(replacement->DBGridEh1, 0), QStringList{QStringLiteral("7001")});
    find(replacement, QStringLiteral("会员姓名"), QStringLiteral("赵一"));
    EXPECT_EQ(shownRows(replacement->DBGridEh1).size(), 2);
    replacement->ComboBox1->setCurrentIndex(replacement->ComboBox1->findText(QStringLiteral("旧卡号")));
    replacement->Edit1->setText(QStringLiteral("7002"));
    // BitBtn3 runs the same find that Return in Edit1 runs.
    replacement->BitBtn3->click();
    EXPECT_EQ(shownColumn(replacement->DBGridEh1, 2), QStringList{QStringLiteral("钱二")});
    // No find, including those with no match, shows a message.
    EXPECT_TRUE(messages().empty());
}

TEST_F(HistoriesTest, ExportsWriteEveryRowUnderTheirOwnNamesAndMessages)
{
    Tguashilishi *loss = menuLossHistory();
    // An empty history still asks for a file and writes the titles alone.
    onFileDialog([this](platform::FileDialogRequest &r) {
        // The request carries the dialog's object name and a default name equal to the window
        // caption, with filter index 5 preselected. The test points it at its folder and picks
        // index 2, whose file is written with the .csv suffix.
        EXPECT_EQ(r.objectName, QStringLiteral("SaveDialog1"));
        EXPECT_EQ(r.fileName, QStringLiteral("会员卡挂失历史记录"));
        EXPECT_EQ(r.filterIndex, 5) << "XLS preselected";
        r.fileName = folder() + QStringLiteral("empty");
        r.filterIndex = 2;
        return true;
    });
    loss->BitBtn6->click();
    EXPECT_EQ(exportedLines(folder() + QStringLiteral("empty.csv")),
              QStringList{QStringLiteral("卡号,会员姓名,挂失日期,挂失时间,挂失经手人,取消挂失日期,取消挂失时间,取消挂失经手人")});
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("倒出数据成功！"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("提示！"));
    EXPECT_EQ(messages()[0].icon, platform::Icon::Information);

    // Every row of the query, whichever is selected, as the grid shows it.
    find(loss, QStringLiteral("卡号"), QStringLiteral("8002"));
    loss->DBGridEh1->setCurrentRow(1);
    // The dialog opens on index 2, the entry chosen in the previous export.
    onFileDialog([this](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.filterIndex, 2) << "the entry chosen last stays";
        r.fileName = folder() + QStringLiteral("lost");
        return true;
    });
    loss->BitBtn6->click();
    // mid(1) skips the title line. The open report ends in three empty fields.
    EXPECT_EQ(exportedLines(folder() + QStringLiteral("lost.csv")).mid(1),
              (QStringList{QStringLiteral("8002,李四,2024-01-02,09:05:03,甲,2024-01-10,10:00:00,乙"),
                           QStringLiteral("8002,李四,2024-02-01,08:07:09,甲,,,")}));

    Thuankalishi *replacement = menuReplacementHistory();
    // The replacement export proposes its own default name. Returning false cancels the dialog: no
    // file is written and no message is added.
    onFileDialog([](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.fileName, QStringLiteral("会员卡换卡历史记录"));
        return false;
    });
    replacement->BitBtn6->click();
    EXPECT_EQ(messages().size(), 2u) << "a cancelled dialog is silent";
    replacement->BitBtn2->click();
    // chooseFile answers the next dialog with this path and filter index 1, which writes
    // tab-separated lines.
    chooseFile(folder() + QStringLiteral("replaced.txt"), 1);
    replacement->BitBtn6->click();
    const QStringList lines = exportedLines(folder() + QStringLiteral("replaced.txt"));
    // A title line and three data rows; the last is 7002's.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], QStringLiteral("7002\t7102\t钱二\t12.5\t100\t2024-03-01\t14:30:00\t甲"));
    EXPECT_EQ(lastMessage(), QStringLiteral("倒出数据成功！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示！"));
}

TEST_F(HistoriesTest, FindDialogSelectsTheNextMatchingRow)
{
    Tguashilishi *loss = menuLossHistory();
    loss->BitBtn2->click();
    // The script runs while the find dialog is modal; Ctrl+F on the grid opens it.
    onModal([this, loss](QDialog *d) {
        auto *f = qobject_cast<platform::GridFindDialog *>(d);
        EXPECT_NE(f, nullptr);
        f->Edit1->setText(QStringLiteral("李四"));
        f->ComboBox1->setCurrentIndex(1); // every column
        f->ComboBox2->setCurrentIndex(1); // the whole cell
        f->BitBtn1->click();
        // Whole-cell matching from row 0 finds row 1, the other 李四 report.
        EXPECT_EQ(loss->DBGridEh1->currentRow(), 1) << "below the selected row";
        f->BitBtn1->click();
        // The next search from row 1 finds nothing, because 李四四 is not a whole-cell match, and the
        // selection stays on row 1.
        EXPECT_EQ(lastMessage(), QStringLiteral("没有找到“李四”。"));
        EXPECT_EQ(loss->DBGridEh1->currentRow(), 1);
        f->ComboBox2->setCurrentIndex(0); // any part
        f->BitBtn1->click();
        EXPECT_EQ(loss->DBGridEh1->currentText(QStringLiteral("会员姓名")), QStringLiteral("李四四"));
        f->BitBtn2->click();
        return d->result();
    });
    pressKey(loss->DBGridEh1, Qt::Key_F, Qt::ControlModifier);
    // No modal is left pending: the script consumed the find dialog.
    EXPECT_EQ(pendingModals(), 0);
}

// Title clicks sort by several columns at once: the title clicked last
// decides, the one clicked before orders what it leaves tied (a name, then
// the day all three share: the names still in order), and every sorted title
// shows its direction and place.
TEST_F(HistoriesTest, TitleClicksSortBySeveralColumnsTheLastClickedFirst)
{
    Thuankalishi *w = menuReplacementHistory();
    w->BitBtn2->click();
    platform::DBGridEh *grid = w->DBGridEh1;
    // Column indexes in the replacement grid: 2 holds the name and 5 the date, as the two
    // assertions check.
    const int name = 2, day = 5;
    ASSERT_EQ(titles(grid).value(name), QStringLiteral("会员姓名"));
    ASSERT_EQ(titles(grid).value(day), QStringLiteral("日期"));
    clickTitle(grid, name);
    // The first click sorts ascending and the second descending, so 钱二's row comes before both 赵一
    // rows.
    clickTitle(grid, name);
    EXPECT_EQ(shownColumn(grid, 0), (QStringList{u"7002"_s, u"7001"_s, u"7101"_s}));
    clickTitle(grid, day);
    EXPECT_EQ(shownColumn(grid, 0), (QStringList{u"7002"_s, u"7001"_s, u"7101"_s})) << "the names still descend";
    // The deciding column heads the key list; the earlier key moves to second place and keeps its
    // direction.
    EXPECT_EQ(grid->sortedColumns(), (platform::SortKeys{{day, Qt::AscendingOrder}, {name, Qt::DescendingOrder}}));
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), day);
    // The deciding title again turns round; the names stay second.
    clickTitle(grid, day);
    EXPECT_EQ(grid->sortedColumns(), (platform::SortKeys{{day, Qt::DescendingOrder}, {name, Qt::DescendingOrder}}));
    EXPECT_EQ(shownColumn(grid, 0), (QStringList{u"7002"_s, u"7001"_s, u"7101"_s}));
    clickTitle(grid, name);
    // Clicking the name again makes it the deciding key, starting ascending, while the day keeps
    // its descending direction in second place.
    EXPECT_EQ(shownColumn(grid, 0), (QStringList{u"7001"_s, u"7101"_s, u"7002"_s}));
    EXPECT_EQ(grid->sortedColumns(), (platform::SortKeys{{name, Qt::AscendingOrder}, {day, Qt::DescendingOrder}}));
}

class TeamViewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Introducer 6001, named 周六, brings three members named 成员 plus their number; 6002 brings
        // one.
        for (const QString &member : {u"6101"_s, u"6102"_s, u"6103"_s})
            build::Team(u"6001"_s, member).names(u"周六"_s, u"成员"_s + member).add();
        build::Team(u"6002"_s, u"6201"_s).names(u"吴七"_s, u"郑八"_s).add();
        createMain();
        QApplication::setActiveWindow(MAIN);
    }
    // Return in Edit1 runs the lookup for that introducer number.
    void view(Ttuandui *w, const QString &card)
    {
        w->Edit1->setText(card);
        pressKey(w->Edit1, Qt::Key_Return);
    }
};

TEST_F(TeamViewTest, ListsTheMembersAnIntroducerBroughtWithTheirNumber)
{
    // Rows left in the query by an earlier view do not show in a new window.
    DM1->ADOQuery20->setSql(QStringLiteral("SELECT * FROM 团队"));
    // The query is opened here over every team row before the window exists.
    DM1->ADOQuery20->open();
    Ttuandui *w = openTeamView();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("查看该会员介绍的全部会员信息"));
    EXPECT_EQ(frameOf(w)->pos(), QPoint(300, 0));
    EXPECT_FALSE(frameOf(w)->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frameOf(w)->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(shownRows(w->DBGridEh1).isEmpty());
    // A second open returns the same window.
    EXPECT_EQ(openTeamView(), w);

    view(w, QStringLiteral("6001"));
    EXPECT_EQ(w->Label3->text(), QStringLiteral("周六"));
    EXPECT_EQ(shownColumn(w->DBGridEh1, 0),
              (QStringList{QStringLiteral("6101"), QStringLiteral("6102"), QStringLiteral("6103")}));
    EXPECT_EQ(w->DBGridEh1->footerText(0), QStringLiteral("合计人数"));
    // The footer counts the rows shown: 3 for 6001.
    EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("3"));

    // A member who introduced nobody, a quoted text and a lone "%" each give no rows, an empty
    // name label and a count of 0.
    for (const QString &nobody : {QStringLiteral("6101"), QStringLiteral("6001' OR '1'='1"), QStringLiteral("%")}) {
        view(w, nobody);
        EXPECT_TRUE(shownRows(w->DBGridEh1).isEmpty()) << nobody.toStdString();
        EXPECT_TRUE(w->Label3->text().isEmpty());
        EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("0"));
    }

    // With Edit1 emptied and the focus on BitBtn3, the click shows an error and puts the focus
    // back in Edit1.
    w->BitBtn3->setFocus();
    w->Edit1->clear();
    w->BitBtn3->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("请填写介绍人卡号！"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
    EXPECT_TRUE(w->Edit1->hasFocus());
}

TEST_F(TeamViewTest, ExportDoesNothingWithoutRows)
{
    Ttuandui *w = openTeamView();
    w->BitBtn1->click(); // closed query: no dialog (an unexpected one fails the test)
    view(w, QStringLiteral("6101"));
    // 6101 introduced nobody, so the query is open but empty, and again no dialog comes up.
    w->BitBtn1->click();
    EXPECT_TRUE(messages().empty());

    view(w, QStringLiteral("6001"));
    // The default file name here is file1, not the window caption.
    onFileDialog([this](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.fileName, QStringLiteral("file1"));
        r.fileName = folder() + QStringLiteral("file1");
        r.filterIndex = 2;
        return true;
    });
    w->BitBtn1->click();
    // The footer row is written as a last line after the members.
    EXPECT_EQ(exportedLines(folder() + QStringLiteral("file1.csv")),
              (QStringList{QStringLiteral("团队成员卡号,团队成员姓名"), QStringLiteral("6101,成员6101"),
                           QStringLiteral("6102,成员6102"), QStringLiteral("6103,成员6103"),
                           QStringLiteral("合计人数,3")}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("导出数据成功！"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("提示"));
}
