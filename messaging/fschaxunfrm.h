#pragma once
#include "messaging/smsquery.h"

// The outbox sms_send over ADOQuery26; opens empty.
class Tfschaxun : public TSmsQuery {
    Q_OBJECT
public:
    explicit Tfschaxun(QWidget *parent = nullptr);
};
