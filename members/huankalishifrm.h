#pragma once
#include "members/historylist.h"

// The replacement history: the rows of 换卡记录 that DM1->ADOQuery21 holds.
class Thuankalishi : public THistoryList {
    Q_OBJECT
public:
    explicit Thuankalishi(QWidget *parent = nullptr);
};

// Finds or opens the replacement history with this caption; it shows
// ADOQuery21 as it stands ("会员卡更换历史记录" from the menu).
Thuankalishi *openReplacementHistory(const QString &caption);
// The retired-number question of the card lookups: loads the replacements of
// that old number into ADOQuery21 and finds or opens "换卡历史记录".
Thuankalishi *openReplacementHistoryOfCard(const QString &oldCardNo);
// Loads every replacement into ADOQuery21 and finds or opens the menu's
// "会员卡更换历史记录" (the replacement window's "全部更换记录(F3)").
Thuankalishi *openAllReplacements();
