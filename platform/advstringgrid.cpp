/*
 * Provides a string grid on QTableWidget whose row 0 and column 0 are fixed title cells, while the
 * other cells are edited in place through centred line editors. Methods take (column, row), the
 * reverse of Qt's order. The delegate reports each editor it creates and destroys, so the grid can
 * tie the column's key filter to that editor and commit it on demand. Moving between cells calls
 * the select hook, and losing focus to another widget of the same window calls the exit hook.
 */
#include "platform/advstringgrid.h"

#include "platform/guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

namespace platform {

class AdvStringGridDelegate : public QStyledItemDelegate {
public:
    explicit AdvStringGridDelegate(AdvStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        Q_UNUSED(option);
        // The grid attaches the key filter for this column and remembers the editor for
        // commitEditor.
        m_grid->editorCreated(editor, index.column());
        return editor;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // The grid forgets the editor before the editor is destroyed.
        m_grid->editorGone(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }

private:
    AdvStringGrid *m_grid;
};

namespace {
// Drops the characters the grid's key filter refuses, in the cell editor.
class EditorKeys : public QObject {
public:
    EditorKeys(QLineEdit *editor, std::function<bool(QChar)> allow) : QObject(editor), m_allow(std::move(allow))
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys with no printable text, such as arrows, Backspace or Enter, pass through untouched.
        if (text.isEmpty() || !text[0].isPrint())
            return false;
        // A key press whose text holds any refused character is swallowed whole.
        for (QChar c : text)
            if (!m_allow(c))
                return true;
        return false;
    }

private:
    std::function<bool(QChar)> m_allow;
};
} // namespace

AdvStringGrid::AdvStringGrid(QWidget *parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setItemDelegate(new AdvStringGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int prevCol) {
        // The first move, from no current cell, does not call the hook. The hook gets column
        // before row, with the old cell first.
        if (m_selectHook && prevRow >= 0 && prevCol >= 0)
            runGuarded([&] { m_selectHook(prevCol, prevRow, col, row); });
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const bool wasInside = old && (old == this || isAncestorOf(old));
        const bool isInside = now && (now == this || isAncestorOf(now));
        // A message box or another window taking the focus is not leaving the grid.
        if (!wasInside || isInside || !now || now->window() != window())
            return;
        if (m_exitHook)
            runGuarded(m_exitHook);
    });
}

void AdvStringGrid::ensureItem(int col, int row)
{
    if (!item(row, col)) {
        auto *it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        // Title cells are only enabled, so they cannot be selected or edited, and they are painted
        // in the button colour.
        if (row == 0 || col == 0) {
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().button());
        }
        setItem(row, col, it);
    }
}

QString AdvStringGrid::cell(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void AdvStringGrid::setCell(int col, int row, const QString &text)
{
    // Out-of-range cells are ignored rather than added, so callers must size the grid first.
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    ensureItem(col, row);
    item(row, col)->setText(text);
}

void AdvStringGrid::clearCells(int firstCol, int lastCol)
{
    scrollToTop();
    // An open cell editor shows its cell's text: it hears of each cell.
    if (isEditing()) {
        // Row 0 is skipped so the titles stay; cells without an item are already empty.
        for (int r = 1; r < rowCount(); ++r)
            for (int c = firstCol; c <= lastCol; ++c)
                if (item(r, c))
                    setCell(c, r, QString());
        return;
    }
    {
        // Without a model signal for each cell: the view asks for every cell
        // again when it repaints.
        const QSignalBlocker quiet(model());
        for (int r = 1; r < rowCount(); ++r)
            for (int c = std::max(firstCol, 0); c <= lastCol && c < columnCount(); ++c)
                if (QTableWidgetItem *it = item(r, c))
                    it->setText(QString());
    }
    viewport()->update();
}

void AdvStringGrid::setTitles(const QStringList &titles)
{
    // Creates a title row if the grid has none. The column count follows the titles, so any extra
    // columns are dropped.
    if (rowCount() < 1)
        setRowCount(1);
    setColumnCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c)
        setCell(c, 0, titles[c]);
    // Column 0 of each existing data row becomes a fixed cell. Rows added later get theirs when
    // setCell first writes to column 0.
    for (int r = 1; r < rowCount(); ++r)
        ensureItem(0, r);
}

void AdvStringGrid::setRowHeights(int pixels)
{
    verticalHeader()->setDefaultSectionSize(pixels);
    verticalHeader()->setMinimumSectionSize(pixels);
}

void AdvStringGrid::editorCreated(QLineEdit *editor, int col)
{
    m_editor = editor;
    new EditorKeys(editor, [this, col](QChar c) {
        // ok starts true, so with no key filter every character is allowed.
        bool ok = true;
        if (m_keyFilter)
            runGuarded([&] { ok = m_keyFilter(col, c); });
        return ok;
    });
}

void AdvStringGrid::editorGone(QWidget *editor)
{
    // Only the remembered editor clears the pointer, in case an older editor is destroyed after a
    // newer one has opened.
    if (editor == m_editor)
        m_editor = nullptr;
}

void AdvStringGrid::commitEditor()
{
    if (!m_editor)
        return;
    QLineEdit *editor = m_editor;
    // Writes the editor's text into the cell before the editor closes, so the typed text is not
    // lost.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace platform
