#pragma once
#include "ledger/members.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <utility>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
namespace platform {
class FileDialog;
}

// The member form that the new-member window and the member edit dialog
// share: the card number, type and name of "必填信息" with the tick that lets
// the type follow the points, the personal boxes of "选填信息", the photo, and
// the save and exit buttons, under the designer names both forms give them.
// Each window adds its own boxes, lays the frames out and keeps its handlers.
class MemberFormControls {
public:
    // 必填信息
    QLineEdit *Edit1;     // card number
    QComboBox *ComboBox1; // card type
    QPushButton *BitBtn8; // opens the card-type window
    QLineEdit *Edit2;     // name
    QCheckBox *CheckBox1; // type follows the points (变卡)
    // 选填信息
    QComboBox *ComboBox2;       // sex
    QDateEdit *DateTimePicker1; // birthday
    QComboBox *ComboBox4;       // occupation
    QPlainTextEdit *Memo1;      // address
    QComboBox *ComboBox3;       // ID type
    QDateEdit *DateTimePicker2; // join date
    // 照片
    QLineEdit *Edit15; // the picture's path
    QToolButton *SpeedButton1;
    QLabel *Image1;

    QPushButton *BitBtn1; // save (F2)
    QPushButton *BitBtn2; // exit (Esc)
    platform::FileDialog *OpenDialog1;

protected:
    // A box that the two forms name differently: the window's member that
    // holds it, and its designer name.
    struct NamedBox {
        QLineEdit *&box;
        const char *name;
    };
    // What the two forms do differently in what they share.
    struct MemberFormDifferences {
        NamedBox phone, mobile, email, idNumber, notes;
        QString notesCaption;
        // The edit dialog reads the stored occupations afresh each time its
        // list drops down; the new-member window fills it when it resets.
        bool occupationsOnDropDown = false;
    };

    // Creates the controls as children of `form` in the form's Tab order:
    // card number, type and its button, name, the tick; sex, birthday,
    // occupation, address, fixed phone, mobile, e-mail, ID type and number,
    // join date, notes; the photo; save and exit.
    void buildMemberForm(QWidget *form, const MemberFormDifferences &differences);

    // "必填信息": card number, type with its button, name, then the window's
    // `rowsBeforeTick`, the tick and `belowTick`.
    QGroupBox *requiredGroup(const QList<std::pair<QString, QWidget *>> &rowsBeforeTick = {},
                             QWidget *belowTick = nullptr) const;
    // "选填信息": the personal boxes two to a row, then `moreRows` (the
    // window's own, from row `row` on), then the address across the frame.
    QGroupBox *optionalGroup(const std::function<void(QGridLayout *grid, int row)> &moreRows = {}) const;
    // "照片": the picture, its path and the button that picks it.
    QGroupBox *photoGroup() const;
    // Save and exit, at the right.
    QHBoxLayout *buttonRow() const;

    // The lists the form offers for sex and ID type.
    static QStringList sexes();
    static QStringList idTypes();

    // The entries both forms save, as the controls hold them.
    void readDetails(ledger::MemberDetails &d) const;

    // BitBtn8 only for operators who may set card types.
    void allowCardTypes();
    // BitBtn8: finds or opens the card-type window.
    static void openCardTypes();
    // SpeedButton1: the picked file's path goes into Edit15 and its picture
    // into Image1 (hidden when the file gives none).
    void pickPhoto();
    // Edit1's own check as the focus leaves it: a number that is taken is
    // refused and the box emptied; `own`, the edited member's number, passes.
    void checkCardNumber(const QString &own = QString());

private:
    QWidget *m_form = nullptr;
    QLineEdit *m_phone = nullptr, *m_mobile = nullptr, *m_email = nullptr, *m_idNumber = nullptr,
              *m_notes = nullptr;
    QString m_notesCaption;
};
