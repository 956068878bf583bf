#pragma once
#include "frame/refusals.h"
#include "ledger/cardtype.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

class QVBoxLayout;
namespace platform {
class RadioGroup;
}

// The entry controls that the card-type window and its edit dialog share:
// the five groups with the name, the function ticks, the points, discount,
// password and redemption settings, and the two buttons.
struct CardTypeControls {
    QGroupBox *RzGroupBox1, *RzGroupBox2, *RzGroupBox3, *RzGroupBox4, *RzGroupBox5;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5;
    platform::RadioGroup *RzRadioGroup1;
    QPushButton *BitBtn1, *BitBtn2;

    // Builds the groups into `layout`; `discount` is the discount factor box
    // (the window's combo or the dialog's edit) placed in the discount group.
    void buildCardTypeControls(QWidget *form, QWidget *discount, QVBoxLayout *layout);

    // The type as the controls hold it, with the factor box's text.
    ledger::CardTypeEntry enteredCardType(const QString &factor) const;
    // The points settings as the books filled them in.
    void showPointsSettings(const ledger::CardTypeEntry &t);
    // The control of each field the books' checks may name.
    frame::FieldControls cardTypeControls(QWidget *discount) const;
};

// Money, points and ratio boxes: typed characters other than digits and "."
// are dropped; control keys pass.
void filterNumberKeys(QWidget *box);
// Makes a button that Enter in a line edit does not press.
QPushButton *plainButton(const QString &caption, const char *name, QWidget *parent);
