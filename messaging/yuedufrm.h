#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The reader of a received SMS; nothing typed into it is saved.
class Tyuedu : public QDialog {
    Q_OBJECT
public:
    explicit Tyuedu(QWidget *parent = nullptr);

    QLineEdit *Edit1; // "接收时间"
    QLineEdit *Edit2; // "手机号码"
    QPlainTextEdit *Memo1; // "短信内容"
    QPushButton *BitBtn1;  // "阅读完毕"

    void BitBtn1Click();
};

extern Tyuedu *yuedu;
