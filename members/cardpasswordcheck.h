#pragma once
#include <QString>

// For a card whose type has both 储值 and 需要密码: shows the prompt `mima`
// and compares the entry exactly with the card's stored password (a prompt
// left without "确定" gives the empty password). Other types, and a type
// with no row, ask nothing. True when the operation may go on.
bool cardPasswordAccepted(const QString &cardTypeName, const QString &cardNo);
