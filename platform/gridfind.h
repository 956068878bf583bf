#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {

class DBGridEh;

// What the grid's find dialog looks for, in the cells as the grid shows them.
struct GridFindOptions {
    enum class Match { AnyPart, Whole, Beginning };
    QString text;
    bool allColumns = false; // otherwise the current column only
    Match match = Match::AnyPart;
    bool caseSensitive = false;
};

// The first row at or below `fromRow` with a matching cell (in `column`, or in
// any column with allColumns); -1 when none.
int findGridRow(DBGridEh *grid, int column, const GridFindOptions &options, int fromRow);

// The data grid's find dialog: "查找下一个" selects the next matching row
// below the selected one; the dialog stays open until closed.
class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DBGridEh *grid, QWidget *parent = nullptr);

    QLineEdit *Edit1;          // the text
    QComboBox *ComboBox1;      // 当前列 / 全部列
    QComboBox *ComboBox2;      // 字段任意部分 / 整个字段 / 字段开头
    QCheckBox *CheckBox1;      // 区分大小写
    QPushButton *BitBtn1;      // 查找下一个
    QPushButton *BitBtn2;      // 取消

    GridFindOptions options() const;
    void BitBtn1Click();

private:
    DBGridEh *m_grid;
};

// Ctrl+F in the grid opens its find dialog.
void enableFindDialog(DBGridEh *grid);

} // namespace platform
