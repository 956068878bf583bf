#pragma once
#include "frame/childform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

namespace data {
class Connection;
}

namespace platform {
class DBGridEh;
class RadioGroup;
} // namespace platform

// The system settings: operators and their rights, the points rule, receipts,
// reminders and SMS texts, each tab saved by its own button.
class Txtshezhi : public TChildForm {
    Q_OBJECT
public:
    explicit Txtshezhi(QWidget *parent = nullptr);

    QTabWidget *RzPageControl1;
    // Operators
    platform::DBGridEh *DBGridEh1;
    QGroupBox *GroupBox2; // "权限列表"
    QList<QCheckBox *> RightBoxes; // CheckBox<n>, in the order of the rights table
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    // Points
    QLineEdit *Edit1, *Edit2;
    QPushButton *BitBtn5;
    platform::RadioGroup *RadioGroup2;
    // Receipts
    QLineEdit *Edit3, *Edit4;
    platform::RadioGroup *RzRadioGroup1;
    QGroupBox *RzGroupBox1;
    QComboBox *ComboBox1;
    QPlainTextEdit *Memo1;
    platform::RadioGroup *RadioGroup1, *RadioGroup3;
    QPushButton *BitBtn6, *BitBtn7;
    // Reminders
    QComboBox *ComboBox2, *ComboBox3;
    QPushButton *BitBtn8;
    // SMS
    QCheckBox *CheckBox40, *CheckBox41;
    QPlainTextEdit *Memo3, *Memo4, *Memo5, *Memo6;
    QPushButton *BitBtn9;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void RzRadioGroup1Click();
    void DBGridEh1CellClick();

protected:
    void FormShow() override;
    void FormActivate() override;

private:
    void LoadRights();
    // Runs the operators query again: rows added, changed or deleted show.
    void refreshOperators();
    // Runs one tab's save of the books, then "修改成功！".
    void saveSettings(const std::function<void(data::Connection &)> &save);
};
