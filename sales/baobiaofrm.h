#pragma once
#include "frame/childform.h"

#include <QAction>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace platform {
class DBGridEh;
}

// The takings per operator for a period (收款记录): the summary in
// DM1->ADOQuery23, the rows in ADOQuery24, the total in ADOQuery25; printed
// as an A4 list from the preview.
class Tbaobiao : public TChildForm {
    Q_OBJECT
public:
    explicit Tbaobiao(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;             // "查询条件"
    QDateEdit *DateTimePicker1;       // "日期从"
    QDateEdit *DateTimePicker2;       // "到"
    QToolButton *RzMenuButton1;       // "统计方式"
    QMenu *PopupMenu1;
    QAction *N11;                     // "当天收款统计"
    QAction *N21;                     // "本月收款统计"
    QAction *N2;                      // "本年收款统计"
    QAction *N1;                      // "区间收款统计"
    QPushButton *BitBtn3;             // "打印(F2)"
    QPushButton *BitBtn2;             // "退出(ESC)"
    QLineEdit *Edit101;               // the period's start, as the report prints it
    QLineEdit *Edit102;               // its end
    QGroupBox *GroupBox2;             // "操作员收款汇总报表"
    platform::DBGridEh *DBGridEh1;
    QGroupBox *GroupBox3;             // "收款明细"
    platform::DBGridEh *DBGridEh2;

    void N11Click();
    void N21Click();
    void N2Click();
    void N1Click();
    void BitBtn3Click();
    void BitBtn2Click();

protected:
    void FormShow() override;

private:
    // Runs the three queries over the days from `first` to `last`, both included.
    void runPeriod(const QDate &first, const QDate &last, const QString &startText, const QString &endText);
};
