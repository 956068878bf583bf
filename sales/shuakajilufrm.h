#pragma once
#include "sales/recordquery.h"

#include <QToolButton>

// The stored-value swipes: 储值卡刷卡记录 through DM1->ADOQuery29.
class Tshuakajilu : public TRecordQuery {
    Q_OBJECT
public:
    explicit Tshuakajilu(QWidget *parent = nullptr);

    QToolButton *SpeedButton1; // "开始查询"
    QToolButton *SpeedButton7; // "数据导出"
    QToolButton *SpeedButton8; // "退出"

    void SpeedButton1Click() { search(); }
    void SpeedButton7Click() { exportRows(); }
    void SpeedButton8Click() { closeForm(); }
};
