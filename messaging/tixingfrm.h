#pragma once
#include "platform/dbgrideh.h"
#include "frame/childform.h"
#include "ledger/sms.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>

class QCloseEvent;

// The month-day texts ("m-d", no leading zeros) of `from` and the `days`
// days after it. A 28 February of a common year also stands for 29 February,
// so members born on a leap day are reminded and greeted every year.
QStringList birthdayTexts(const QDate &from, int days);

// The day on and before which a member's last purchase makes them lapsed
// (`months` calendar months back; a missing day becomes the month's last).
QDate lapseCutoff(const QDate &today, int months);

// The daily reminder: birthdays ahead, lapsed members, their lists printed,
// and the birthday and retention SMS batches queued once a day.
class Ttixing : public TChildForm {
    Q_OBJECT
public:
    explicit Ttixing(QWidget *parent = nullptr);

    QTabWidget *RzPageControl1;
    QWidget *TabSheet1; // "会员生日提醒"
    QWidget *TabSheet2; // "客户流失提醒"
    QGroupBox *GroupBox1;
    platform::DBGridEh *DBGridEh1; // birthdays, ADOQuery8
    QPushButton *SpeedButton1;     // print birthdays
    QPushButton *SpeedButton2;     // birthday SMS
    QGroupBox *GroupBox2;
    platform::DBGridEh *DBGridEh2; // lapsed, ADOQuery12
    QPushButton *SpeedButton4;     // print lapsed
    QPushButton *SpeedButton3;     // retention SMS
    QCheckBox *CheckBox1;
    QPushButton *SpeedButton5; // "关闭"

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Batch {
        ledger::Greeting greeting;
        QString askAgain; // the question when the greeting went out today already
        QString done;
    };
    // Recipients as (mobile, the text after the template).
    void sendBatch(const Batch &batch, const QList<std::pair<QString, QString>> &recipients);
    QList<std::pair<QString, QString>> birthdayRecipients() const;
    QList<std::pair<QString, QString>> retentionRecipients() const;
    int lapseMonths() const;
};
