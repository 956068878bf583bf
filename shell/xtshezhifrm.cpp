/*
 * Builds the system settings child form as five tabs and wires every button to its handler.
 * FormShow loads three things: the points rule from myini.ini, the operator list through DM1's
 * shared ADOQuery28, and every other value from the single 系统设置 row through the shared ADOall
 * query. FormActivate and each operator action run the operator query again. The rights boxes only
 * mirror the operator picked in the grid. Each save button hands its tab's values to one ledger
 * save call through saveSettings; the points tab also writes the ini file first.
 */
#include "shell/xtshezhifrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/operators.h"
#include "ledger/settings.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/radiogroup.h"
#include "platform/reportprinter.h"
#include "platform/widgets.h"
#include "reports/xtshezhireports.h"
#include "shell/rights.h"
#include "shell/xgcaozuofrm.h"
#include "shell/xincaozuofrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// File, section and key of the points rule, shared by FormShow and BitBtn5Click so the read and
// the write use the same place.
const QString kIni = QStringLiteral("myini.ini");
const QString kSection = QStringLiteral("程序参数");
const QString kPointsRule = QStringLiteral("积分规则");

// Money and count boxes take digits and the point only.
void filterNumberKeys(QLineEdit *edit)
{
    platform::onKey(edit, [](QKeyEvent *e) {
        // Any character QChar::isDigit accepts passes here, full-width digits included, together
        // with the point.
        return platform::typesRefusedCharacter(e, [](QChar c) { return c.isDigit() || c == u'.'; });
    });
}

// A memo that holds at most `limit` characters, typed or pasted.
void limitLength(QPlainTextEdit *memo, int limit)
{
    // Trims after every change, so pasting is caught as well as typing; with a limit of 100,
    // pasting 130 characters keeps the first 100.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString text = memo->toPlainText();
        if (text.size() <= limit)
            return;
        // The blocker keeps setPlainText from raising textChanged again and re-entering this slot;
        // the cursor is then moved to the end of the trimmed text.
        const QSignalBlocker block(memo);
        memo->setPlainText(text.left(limit));
        memo->moveCursor(QTextCursor::End);
    });
}

QComboBox *listBox(QWidget *parent, const char *name)
{
    auto *c = platform::named<QComboBox>(parent, name);
    // Editable with NoInsert and no completer: a value not in the list can be typed, but it is
    // never added to the list or completed.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    return c;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, int limit)
{
    auto *m = platform::named<QPlainTextEdit>(parent, name);
    limitLength(m, limit);
    return m;
}

QWidget *framed(QWidget *parent, const QString &caption, QWidget *inner)
{
    auto *g = new QGroupBox(caption, parent);
    auto *l = new QVBoxLayout(g);
    // Reparents the inner widget into the group box so the caption frames it, whatever parent it
    // was created with.
    inner->setParent(g);
    l->addWidget(inner);
    return g;
}

} // namespace

