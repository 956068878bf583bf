#pragma once
#include <QString>

// A number found in 换卡记录.旧卡号 is retired: the card lookups refuse it
// (ledger::cardRetired on the program's connection).
bool IsCardReplaced(const QString &cardNo);

// Opens DM1->ADOall on the 会员卡信息 row of `cardNo` and returns true; when no
// member holds the number, closes it again and returns false.
bool openMemberRow(const QString &cardNo);

// The card's number of purchases (journal rows "购物消费") and its total spent
// (sum of 消费记录.消费金额, "0" when it never bought anything), as shown.
QString purchaseCountText(const QString &cardNo);
QString totalSpentText(const QString &cardNo);
