#pragma once
#include "frame/refusals.h"
#include "ledger/operators.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>

// What the new-operator and the modify-operator dialogs share: the number,
// name and password boxes and the 27 right boxes in their frames.
class OperatorDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit *Edit1; // number
    QLineEdit *Edit2; // name
    QLineEdit *Edit3; // password
    QLineEdit *Edit4; // password again
    QGroupBox *GroupBox1; // "权限列表"
    QPushButton *BitBtn1; // save
    QPushButton *BitBtn2; // "退出"
    QPushButton *BitBtn3; // "全选" / "全清"
    // In the order of the rights table; CheckBox<n> for the right numbered n.
    QList<QCheckBox *> RightBoxes;

    void BitBtn2Click();
    void BitBtn3Click();

protected:
    OperatorDialog(const QString &caption, const QString &saveCaption, QWidget *parent);

    void setAllRights(bool ticked);
    // The number, name and both passwords as typed, and the rights ticked.
    ledger::OperatorEntry entered() const;
    // The box of each field the books' checks may name.
    frame::FieldControls entryControls() const;
};
