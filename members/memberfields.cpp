/*
 * Reads member data for the member windows: stored dates, the card-type and occupation lists, and
 * member photos. Both lists run a one-column query through the shared DM1->ADOall query and close
 * it before they return. The fitted-photo path keeps up to 16 scaled pictures, most recently shown
 * first, in a function-local static list. An entry is reused while the file path, its time stamp
 * and the control's pixel size all match.
 */
#include "members/memberfields.h"

#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "platform/environment.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <list>

namespace members {

QDate readStoredDate(const QString &stored)
{
    const QDate d = data::dateFromText(stored);
    // The error quotes the stored text, so the operator sees which value is bad.
    if (!d.isValid())
        throw data::DbError(QStringLiteral("“%1”不是有效的日期！").arg(stored));
    return d;
}

namespace {
QStringList column(const QString &sql, const QString &field)
{
    QStringList out;
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(sql);
    q->open();
    for (; !q->eof(); q->next())
        out << q->text(field);
    q->close();
    return out;
}
} // namespace

QStringList cardTypeNames()
{
    return column(QStringLiteral("SELECT 卡类别 FROM 卡类别"), QStringLiteral("卡类别"));
}

QStringList storedOccupations()
{
    // Sorted, a missing occupation first, as the original list came.
    return column(QStringLiteral("SELECT DISTINCT IFNULL(单位职业, '') AS 单位职业 FROM 会员卡信息 ORDER BY 1"),
                  QStringLiteral("单位职业"));
}

void showPhoto(QLabel *image, const QString &path)
{
    image->hide();
    QPixmap picture;
    if (!platform::loadPicture(path, picture))
        return;
    image->setPixmap(picture);
    image->show();
}

namespace {
// Pictures already fitted to a control, by file, its time stamp and the size:
// a member looked up again shows without decoding or scaling anything.
struct FittedPhoto {
    QString path;
    QDateTime modified;
    QSize size;
    QPixmap picture;
};
std::list<FittedPhoto> &fittedPhotos()
{
    static std::list<FittedPhoto> cache;
    return cache;
}
constexpr size_t kFittedPhotos = 16;
} // namespace

void showFittedPhoto(QLabel *image, const QString &path)
{
    const qreal ratio = image->devicePixelRatioF();
    // The size is in device pixels: a 120x150 label at ratio 2 asks for 240x300, so a change of
    // screen ratio misses the cache.
    const QSize size = image->size() * ratio;
    const QFileInfo file(path);
    // An empty path gets no time stamp. The lookup demands a valid one, so such a path never hits
    // the cache and is never added to it.
    const QDateTime modified = path.isEmpty() ? QDateTime() : file.lastModified();
    auto &cache = fittedPhotos();
    auto it = std::find_if(cache.begin(), cache.end(), [&](const FittedPhoto &f) {
        return f.path == path && f.size == size && modified.isValid() && f.modified == modified;
    });
    QPixmap picture;
    if (it != cache.end()) {
        picture = it->picture;
        // A hit moves to the front, so the picture dropped from the back is always the one shown
        // least recently.
        cache.splice(cache.begin(), cache, it);
    } else {
        QPixmap decoded;
        if (!platform::loadPicture(path, decoded)) {
            image->hide();
            return;
        }
        // Stretched to the control once here, not on every paint.
        picture = decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        if (modified.isValid()) {
            cache.push_front({path, modified, size, picture});
            if (cache.size() > kFittedPhotos)
                cache.pop_back();
        }
    }
    // The pixmap already has the control's size, so the label need not stretch it again.
    image->setScaledContents(false);
    image->setPixmap(picture);
    image->show();
}

} // namespace members
