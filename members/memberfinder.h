#pragma once
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <functional>

namespace data {
class SharedQuery;
}
namespace platform {
class DBGridEh;
}

// The fuzzy member finder shared by the windows that work on one card: the
// four member fields double as search boxes; a search lists the members whose
// field contains the text in a pick box; a double click hands the card number
// to the window's pick routine.
class MemberFinder : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Empties the window's card box and the member values it shows.
        std::function<void()> preSearchReset;
        // The window's card lookup for the picked number.
        std::function<void(const QString &cardNo)> pick;
    };

    // Creates the controls as children of `form`: Edit2..Edit5, BitBtn5..BitBtn8
    // and the hidden pick box `pickBoxName` holding DBGridEh1 and BitBtn3.
    MemberFinder(QWidget *form, data::SharedQuery *pickQuery, const QString &pickBoxName,
                 const QString &pickBoxCaption, const QString &buttonHint, Hooks hooks,
                 bool enterSearches = true);

    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5;
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QGroupBox *pickBox;
    platform::DBGridEh *DBGridEh1;
    QPushButton *BitBtn3;

    // Points a window's designer-named members (Edit2..Edit5, BitBtn5..BitBtn8,
    // DBGridEh1, BitBtn3 and its pick box) at the panel's controls.
    template <class Form>
    void adoptInto(Form *form, QGroupBox *Form::*pickBoxMember) const
    {
        form->Edit2 = Edit2;
        form->Edit3 = Edit3;
        form->Edit4 = Edit4;
        form->Edit5 = Edit5;
        form->BitBtn5 = BitBtn5;
        form->BitBtn6 = BitBtn6;
        form->BitBtn7 = BitBtn7;
        form->BitBtn8 = BitBtn8;
        form->*pickBoxMember = pickBox;
        form->DBGridEh1 = DBGridEh1;
        form->BitBtn3 = BitBtn3;
    }

    // Lays the four search rows (label, box, button) into a window's grid from
    // `firstRow` on, columns 0 to 2. Without labels, the usual four are used.
    void placeRows(QGridLayout *grid, int firstRow, QStringList labels = {}) const;

    // Search one row: 0 name, 1 address, 2 fixed phone, 3 mobile.
    void search(int row);
    void hidePickBox() { pickBox->hide(); }
    // The card number of the pick grid's current row ("" on an empty grid).
    QString currentCardNo() const;

private:
    void DBGridEh1DblClick();

    data::SharedQuery *m_query;
    Hooks m_hooks;
};
