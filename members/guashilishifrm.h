#pragma once
#include "members/historylist.h"

// The loss history: the rows of 挂失记录 that DM1->ADOQuery22 holds.
class Tguashilishi : public THistoryList {
    Q_OBJECT
public:
    explicit Tguashilishi(QWidget *parent = nullptr);
};

// Finds or opens the loss history with this caption; it shows ADOQuery22 as
// it stands ("会员卡挂失历史记录" from the menu).
Tguashilishi *openLossHistory(const QString &caption);
// Loads the card's loss reports into ADOQuery22, then finds or opens the
// loss history with this caption ("挂失记录", "挂失历史记录").
Tguashilishi *openLossHistoryOfCard(const QString &cardNo, const QString &caption);
