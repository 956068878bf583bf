/*
 * Sets up the outbox view: the shared search form over ADOQuery26 and the sms_send table, with a
 * label under the text column and a row count under the pending-state column.
 */
#include "messaging/fschaxunfrm.h"

#include "data/dm1frm.h"

// closeOnShow is true, so each showing closes ADOQuery26 and the grid starts empty; the 100 goes
// to placeAt.
Tfschaxun::Tfschaxun(QWidget *parent)
    : TSmsQuery({DM1->ADOQuery26,
                 QStringLiteral("sms_send"),
                 {platform::GridColumn(QStringLiteral("mobile"), QStringLiteral("手机号码")).sized(100),
                  platform::GridColumn(QStringLiteral("msg"), QStringLiteral("短信内容"))
                      .sized(300)
                      .footerLabel(QStringLiteral("合计次数")),
                  platform::GridColumn(QStringLiteral("state"), QStringLiteral("发送状态")).sized(70),
                  platform::GridColumn(QStringLiteral("sendyorn"), QStringLiteral("待发状态")).sized(70).footerCount(),
                  platform::GridColumn(QStringLiteral("sendtime"), QStringLiteral("发送时间")).sized(130)},
                 true,
                 100},
                parent)
{
    setObjectName(QStringLiteral("fschaxun"));
}
