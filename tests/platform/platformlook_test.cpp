#include "platform/platformlook.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QLineEdit>
#include <QPalette>
#include <QTranslator>
#include <gtest/gtest.h>

// The platform's own dialogs (file, print, preview, calendar) speak Chinese,
// and the calendars name months and days in Chinese whatever the system's
// locale (the tests run under C).
TEST(PlatformLook, QtsOwnDialogTextsAreChinese)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    const QLocale before;
    QTranslator *translator = platform::loadPlatformTranslation(*app);
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("打印预览"));
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().standaloneMonthName(1), QStringLiteral("一月"));
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    QApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(before);
}

// Password boxes show "*" for each character, and the program's palette stays.
TEST(PlatformLook, PasswordBoxesMaskWithStars)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    const QColor window = QApplication::palette().color(QPalette::Window);
    platform::usePasswordStars(*app);
    QLineEdit box;
    box.setEchoMode(QLineEdit::Password);
    box.setText(QStringLiteral("ab密"));
    EXPECT_EQ(box.displayText(), QStringLiteral("***"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
}
