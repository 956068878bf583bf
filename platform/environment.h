#pragma once
#include "platform/clock.h"

#include <QString>
#include <functional>

class QPixmap;

namespace platform {

// Loads a picture file; false when it is missing, unreadable or not a picture.
bool loadPicture(const QString &path, QPixmap &out);
using PictureLoader = std::function<bool(const QString &, QPixmap &)>;
void setPictureLoader(PictureLoader loader);

// Opens a document (the help file) with the desktop's viewer.
void openDocument(const QString &path);
void setDocumentOpener(std::function<void(const QString &)> opener);

} // namespace platform