Txtshezhi::Txtshezhi(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("xtshezhi"));
    placeAt(50, 180);
    RzPageControl1 = platform::named<QTabWidget>(this, "RzPageControl1");

    // Operators.
    auto *page1 = new QWidget;
    DBGridEh1 = platform::named<platform::DBGridEh>(page1, "DBGridEh1");
    DBGridEh1->setColumns({
        platform::GridColumn(QStringLiteral("操作员"), QStringLiteral("操作员编号")).sized(100).centred(),
        platform::GridColumn(QStringLiteral("姓名")).sized(120).centred(),
    });
    // Whole rows are selected and no cell can be edited or sorted; the grid only picks an
    // operator.
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSortable(false);
    DBGridEh1->setToolTip(QStringLiteral("单击操作员即可在权限列表里显示该操作人员的权限！"));
    // The grid shows ADOQuery28, which FormShow opens and refreshOperators runs again.
    DBGridEh1->setSource(DM1->ADOQuery28);
    GroupBox2 = platform::named<QGroupBox>(page1, "GroupBox2", QStringLiteral("权限列表"));
    {
        auto *g = new QGridLayout(GroupBox2);
        int i = 0;
        // One box per entry of operatorRights(), in that order, so RightBoxes[i] matches rights[i]
        // in LoadRights.
        for (const OperatorRight &r : operatorRights()) {
            auto *box = new QCheckBox(r.name, GroupBox2);
            // Each box is named after the right's n, not its position in the loop.
            box->setObjectName(QStringLiteral("CheckBox%1").arg(r.n));
            // They only show the rights of the operator clicked.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
            // Three columns, so the window fits a 1366×768 screen.
            g->addWidget(box, i % 9, i / 9);
            // Nine rows per column: i = 9 goes to row 0 of column 1 and i = 17 to row 8 of column
            // 1.
            RightBoxes.append(box);
            ++i;
        }
    }
    BitBtn1 = platform::pushButton(page1, "BitBtn1", QStringLiteral("新增操作人员"));
    BitBtn2 = platform::pushButton(page1, "BitBtn2", QStringLiteral("修改操作人员"));
    BitBtn3 = platform::pushButton(page1, "BitBtn3", QStringLiteral("删除操作人员"));
    {
        auto *list = new QGroupBox(QStringLiteral("操作人员列表"), page1);
        (new QVBoxLayout(list))->addWidget(DBGridEh1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(BitBtn1);
        buttons->addWidget(BitBtn2);
        buttons->addWidget(BitBtn3);
        buttons->addStretch();
        auto *top = new QHBoxLayout;
        // The operator list takes one share of the width and the rights box two.
        top->addWidget(list, 1);
        top->addWidget(GroupBox2, 2);
        auto *l = new QVBoxLayout(page1);
        l->addLayout(top, 1);
        l->addLayout(buttons);
    }

    // Points.
    auto *page2 = new QWidget;
    Edit1 = platform::lineEdit(page2, "Edit1");
    Edit2 = platform::lineEdit(page2, "Edit2");
    BitBtn5 = platform::pushButton(page2, "BitBtn5", QStringLiteral("保存"));
    // Index 0 means rounding to two decimals and index 1 means dropping the decimals; BitBtn5Click
    // stores only which one as a word in the ini.
    RadioGroup2 = new platform::RadioGroup(
        QStringLiteral("积分计算规则配置"),
        {QStringLiteral("四舍五入，保留两位小数"), QStringLiteral("舍弃小数，直接取整数")}, page2);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    {
        auto *frame = new QGroupBox(page2);
        auto *g = new QGridLayout(frame);
        g->addWidget(new QLabel(QStringLiteral("每介绍一位会员一次性奖励"), frame), 0, 0);
        g->addWidget(Edit1, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("分"), frame), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("会员每积1分介绍人积"), frame), 1, 0);
        g->addWidget(Edit2, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("分"), frame), 1, 2);
        g->addWidget(BitBtn5, 2, 1);
        auto *l = new QVBoxLayout(page2);
        l->addWidget(frame);
        l->addWidget(RadioGroup2);
        l->addStretch();
    }

    // Receipts.
    auto *page3 = new QWidget;
    Edit3 = platform::lineEdit(page3, "Edit3");
    // Choices side by side, so the page fits a 1366×768 screen.
    RzRadioGroup1 = new platform::RadioGroup(QString(), {QStringLiteral("需要打印小票"), QStringLiteral("不需要打印小票")},
                                             page3, Qt::Horizontal);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    RzGroupBox1 = platform::named<QGroupBox>(page3, "RzGroupBox1");
    Edit4 = platform::lineEdit(RzGroupBox1, "Edit4");
    ComboBox1 = listBox(RzGroupBox1, "ComboBox1");
    // The receipt footer is held to 254 characters, and the SMS texts on the last tab to 100 each.
    Memo1 = memo(RzGroupBox1, "Memo1", 254);
    RadioGroup1 = new platform::RadioGroup(QStringLiteral("打印纸宽度"),
                                           {QStringLiteral("58mm"), QStringLiteral("76mm"), QStringLiteral("120mm")},
                                           RzGroupBox1, Qt::Horizontal);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup3 = new platform::RadioGroup(QStringLiteral("是否预览"),
                                           {QStringLiteral("预览后打印"), QStringLiteral("不预览，直接打印")}, RzGroupBox1,
                                           Qt::Horizontal);
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    BitBtn7 = platform::pushButton(page3, "BitBtn7", QStringLiteral("测试打印机"));
    BitBtn6 = platform::pushButton(page3, "BitBtn6", QStringLiteral("保存"));
    {
        auto *g = new QGridLayout(RzGroupBox1);
        g->addWidget(new QLabel(QStringLiteral("小票同时打印"), RzGroupBox1), 0, 0);
        g->addWidget(Edit4, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("份"), RzGroupBox1), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("控制钱箱的POS打印机端口"), RzGroupBox1), 1, 0);
        g->addWidget(ComboBox1, 1, 1);
        g->addWidget(framed(RzGroupBox1, QStringLiteral("小票结尾"), Memo1), 2, 0, 1, 3);
        g->addWidget(RadioGroup1, 3, 0, 1, 3);
        g->addWidget(RadioGroup3, 4, 0, 1, 3);
        auto *notes = new QLabel(QStringLiteral(
            "1、公司名称将打印在小票的抬头，并显示在软件界面上。\n"
            "2、打印小票需要正确安装打印机驱动程序。\n"
            "3、选择“不需要打印小票”时，只需设置公司名称。\n"
            "4、请使用58mm、76mm或120mm宽的连续纸热敏或针式打印机，并选择相应的打印纸宽度。\n"
            "5、使用钱箱需要并口的POS打印机。"));
        notes->setWordWrap(true);
        auto *left = new QVBoxLayout;
        auto *shop = new QHBoxLayout;
        shop->addWidget(new QLabel(QStringLiteral("公司名称"), page3));
        shop->addWidget(Edit3);
        left->addLayout(shop);
        left->addWidget(RzRadioGroup1);
        left->addWidget(RzGroupBox1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(BitBtn7);
        buttons->addWidget(BitBtn6);
        left->addLayout(buttons);
        auto *l = new QHBoxLayout(page3);
        l->addLayout(left, 3);
        l->addWidget(framed(page3, QStringLiteral("小票打印设置特别说明"), notes), 2);
    }

    // Reminders.
    auto *page4 = new QWidget;
    ComboBox2 = listBox(page4, "ComboBox2");
    ComboBox3 = listBox(page4, "ComboBox3");
    BitBtn8 = platform::pushButton(page4, "BitBtn8", QStringLiteral("保存"));
    {
        auto *g = new QGridLayout(page4);
        g->addWidget(new QLabel(QStringLiteral("会员生日前"), page4), 0, 0);
        g->addWidget(ComboBox2, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("天进行会员生日提醒"), page4), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("会员超过"), page4), 1, 0);
        g->addWidget(ComboBox3, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("个月未消费归入“流失客户”"), page4), 1, 2);
        g->addWidget(new QLabel(QStringLiteral("只提醒当天过生日的会员请填写“0”"), page4), 2, 0, 1, 3);
        g->addWidget(BitBtn8, 3, 1);
        // Stretching the empty row below keeps the reminder rows at the top of the page.
        g->setRowStretch(4, 1);
    }

    // SMS.
    auto *page5 = new QWidget;
    CheckBox40 = platform::named<QCheckBox>(page5, "CheckBox40", QStringLiteral("消费时发送消费提醒短信"));
    CheckBox41 = platform::named<QCheckBox>(page5, "CheckBox41", QStringLiteral("积分兑换时发送兑换提醒短信"));
    Memo3 = memo(page5, "Memo3", 100);
    Memo4 = memo(page5, "Memo4", 100);
    Memo5 = memo(page5, "Memo5", 100);
    Memo6 = memo(page5, "Memo6", 100);
    BitBtn9 = platform::pushButton(page5, "BitBtn9", QStringLiteral("保存"));
    {
        auto *g = new QGridLayout(page5);
        g->addWidget(CheckBox40, 0, 0);
        g->addWidget(CheckBox41, 0, 1);
        g->addWidget(framed(page5, QStringLiteral("生日祝福短信内容"), Memo3), 1, 0);
        g->addWidget(framed(page5, QStringLiteral("消费提醒短信内容"), Memo4), 1, 1);
        g->addWidget(framed(page5, QStringLiteral("积分兑换提醒短信内容"), Memo5), 2, 0);
        g->addWidget(framed(page5, QStringLiteral("流失客户挽留短信内容"), Memo6), 2, 1);
        g->addWidget(BitBtn9, 3, 1, Qt::AlignRight);
    }

    RzPageControl1->addTab(page1, QStringLiteral("操作人员设置"));
    RzPageControl1->addTab(page2, QStringLiteral("积分规则设置"));
    RzPageControl1->addTab(page3, QStringLiteral("小票打印设置"));
    RzPageControl1->addTab(page4, QStringLiteral("提醒设置"));
    RzPageControl1->addTab(page5, QStringLiteral("短信发送设置"));
    (new QVBoxLayout(this))->addWidget(RzPageControl1);
    resize(820, 560);

    // Only the points boxes and the copies box filter keys; the reminder boxes are checked on save
    // by checkReminderSettings instead.
    filterNumberKeys(Edit1);
    filterNumberKeys(Edit2);
    filterNumberKeys(Edit4);
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn3Click));
    connect(BitBtn5, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn5Click));
    connect(BitBtn6, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn6Click));
    connect(BitBtn7, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn7Click));
    connect(BitBtn8, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn8Click));
    connect(BitBtn9, &QPushButton::clicked, this, platform::guarded(this, &Txtshezhi::BitBtn9Click));
    connect(RzRadioGroup1, &platform::RadioGroup::clicked, this,
            platform::guarded(this, &Txtshezhi::RzRadioGroup1Click));
    // A click on any cell reloads the rights of the grid's current row.
    connect(DBGridEh1, &QAbstractItemView::clicked, this, platform::guarded(this, &Txtshezhi::DBGridEh1CellClick));
}

