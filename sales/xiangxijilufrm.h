#pragma once
#include "frame/childform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// The points journal: searches 流水记录 into DM1->ADOQuery19, exports it, and
// lets the administrator reverse a whole bill. Showing the window loads
// nothing: it shows ADOQuery19 as its opener left it.
class Txiangxijilu : public TChildForm {
    Q_OBJECT
public:
    explicit Txiangxijilu(QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1; // first day
    QDateEdit *DateTimePicker2; // last day
    QComboBox *ComboBox1;       // column of the condition
    QLineEdit *Edit1;           // value of the condition
    QCheckBox *CheckBox1;       // "显示全部日期"
    QCheckBox *CheckBox2;       // "显示全部其他条件"
    QToolButton *SpeedButton1;  // "开始查询"
    QToolButton *SpeedButton3;  // "删除记录"
    QToolButton *SpeedButton6;  // "数据刷新"
    QToolButton *SpeedButton7;  // "数据导出"
    QToolButton *SpeedButton8;  // "退出"
    QLabel *Label4;
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    // Opened for one card by an operator without the journal's right: only the
    // card's rows; the query boxes, the reversal and the export are off.
    void limitToLoadedRows(bool limited);

    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();

protected:
    void FormShow() override;
};

// Finds or opens the journal with this caption; it shows ADOQuery19 as it
// stands ("会员积分增减历史记录" from the menu).
Txiangxijilu *openPointsJournal(const QString &caption);
// Loads the card's journal rows into ADOQuery19, then finds or opens the
// journal captioned "会员积分增减详细记录".
Txiangxijilu *openPointsJournalOfCard(const QString &cardNo);
