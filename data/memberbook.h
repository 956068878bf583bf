#pragma once
#include <QString>

// The member workbook: the sheet the member import reads and the template
// "会员档案.xls" in the program folder shows.
namespace data {

// The column titles of a member workbook, one per 会员卡信息 column the
// import fills, in this order (the template's order).
inline constexpr const char16_t *kMemberBookHeaders[] = {
    u"卡号", u"会员卡类别", u"会员姓名", u"积分", u"卡内金额", u"性别", u"证件类型", u"证件号码", u"会员生日",
    u"单位职业", u"地址", u"固定电话", u"移动电话", u"电子邮件", u"介绍人卡号", u"介绍人姓名", u"加入日期",
    u"储值卡密码", u"照片路径", u"备注"};

// The template's file name in the program folder.
inline QString memberBookTemplateName() { return QStringLiteral("会员档案.xls"); }

// The member hub's export, which a shop edits and imports again, titles
// 会员卡类别 "会员卡类型" and ends with this footer row. Two more of its
// columns are members' fields the template has not: the loss flag and 变卡,
// "是" or "否".
inline QString hubCardTypeTitle() { return QStringLiteral("会员卡类型"); }
inline QString hubFooterLabel() { return QStringLiteral("合计数量/积分/金额"); }
inline QString hubLostTitle() { return QStringLiteral("挂失标志"); }
inline QString hubFollowsPointsTitle() { return QStringLiteral("自动升级"); }

} // namespace data