void Txtshezhi::FormShow()
{
    // A missing key reads as 四舍五入, selecting the first choice; any other stored word, such as 取整,
    // selects the second.
    const QString rule = platform::IniFile(platform::programDir() + kIni)
                             .readString(kSection, kPointsRule, QStringLiteral("四舍五入"));
    RadioGroup2->setItemIndex(rule == QStringLiteral("四舍五入") ? 0 : 1);
    // Each show opens on the operators tab.
    RzPageControl1->setCurrentIndex(0);

    // The administrator is never listed, so nobody can change or delete him here.
    data::SharedQuery *ops = DM1->ADOQuery28;
    ops->setSql(QStringLiteral("SELECT 操作员, 姓名 FROM 操作员 WHERE 操作员 <> '0001'"));
    ops->open();
    // An empty result leaves no current row, so LoadRights finds no number and unchecks every box.
    DBGridEh1->setCurrentRow(ops->isEmpty() ? -1 : 0);
    LoadRights();

    // The lists are rebuilt at each show so they never gather duplicates; setEditText below shows
    // the stored value even when it is not in a list.
    ComboBox1->clear();
    ComboBox1->addItems({QStringLiteral("无"), QStringLiteral("lpt1"), QStringLiteral("lpt2"), QStringLiteral("lpt3"),
                         QStringLiteral("lpt4")});
    ComboBox2->clear();
    ComboBox2->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5")});
    ComboBox3->clear();
    ComboBox3->addItems({QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("9"), QStringLiteral("12")});

    // All remaining settings come from one row of 系统设置; the shared query is closed again once
    // every box is filled.
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 系统设置"));
    q->open();
    auto text = [q](const char *field) { return q->text(QString::fromUtf8(field)); };
    Edit1->setText(text("奖励"));
    Edit2->setText(text("贡献"));
    // Index 0 of RzRadioGroup1 means receipts are printed.
    RzRadioGroup1->setItemIndex(q->yesNo(QStringLiteral("打印小票")) ? 0 : 1);
    Edit3->setText(text("店铺"));
    Memo1->setPlainText(text("票尾"));
    // Only the exact word 否 selects printing without preview; any other value, empty included,
    // selects preview first.
    RadioGroup3->setItemIndex(text("票尾1") == QStringLiteral("否") ? 1 : 0);
    const QString width = text("打印机");
    // A stored 58, 76 or 120 selects its choice; anything else gives -1, no choice at all.
    RadioGroup1->setItemIndex(width == QStringLiteral("58") ? 0
                              : width == QStringLiteral("76") ? 1
                              : width == QStringLiteral("120") ? 2
                                                               : -1);
    ComboBox1->setEditText(text("端口"));
    Edit4->setText(text("份数"));
    // The receipt details are usable only while printing is chosen; RzRadioGroup1Click keeps this
    // in step afterwards.
    RzGroupBox1->setEnabled(RzRadioGroup1->itemIndex() == 0);
    ComboBox2->setEditText(text("生日"));
    ComboBox3->setEditText(text("流失"));
    CheckBox40->setChecked(q->yesNo(QStringLiteral("发送消费短信")));
    CheckBox41->setChecked(q->yesNo(QStringLiteral("发送兑换短信")));
    Memo3->setPlainText(text("生日短信"));
    Memo4->setPlainText(text("消费短信"));
    Memo5->setPlainText(text("兑换短信"));
    Memo6->setPlainText(text("挽留短信"));
    q->close();
}

