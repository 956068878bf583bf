#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace platform {
class FileDialog;
}

// The member edit dialog: one member's personal data, card number and card
// type. Points, balance, card password, introducer and lost flag are not
// touched. Created at start-up and kept to the end of the run; the member hub
// sets OldCardNo, fills the controls and shows it modally.
class Txiugaihuiyuan : public QDialog {
    Q_OBJECT
public:
    explicit Txiugaihuiyuan(QWidget *parent = nullptr);

    // The card number as the opener found it: the key of the update, and the
    // number the duplicate check lets pass.
    QString OldCardNo;

    QLineEdit *Edit1;     // card number
    QComboBox *ComboBox1; // card type
    QPushButton *BitBtn8; // opens the card-type window
    QLineEdit *Edit2;     // name
    QCheckBox *CheckBox1; // type follows the points (变卡)
    QComboBox *ComboBox2; // sex
    QDateEdit *DateTimePicker1; // birthday
    QComboBox *ComboBox4; // occupation
    QPlainTextEdit *Memo1; // address
    QLineEdit *Edit4;     // fixed telephone
    QLineEdit *Edit5;     // mobile
    QLineEdit *Edit6;     // e-mail
    QComboBox *ComboBox3; // ID type
    QLineEdit *Edit7;     // ID number
    QDateEdit *DateTimePicker2; // join date
    QLineEdit *Edit3;     // notes
    QLineEdit *Edit15;    // photo path
    QToolButton *SpeedButton1;
    QLabel *Image1;
    QPushButton *BitBtn1; // save (F2)
    QPushButton *BitBtn2; // exit (Esc)
    platform::FileDialog *OpenDialog1;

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
