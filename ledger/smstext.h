#pragma once
#include <QString>

// The texts of the SMS a save queues for the gateway. The head is the
// settings text, used unchanged (no placeholders are filled in); every value
// is the text the window shows.
namespace ledger {

QString saleSmsText(const QString &head, const QString &card, const QString &memberName, const QString &amount,
                    const QString &points);

QString redemptionSmsText(const QString &head, const QString &card, const QString &memberName,
                          const QString &pointsBefore, const QString &points, const QString &gifts,
                          const QString &cash);

} // namespace ledger
