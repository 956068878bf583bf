#pragma once
#include "sales/recordquery.h"

#include <QPushButton>

class QKeyEvent;

// The gift-use records: 礼品使用记录 through DM1->ADOQuery6. The form sees
// F2, F3 and Esc first.
class Tlipinjilu : public TRecordQuery {
    Q_OBJECT
public:
    explicit Tlipinjilu(QWidget *parent = nullptr);

    QPushButton *BitBtn1; // "查询(F2)"
    QPushButton *BitBtn3; // "EXCEL(F3)"
    QPushButton *BitBtn2; // "退出(ESC)"

    void BitBtn1Click() { search(); }
    void BitBtn3Click() { exportRows(); }
    void BitBtn2Click() { closeForm(); }

private:
    bool FormKeyDown(QKeyEvent *e);
};
