#pragma once
#include <QString>

// A number found in 换卡记录.旧卡号 is retired: the card lookups refuse it.
bool IsCardReplaced(const QString &cardNo);
// Whether a member holds this card number (exact comparison).
bool memberExists(const QString &cardNo);
