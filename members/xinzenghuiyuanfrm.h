#pragma once
#include "frame/childform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace platform {
class DBGridEh;
class FileDialog;
}

// Issues a card to a new member: the member's row, an optional first top-up
// (takings and recharge rows, receipt), and the introducer's team row and
// reward. Stays open after a save, emptied for the next member.
class Txinzenghuiyuan : public TChildForm {
    Q_OBJECT
public:
    explicit Txinzenghuiyuan(QWidget *parent = nullptr);

    // 必填信息
    QLineEdit *Edit1;     // card number
    QComboBox *ComboBox1; // card type
    QPushButton *BitBtn8; // opens the card-type window
    QLineEdit *Edit2;     // name
    QLineEdit *Edit3;     // starting points
    QCheckBox *CheckBox1; // type follows the points (变卡)
    // 储值卡设置
    QLineEdit *Edit4;  // first top-up
    QLineEdit *Edit14; // money received
    QLineEdit *Edit5;  // card password
    // 选填信息
    QComboBox *ComboBox2; // sex
    QDateEdit *DateTimePicker1; // birthday
    QComboBox *ComboBox4; // occupation
    QPlainTextEdit *Memo1; // address
    QLineEdit *Edit7;  // fixed telephone
    QLineEdit *Edit8;  // mobile
    QLineEdit *Edit9;  // e-mail
    QComboBox *ComboBox3; // ID type
    QLineEdit *Edit10; // ID number
    QDateEdit *DateTimePicker2; // join date
    QLineEdit *Edit11; // introducer's card number
    QPushButton *BitBtn9; // opens the introducer picker
    QLineEdit *Edit16; // introducer's name
    QLineEdit *Edit6;  // notes
    // 照片
    QLineEdit *Edit15;
    QToolButton *SpeedButton1;
    QLabel *Image1;
    QLineEdit *Edit13; // operator (hidden, for the receipt)
    // The introducer picker.
    QGroupBox *GroupBox4;
    platform::DBGridEh *DBGridEh1;
    QLineEdit *Edit12;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;

    QPushButton *BitBtn1; // save (F2)
    QPushButton *BitBtn2; // exit (Esc)
    platform::FileDialog *OpenDialog1;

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
