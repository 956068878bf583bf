#include "platform/environment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {
QDateTime &fixedNow()
{
    static QDateTime t;
    return t;
}
QString &folder()
{
    static QString f;
    return f;
}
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

QDateTime now() { return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixedNow(const QDateTime &when) { fixedNow() = when; }
bool clockIsFixed() { return fixedNow().isValid(); }

void waitMs(int ms)
{
    if (clockIsFixed() || ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString programDir()
{
    if (folder().isEmpty())
        folder() = QCoreApplication::applicationDirPath();
    QString f = folder();
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

void setProgramDir(const QString &dir) { folder() = dir; }

bool loadPicture(const QString &path, QPixmap &out)
{
    if (pictureLoader())
        return pictureLoader()(path, out);
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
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
