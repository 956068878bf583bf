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
class RadioGroup;
} // namespace platform

// Loss report and its cancellation: a lost card is flagged and refused at the
// counter until the loss is cancelled; each report is one row of 挂失记录.
class Tguashi : public TChildForm {
    Q_OBJECT
public:
    explicit Tguashi(QWidget *parent = nullptr);

    QLabel *Label10;
    QLineEdit *Edit1;     // card number
    QCheckBox *CheckBox1; // the card's 挂失标志
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5; // also the finder's search boxes
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QGroupBox *GroupBox2;
    platform::DBGridEh *DBGridEh1;
    QPushButton *BitBtn3;
    QLabel *Label16, *Label17, *Label18, *Label19, *Label20, *Label21;
    platform::RadioGroup *RzRadioGroup1; // 0 挂失, 1 取消挂失
    QPushButton *BitBtn1; // 确定（F2）
    QPushButton *BitBtn2; // 退出（ESC）

    void Edit1KeyPress();
    void DBGridEh1DblClick(const QString &cardNo);
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void FormShow() override;

private:
    void ResetForm();
    void ClearDetails();
    // Fills the member values from the row ADOall stands on.
    void showMember();
    void setConfirmEnabled(bool on);

    MemberFinder *m_finder;
    // The card the last accepted lookup showed: the only card confirm acts on.
    QString m_lookedUpCard;
};
