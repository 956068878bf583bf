#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

class MemberFinder;
class QGridLayout;
namespace data {
class SharedQuery;
}
namespace platform {
class DBGridEh;
}

// What the loss report and the card replacement windows share: the hint over
// the card box, the card box, the member finder (its four boxes show the
// member's name, address and phones) and the member's values beside them,
// each under its caption. What a window does with the card it shows stays the
// window's own.
class LookedUpCardControls {
public:
    QLabel *Label10;  // the hint over the card box
    QLineEdit *Edit1; // card number
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5; // also the finder's search boxes
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QGroupBox *GroupBox2;
    platform::DBGridEh *DBGridEh1;
    QPushButton *BitBtn3;
    QLabel *Label16; // 会员卡类别
    QLabel *Label17; // 性别
    QLabel *Label18; // 会员生日
    QLabel *Label19; // 证件号码
    QLabel *Label20; // 积分
    QLabel *Label21; // 加入日期

protected:
    struct CardSideHooks {
        // The finder's pre-search reset (the window's ClearDetails).
        std::function<void()> clearDetails;
        // The window's lookup of a card picked in the finder.
        std::function<void(const QString &cardNo)> pick;
        // Shows the window's own values of the member's row (the loss flag, the balance).
        std::function<void(const data::SharedQuery &row)> showMore;
        // Disables what acts on the shown card: a lookup refused it.
        std::function<void()> dropCard;
    };

    // Creates the controls above as children of `form`, in this Tab order:
    // the card box, then the finder's boxes; the finder's pick box GroupBox2
    // over the form, on ADOQuery7.
    void buildCardSide(QWidget *form, const QString &hint, CardSideHooks hooks);
    // A member value label as the card side makes them.
    QLabel *valueLabel(const char *name) const;
    // A grid with the hint (row 0), the card box under `cardCaption` (row 1,
    // columns 0 and 1), the finder's rows (columns 0 to 2) and the values
    // under their captions (columns 3 and 4) from row 2 on. `balance`, in a
    // window that shows the card's balance, comes before the join date.
    QGridLayout *cardSideGrid(const QString &cardCaption, QLabel *balance = nullptr) const;

    // Empties the card box and the member values; the finder's boxes are the
    // finder's own.
    void clearShownCard();
    void clearFinderBoxes();

    // A number that a replacement retired: the lookup refuses it, asks
    // `question` and on OK opens the number's replacement history. True when
    // the number is retired.
    bool refuseRetiredCard(const QString &cardNo, const QString &question);
    // Shows the member holding `cardNo`, the card box taking the number; when
    // no member holds it, drops the card shown and says so. True when shown.
    bool showMemberOf(const QString &cardNo);

private:
    QWidget *m_form = nullptr;
    CardSideHooks m_hooks;
    MemberFinder *m_finder = nullptr;
};
