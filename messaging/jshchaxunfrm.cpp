/*
 * Sets up the inbox view over ADOQuery27 and sms_accept, and adds a read button that a
 * double-click on a row also fires. Reading captures the current row's fields, marks the message
 * read in the ledger, and reopens the query so the new read state shows. It then shows the fields
 * in the shared yuedu dialog.
 */
#include "messaging/jshchaxunfrm.h"

#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "frame/refusals.h"
#include "ledger/sms.h"
#include "messaging/yuedufrm.h"
#include "platform/guard.h"
#include "platform/modal.h"
#include "platform/widgets.h"

// closeOnShow is false, so ADOQuery27 stays open between showings and the last search stays
// listed.
Tjshchaxun::Tjshchaxun(QWidget *parent)
    : TSmsQuery({DM1->ADOQuery27,
                 QStringLiteral("sms_accept"),
                 {platform::GridColumn(QStringLiteral("mobile"), QStringLiteral("手机号码")).sized(100),
                  platform::GridColumn(QStringLiteral("msg"), QStringLiteral("短信内容"))
                      .sized(300)
                      .footerLabel(QStringLiteral("合计次数")),
                  platform::GridColumn(QStringLiteral("arrivetime"), QStringLiteral("接收时间")).sized(130).footerCount(),
                  platform::GridColumn(QStringLiteral("readed"), QStringLiteral("阅读状态")).sized(70)},
                 false,
                 150},
                parent)
{
    setObjectName(QStringLiteral("jshchaxun"));
    SpeedButton2 = platform::pushButton(this, "SpeedButton2", QStringLiteral("阅读短信"));
    addButton(SpeedButton2);
    connect(SpeedButton2, &QPushButton::clicked, this, platform::guarded(this, &Tjshchaxun::SpeedButton2Click));
    // The double-click goes through the button's click, so it runs the same guarded handler.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton2->click(); });
}

void Tjshchaxun::SpeedButton2Click()
{
    data::SharedQuery *q = DM1->ADOQuery27;
    const int row = DBGridEh1->currentRow();
    if (q->eof() || row < 0)
        return;
    // The values are taken before the reopen below, which can change the grid's rows and its
    // current position.
    const qint64 id = DBGridEh1->currentValue(QStringLiteral("id")).toLongLong();
    const QString arrived = DBGridEh1->currentText(QStringLiteral("arrivetime"));
    const QString mobile = DBGridEh1->currentText(QStringLiteral("mobile"));
    const QString msg = DBGridEh1->currentText(QStringLiteral("msg"));
    if (!frame::runCheck([&] { ledger::markSmsRead(*DM1->ADOConnection1, id); }))
        return;
    q->reopen();
    // Keeps the cursor near its old place: with row 4 current and three rows left after the
    // reopen, row 2 becomes current.
    DBGridEh1->setCurrentRow(std::min(row, int(q->rowCount()) - 1));
    yuedu->Edit1->setText(arrived);
    yuedu->Edit2->setText(mobile);
    yuedu->Memo1->setPlainText(msg);
    platform::runModal(yuedu);
}
