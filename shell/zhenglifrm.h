/*
 * Declares the deletion window's widgets as public members so its handlers can read them; FormShow
 * overrides TChildForm's hook to reset the ticks.
 */
#pragma once
#include "frame/childform.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

// Deletes history rows dated before a chosen day.
class Tzhengli : public TChildForm {
    Q_OBJECT
public:
    explicit Tzhengli(QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6, *CheckBox7;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void FormShow() override;
};
