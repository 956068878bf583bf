#pragma once
#include <QTableWidget>
#include <functional>

class QLineEdit;

namespace platform {

// The editable string grid of the item lists (goods lines, gift lines, SMS
// numbers). Cells are addressed (column, row) as the windows do; row 0 holds
// the titles and column 0 the row numbers, both fixed (not editable).
class AdvStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit AdvStringGrid(QWidget *parent = nullptr);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    // Empties columns firstCol..lastCol of every line row, repainted once, and
    // shows the grid from its titles again.
    void clearCells(int firstCol, int lastCol);
    // Line rows are 1 .. rowCount()-1.
    int currentRowIndex() const { return currentRow(); }
    int currentColIndex() const { return currentColumn(); }
    void setCurrentCellIndex(int col, int row) { setCurrentCell(row, col); }
    void setTitles(const QStringList &titles);
    void setRowHeights(int pixels);

    // OnKeyPress: a printable character typed into a cell of `col`; false drops it.
    void setKeyFilter(std::function<bool(int col, QChar ch)> filter) { m_keyFilter = std::move(filter); }
    // OnSelectCell: the current cell is about to move from (col,row) to (newCol,newRow).
    void setSelectCellHook(std::function<void(int col, int row, int newCol, int newRow)> hook)
    {
        m_selectHook = std::move(hook);
    }
    // OnExit: the focus leaves the grid (not into its own cell editor).
    void setExitHook(std::function<void()> hook) { m_exitHook = std::move(hook); }

    // Writes an open cell editor's text into its cell and closes the editor.
    void commitEditor();
    bool isEditing() const { return m_editor != nullptr; }

private:
    friend class AdvStringGridDelegate;
    void editorCreated(QLineEdit *editor, int col);
    void editorGone(QWidget *editor);
    void ensureItem(int col, int row);

    std::function<bool(int, QChar)> m_keyFilter;
    std::function<void(int, int, int, int)> m_selectHook;
    std::function<void()> m_exitHook;
    QLineEdit *m_editor = nullptr;
};

} // namespace platform
