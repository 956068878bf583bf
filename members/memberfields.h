#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class QLabel;

// A member's fields as the member windows read, list and show them.
namespace members {

// A stored date (会员生日, 加入日期) read for a date picker; raises DbError
// when the text is not a date.
QDate readStoredDate(const QString &stored);

// The card-type names in the order the database returns them.
QStringList cardTypeNames();
// The distinct occupations (单位职业) already stored.
QStringList storedOccupations();

// Loads the member's photo into a picture control; a path that gives no
// picture (empty, missing, not a picture) leaves the control hidden.
void showPhoto(QLabel *image, const QString &path);
// The same for a control of a fixed size that stretches the picture: decoded
// and scaled to the control once, kept for the next time the same file (same
// time stamp) is shown.
void showFittedPhoto(QLabel *image, const QString &path);

} // namespace members
