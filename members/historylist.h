#pragma once
#include "platform/dbgrideh.h"
#include "frame/childform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace data {
class SharedQuery;
}
namespace platform {
class FileDialog;
}

// The loss and the replacement history, built the same way: a grid over a
// query of DM1 that the openers fill, a quick find on a fixed list of
// columns, "显示全部", the export and "退出". Showing the window loads
// nothing: it shows the query as its opener left it.
class THistoryList : public TChildForm {
    Q_OBJECT
public:
    QGroupBox *GroupBox1; // "快速查找"
    QComboBox *ComboBox1; // the column
    QLineEdit *Edit1;     // the value
    QPushButton *BitBtn3; // "查找"
    QPushButton *BitBtn2; // "显示全部"
    QPushButton *BitBtn6; // "EXCEL"
    QPushButton *BitBtn1; // "退出"
    QGroupBox *GroupBox2; // the grid's frame
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    // Opened for one card by an operator without the window's own right: only
    // the rows the opener loaded; the find, "显示全部" and the export, which
    // reach other members' rows, are off.
    void limitToLoadedRows(bool limited);

    void BitBtn3Click();
    void BitBtn2Click();
    void BitBtn6Click();
    void BitBtn1Click();

protected:
    struct Setup {
        data::SharedQuery *query;
        QString table;
        QString gridCaption;
        QList<platform::GridColumn> columns;
        QStringList findColumns;
        QString exportName;
        int left = 0;
    };
    THistoryList(Setup setup, QWidget *parent);

    void FormShow() override;

private:
    Setup m_setup;
};

// How the histories show their stored dates and times.
QString historyDateText(const QVariant &stored);
QString historyTimeText(const QVariant &stored);
