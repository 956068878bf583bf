#pragma once

class QLabel;
class QLineEdit;
namespace data {
class SharedQuery;
}

namespace members {

// The member values that the card windows (loss report, replacement, member
// view, redemption) show beside the card box; the four boxes are also the
// finder's search boxes.
struct CardPanel {
    QLabel *type;       // 会员卡类别
    QLineEdit *name;    // 会员姓名
    QLabel *sex;        // 性别
    QLabel *idNumber;   // 证件号码
    QLabel *birthday;   // 会员生日
    QLineEdit *address; // 地址
    QLineEdit *phone;   // 固定电话
    QLineEdit *mobile;  // 移动电话
    QLabel *points;     // 积分
    QLabel *joined;     // 加入日期

    // Shows the member row the query stands on, in this order.
    void show(const data::SharedQuery &q) const;
};

} // namespace members
