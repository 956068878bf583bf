/*
 * Fills the card windows' member boxes from the row a shared query stands on.
 */
#include "members/cardpanel.h"

#include "data/sharedquery.h"
#include "data/values.h"

#include <QLabel>
#include <QLineEdit>

namespace members {

void CardPanel::show(const data::SharedQuery &q) const
{
    type->setText(q.text(QStringLiteral("会员卡类别")));
    name->setText(q.text(QStringLiteral("会员姓名")));
    sex->setText(q.text(QStringLiteral("性别")));
    idNumber->setText(q.text(QStringLiteral("证件号码")));
    // Both dates go through data::showDate before they are shown; every other column is shown
    // exactly as the query's text.
    birthday->setText(data::showDate(q.text(QStringLiteral("会员生日"))));
    address->setText(q.text(QStringLiteral("地址")));
    phone->setText(q.text(QStringLiteral("固定电话")));
    mobile->setText(q.text(QStringLiteral("移动电话")));
    points->setText(q.text(QStringLiteral("积分")));
    joined->setText(data::showDate(q.text(QStringLiteral("加入日期"))));
}

} // namespace members
