#pragma once
#include "platform/dbgrideh.h"
#include "frame/childform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace platform {
class FileDialog;
}

// The referral team view: the members whom one card introduced (团队), with
// their number in the footer. Always starts empty.
class Ttuandui : public TChildForm {
    Q_OBJECT
public:
    explicit Ttuandui(QWidget *parent = nullptr);

    QLineEdit *Edit1;     // the introducer's card number
    QLabel *Label3;       // the introducer's name
    QPushButton *BitBtn3; // "查看"
    QPushButton *BitBtn1; // "EXCEL"
    QPushButton *BitBtn2; // "退出"
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    void BitBtn3Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void FormShow() override;
};

// The member hub's "查看该会员介绍的全部会员": finds or opens the team view
// captioned "查看该会员介绍的全部会员信息"; the operator types the card there.
Ttuandui *openTeamView();
