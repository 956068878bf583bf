#pragma once
#include "frame/childform.h"

#include <QLineEdit>
#include <QPushButton>

// A member changes the card password by giving the old one.
class Tkamimaxiugai : public TChildForm {
    Q_OBJECT
public:
    explicit Tkamimaxiugai(QWidget *parent = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    void Edit1KeyPress();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void FormShow() override;

private:
    void resetBoxes();
    // The card the check accepted; the change acts on it only.
    QString m_checkedCard;
};
