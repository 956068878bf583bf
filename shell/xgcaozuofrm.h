#pragma once
#include "shell/operatordialog.h"

// Changes the number, name, password and rights of one operator; the single
// instance lives for the whole run and is refilled at every show.
class Txgcaozuo : public OperatorDialog {
    Q_OBJECT
public:
    explicit Txgcaozuo(QWidget *parent = nullptr);
    ~Txgcaozuo() override;

    // The number of the operator being changed, set by the opener.
    QString OldOperatorNo;

    void BitBtn1Click();
    void Edit1Exit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadRights();
};

extern Txgcaozuo *xgcaozuo;
