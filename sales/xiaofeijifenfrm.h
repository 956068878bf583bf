#pragma once
#include "frame/childform.h"
#include "ledger/cardtype.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class MemberFinder;
namespace platform {
class AdvStringGrid;
class DBGridEh;
}

// The swipe-card sale: card lookup, goods lines, amount and points, saving.
class Txiaofeijifen : public TChildForm {
    Q_OBJECT
public:
    explicit Txiaofeijifen(QWidget *parent = nullptr);

    // Card and member panel.
    QLineEdit *Edit1;
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5; // also the finder's search boxes
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QGroupBox *GroupBox3;
    platform::DBGridEh *DBGridEh1;
    QPushButton *BitBtn3;
    QLabel *Label50, *Label51, *Label52, *Label53, *Label54, *Label55, *Label56, *Label57, *Label58, *Label11;
    QLabel *Image1;
    QLabel *Label21, *Label22;
    QPushButton *BitBtn2; // history (F3)
    QPushButton *BitBtn4; // close (Esc)
    QPushButton *BitBtn1; // save (F2)

    // Goods lines, amount and points.
    QLineEdit *Edit6, *Edit7;
    QPushButton *BitBtn9;
    QGroupBox *GroupBox4;
    platform::DBGridEh *DBGridEh2;
    QPushButton *BitBtn10;
    platform::AdvStringGrid *AdvStringGrid1;
    QPushButton *BitBtn11, *BitBtn12;
    QLineEdit *Edit8, *Edit9, *Edit10, *Edit11;

    // Payment and note.
    QGroupBox *RadioGroup1;
    QRadioButton *RadioCash, *RadioStoredValue;
    QLineEdit *Edit12;

    QString ShownCardNo;
    MemberFinder *finder() const { return m_finder; }

    // Handlers.
    void Edit1KeyPress();
    void DBGridEh1DblClick(const QString &cardNo);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void Edit6KeyDown();
    void BitBtn9Click();
    void DBGridEh2DblClick();
    void BitBtn11Click();
    void BitBtn12Click();
    void Edit8Change();
    void Edit10Change();
    void RadioGroup1Click();
    void AdvStringGrid1SelectCell(int col, int row);
    void AdvStringGrid1Exit();

    // The next document number shown in Label22 (a preview; the save takes
    // its own inside its transaction).
    void NextDocumentNumber();
    void ResetSaleForm();
    void ResetMemberPanel();

    // The member row as the lookup shows it, read once: the card's state and
    // every field on the panel.
    struct MemberRow {
        bool found = false;
        bool lost = false;
        QString name, address, phone, mobile, type, sex, points, birthday, balance, joined, introducer,
            introducerName, photo;
    };
    static MemberRow readMember(const QString &card);

protected:
    void FormShow() override;
    void FormActivate() override;

private:
    bool FormKeyDown(QKeyEvent *event);
    bool showMember(const QString &cardNo, const MemberRow &member);
    // The rules of the type shown in Label50, read once per lookup.
    const ledger::CardType &shownType();
    void clearAmounts();
    bool amountsRefillQuietly();
    void setSaleEnabled(bool on);
    void showPaymentKind();
    void recalculateTotal();
    void computeLineAmount(int row);
    int firstFreeLine() const;
    void fillLine(int row, const QStringList &values);

    MemberFinder *m_finder;
    QButtonGroup *m_payment;
    // How the payment box and the amount due look for a cash sale.
    struct {
        QPalette group, amount;
    } m_cashLook;
    // The card that the last successful lookup showed: the save acts on it.
    QString m_lookedUpCard;
    ledger::CardType m_type;
    QString m_typeName;
    bool m_typeRead = false;
};
