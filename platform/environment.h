#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

class QPixmap;

namespace platform {

// The clock: today and now; tests fix it.
QDateTime now();
QDate today();
void setFixedNow(const QDateTime &when); // an invalid value goes back to the system clock
bool clockIsFixed();
// Waits without freezing the windows; returns at once while the clock is fixed.
void waitMs(int ms);

// The program's folder, with its trailing separator.
QString programDir();
void setProgramDir(const QString &dir);

// Loads a picture file; false when it is missing, unreadable or not a picture.
bool loadPicture(const QString &path, QPixmap &out);
using PictureLoader = std::function<bool(const QString &, QPixmap &)>;
void setPictureLoader(PictureLoader loader);

// Opens a document (the help file) with the desktop's viewer.
void openDocument(const QString &path);
void setDocumentOpener(std::function<void(const QString &)> opener);

} // namespace platform
