/*
 * Builds the gift stock-in window: date, name, unit, quantity and note, saved by
 * ledger::recordGiftStockIn on the DM1 connection inside frame::runSave. The name and unit boxes
 * reload their lists from the ledger each time they drop down and keep the typed text. A
 * confirmed, successful save clears the entries and returns focus to the date for the next entry.
 * F3 opens the stock window after a rights check.
 */
#include "sales/rukufrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "ledger/giftstock.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "sales/kucunchaxunfrm.h"
#include "sales/shangpindanganfrm.h"
#include "frame/session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <functional>

namespace {

// A gift box whose list is filled afresh each time it drops down.
class DropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;

    // The list is refilled before the base popup opens, so the popup shows the fresh list.
    void showPopup() override
    {
        if (onDropDown)
            platform::runGuarded(onDropDown);
        QComboBox::showPopup();
    }
};

QComboBox *giftBox(QWidget *parent, const char *name, std::function<void()> onDropDown)
{
    auto *box = platform::named<DropDownComboBox>(parent, name);
    box->onDropDown = std::move(onDropDown);
    // New names and units are typed: every character as typed, nothing inserted.
    sales::makeCategoryBox(box);
    return box;
}

// clear() would drop what was typed. The text is saved and put back, so a half-typed name survives
// the refill.
void refill(QComboBox *box, const QStringList &items)
{
    const QString typed = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(typed);
}

} // namespace

Truku::Truku(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("ruku"));
    placeAt(120, 280);

    DateTimePicker1 = platform::dateEdit(this, "DateTimePicker1");
    ComboBox1 = giftBox(this, "ComboBox1", [this] { ComboBox1DropDown(); });
    ComboBox2 = giftBox(this, "ComboBox2", [this] { ComboBox2DropDown(); });
    Edit1 = platform::lineEdit(this, "Edit1");
    Memo1 = platform::named<QPlainTextEdit>(this, "Memo1");
    // Tab leaves the note instead of inserting a tab character.
    Memo1->setTabChangesFocus(true);
    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("保存(F2)"));
    BitBtn3 = platform::pushButton(this, "BitBtn3", QStringLiteral("退出(ESC)"));
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("查询礼品库存（F3）"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("入库日期"), DateTimePicker1);
    form->addRow(QStringLiteral("礼品名"), ComboBox1);
    form->addRow(QStringLiteral("包装单位"), ComboBox2);
    form->addRow(QStringLiteral("入库数量"), Edit1);
    form->addRow(QStringLiteral("备注"), Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, 340);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Truku::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Truku::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Truku::BitBtn3Click));
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_F3, BitBtn2}, {Qt::Key_Escape, BitBtn3}});
    // Return walks date, name, unit and quantity to the save button; Return in the note also goes
    // to save.
    platform::returnMovesFocus(DateTimePicker1, ComboBox1);
    platform::returnMovesFocus(ComboBox1, ComboBox2);
    platform::returnMovesFocus(ComboBox2, Edit1);
    platform::returnMovesFocus(Edit1, BitBtn1);
    platform::returnMovesFocus(Memo1, BitBtn1);
    sales::enterClicks(BitBtn1);
}

// The lists are emptied too; they refill on the next drop-down.
void Truku::clearEntries()
{
    Edit1->clear();
    // clear() leaves typed text when the list was empty.
    for (QComboBox *box : {ComboBox1, ComboBox2}) {
        box->clear();
        box->clearEditText();
    }
    Memo1->clear();
    DateTimePicker1->setDate(platform::today());
}

void Truku::FormShow()
{
    BitBtn1->setEnabled(true);
    clearEntries();
}

void Truku::ComboBox1DropDown() { refill(ComboBox1, sales::giftNames()); }

void Truku::ComboBox2DropDown() { refill(ComboBox2, sales::giftUnits()); }

void Truku::BitBtn1Click()
{
    // Asks before anything is read. Cancel leaves the entries as they are.
    if (!platform::askOkCancel(QStringLiteral("请您认真检查核对数据！检查无误了吗？该操作不可恢复！"),
                               QStringLiteral("郑重提示")))
        return;
    // Every field is passed as shown, with the quantity as text, and ledger::recordGiftStockIn
    // works with it from there.
    const ledger::GiftStockIn in{ComboBox1->currentText(), ComboBox2->currentText(), Edit1->text(),
                                 Memo1->toPlainText(), DateTimePicker1->date()};
    // A failed save returns false and keeps the entries for correction. The ledger's name field is
    // paired with ComboBox1.
    if (!frame::runSave([&] { ledger::recordGiftStockIn(*DM1->ADOConnection1, in); },
                        {{ledger::Field::Name, ComboBox1}}))
        return;
    platform::showInfo(QStringLiteral("礼品入库成功！"));
    clearEntries();
    // Focus returns to the date, ready for the next item.
    DateTimePicker1->setFocus();
}

void Truku::BitBtn2Click()
{
    // The same right as the menu entry of the stock window.
    if (!frame::mayUse(QStringLiteral("礼品库存查询"))) {
        platform::showError(QStringLiteral("您没有“礼品库存查询”的权限！"));
        return;
    }
    sales::openGiftStock();
}

void Truku::BitBtn3Click() { closeForm(); }
