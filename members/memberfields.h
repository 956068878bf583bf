#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class QComboBox;
class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// What the new-member window and the member edit dialog share.
namespace members {

// A stored date (会员生日, 加入日期) read for a date picker; raises DbError
// when the text is not a date.
QDate readStoredDate(const QString &stored);

// The card-type names in the order the database returns them.
QStringList cardTypeNames();
// The distinct occupations (单位职业) already stored.
QStringList storedOccupations();

// Whether the logged-in operator may open the card-type window from a member
// form: "0001" or the right "会员卡类型设置".
bool mayEditCardTypes();

// An editable list that counts every typed character: no completer, and
// Enter never adds the text as an item.
void makeTypedList(QComboBox *box);

// Loads the member's photo into a picture control; a path that gives no
// picture (empty, missing, not a picture) leaves the control hidden.
void showPhoto(QLabel *image, const QString &path);
// The same for a control of a fixed size that stretches the picture: decoded
// and scaled to the control once, kept for the next time the same file (same
// time stamp) is shown.
void showFittedPhoto(QLabel *image, const QString &path);

// The "照片" frame of the member forms: the picture, its path box and the
// button that picks the file.
QGroupBox *photoBox(QWidget *parent, QLabel *image, QLineEdit *path, QAbstractButton *pick);

} // namespace members
