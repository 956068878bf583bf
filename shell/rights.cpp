/*
 * Holds the fixed table of named rights and the list of administrator-only menu entries, and
 * checks whether an operator holds a right. The check goes through DM1's shared query against the
 * 权限清单 table. The table is built once, on the first call. Its order fixes the order of the check
 * boxes in the operator dialogs and of the rights those dialogs report.
 */
#include "shell/rights.h"

#include "data/dm1frm.h"

#include <QStringList>

const std::vector<OperatorRight> &operatorRights()
{
    // The numbers have gaps: 3 to 5 and 16 are absent. n is therefore not an index; there are 27
    // entries for numbers up to 31.
    static const std::vector<OperatorRight> rights = {
        {1, QStringLiteral("数据备份"), QStringLiteral("数据操作"), QStringLiteral("N3")},
        {2, QStringLiteral("数据恢复"), QStringLiteral("数据操作"), QStringLiteral("N12")},
        {6, QStringLiteral("商品档案管理"), QStringLiteral("软件设置"), QStringLiteral("N46")},
        {7, QStringLiteral("软件系统设置"), QStringLiteral("软件设置"), QStringLiteral("N44")},
        {8, QStringLiteral("会员卡类型设置"), QStringLiteral("会员卡管理"), QStringLiteral("N10")},
        {9, QStringLiteral("会员信息管理"), QStringLiteral("会员卡管理"), QStringLiteral("N29")},
        {10, QStringLiteral("会员信息查询"), QStringLiteral("会员卡管理"), QStringLiteral("N2")},
        {11, QStringLiteral("储值卡充值"), QStringLiteral("会员卡管理"), QStringLiteral("N7")},
        {12, QStringLiteral("会员卡挂失及取消挂失"), QStringLiteral("会员卡管理"), QStringLiteral("N32")},
        {13, QStringLiteral("会员卡更换"), QStringLiteral("会员卡管理"), QStringLiteral("N33")},
        {14, QStringLiteral("按条件查询会员信息"), QStringLiteral("会员卡管理"), QStringLiteral("N31")},
        {15, QStringLiteral("储值卡密码修改"), QStringLiteral("会员卡管理"), QStringLiteral("N19")},
        {17, QStringLiteral("刷卡消费增加积分"), QStringLiteral("基本操作"), QStringLiteral("N35")},
        {18, QStringLiteral("积分兑换"), QStringLiteral("基本操作"), QStringLiteral("N37")},
        {19, QStringLiteral("礼品入库"), QStringLiteral("礼品管理"), QStringLiteral("N14")},
        {20, QStringLiteral("礼品库存查询"), QStringLiteral("礼品管理"), QStringLiteral("N15")},
        {21, QStringLiteral("礼品使用历史记录查询"), QStringLiteral("礼品管理"), QStringLiteral("N16")},
        {22, QStringLiteral("特殊短信手动发送"), QStringLiteral("短信管理"), QStringLiteral("N18")},
        {23, QStringLiteral("短信发送记录查询"), QStringLiteral("短信管理"), QStringLiteral("N22")},
        {24, QStringLiteral("接收短信记录查询"), QStringLiteral("短信管理"), QStringLiteral("N23")},
        {25, QStringLiteral("操作人员收款报表"), QStringLiteral("报表中心"), QStringLiteral("N17")},
        {26, QStringLiteral("会员积分增减历史记录"), QStringLiteral("报表中心"), QStringLiteral("N39")},
        {27, QStringLiteral("会员消费记录"), QStringLiteral("报表中心"), QStringLiteral("N43")},
        {28, QStringLiteral("会员卡挂失记录"), QStringLiteral("报表中心"), QStringLiteral("N40")},
        {29, QStringLiteral("会员卡更换历史记录"), QStringLiteral("报表中心"), QStringLiteral("N41")},
        {30, QStringLiteral("储值卡刷卡历史记录"), QStringLiteral("报表中心"), QStringLiteral("N25")},
        {31, QStringLiteral("会员充值历史记录"), QStringLiteral("报表中心"), QStringLiteral("N30")},
    };
    return rights;
}

const QStringList &administratorEntries()
{
    // Matched against the object names of the main menu's entries.
    static const QStringList entries = {QStringLiteral("N5"), QStringLiteral("N6"), QStringLiteral("N4"),
                                        QStringLiteral("N20")};
    return entries;
}

bool operatorHoldsRight(const QString &operatorNo, const QString &name)
{
    // ADOall is shared, and setSql replaces whatever statement it held. A caller must not be
    // reading ADOall while calling this.
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT xuhao FROM 权限清单 WHERE bianhao = ? AND quanxianming = ?"));
    // The values are bound in placeholder order: the operator number first, then the right's name.
    q->addBindValue(operatorNo);
    q->addBindValue(name);
    q->open();
    // Only the xuhao of the current row is read. The right counts as held only when that text is
    // non-empty.
    const bool held = !q->text(QStringLiteral("xuhao")).isEmpty();
    // The query is closed before returning, so its next user finds it closed.
    q->close();
    return held;
}