// The operator query runs again each time the form becomes active, not only after this form's own
// operator actions.
void Txtshezhi::FormActivate() { refreshOperators(); }

void Txtshezhi::refreshOperators()
{
    data::SharedQuery *ops = DM1->ADOQuery28;
    // Before FormShow has opened the query there is nothing to refresh, and the grid is left
    // untouched.
    if (!ops->isOpen())
        return;
    ops->reopen();
    // After a rerun the selection goes back to the first row, not to the operator picked before.
    DBGridEh1->setCurrentRow(ops->isEmpty() ? -1 : 0);
}

void Txtshezhi::LoadRights()
{
    // With no current row the number is empty, and the check below unchecks every box without
    // calling operatorHoldsRight.
    const QString number = DBGridEh1->currentText(QStringLiteral("操作员"));
    const auto &rights = operatorRights();
    for (qsizetype i = 0; i < RightBoxes.size(); ++i)
        RightBoxes[i]->setChecked(!number.isEmpty() && operatorHoldsRight(number, rights[size_t(i)].name));
}

void Txtshezhi::DBGridEh1CellClick() { LoadRights(); }

void Txtshezhi::BitBtn1Click()
{
    {
        // The inner block ends the dialog's life before the list is run again.
        Txincaozuo dialog;
        platform::runModal(&dialog);
    }
    refreshOperators();
}

