#pragma once
#include "sales/recordquery.h"

#include <QToolButton>

// The sales records: 消费记录 through DM1->ADOQuery11.
class Txiaofeijilu : public TRecordQuery {
    Q_OBJECT
public:
    explicit Txiaofeijilu(QWidget *parent = nullptr);

    QToolButton *SpeedButton1; // "开始查询"
    QToolButton *SpeedButton7; // "数据导出"
    QToolButton *SpeedButton8; // "退出"

    void SpeedButton1Click() { search(); }
    void SpeedButton7Click() { exportRows(); }
    void SpeedButton8Click() { closeForm(); }
};

// A speed button of the record windows.
QToolButton *recordSpeedButton(QWidget *form, const char *name, const QString &caption);
