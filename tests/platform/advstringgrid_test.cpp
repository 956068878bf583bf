/*
 * Tests platform::AdvStringGrid on its own: per-column key filtering in the cell editor, the
 * select and exit hooks, and the read-only title and number cells. GridWindow puts the grid above
 * a QLineEdit so focus has somewhere else to go. It gives the grid 4 rows and three titles and
 * makes the window active so key clicks reach the focused widget.
 */
#include "platform/advstringgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
struct GridWindow {
    QWidget window;
    platform::AdvStringGrid *grid;
    QLineEdit *other;
    GridWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new platform::AdvStringGrid;
        other = new QLineEdit;
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setRowCount(4);
        grid->setTitles({QStringLiteral("序号"), QStringLiteral("单价"), QStringLiteral("数量")});
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Types into a cell through its editor, as the operator does.
    void type(int col, int row, const QString &text)
    {
        // toLatin1 limits type() to Latin-1 text; the filter test sends 元 as a raw key event
        // instead.
        grid->setFocus();
        grid->setCurrentCellIndex(col, row);
        // The first key opens the cell editor; the rest go to it.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
};
} // namespace

TEST(AdvStringGrid, KeyFilterDropsRefusedCharactersPerColumn)
{
    GridWindow w;
    w.grid->setKeyFilter([](int col, QChar c) {
        // Digits and '.' pass in every column, and '-' passes only in column 2.
        return c.isDigit() || c == u'.' || (col == 2 && c == u'-');
    });
    w.type(1, 1, QStringLiteral("-1a2.5"));
    // The event has key 0 and only the text 元, and it goes straight to the editor. The filter
    // judges by that text, so it is dropped.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("元"));
    QApplication::sendEvent(QApplication::focusWidget(), &chinese);
    w.grid->commitEditor();
    // "-1a2.5" in column 1 loses '-' and 'a', leaving "12.5".
    EXPECT_EQ(w.grid->cell(1, 1), QStringLiteral("12.5"));
    w.type(2, 1, QStringLiteral("-2x"));
    w.grid->commitEditor();
    EXPECT_EQ(w.grid->cell(2, 1), QStringLiteral("-2"));
    // commitEditor writes the text into the cell and closes the editor.
    EXPECT_FALSE(w.grid->isEditing());
}

TEST(AdvStringGrid, SelectHookSeesTheCellBeingLeftWithItsTextCommitted)
{
    GridWindow w;
    QString seen;
    int fromRow = -1, toRow = -1;
    // The hook gets the cell being left and the new cell. Reading the grid inside it already gives
    // the typed "30", so the editor is committed before the hook runs.
    w.grid->setSelectCellHook([&](int col, int row, int, int newRow) {
        seen = w.grid->cell(col, row);
        fromRow = row;
        toRow = newRow;
    });
    w.type(1, 1, QStringLiteral("30"));
    w.grid->setCurrentCellIndex(1, 2);
    EXPECT_EQ(fromRow, 1);
    EXPECT_EQ(toRow, 2);
    EXPECT_EQ(seen, QStringLiteral("30"));
}

TEST(AdvStringGrid, ExitHookRunsWhenTheFocusLeavesTheGridNotItsEditor)
{
    GridWindow w;
    int exits = 0;
    w.grid->setExitHook([&] { ++exits; });
    w.type(1, 1, QStringLiteral("5"));
    EXPECT_TRUE(w.grid->isEditing());
    EXPECT_EQ(exits, 0) << "the cell editor is part of the grid";
    // Moving focus to the line edit fires the hook exactly once.
    w.other->setFocus();
    EXPECT_EQ(exits, 1);
}

TEST(AdvStringGrid, TitlesAndNumbersAreNotEditable)
{
    GridWindow w;
    EXPECT_EQ(w.grid->cell(1, 0), QStringLiteral("单价"));
    // One title cell and one row-number cell are checked, and neither has ItemIsEditable.
    EXPECT_FALSE(w.grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w.grid->item(1, 0)->flags() & Qt::ItemIsEditable);
}