void Txtshezhi::BitBtn2Click()
{
    // With no current row there is nothing to edit; deletion has the same guard.
    if (DBGridEh1->currentRow() < 0)
        return;
    const QString number = DBGridEh1->currentText(QStringLiteral("操作员"));
    // The run-long edit dialog is reused: OldOperatorNo and Edit1 must be set before it is shown,
    // because its showEvent reads Edit1 to load the name and rights.
    xgcaozuo->OldOperatorNo = number;
    xgcaozuo->Edit1->setText(number);
    platform::runModal(xgcaozuo);
    refreshOperators();
}

void Txtshezhi::BitBtn3Click()
{
    if (DBGridEh1->currentRow() < 0)
        return;
    const QString number = DBGridEh1->currentText(QStringLiteral("操作员"));
    if (!platform::askYesNo(QStringLiteral("确实要删除该操作人员？！请谨慎操作！"), QStringLiteral("删除询问")))
        return;
    // Runs only after a yes, and calls the ledger directly rather than through runSave as the
    // settings saves do.
    ledger::deleteOperator(*DM1->ADOConnection1, number);
    refreshOperators();
}

void Txtshezhi::saveSettings(const std::function<void(data::Connection &)> &save)
{
    // runSave deals with a refusal itself; only a successful save reaches the message.
    if (!frame::runSave([&] { save(*DM1->ADOConnection1); }))
        return;
    platform::showInfo(QStringLiteral("修改成功！"));
}

