#pragma once
#include "shell/operatordialog.h"

// Adds operators, one after the other, each with its rights.
class Txincaozuo : public OperatorDialog {
    Q_OBJECT
public:
    explicit Txincaozuo(QWidget *parent = nullptr);
    ~Txincaozuo() override;

    void BitBtn1Click();
    void Edit1Exit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UncheckAll();
    // A number another operator has takes the name and passwords typed with it.
    void emptyWithTakenNumber(const ledger::Refusal &r);
};

// Created among the run-long dialogs and never shown: the settings window
// makes a new dialog for each use.
extern Txincaozuo *xincaozuo;
