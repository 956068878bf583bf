#pragma once
#include "platform/dateedit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <initializer_list>

// Controls made the way every window makes them: with their designer name as
// objectName, so tests and the windows' own code find them by that name.
namespace platform {

template <class W, class... Args>
W *named(QWidget *parent, const char *name, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A button that Enter in a dialog's line edit never clicks by itself.
inline QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = named<QPushButton>(parent, name, caption);
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit *lineEdit(QWidget *parent, const char *name, QLineEdit::EchoMode mode = QLineEdit::Normal)
{
    auto *e = named<QLineEdit>(parent, name);
    e->setEchoMode(mode);
    return e;
}

// A date box with a calendar, shown as the program shows dates, that takes a
// whole typed date.
inline QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *d = named<DateEdit>(parent, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Puts `controls` into the Tab order right after `anchor`, in this order: for
// a window's own controls among those that a shared piece of it made.
inline void tabAfter(QWidget *anchor, std::initializer_list<QWidget *> controls)
{
    for (QWidget *c : controls) {
        QWidget::setTabOrder(anchor, c);
        anchor = c;
    }
}

} // namespace platform