void Txtshezhi::BitBtn5Click()
{
    // The rule goes to the ini file at once, apart from the database.
    platform::IniFile ini(platform::programDir() + kIni);
    // Written before the database save, so the ini keeps the new rule even when that save is
    // refused; index 0 is stored as 四舍五入 and anything else as 取整.
    ini.writeString(kSection, kPointsRule,
                    RadioGroup2->itemIndex() == 0 ? QStringLiteral("四舍五入") : QStringLiteral("取整"));
    ini.save();
    // rewards stays non-const; the scope guard writes back whatever it holds after
    // saveRewardSettings.
    ledger::RewardSettings rewards{Edit1->text(), Edit2->text()};
    saveSettings([&](data::Connection &c) {
        // The boxes show the 0 an empty box saves, whatever the outcome.
        const auto show = qScopeGuard([&] {
            Edit1->setText(rewards.reward);
            Edit2->setText(rewards.share);
        });
        ledger::saveRewardSettings(c, rewards);
    });
}

void Txtshezhi::RzRadioGroup1Click() { RzGroupBox1->setEnabled(RzRadioGroup1->itemIndex() == 0); }

void Txtshezhi::BitBtn6Click()
{
    // Indexed like RadioGroup1's choices: 0 gives "58", 1 gives "76" and 2 gives "120"; value()
    // turns -1 into an empty string, so no choice saves an empty width.
    static const QStringList widths{QStringLiteral("58"), QStringLiteral("76"), QStringLiteral("120")};
    ledger::ReceiptSettings receipts{
        .print = RzRadioGroup1->itemIndex() == 0,
        .shop = Edit3->text(),
        .footer = Memo1->toPlainText(),
        .preview = RadioGroup3->itemIndex() == 1 ? QStringLiteral("否") : QStringLiteral("是"),
        .width = widths.value(RadioGroup1->itemIndex()),
        .port = ComboBox1->currentText(),
        .copies = Edit4->text(),
    };
    saveSettings([&](data::Connection &c) {
        // The boxes show the copies and the port that empty ones save.
        const auto show = qScopeGuard([&] {
            Edit4->setText(receipts.copies);
            ComboBox1->setEditText(receipts.port);
        });
        ledger::saveReceiptSettings(c, receipts);
    });
}

void Txtshezhi::BitBtn7Click()
{
    // The test print runs only while printing is chosen.
    if (RzRadioGroup1->itemIndex() != 0) {
        platform::showError(QStringLiteral("您选择的是“不需要打印小票”，因此不需要进行POS打印机测试！"));
        return;
    }
    // Each paper width has its own test report, filled with the shop name from Edit3; with no
    // width chosen nothing is printed and no message appears.
    switch (RadioGroup1->itemIndex()) {
    case 0:
        platform::previewReport(reports::xtshezhi::RMReport1(Edit3->text()), this);
        break;
    case 1:
        platform::previewReport(reports::xtshezhi::RMReport2(Edit3->text()), this);
        break;
    case 2:
        platform::previewReport(reports::xtshezhi::RMReport3(Edit3->text()), this);
        break;
    default:
        break;
    }
}

void Txtshezhi::BitBtn8Click()
{
    const ledger::ReminderSettings reminders{ComboBox2->currentText(), ComboBox3->currentText()};
    // Days and months are checked before any save, and refusals are tied to their two combo boxes.
    if (!frame::runCheck([&] { ledger::checkReminderSettings(reminders); },
                         {{ledger::Field::Days, ComboBox2}, {ledger::Field::Months, ComboBox3}}))
        return;
    saveSettings([&](data::Connection &c) { ledger::saveReminderSettings(c, reminders); });
}

void Txtshezhi::BitBtn9Click()
{
    // The two switches come first, then the birthday, purchase, exchange and retention texts, in
    // the order of SmsSettings' fields.
    const ledger::SmsSettings sms{CheckBox40->isChecked(), CheckBox41->isChecked(), Memo3->toPlainText(),
                                  Memo4->toPlainText(),  Memo5->toPlainText(),  Memo6->toPlainText()};
    saveSettings([&](data::Connection &c) { ledger::saveSmsSettings(c, sms); });
}
