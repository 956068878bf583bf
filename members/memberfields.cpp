#include "members/memberfields.h"

#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "platform/environment.h"
#include "frame/session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace members {

QString monthDayText(const QDate &birthday) { return birthday.toString(QStringLiteral("M-d")); }

QDate readStoredDate(const QString &stored)
{
    const QDate d = data::dateFromText(stored);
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

bool cardNumberTaken(const QString &cardNo)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 卡号 FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(cardNo);
    q->open();
    const bool taken = !q->eof();
    q->close();
    return taken;
}

bool mayEditCardTypes()
{
    return frame::mayUse(QStringLiteral("会员卡类型设置"));
}

void makeTypedList(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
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

QGroupBox *photoBox(QWidget *parent, QLabel *image, QLineEdit *path, QAbstractButton *pick)
{
    auto *photo = new QGroupBox(QStringLiteral("照片"), parent);
    auto *pl = new QVBoxLayout(photo);
    pl->addWidget(image, 1, Qt::AlignCenter);
    pl->addWidget(new QLabel(QStringLiteral("照片存放位置"), photo));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(path);
    pathRow->addWidget(pick);
    pl->addLayout(pathRow);
    return photo;
}

} // namespace members
