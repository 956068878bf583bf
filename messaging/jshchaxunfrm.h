#pragma once
#include "messaging/smsquery.h"

// The inbox sms_accept over ADOQuery27; shows the last search of the run. A
// message opened in the reader is marked read.
class Tjshchaxun : public TSmsQuery {
    Q_OBJECT
public:
    explicit Tjshchaxun(QWidget *parent = nullptr);

    QPushButton *SpeedButton2; // "阅读短信"
    void SpeedButton2Click();
};
