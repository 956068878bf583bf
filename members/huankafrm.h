#pragma once
#include "frame/childform.h"
#include "members/lookedupcard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Card replacement: the member keeps record, points, balance and history
// under a new card number; the old number is retired. The card side (Label10,
// Edit1, the finder, Label16 to Label21) is LookedUpCardControls.
class Thuanka : public TChildForm, public LookedUpCardControls {
    Q_OBJECT
public:
    explicit Thuanka(QWidget *parent = nullptr);

    QLineEdit *Edit12; // new card number
    QLabel *Label11;   // 卡内金额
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

    // The card the last accepted lookup showed: the only card replaced.
    QString m_lookedUpCard;
};
