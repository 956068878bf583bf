#pragma once
#include "frame/childform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <initializer_list>

namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// The goods archive: adds goods, lists and filters them, opens the edit
// dialog, deletes and exports them. The grid shows DM1->ADOQuery13.
class Tshangpindangan : public TChildForm {
    Q_OBJECT
public:
    explicit Tshangpindangan(QWidget *parent = nullptr);

    QGroupBox *GroupBox1; // entry
    QComboBox *ComboBox1; // category, its list filled on drop-down
    QLineEdit *Edit1;     // goods number or barcode
    QLineEdit *Edit2;     // name
    QLineEdit *Edit3;     // unit
    QLineEdit *Edit4;     // preset unit price
    QPushButton *BitBtn1; // save (F2)
    QPushButton *BitBtn2; // exit (Esc)
    QGroupBox *GroupBox2; // filter
    QComboBox *ComboBox2; // column to filter on
    QLineEdit *Edit5;     // text the column contains
    QToolButton *SpeedButton1; // edit
    QToolButton *SpeedButton2; // delete
    QToolButton *SpeedButton4; // export
    QGroupBox *GroupBox3; // notes
    QGroupBox *GroupBox4; // list
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    void ComboBox1DropDown();
    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void Edit5Change();

protected:
    void FormShow() override;

private:
};

// What the archive window and the edit dialog share.
namespace sales {
// An editable category box: typed text is kept as typed (no inserting, no
// inline completion).
void makeCategoryBox(QComboBox *box);
// Replaces the box's list with the categories in use, keeping its text.
void fillGoodsCategories(QComboBox *box);
// Runs the archive grid's query again with its statement (a filter stays).
void reopenGoodsList();
// Enter in each widget moves the focus to the next one of the list.
void enterMovesFocus(std::initializer_list<QWidget *> chain);
// Enter on the focused button clicks it.
void enterClicks(QPushButton *button);
} // namespace sales
