#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// The goods edit dialog, created once at start-up. The opener fills the boxes
// and the record's keys, then shows it modally.
class Txiugaidangan : public QDialog {
    Q_OBJECT
public:
    explicit Txiugaidangan(QWidget *parent = nullptr);

    QComboBox *ComboBox1; // category
    QLineEdit *Edit1;     // goods number
    QLineEdit *Edit2;     // name
    QLineEdit *Edit3;     // unit
    QLineEdit *Edit4;     // preset unit price
    QPushButton *BitBtn1; // save (F2)
    QPushButton *BitBtn2; // exit (Esc)

    // The goods number the record had when the dialog was opened.
    QString OldGoodsCode;
    // The record picked in the list: the update changes this row only, since
    // several records may share a goods number.
    qint64 OldRowId = -1;

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

extern Txiugaidangan *xiugaidangan;
