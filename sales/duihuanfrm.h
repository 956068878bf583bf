#pragma once
#include "frame/childform.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class MemberFinder;
namespace platform {
class AdvStringGrid;
class DBGridEh;
class RadioGroup;
}

// The redemption: points off a member's card for gifts from the gift stock
// or for cash paid out.
class Tduihuan : public TChildForm {
    Q_OBJECT
public:
    explicit Tduihuan(QWidget *parent = nullptr);

    platform::RadioGroup *RzRadioGroup1; // 0 gifts, 1 cash

    // Card and member panel.
    QLineEdit *Edit1;
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5; // also the finder's search boxes
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QGroupBox *GroupBox2;
    platform::DBGridEh *DBGridEh1;
    QPushButton *BitBtn3;
    QLabel *Label16, *Label17, *Label18, *Label19, *Label20, *Label21;
    QLabel *Image1;

    // Points and cash.
    QLineEdit *Edit13, *Edit12;

    // Gift part and its pick list.
    QGroupBox *GroupBox3;
    QLineEdit *Edit7;
    QPushButton *BitBtn9, *BitBtn11, *BitBtn12;
    platform::AdvStringGrid *AdvStringGrid1;
    QGroupBox *GroupBox4;
    platform::DBGridEh *DBGridEh2;
    QPushButton *BitBtn10;

    QPushButton *BitBtn1; // save (F2)
    QPushButton *BitBtn2; // close (Esc)
    QPushButton *BitBtn4; // journal (F3)
    QLabel *Label22;      // the next document number, hidden
    QLabel *Label4;

    QString ShownCardNo;
    MemberFinder *finder() const { return m_finder; }

    // Handlers.
    void Edit1KeyPress();
    void DBGridEh1DblClick(const QString &cardNo);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn9Click();
    void DBGridEh2DblClick();
    void BitBtn11Click();
    void BitBtn12Click();
    void AdvStringGrid1SelectCell(int col);
    void RzRadioGroup1Click(int index);

    // The next document number shown in Label22 (a preview; the save takes
    // its own inside its transaction).
    void NextDocumentNumber();
    void ResetRedemptionForm();
    void ResetRedemptionMemberPanel();

protected:
    void FormShow() override;
    void FormActivate() override;

private:
    bool FormKeyDown(QKeyEvent *event);
    void lookup(const QString &cardNo, bool picked);
    void setSaveEnabled(bool on);
    void toIdle();

    MemberFinder *m_finder;
    // The card that the last accepted lookup showed: the save acts on it.
    QString m_lookedUpCard;
    QAbstractItemView::EditTriggers m_editTriggers;
};
