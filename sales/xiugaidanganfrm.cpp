/*
 * A modal dialog that edits one goods record through a category box and four line edits, which the
 * opener fills together with OldRowId before showing it. Each show reloads the categories. Save
 * builds a ledger::GoodsEntry from the boxes and OldRowId and runs ledger::editGoods through
 * frame::runSave. Only on success does it confirm, reopen the goods list and close with accept.
 */
#include "sales/xiugaidanganfrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/goods.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "sales/shangpindanganfrm.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

// Null until an instance is assigned to it; code that opens the dialog through this pointer needs
// that done first.
Txiugaidangan *xiugaidangan = nullptr;

Txiugaidangan::Txiugaidangan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaidangan"));
    setWindowTitle(QStringLiteral("修改商品档案"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    sales::makeCategoryBox(ComboBox1);
    auto edit = [this](const char *name) { return platform::lineEdit(this, name); };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    BitBtn1 = new QPushButton(QStringLiteral("保存(F2)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(ESC)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With autoDefault off, a focused button does not take Enter for itself; Enter is handled by
    // enterMovesFocus and enterClicks below.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("所属类别"), ComboBox1);
    form->addRow(QStringLiteral("商品编号"), Edit1);
    form->addRow(QStringLiteral("商品名称"), Edit2);
    form->addRow(QStringLiteral("单   位"), Edit3);
    form->addRow(QStringLiteral("预设单价"), Edit4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, 220);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txiugaidangan::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txiugaidangan::BitBtn2Click));
    // Returning true swallows F2 or Esc. click() runs the same guarded slot as a mouse click, so
    // the key and the button behave alike.
    new platform::KeyPreview(this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_F2) {
            BitBtn1->click();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            BitBtn2->click();
            return true;
        }
        return false;
    });
    sales::enterMovesFocus({ComboBox1, Edit1, Edit2, Edit3, Edit4, BitBtn1});
    sales::enterClicks(BitBtn1);
}

void Txiugaidangan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::runGuarded([this] { FormShow(); });
}

// Runs on every show, not only the first, so categories added since the last opening appear in the
// box.
void Txiugaidangan::FormShow() { sales::fillGoodsCategories(ComboBox1); }

void Txiugaidangan::BitBtn2Click() { reject(); }

void Txiugaidangan::BitBtn1Click()
{
    const ledger::GoodsEntry goods{Edit1->text(), Edit2->text(), Edit3->text(), ComboBox1->currentText(),
                                   Edit4->text(), OldRowId};
    // When the save fails, runSave returns false and the dialog stays open with the entries as
    // typed, so they can be corrected and saved again.
    if (!frame::runSave([&] { ledger::editGoods(*DM1->ADOConnection1, goods); }))
        return;
    platform::showInfo(QStringLiteral("修改商品档案成功！"));
    // The list is reopened before accept so it already shows the changed record when the dialog
    // closes.
    sales::reopenGoodsList();
    accept();
}
