#pragma once

#include <QIcon>

class QApplication;
class QTranslator;

// How the platform's own parts look to a Chinese-speaking shop.
namespace platform {

// Makes Chinese (China) the program's locale and loads Qt's Chinese
// translation, so the file, print and preview dialogs, the context menus and
// the calendar speak Chinese under any system locale. Returns the translator
// that was installed, or null when the translation is not installed.
QTranslator *loadPlatformTranslation(QApplication &app);

// The program's own icon, for the main window, the child windows and the
// dialogs (a membership card with the shop's sign).
QIcon programIcon();

// Password boxes mask each character with "*", as the windows always showed.
void usePasswordStars(QApplication &app);

} // namespace platform
