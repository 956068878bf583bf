#pragma once
#include "frame/childform.h"
#include "members/memberform.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace platform {
class DBGridEh;
}

// Issues a card to a new member: the member's row, an optional first top-up
// (takings and recharge rows, receipt), and the introducer's team row and
// reward. Stays open after a save, emptied for the next member. The boxes it
// shares with the member edit (Edit1, ComboBox1, Edit2, CheckBox1, the
// personal boxes, the photo, BitBtn1 and BitBtn2) are MemberFormControls.
class Txinzenghuiyuan : public TChildForm, public MemberFormControls {
    Q_OBJECT
public:
    explicit Txinzenghuiyuan(QWidget *parent = nullptr);

    // 必填信息
    QLineEdit *Edit3; // starting points
    // 储值卡设置
    QLineEdit *Edit4;  // first top-up
    QLineEdit *Edit14; // money received
    QLineEdit *Edit5;  // card password
    // 选填信息
    QLineEdit *Edit7;  // fixed telephone
    QLineEdit *Edit8;  // mobile
    QLineEdit *Edit9;  // e-mail
    QLineEdit *Edit10; // ID number
    QLineEdit *Edit11; // introducer's card number
    QPushButton *BitBtn9; // opens the introducer picker
    QLineEdit *Edit16; // introducer's name
    QLineEdit *Edit6;  // notes
    QLineEdit *Edit13; // operator (hidden, for the receipt)
    // The introducer picker.
    QGroupBox *GroupBox4;
    platform::DBGridEh *DBGridEh1;
    QLineEdit *Edit12;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void Edit12Change();
    void Edit1Exit();
    void Edit11KeyPress();
    void SpeedButton1Click();

protected:
    void FormShow() override;

private:
    void ResetForm();
    void loadIntroducers(const QString &text, bool filtered);
};
