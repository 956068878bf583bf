#pragma once
#include "members/cardtypecontrols.h"
#include "frame/childform.h"

#include <QComboBox>
#include <QLabel>

namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// Card types: new types are entered on the left, all types are listed on the
// right with buttons to edit, delete and export them.
class Tleibie : public TChildForm, public CardTypeControls {
    Q_OBJECT
public:
    explicit Tleibie(QWidget *parent = nullptr);

    QComboBox *ComboBox1;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton4;
    QGroupBox *RzGroupBox6;
    platform::DBGridEh *DBGridEh1;
    QLabel *Label10;
    platform::FileDialog *SaveDialog1;

    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Edit1Exit();
    void RzRadioGroup1Click();

protected:
    void FormShow() override;

private:
    // Empties the entry side and sets the ticks and choices a new type starts with.
    void resetEntries();
    bool m_closing = false;
};
