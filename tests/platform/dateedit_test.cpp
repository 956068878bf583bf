#include "platform/widgets.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// A date typed whole into a date box is the date the box holds: over the
// whole text (Ctrl+A), with or without separators, with one-digit months and
// days; typing into one section still changes that section alone.
TEST(DateEdit, TakesAWholeTypedDate)
{
    QWidget window;
    QDateEdit *box = platform::dateEdit(&window, "DateTimePicker1");
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    struct Case {
        const char *before, *keys, *after;
    };
    const Case cases[] = {
        {"2022-05-06", "2023-05-06", "2023-05-06"},
        {"2022-01-01", "20230506", "2023-05-06"},
        {"2022-01-01", "2023-5-6", "2023-05-06"},
        {"2022-01-01", "2023-1-15", "2023-01-15"},
        {"2022-01-01", "2023/12/31", "2023-12-31"},
        {"2022-01-31", "2024-02-29", "2024-02-29"},
    };
    for (const Case &c : cases) {
        box->setDate(QDate::fromString(QString::fromLatin1(c.before), Qt::ISODate));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        QTest::keyClick(box, Qt::Key_Tab);
        box->setFocus();
        EXPECT_EQ(box->date().toString(Qt::ISODate).toStdString(), c.after) << c.keys;
    }

    box->setDate(QDate(2022, 1, 1));
    box->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(box, QStringLiteral("15"));
    EXPECT_EQ(box->date(), QDate(2022, 1, 15));
}
