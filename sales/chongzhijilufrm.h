#pragma once
#include "frame/childform.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// The recharge history: 充值记录 through DM1->ADOQuery30. Showing the window
// loads nothing: it shows the query as the last search left it.
class Tchongzhijilu : public TChildForm {
    Q_OBJECT
public:
    explicit Tchongzhijilu(QWidget *parent = nullptr);

    QLineEdit *Edit1;     // card number
    QPushButton *BitBtn1; // "查询"
    QPushButton *BitBtn3; // "显示全部"
    QPushButton *BitBtn4; // "EXCEL"
    QPushButton *BitBtn2; // "退出"
    QGroupBox *GroupBox1; // "会员充值历史记录"
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn2Click();

protected:
    void FormShow() override;
};
