#include "platform/platformlook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QTranslator>
#include <gtest/gtest.h>

// The platform's own dialogs (file, print, preview, calendar) speak Chinese.
TEST(PlatformLook, QtsOwnDialogTextsAreChinese)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    QTranslator *translator = platform::loadPlatformTranslation(*app);
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("打印预览"));
    QApplication::removeTranslator(translator);
    delete translator;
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
