/*
 * A loss history window: a THistoryList over DM1->ADOQuery22 and 挂失记录. Report and cancellation
 * dates and times are formatted by historyDateText and historyTimeText, the quick find works on 卡号
 * or 会员姓名, and exports are named 会员卡挂失历史记录.
 */
#include "members/guashilishifrm.h"

#include "data/dm1frm.h"
#include "frame/session.h"
#include "frame/workspace.h"

Tguashilishi::Tguashilishi(QWidget *parent)
    : THistoryList(
          {DM1->ADOQuery22,
           QStringLiteral("挂失记录"),
           QStringLiteral("全部挂失历史记录"),
           {platform::GridColumn(QStringLiteral("卡号")).sized(110),
            platform::GridColumn(QStringLiteral("会员姓名")).sized(90),
            platform::GridColumn(QStringLiteral("挂失日期")).sized(90).formatted(historyDateText),
            platform::GridColumn(QStringLiteral("挂失时间")).sized(80).formatted(historyTimeText),
            platform::GridColumn(QStringLiteral("挂失经手人")).sized(90),
            platform::GridColumn(QStringLiteral("取消挂失日期")).sized(100).formatted(historyDateText),
            platform::GridColumn(QStringLiteral("取消挂失时间")).sized(100).formatted(historyTimeText),
            platform::GridColumn(QStringLiteral("取消挂失经手人")).sized(110)},
           {QStringLiteral("卡号"), QStringLiteral("会员姓名")},
           QStringLiteral("会员卡挂失历史记录"),
           100},
          parent)
{
    setObjectName(QStringLiteral("guashilishi"));
}

Tguashilishi *openLossHistory(const QString &caption) { return frame::workspace()->openChild<Tguashilishi>(caption); }

Tguashilishi *openLossHistoryOfCard(const QString &cardNo, const QString &caption)
{
    // The query is filled before the window opens, since showing it loads nothing; the card number
    // is bound, not spliced into the SQL.
    data::SharedQuery *q = DM1->ADOQuery22;
    q->setSql(QStringLiteral("SELECT * FROM 挂失记录 WHERE 卡号 = ?"));
    q->addBindValue(cardNo);
    q->open();
    Tguashilishi *w = openLossHistory(caption);
    // openChild may give null, and then nothing is limited. Lacking the 会员卡挂失记录 right switches the
    // find, 显示全部 and the export off; having it switches them back on in a reused window.
    if (w)
        w->limitToLoadedRows(!frame::mayUse(QStringLiteral("会员卡挂失记录")));
    return w;
}
