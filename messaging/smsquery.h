#pragma once
#include "platform/dbgrideh.h"
#include "frame/childform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

class QBoxLayout;

namespace data {
class SharedQuery;
}
namespace platform {
class FileDialog;
}

// The outbox and the inbox: the table shared with the SMS gateway, searched
// by one mobile number or listed whole, and exported.
class TSmsQuery : public TChildForm {
    Q_OBJECT
public:
    QGroupBox *GroupBox1; // "查询条件"
    QLineEdit *Edit1;     // the number
    QCheckBox *CheckBox1; // "查询全部手机号码"
    QPushButton *SpeedButton1; // "开始查询"
    QPushButton *SpeedButton7; // "数据导出"
    QPushButton *SpeedButton8; // "退出"
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    void SpeedButton1Click();
    void SpeedButton7Click();
    void SpeedButton8Click();

protected:
    struct Setup {
        data::SharedQuery *query;
        QString table;
        QList<platform::GridColumn> columns;
        bool closeOnShow = false;
        int left = 0;
    };
    TSmsQuery(Setup setup, QWidget *parent);
    void FormShow() override;
    // Adds a button beside the search buttons.
    void addButton(QPushButton *button);

private:
    Setup m_setup;
    QBoxLayout *m_buttons;
};
