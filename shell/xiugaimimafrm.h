#pragma once
#include "frame/childform.h"

#include <QLineEdit>
#include <QPushButton>

// The logged-in operator changes their own password; the program then ends.
class Txiugaimima : public TChildForm {
    Q_OBJECT
public:
    explicit Txiugaimima(QWidget *parent = nullptr);

    QLineEdit *Edit1, *Edit5, *Edit2, *Edit3, *Edit4;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void FormShow() override;
};
