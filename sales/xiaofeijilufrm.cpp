/*
 * Sets up the sales-record query window on the shared record-query base. One Setup value names
 * DM1->ADOQuery11 and the table 消费记录. It lists the grid columns with their widths, footers and
 * date and time formatting, and gives the searchable columns, the notice and the export names. The
 * constructor body then adds three speed buttons and lays them out with placeButtons. It wires
 * each click, through platform::guarded, to the header's inline handlers, which call the base's
 * search, exportRows or closeForm.
 */
#include "sales/xiaofeijilufrm.h"

#include "data/dm1frm.h"
#include "members/historylist.h"
#include "platform/guard.h"

// Parents the button to the form, so it is deleted with it. NoFocus lets a click run its action
// without taking keyboard focus from the field being typed in.
QToolButton *recordSpeedButton(QWidget *form, const char *name, const QString &caption)
{
    auto *b = new QToolButton(form);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

Txiaofeijilu::Txiaofeijilu(QWidget *parent)
    : TRecordQuery(
          [] {
              using platform::GridColumn;
              // The Setup is built in a lambda called in place because the base class receives it
              // in its constructor, before this constructor's body can run.
              Setup s;
              s.query = DM1->ADOQuery11;
              s.table = QStringLiteral("消费记录");
              // Each footerLabel sits one column left of the footerCount or footerSum it captions:
              // 合计次数 beside the count under 会员姓名, and 合计金额 beside the sum under 消费金额.
              s.columns = {
                  GridColumn(QStringLiteral("编号"), QStringLiteral("单据号")).sized(90),
                  GridColumn(QStringLiteral("卡号")).sized(90),
                  GridColumn(QStringLiteral("会员卡类型")).sized(80).footerLabel(QStringLiteral("合计次数")),
                  GridColumn(QStringLiteral("会员姓名")).sized(70).footerCount(),
                  GridColumn(QStringLiteral("移动电话")).sized(100),
                  GridColumn(QStringLiteral("商品")).sized(100),
                  GridColumn(QStringLiteral("单位")).sized(50),
                  GridColumn(QStringLiteral("数量")).sized(70).footerLabel(QStringLiteral("合计金额")),
                  GridColumn(QStringLiteral("消费金额")).sized(70).footerSum(),
                  GridColumn(QStringLiteral("增减原因")).sized(70),
                  GridColumn(QStringLiteral("日期")).sized(80).formatted(historyDateText),
                  GridColumn(QStringLiteral("时间")).sized(70).formatted(historyTimeText),
                  GridColumn(QStringLiteral("经手人")).sized(70),
                  GridColumn(QStringLiteral("付款方式")).sized(70),
                  GridColumn(QStringLiteral("备注")).sized(80),
              };
              s.fitColumns = false;
              s.conditionColumns = {QStringLiteral("卡号"), QStringLiteral("会员姓名"), QStringLiteral("会员卡类型"),
                                    QStringLiteral("增减原因")};
              // The window has only query, export and exit buttons, so the notice sends deletions
              // to another window.
              s.instruction = QStringLiteral("历史记录的删除请打开“积分增减历史记录”进行操作！");
              s.exportName = QStringLiteral("会员消费记录");
              s.exportCaption = QStringLiteral("提示！");
              s.left = 0;
              return s;
          }(),
          parent)
{
    setObjectName(QStringLiteral("xiaofeijilu"));
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    SpeedButton1 = recordSpeedButton(this, "SpeedButton1", QStringLiteral("开始查询"));
    SpeedButton7 = recordSpeedButton(this, "SpeedButton7", QStringLiteral("数据导出"));
    SpeedButton8 = recordSpeedButton(this, "SpeedButton8", QStringLiteral("退出"));
    placeButtons(SpeedButton1, SpeedButton7, SpeedButton8);
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Txiaofeijilu::SpeedButton1Click));
    connect(SpeedButton7, &QToolButton::clicked, this, platform::guarded(this, &Txiaofeijilu::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this, platform::guarded(this, &Txiaofeijilu::SpeedButton8Click));
}
