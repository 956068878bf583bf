#pragma once
#include "frame/childform.h"
#include "members/lookedupcard.h"

#include <QCheckBox>
#include <QPushButton>

namespace platform {
class RadioGroup;
} // namespace platform

// Loss report and its cancellation: a lost card is flagged and refused at the
// counter until the loss is cancelled; each report is one row of 挂失记录.
// The card side (Label10, Edit1, the finder, Label16 to Label21) is
// LookedUpCardControls.
class Tguashi : public TChildForm, public LookedUpCardControls {
    Q_OBJECT
public:
    explicit Tguashi(QWidget *parent = nullptr);

    QCheckBox *CheckBox1; // the card's 挂失标志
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
    // After a lookup showed the card: confirm acts on it.
    void cardShown();
    void setConfirmEnabled(bool on);

    // The card the last accepted lookup showed: the only card confirm acts on.
    QString m_lookedUpCard;
};
