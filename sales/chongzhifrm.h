#pragma once
#include "frame/childform.h"

#include <QLineEdit>
#include <QPushButton>

// Stored-value recharge of a card whose type has 储值.
class Tchongzhi : public TChildForm {
    Q_OBJECT
public:
    explicit Tchongzhi(QWidget *parent = nullptr);

    QLineEdit *Edit2; // card number
    QLineEdit *Edit3; // member name
    QLineEdit *Edit8; // balance at lookup
    QLineEdit *Edit4; // recharge amount
    QLineEdit *Edit5; // money received
    QLineEdit *Edit1; // operator (hidden, for the receipt)
    QPushButton *BitBtn4; // confirm (F2)
    QPushButton *BitBtn3; // exit (Esc)

    void Edit2KeyPress();
    void BitBtn4Click();
    void BitBtn3Click();

protected:
    void FormShow() override;

private:
    void refuseCard(const QString &message);
    void setConfirmEnabled(bool on);
    // The card that the lookup accepted: the recharge acts on it only.
    QString m_lookedUpCard;
};
