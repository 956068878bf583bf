#pragma once
#include "frame/childform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>

namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// The gift stock: the sum of the 礼品 movements per gift and unit, through
// DM1->ADOQuery5. Deletes an item with all its movements and exports the list.
class Tkucunchaxun : public TChildForm {
    Q_OBJECT
public:
    explicit Tkucunchaxun(QWidget *parent = nullptr);

    QGroupBox *GroupBox1; // "按礼品查询"
    QComboBox *ComboBox1; // gift name
    QComboBox *ComboBox2; // unit
    QPushButton *BitBtn1; // "查询(F2)"
    QPushButton *BitBtn2; // "显示全部(F3)"
    QPushButton *BitBtn5; // "删除"
    QPushButton *BitBtn4; // "EXCEL(F4)"
    QPushButton *BitBtn3; // "退出(ESC)"
    QGroupBox *GroupBox2; // "礼品库存列表"
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn4Click();
    void BitBtn3Click();

protected:
    void FormShow() override;
};

namespace sales {
// The distinct gift names and units of the ledger (through DM1->ADOall).
QStringList giftNames();
QStringList giftUnits();
// Opens the stock window, or brings forward the one that is open.
void openGiftStock();
} // namespace sales
