/*
 * Opens the card replacement history, a THistoryList over the shared query DM1->ADOQuery21, either
 * for one retired card number or for every replacement. Each opener first loads its SQL into the
 * query and then finds or opens the window, which shows the query's rows as they were loaded.
 */
#include "members/huankalishifrm.h"

#include "data/dm1frm.h"
#include "frame/session.h"
#include "frame/workspace.h"

// The columns keep the table's field names, 日期 and 时间 go through the history formatters, and the
// window searches by 旧卡号, 新卡号 and 会员姓名.
Thuankalishi::Thuankalishi(QWidget *parent)
    : THistoryList({DM1->ADOQuery21,
                    QStringLiteral("换卡记录"),
                    QStringLiteral("全部会员卡更换历史记录"),
                    {platform::GridColumn(QStringLiteral("旧卡号")).sized(110),
                     platform::GridColumn(QStringLiteral("新卡号")).sized(110),
                     platform::GridColumn(QStringLiteral("会员姓名")).sized(90),
                     platform::GridColumn(QStringLiteral("原有积分")).sized(80),
                     platform::GridColumn(QStringLiteral("原有金额")).sized(80),
                     platform::GridColumn(QStringLiteral("日期")).sized(90).formatted(historyDateText),
                     platform::GridColumn(QStringLiteral("时间")).sized(80).formatted(historyTimeText),
                     platform::GridColumn(QStringLiteral("经手人")).sized(90)},
                    {QStringLiteral("旧卡号"), QStringLiteral("新卡号"), QStringLiteral("会员姓名")},
                    QStringLiteral("会员卡换卡历史记录"),
                    150},
                   parent)
{
    setObjectName(QStringLiteral("huankalishi"));
}

Thuankalishi *openReplacementHistory(const QString &caption) { return frame::workspace()->openChild<Thuankalishi>(caption); }

// A user without the full-history right gets the window limited to the rows loaded here, so only
// this old number's replacements. With the right, the limit is lifted.
Thuankalishi *openReplacementHistoryOfCard(const QString &oldCardNo)
{
    data::SharedQuery *q = DM1->ADOQuery21;
    q->setSql(QStringLiteral("SELECT * FROM 换卡记录 WHERE 旧卡号 = ?"));
    q->addBindValue(oldCardNo);
    q->open();
    Thuankalishi *w = openReplacementHistory(QStringLiteral("换卡历史记录"));
    if (w)
        w->limitToLoadedRows(!frame::mayUse(QStringLiteral("会员卡更换历史记录")));
    return w;
}

Thuankalishi *openAllReplacements()
{
    data::SharedQuery *q = DM1->ADOQuery21;
    q->setSql(QStringLiteral("SELECT * FROM 换卡记录"));
    q->open();
    return openReplacementHistory(QStringLiteral("会员卡更换历史记录"));
}
