/*
 * Builds the stored-value swipe list as a TRecordQuery. The constructor hands its base a Setup
 * naming the query, table, grid columns, condition columns, note and export names, then adds three
 * tool buttons wired to search, export and close.
 */
#include "sales/shuakajilufrm.h"

#include "data/dm1frm.h"
#include "members/historylist.h"
#include "platform/guard.h"
#include "sales/xiaofeijilufrm.h"

// The Setup is built by a lambda called in the member-initialiser list, because the base needs it
// before this body runs.
Tshuakajilu::Tshuakajilu(QWidget *parent)
    : TRecordQuery(
          [] {
              using platform::GridColumn;
              Setup s;
              s.query = DM1->ADOQuery29;
              s.table = QStringLiteral("储值卡刷卡记录");
              // The footers count card numbers and sum 总金额; dates and times pass through the
              // history formatters.
              s.columns = {
                  GridColumn(QStringLiteral("编号"), QStringLiteral("单据号")).sized(90)
                      .footerLabel(QStringLiteral("刷卡次数")),
                  GridColumn(QStringLiteral("卡号")).sized(90).footerCount(),
                  GridColumn(QStringLiteral("会员姓名")).sized(70).footerLabel(QStringLiteral("合计金额")),
                  GridColumn(QStringLiteral("总金额")).sized(70).footerSum(),
                  GridColumn(QStringLiteral("日期")).sized(80).formatted(historyDateText),
                  GridColumn(QStringLiteral("时间")).sized(70).formatted(historyTimeText),
                  GridColumn(QStringLiteral("经手人")).sized(70),
                  GridColumn(QStringLiteral("备注")).sized(100),
              };
              // The columns offered for the search condition.
              s.conditionColumns = {QStringLiteral("卡号"), QStringLiteral("会员姓名")};
              s.instruction = QStringLiteral("历史记录的删除请打开“积分增减历史记录”进行操作！");
              s.exportName = QStringLiteral("储值卡刷卡历史记录");
              s.exportCaption = QStringLiteral("提示");
              s.left = 50;
              return s;
          }(),
          parent)
{
    setObjectName(QStringLiteral("shuakajilu"));
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    SpeedButton1 = recordSpeedButton(this, "SpeedButton1", QStringLiteral("开始查询"));
    SpeedButton7 = recordSpeedButton(this, "SpeedButton7", QStringLiteral("数据导出"));
    SpeedButton8 = recordSpeedButton(this, "SpeedButton8", QStringLiteral("退出"));
    placeButtons(SpeedButton1, SpeedButton7, SpeedButton8);
    // Each click runs through platform::guarded with this form.
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Tshuakajilu::SpeedButton1Click));
    connect(SpeedButton7, &QToolButton::clicked, this, platform::guarded(this, &Tshuakajilu::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this, platform::guarded(this, &Tshuakajilu::SpeedButton8Click));
}
