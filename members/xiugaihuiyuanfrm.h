#pragma once
#include "members/memberform.h"

#include <QDialog>
#include <QLineEdit>

// The member edit dialog: one member's personal data, card number and card
// type. Points, balance, card password, introducer and lost flag are not
// touched. Created at start-up and kept to the end of the run; the member hub
// sets OldCardNo, fills the controls and shows it modally. The boxes it shares
// with the new-member window (Edit1, ComboBox1, Edit2, CheckBox1, the personal
// boxes, the photo, BitBtn1 and BitBtn2) are MemberFormControls.
class Txiugaihuiyuan : public QDialog, public MemberFormControls {
    Q_OBJECT
public:
    explicit Txiugaihuiyuan(QWidget *parent = nullptr);

    // The card number as the opener found it: the key of the update, and the
    // number the duplicate check lets pass.
    QString OldCardNo;

    // 选填信息
    QLineEdit *Edit4; // fixed telephone
    QLineEdit *Edit5; // mobile
    QLineEdit *Edit6; // e-mail
    QLineEdit *Edit7; // ID number
    QLineEdit *Edit3; // notes

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn8Click();
    void SpeedButton1Click();
    void Edit1Exit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

extern Txiugaihuiyuan *xiugaihuiyuan;
