#pragma once
#include "frame/childform.h"

#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <optional>
#include <utility>

namespace data {
class SharedQuery;
}
namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// The conditional member search: the members that meet a join-date range,
// one column equal to a value and a points range, each condition switched
// off by its own show-all box. Read-only; the result can be exported.
class Tquanbuhuiyuan : public TChildForm {
    Q_OBJECT
public:
    explicit Tquanbuhuiyuan(QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1; // join dates from
    QDateEdit *DateTimePicker2; // join dates to
    QComboBox *ComboBox1;       // column of the second condition
    QLineEdit *Edit1;           // the value it must equal
    QLineEdit *Edit2;           // lowest points
    QLineEdit *Edit3;           // highest points
    QCheckBox *CheckBox1;       // "显示全部加入日期"
    QCheckBox *CheckBox2;       // "显示全部第二条件"
    QCheckBox *CheckBox3;       // "显示全部第三条件"
    QToolButton *SpeedButton1;  // "开始检索"
    QToolButton *SpeedButton2;  // "数据导出"
    QToolButton *SpeedButton3;  // "退出"
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

protected:
    void FormShow() override;
};

namespace members {
// The conditions of the search; a condition left empty (nullopt) is off.
struct MemberConditions {
    std::optional<std::pair<QDate, QDate>> joined; // both days included
    std::optional<std::pair<QString, QString>> equals; // a column of the window's list, and its value
    std::optional<std::pair<double, double>> points;   // lowest and highest, both included
};
// Puts the statement of the search into `q` and opens it. The column must be
// one of the window's fixed names; every value and day is bound.
void searchMembers(data::SharedQuery *q, const MemberConditions &c);
} // namespace members
