/*
 * Builds and reads the card-type entry controls that two windows share. buildCardTypeControls
 * creates every group, box, tick and button as a child of the form with its object name, lays them
 * out into the given layout, and moves the caller's discount box into the discount group. It must
 * run first, because the other members use the pointers it sets. enteredCardType gathers the
 * controls into a ledger::CardTypeEntry, showPointsSettings writes back the three points texts,
 * and cardTypeControls maps each field a ledger refusal can name to the control to focus.
 */
#include "members/cardtypecontrols.h"

#include "platform/keypreview.h"
#include "platform/radiogroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

void filterNumberKeys(QWidget *box)
{
    // Returning true drops the key and false lets it through.
    platform::onKey(box, [](QKeyEvent *e) {
        const QString t = e->text();
        // Keys without text or with a non-printing first character, such as arrows, Backspace or
        // Ctrl combinations, pass.
        if (t.isEmpty() || !t.front().isPrint())
            return false;
        for (QChar c : t)
            if (!(c.isDigit() && c.unicode() < 128) && c != u'.')
                return true;
        return false;
    });
}

QPushButton *plainButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Neither auto-default nor default, so Enter in a line edit does not click it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void CardTypeControls::buildCardTypeControls(QWidget *form, QWidget *discount, QVBoxLayout *layout)
{
    // Each helper parents its widget to the form and sets its object name; adding the widget to a
    // group's layout then reparents it to that group.
    auto group = [form](const QString &caption, const char *name) {
        auto *g = new QGroupBox(caption, form);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    auto edit = [form](const char *name) {
        auto *e = new QLineEdit(form);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto tick = [form](const QString &caption, const char *name) {
        auto *c = new QCheckBox(caption, form);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };

    RzGroupBox1 = group(QStringLiteral("基本信息"), "RzGroupBox1");
    Edit1 = edit("Edit1");
    CheckBox1 = tick(QStringLiteral("积分"), "CheckBox1");
    CheckBox2 = tick(QStringLiteral("打折"), "CheckBox2");
    CheckBox3 = tick(QStringLiteral("储值"), "CheckBox3");
    {
        auto *g = new QGridLayout(RzGroupBox1);
        g->addWidget(new QLabel(QStringLiteral("会员卡类型名称"), RzGroupBox1), 0, 0);
        // Row 0 holds the name box across three columns, and row 1 holds the three function ticks.
        g->addWidget(Edit1, 0, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("会员卡功能："), RzGroupBox1), 1, 0);
        g->addWidget(CheckBox1, 1, 1);
        g->addWidget(CheckBox2, 1, 2);
        g->addWidget(CheckBox3, 1, 3);
    }

    RzGroupBox2 = group(QStringLiteral("积分功能设置"), "RzGroupBox2");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    {
        auto *g = new QGridLayout(RzGroupBox2);
        auto *rate = new QHBoxLayout;
        rate->addWidget(new QLabel(QStringLiteral("本类型会员卡消费"), RzGroupBox2));
        rate->addWidget(Edit2);
        rate->addWidget(new QLabel(QStringLiteral("元积"), RzGroupBox2));
        // The fixed large bold 1 makes the row read "spend Edit2 yuan, earn 1 point".
        auto *one = new QLabel(QStringLiteral("1"), RzGroupBox2);
        QFont big = one->font();
        big.setPointSize(18);
        big.setBold(true);
        one->setFont(big);
        rate->addWidget(one);
        rate->addWidget(new QLabel(QStringLiteral("分"), RzGroupBox2));
        g->addLayout(rate, 0, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("积分区间（下限）"), RzGroupBox2), 1, 0);
        g->addWidget(Edit3, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("分"), RzGroupBox2), 1, 2);
        g->addWidget(new QLabel(QStringLiteral("积分区间（上限）"), RzGroupBox2), 2, 0);
        g->addWidget(Edit4, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("分"), RzGroupBox2), 2, 2);
    }

    RzGroupBox3 = group(QStringLiteral("打折功能设置"), "RzGroupBox3");
    {
        auto *g = new QGridLayout(RzGroupBox3);
        g->addWidget(new QLabel(QStringLiteral("会员卡折扣率"), RzGroupBox3), 0, 0);
        // Moves the caller's box into this group, whatever its parent was before.
        discount->setParent(RzGroupBox3);
        g->addWidget(discount, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("8折就是0.8、85折就是0.85、不打折就是1"), RzGroupBox3), 1, 0, 1, 2);
    }

    RzGroupBox4 = group(QStringLiteral("储值功能设置"), "RzGroupBox4");
    // Item 0 means a password is required, and enteredCardType reads index 0 as needsPassword, so
    // the order of the items must stay.
    RzRadioGroup1 = new platform::RadioGroup(
        QString(), {QStringLiteral("使用储值卡时必须输入储值卡密码"), QStringLiteral("使用储值卡时不需要输入储值卡密码")},
        RzGroupBox4);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    RzRadioGroup1->setFlat(true);
    (new QVBoxLayout(RzGroupBox4))->addWidget(RzRadioGroup1);

    RzGroupBox5 = group(QStringLiteral("积分兑换功能设置"), "RzGroupBox5");
    CheckBox4 = tick(QStringLiteral("本类型的卡允许兑换礼品"), "CheckBox4");
    CheckBox5 = tick(QStringLiteral("本类型的卡允许返现金"), "CheckBox5");
    {
        auto *g = new QVBoxLayout(RzGroupBox5);
        g->addWidget(CheckBox4);
        g->addWidget(CheckBox5);
    }

    BitBtn1 = plainButton(QStringLiteral("保存(F2)"), "BitBtn1", form);
    BitBtn2 = plainButton(QStringLiteral("退出(ESC)"), "BitBtn2", form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    // The groups are stacked in this order, with the buttons below and a stretch taking the spare
    // height.
    for (QGroupBox *g : {RzGroupBox1, RzGroupBox2, RzGroupBox3, RzGroupBox4, RzGroupBox5})
        layout->addWidget(g);
    layout->addLayout(buttons);
    layout->addStretch();
}

ledger::CardTypeEntry CardTypeControls::enteredCardType(const QString &factor) const
{
    ledger::CardTypeEntry t;
    t.name = Edit1->text();
    t.points = CheckBox1->isChecked();
    t.discount = CheckBox2->isChecked();
    t.storedValue = CheckBox3->isChecked();
    t.ratio = Edit2->text();
    t.lower = Edit3->text();
    t.upper = Edit4->text();
    // The factor is passed in because the discount box is a combo in one window and an edit in the
    // other.
    t.factor = factor;
    // Any other index gives false.
    t.needsPassword = RzRadioGroup1->itemIndex() == 0;
    t.gifts = CheckBox4->isChecked();
    t.cashBack = CheckBox5->isChecked();
    return t;
}

// Only the three points texts are written; the other controls keep what they hold.
void CardTypeControls::showPointsSettings(const ledger::CardTypeEntry &t)
{
    Edit2->setText(t.ratio);
    Edit3->setText(t.lower);
    Edit4->setText(t.upper);
}

frame::FieldControls CardTypeControls::cardTypeControls(QWidget *discount) const
{
    using F = ledger::Field;
    // Field::Functions focuses the first tick, Field::Band the lower bound Edit3, and
    // Field::Factor the discount box, which has to be passed in again because the struct does not
    // keep it.
    return {{F::Name, Edit1}, {F::Functions, CheckBox1}, {F::Ratio, Edit2}, {F::Band, Edit3}, {F::Factor, discount}};
}
