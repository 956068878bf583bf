#pragma once
#include "platform/advstringgrid.h"
#include "frame/childform.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

// The length of a text as the shop's SMS box counts it: the bytes of its GBK
// form (one for ASCII, two for a Chinese character), a line break as the two
// of CR LF.
int gbkLength(const QString &text);

// Manual SMS: one text queued into sms_send for every number in the grid.
class Tduanxin : public TChildForm {
    Q_OBJECT
public:
    explicit Tduanxin(QWidget *parent = nullptr);

    static constexpr int kMaxTextBytes = 240;

    QGroupBox *GroupBox1; // "手机号码"
    platform::AdvStringGrid *AdvStringGrid1;
    QGroupBox *GroupBox2; // "短信内容"
    QPlainTextEdit *Memo2;
    QPushButton *BitBtn2; // "导入全部会员手机号码"
    QPushButton *BitBtn3; // "增加表格行数"
    QPushButton *BitBtn5; // "删除号码"
    QPushButton *BitBtn1; // "发送(F2)"
    QPushButton *BitBtn4; // "退出(ESC)"

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();

protected:
    void FormShow() override;

private:
    void Memo2Change();
    void clearNumbers();
    QString m_memoText; // the text as last accepted
};
