/*
 * Loading a picture and opening a document each go through a function kept in a function-local
 * static. When one is installed it answers the whole call; otherwise Qt's image reader or the
 * desktop's URL handler does the work. Installing an empty function brings the default back.
 */
#include "platform/environment.h"

#include <QDesktopServices>
#include <QImageReader>
#include <QPixmap>
#include <QUrl>

namespace platform {

namespace {
PictureLoader &pictureLoader()
{
    static PictureLoader l;
    return l;
}
std::function<void(const QString &)> &documentOpener()
{
    static std::function<void(const QString &)> o;
    return o;
}
} // namespace

bool loadPicture(const QString &path, QPixmap &out)
{
    if (pictureLoader())
        return pictureLoader()(path, out);
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    // Applies the orientation the image file records, so a rotated photo is shown upright.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        return false;
    out = QPixmap::fromImage(img);
    return true;
}

void setPictureLoader(PictureLoader loader) { pictureLoader() = std::move(loader); }

void openDocument(const QString &path)
{
    if (documentOpener()) {
        documentOpener()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(std::function<void(const QString &)> opener)
{
    documentOpener() = std::move(opener);
}

} // namespace platform
