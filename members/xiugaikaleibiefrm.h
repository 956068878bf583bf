#pragma once
#include "members/cardtypecontrols.h"

#include <QDialog>

// Changes one existing card type; the single instance lives for the whole run.
class Txiugaikaleibie : public QDialog, public CardTypeControls {
    Q_OBJECT
public:
    explicit Txiugaikaleibie(QWidget *parent = nullptr);
    ~Txiugaikaleibie() override;

    QLineEdit *Edit5;
    // The name of the type being edited, set by the opener: the key of the
    // update and the name that the duplicate check ignores.
    QString OldTypeName;

    void BitBtn1Click();
    void BitBtn2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Edit1Exit();

protected:
    void showEvent(QShowEvent *event) override;
};

// The single instance, created first among the run-long dialogs.
extern Txiugaikaleibie *xiugaikaleibie;
