#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// The cash-ratio dialog: how much cash one point buys. Created at start-up;
// nothing in the program shows it.
class Txianjinbili : public QDialog {
    Q_OBJECT
public:
    explicit Txianjinbili(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QPushButton *BitBtn1; // 保存
    QPushButton *BitBtn2; // 退出

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

extern Txianjinbili *xianjinbili;
