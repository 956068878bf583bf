/*
 * Searches a data grid's rows for a cell text and runs the find dialog that steps to each next
 * match. findGridRow turns the options into a list of model columns and a cell test, and hands
 * both to the grid's findRow from a start row. The dialog reads its controls into GridFindOptions,
 * searches from the row after the current one, then selects the hit or shows a not-found message.
 * enableFindDialog opens the dialog modally when the grid gets the Find key sequence.
 */
#include "platform/gridfind.h"

#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {
// Tests one shown cell text. For example, the cell "Zhang San" and the text "zhang" without case
// sensitivity match AnyPart and Beginning, but not Whole.
bool cellMatches(const QString &cell, const GridFindOptions &o)
{
    const Qt::CaseSensitivity cs = o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (o.match) {
    case GridFindOptions::Match::Whole: return cell.compare(o.text, cs) == 0;
    case GridFindOptions::Match::Beginning: return cell.startsWith(o.text, cs);
    case GridFindOptions::Match::AnyPart: break;
    }
    return cell.contains(o.text, cs);
}
} // namespace

int findGridRow(DBGridEh *grid, int column, const GridFindOptions &options, int fromRow)
{
    const int columns = grid->model()->columnCount();
    if (columns == 0)
        return -1;
    // An out-of-range column is pulled into range. With 5 columns, -1 becomes 0 and 9 becomes 4,
    // so a current-column search always names a real column.
    column = std::clamp(column, 0, columns - 1);
    QList<int> searched;
    for (int c = options.allColumns ? 0 : column; c < (options.allColumns ? columns : column + 1); ++c)
        searched << c;
    // The grid's data set looks for the row itself, in the shown order, so a
    // search through years of rows reads none of them into the grid.
    return grid->findRow(std::max(0, fromRow), searched,
                         [&options](const QString &cell) { return cellMatches(cell, options); });
}

GridFindDialog::GridFindDialog(DBGridEh *grid, QWidget *parent) : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("当前列"), QStringLiteral("全部列")});
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("字段任意部分"), QStringLiteral("整个字段"), QStringLiteral("字段开头")});
    CheckBox1 = new QCheckBox(QStringLiteral("区分大小写"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = new QPushButton(QStringLiteral("查找下一个"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default off, neither button becomes the default, so Enter in the text box reaches
    // only the key handler below and does not press a button.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容"), Edit1);
    form->addRow(QStringLiteral("查找范围"), ComboBox1);
    form->addRow(QStringLiteral("匹配"), ComboBox2);
    form->addRow(CheckBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, guarded(this, &GridFindDialog::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    onKey(Edit1, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        BitBtn1Click();
        return true;
    });
}

GridFindOptions GridFindDialog::options() const
{
    GridFindOptions o;
    o.text = Edit1->text();
    // The indices follow the item order added in the constructor. Range index 1 means all columns;
    // match index 1 is Whole, 2 is Beginning, and any other index is AnyPart.
    o.allColumns = ComboBox1->currentIndex() == 1;
    o.match = ComboBox2->currentIndex() == 1   ? GridFindOptions::Match::Whole
              : ComboBox2->currentIndex() == 2 ? GridFindOptions::Match::Beginning
                                               : GridFindOptions::Match::AnyPart;
    o.caseSensitive = CheckBox1->isChecked();
    return o;
}

void GridFindDialog::BitBtn1Click()
{
    const GridFindOptions o = options();
    if (o.text.isEmpty())
        return;
    const int column = std::max(0, m_grid->currentIndex().column());
    // Starting one row below the current one makes each click find the next match; the search does
    // not wrap back to the top.
    const int row = findGridRow(m_grid, column, o, m_grid->currentRow() + 1);
    if (row < 0) {
        messageBox(QStringLiteral("没有找到“%1”。").arg(o.text), QStringLiteral("查找"), Icon::Information, Buttons::Ok,
                   this);
        return;
    }
    m_grid->setCurrentRow(row);
    m_grid->scrollTo(m_grid->currentIndex());
}

void enableFindDialog(DBGridEh *grid)
{
    // Only the Find sequence is handled and eaten; every other key goes on to the grid.
    onKey(grid, [grid](QKeyEvent *e) {
        if (!e->matches(QKeySequence::Find))
            return false;
        runGuarded([grid] {
            // The dialog lives on the stack, so it is destroyed when this lambda returns after
            // runModal.
            GridFindDialog dialog(grid, grid->window());
            runModal(&dialog);
        });
        return true;
    });
}

} // namespace platform
