#pragma once
#include "frame/childform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class MemberFinder;
namespace platform {
class DBGridEh;
}

// The member view: one member read-only, looked up by card or found by name,
// address or phone; retired and lost cards are refused with their history on
// offer. Writes nothing.
class Thuiyuanchaxun : public TChildForm {
    Q_OBJECT
public:
    explicit Thuiyuanchaxun(QWidget *parent = nullptr);

    QLineEdit *Edit1; // card number
    // The member's name, address and phones; also the finder's boxes.
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5;
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QLabel *Label16; // 会员卡类别
    QLabel *Label17; // 性别
    QLabel *Label18; // 会员生日
    QLabel *Label19; // 证件号码
    QLabel *Label20; // 积分
    QLabel *Label11; // 卡内金额
    QLabel *Label21; // 加入日期
    QLabel *Label22; // number of purchases
    QLabel *Label23; // total spent
    QCheckBox *CheckBox1; // 挂失标志
    QLabel *Image1;       // photo
    QPushButton *BitBtn4; // "详细记录"
    QPushButton *BitBtn2; // "退出"
    QGroupBox *GroupBox2; // the finder's pick box
    platform::DBGridEh *DBGridEh1;
    QPushButton *BitBtn3; // "隐藏"

    // The card number of the member shown last ("" until one is shown).
    QString ShownCardNo;

    void Edit1KeyPress();
    void DBGridEh1DblClick(const QString &cardNo);
    void BitBtn4Click();
    void BitBtn2Click();

protected:
    void FormShow() override;

private:
    void clearDetails();
    // Refuses a lost card with the offer of its loss reports; true when lost.
    bool refuseLostCard(const QString &cardNo);
    void showMember(const QString &cardNo);

    MemberFinder *m_finder;
};
