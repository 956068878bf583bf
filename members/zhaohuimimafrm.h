#pragma once
#include "frame/childform.h"

#include <QLineEdit>
#include <QPushButton>

// The administrator looks a card's password up for a member who forgot it.
class Tzhaohuimima : public TChildForm {
    Q_OBJECT
public:
    explicit Tzhaohuimima(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn1;

    void Edit1KeyPress();
    void BitBtn1Click();

protected:
    void FormShow() override;
};
