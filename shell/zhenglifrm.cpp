/*
 * Builds a child window for deleting old records: a date picker sets the cut-off and seven check
 * boxes pick the kinds of record. The confirm handler copies the ticks into a
 * ledger::HistoryChoice and lets ledger::checkHistoryClearing refuse the choice. It then asks the
 * user to confirm and runs ledger::clearHistory on DM1's connection while a MaintenanceProgress is
 * shown. FormShow unticks every box, so each showing starts with nothing chosen.
 */
#include "shell/zhenglifrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "shell/maintenance.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Tzhengli::Tzhengli(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("zhengli"));
    placeAt(100, 310);
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xCA, 0xA6));
    setPalette(pal);

    auto *head = new QGroupBox(this);
    auto *title = new QLabel(QStringLiteral("历史数据删除（请谨慎操作）"), head);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(24);
    title->setFont(f);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(tp);
    DateTimePicker1 = platform::dateEdit(head, "DateTimePicker1");
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("删除"), head));
    line->addWidget(DateTimePicker1);
    line->addWidget(new QLabel(QStringLiteral("之前的、下边列表中选择的数据"), head));
    line->addStretch();
    auto *headLayout = new QVBoxLayout(head);
    headLayout->addWidget(title);
    headLayout->addLayout(line);

    auto *boxes = new QGroupBox(QStringLiteral("准备删除的数据"), this);
    auto *grid = new QGridLayout(boxes);
    // Pointers to the member pointers let one loop create and store all seven boxes; their order
    // must match captions, since box i+1 gets captions[i].
    QCheckBox **all[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7};
    const QString captions[] = {QStringLiteral("会员充值记录"), QStringLiteral("储值卡刷卡记录"),
                                QStringLiteral("挂失记录"),     QStringLiteral("换卡记录"),
                                QStringLiteral("礼品使用记录"), QStringLiteral("会员消费记录"),
                                QStringLiteral("操作人员收款记录")};
    for (int i = 0; i < 7; ++i) {
        *all[i] = new QCheckBox(captions[i], boxes);
        (*all[i])->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // Two columns of boxes: row i / 2, column i % 2, so the seventh box (i = 6) sits alone at
        // row 3, column 0.
        grid->addWidget(*all[i], i / 2, i % 2);
    }

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addWidget(boxes);
    layout->addLayout(buttons);
    resize(406, 317);

    // Starting at today means that, by default, every selected kind of record dated before today
    // is deleted.
    DateTimePicker1->setDate(platform::today());
    // Both handlers go through platform::guarded, which the comment in BitBtn1Click relies on to
    // show an error thrown by the deletion.
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tzhengli::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tzhengli::BitBtn2Click));
}

void Tzhengli::FormShow()
{
    for (QCheckBox *b : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7})
        b->setChecked(false);
}

void Tzhengli::BitBtn1Click()
{
    ledger::HistoryChoice choice;
    choice.recharges = CheckBox1->isChecked();
    choice.swipes = CheckBox2->isChecked();
    choice.lossReports = CheckBox3->isChecked();
    choice.replacements = CheckBox4->isChecked();
    choice.giftUses = CheckBox5->isChecked();
    choice.sales = CheckBox6->isChecked();
    choice.takings = CheckBox7->isChecked();
    // The check comes before the question, so a refused choice never reaches the user as a prompt;
    // a false result ends the handler with nothing deleted.
    if (!frame::runCheck([&] { ledger::checkHistoryClearing(choice); }))
        return;
    if (!platform::askOkCancel(QStringLiteral("确实删除历史记录？该操作不可恢复！"), QStringLiteral("询问"), this))
        return;
    {
        // All or nothing: an error is shown by the guard and deletes nothing.
        MaintenanceProgress progress(QStringLiteral("数据整理"), QStringLiteral("正在删除历史记录……"));
        // The inner block ends the progress display before the success message appears; that
        // message is reached only when clearHistory returns without throwing.
        ledger::clearHistory(*DM1->ADOConnection1, choice, DateTimePicker1->date(), progress.steps());
    }
    platform::showInfo(QStringLiteral("历史记录删除成功！"));
}

void Tzhengli::BitBtn2Click() { closeForm(); }
