#pragma once
#include "frame/childform.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class MemberFinder;
namespace platform {
class DBGridEh;
} // namespace platform

// Card replacement: the member keeps record, points, balance and history
// under a new card number; the old number is retired.
class Thuanka : public TChildForm {
    Q_OBJECT
public:
    explicit Thuanka(QWidget *parent = nullptr);

    QLabel *Label10;
    QLineEdit *Edit1;  // old card number
    QLineEdit *Edit12; // new card number
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5; // also the finder's search boxes
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QGroupBox *GroupBox2;
    platform::DBGridEh *DBGridEh1;
    QPushButton *BitBtn3;
    QLabel *Label16, *Label17, *Label18, *Label19, *Label20, *Label11, *Label21;
    QPushButton *BitBtn1; // 确定(F2)
    QPushButton *BitBtn2; // 退出(ESC)
    QPushButton *BitBtn4; // 全部更换记录(F3)

    void Edit1KeyPress();
    void DBGridEh1DblClick(const QString &cardNo);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();

protected:
    void FormShow() override;

private:
    void ResetForm();
    void ClearDetails();
    // Shows the member of `cardNo`; false (and the message) when none holds it.
    bool showMember(const QString &cardNo);
    void setReplaceEnabled(bool on);

    MemberFinder *m_finder;
    // The card the last accepted lookup showed: the only card replaced.
    QString m_lookedUpCard;
};
