/*
 * The member hub lists every member card record and narrows the list as the operator types. It
 * also starts the add, edit, delete, top-up, import, export and other member windows.
 * DM1->ADOQuery1 is shared: FormShow loads all members into it, Edit1Change replaces it with a
 * LIKE filter after a typing pause timed by FilterTimer, deletion reopens it, and the grid and
 * export read it. Edits go through the shared xiugaihuiyuan dialog, filled from the selected grid
 * row, while the other windows open as workspace children by caption. Rights for the gated
 * controls are set from frame::mayUse on every showing.
 */
#include "members/xinhuiyuanfrm.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/memberbook.h"
#include "data/values.h"
#include "ledger/members.h"
#include "members/guashifrm.h"
#include "members/huankafrm.h"
#include "members/huiyuanchaxunfrm.h"
#include "members/daorufrm.h"
#include "members/memberfields.h"
#include "members/quanbuhuiyuanfrm.h"
#include "members/tuanduifrm.h"
#include "members/xinzenghuiyuanfrm.h"
#include "members/xiugaihuiyuanfrm.h"
#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "sales/chongzhifrm.h"
#include "frame/exportgrid.h"
#include "frame/refusals.h"
#include "frame/session.h"
#include "frame/workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The columns the filter offers; the statement names only these.
const char16_t *const kFilterColumns[] = {u"卡号", u"会员姓名", u"性别", u"证件号码",
                                          u"单位职业", u"固定电话", u"移动电话"};

// This is the unfiltered statement FormShow loads.
const QString kAllMembers = QStringLiteral("SELECT * FROM 会员卡信息");

QString shownDate(const QVariant &v) { return data::showDate(data::variantText(v)); }
} // namespace

Txinhuiyuan::Txinhuiyuan(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("xinhuiyuan"));
    setWindowTitle(QStringLiteral("会员信息管理"));
    placeAt(0, 0);
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    GroupBox5 = new QGroupBox(QStringLiteral("快速筛选"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    ComboBox1 = new QComboBox(GroupBox5);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1 = new QLineEdit(GroupBox5);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *filter = new QHBoxLayout(GroupBox5);
    filter->addWidget(ComboBox1);
    filter->addWidget(new QLabel(QStringLiteral("包含"), GroupBox5));
    filter->addWidget(Edit1);

    auto button = [this](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(72);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("新增会员"), QStyle::SP_FileIcon);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("修改会员"), QStyle::SP_FileDialogDetailedView);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("删除会员"), QStyle::SP_TrashIcon);
    SpeedButton4 = button("SpeedButton4", QStringLiteral("会员充值"), QStyle::SP_DialogApplyButton);
    // This button does nothing itself; it opens PopupMenu1 at once on click (InstantPopup below).
    RzMenuToolbarButton1 = button("RzMenuToolbarButton1", QStringLiteral("其他操作↓"), QStyle::SP_ArrowDown);
    SpeedButton5 = button("SpeedButton5", QStringLiteral("批量导入会员"), QStyle::SP_DialogOpenButton);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("会员导出"), QStyle::SP_DialogSaveButton);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto entry = [this](const char *name, const QString &caption) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N11 = entry("N11", QStringLiteral("会员卡挂失/取消挂失"));
    PopupMenu1->addSeparator();
    N1 = entry("N1", QStringLiteral("会员卡更换"));
    PopupMenu1->addSeparator();
    N3 = entry("N3", QStringLiteral("查看会员信息"));
    N2 = entry("N2", QStringLiteral("查看该会员介绍的全部会员"));
    PopupMenu1->addSeparator();
    N7 = entry("N7", QStringLiteral("按条件检索会员信息"));
    RzMenuToolbarButton1->setMenu(PopupMenu1);
    RzMenuToolbarButton1->setPopupMode(QToolButton::InstantPopup);

    GroupBox4 = new QGroupBox(QStringLiteral("全部会员信息列表"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    DBGridEh1 = new platform::DBGridEh(GroupBox4);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    using platform::GridColumn;
    auto col = [](const char16_t *field, int width) {
        return GridColumn(QString::fromUtf16(field)).sized(width).centred();
    };
    // The footer label and three column titles come from data's hub functions rather than fixed
    // text.
    DBGridEh1->setColumns({
        col(u"卡号", 130).footerLabel(data::hubFooterLabel()),
        GridColumn(QStringLiteral("会员卡类别"), data::hubCardTypeTitle()).sized(70).centred().footerCount(),
        col(u"会员姓名", 65),
        col(u"积分", 60).footerSum(),
        col(u"卡内金额", 65).footerSum(),
        col(u"性别", 40),
        col(u"证件类型", 60),
        col(u"证件号码", 100),
        col(u"会员生日", 80).formatted(shownDate),
        col(u"单位职业", 80),
        col(u"地址", 120),
        col(u"固定电话", 70),
        col(u"移动电话", 80),
        col(u"电子邮件", 80),
        col(u"介绍人卡号", 70),
        col(u"介绍人姓名", 70),
        col(u"加入日期", 80).formatted(shownDate),
        GridColumn(QStringLiteral("挂失标志"), data::hubLostTitle()).sized(60).centred().asYesNo(),
        GridColumn(QStringLiteral("变卡"), data::hubFollowsPointsTitle()).sized(60).centred().asYesNo(),
    });
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可以实现排序！"));
    DBGridEh1->setSource(DM1->ADOQuery1);
    SaveDialog1 = createExportDialog(this);
    auto *gridLayout = new QVBoxLayout(GroupBox4);
    gridLayout->addWidget(DBGridEh1);

    auto *bar = new QHBoxLayout;
    bar->addWidget(GroupBox5);
    for (QToolButton *b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, RzMenuToolbarButton1,
                           SpeedButton5, SpeedButton7, SpeedButton8})
        bar->addWidget(b);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(GroupBox4, 1);
    resize(1000, 600);

    FilterTimer = new QTimer(this);
    FilterTimer->setObjectName(QStringLiteral("FilterTimer"));
    // The timer is single-shot and each change in Edit1 restarts it, so the filter runs once,
    // kFilterPauseMs after the last keystroke.
    FilterTimer->setSingleShot(true);
    FilterTimer->setInterval(kFilterPauseMs);
    // qOverload picks QTimer::start() with no argument, so the interval set above is used.
    connect(Edit1, &QLineEdit::textChanged, FilterTimer, qOverload<>(&QTimer::start));
    connect(FilterTimer, &QTimer::timeout, this, platform::guarded(this, &Txinhuiyuan::Edit1Change));
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Txinhuiyuan::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, platform::guarded(this, &Txinhuiyuan::SpeedButton2Click));
    connect(SpeedButton3, &QToolButton::clicked, this, platform::guarded(this, &Txinhuiyuan::SpeedButton3Click));
    connect(SpeedButton4, &QToolButton::clicked, this, platform::guarded(this, &Txinhuiyuan::SpeedButton4Click));
    connect(SpeedButton5, &QToolButton::clicked, this, platform::guarded(this, &Txinhuiyuan::SpeedButton5Click));
    connect(SpeedButton7, &QToolButton::clicked, this, platform::guarded(this, &Txinhuiyuan::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this, platform::guarded(this, &Txinhuiyuan::SpeedButton8Click));
    connect(N11, &QAction::triggered, this, platform::guarded(this, &Txinhuiyuan::N11Click));
    connect(N1, &QAction::triggered, this, platform::guarded(this, &Txinhuiyuan::N1Click));
    connect(N3, &QAction::triggered, this, platform::guarded(this, &Txinhuiyuan::N3Click));
    connect(N2, &QAction::triggered, this, platform::guarded(this, &Txinhuiyuan::N2Click));
    connect(N7, &QAction::triggered, this, platform::guarded(this, &Txinhuiyuan::N7Click));
    // A double-click on a row acts like "修改会员".
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, SpeedButton2, &QToolButton::click);
}

void Txinhuiyuan::FormShow()
{
    // The list is refilled on each showing so that index i is always kFilterColumns[i], which
    // Edit1Change relies on.
    ComboBox1->clear();
    for (const char16_t *c : kFilterColumns)
        ComboBox1->addItem(QString::fromUtf16(c));
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
    data::SharedQuery *q = DM1->ADOQuery1;
    q->close();
    q->setSql(kAllMembers);
    q->open();
    // Emptying the box above asked for no filter of its own: all members stand.
    FilterTimer->stop();

    // Each right name is paired with the control it gates. Controls not listed here are not
    // touched.
    const std::pair<QString, QObject *> rightsOf[] = {
        {QStringLiteral("会员信息查询"), N3},
        {QStringLiteral("储值卡充值"), SpeedButton4},
        {QStringLiteral("会员卡挂失及取消挂失"), N11},
        {QStringLiteral("会员卡更换"), N1},
        {QStringLiteral("按条件查询会员信息"), N7},
    };
    // A control is either a widget or a menu action; any other object is left as it is.
    auto enable = [](QObject *o, bool on) {
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(on);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->setEnabled(on);
    };
    for (const auto &[right, control] : rightsOf)
        enable(control, false);
    // Each control ends up enabled exactly when frame::mayUse grants its right.
    for (const auto &[right, control] : rightsOf)
        enable(control, frame::mayUse(right));
}

void Txinhuiyuan::Edit1Change()
{
    // The timer is stopped here too, because this also runs directly from SpeedButton7Click, and a
    // pending timeout must not filter a second time.
    FilterTimer->stop();
    const int column = ComboBox1->currentIndex();
    // A column index outside the fixed list, such as that of an empty box, leaves the current rows
    // as they are.
    if (column < 0 || column >= int(std::size(kFilterColumns)))
        return;
    data::SharedQuery *q = DM1->ADOQuery1;
    q->close();
    // The column comes from the fixed list, and the typed text is bound and wrapped in '%' by the
    // statement. For example, "138" in 移动电话 keeps the rows whose number contains 138 anywhere.
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE %1 LIKE '%' || ? || '%'")
                  .arg(QString::fromUtf16(kFilterColumns[column])));
    q->addBindValue(Edit1->text());
    q->open();
}

void Txinhuiyuan::SpeedButton1Click()
{
    // Nothing opens when there is no workspace.
    if (frame::workspace())
        frame::workspace()->openChild<Txinzenghuiyuan>(QStringLiteral("新增会员"));
}

void Txinhuiyuan::SpeedButton2Click()
{
    // The row the operator sees selected, whatever the sort or filter.
    if (DBGridEh1->currentRow() < 0 || !xiugaihuiyuan)
        return;
    // Each field is read as text from the current grid row by column name. That includes 备注 and
    // 照片, which are not among the grid's columns.
    auto text = [this](const char16_t *field) { return DBGridEh1->currentText(QString::fromUtf16(field)); };
    Txiugaihuiyuan *d = xiugaihuiyuan;
    // The card as loaded is kept in OldCardNo, separately from Edit1, which the dialog shows for
    // editing.
    d->OldCardNo = text(u"卡号");
    d->CheckBox1->setChecked(data::variantYesNo(DBGridEh1->currentValue(QStringLiteral("变卡"))));
    d->Edit1->setText(d->OldCardNo);
    d->ComboBox1->setEditText(text(u"会员卡类别"));
    d->Edit2->setText(text(u"会员姓名"));
    d->ComboBox2->setEditText(text(u"性别"));
    // Both dates are read back from the grid's text through members::readStoredDate.
    d->DateTimePicker1->setDate(members::readStoredDate(text(u"会员生日")));
    d->ComboBox4->setEditText(text(u"单位职业"));
    d->Memo1->setPlainText(text(u"地址"));
    d->Edit4->setText(text(u"固定电话"));
    d->Edit5->setText(text(u"移动电话"));
    d->Edit6->setText(text(u"电子邮件"));
    d->ComboBox3->setEditText(text(u"证件类型"));
    d->Edit7->setText(text(u"证件号码"));
    d->DateTimePicker2->setDate(members::readStoredDate(text(u"加入日期")));
    d->Edit3->setText(text(u"备注"));
    d->Edit15->setText(text(u"照片"));
    // The photo named in 照片 is loaded into Image1 before the dialog opens.
    members::showPhoto(d->Image1, d->Edit15->text());
    platform::runModal(d);
}

void Txinhuiyuan::SpeedButton3Click()
{
    // Nothing is deleted unless OK is chosen.
    if (!platform::askOkCancel(QStringLiteral("确实删除该会员档案？该操作不可恢复！请谨慎操作！"),
                               QStringLiteral("温馨提醒")))
        return;
    if (DBGridEh1->currentRow() < 0)
        throw data::DbError(QStringLiteral("不能对空数据集执行此操作！"));
    // The row the operator sees selected, whatever the sort or filter.
    const QString card = DBGridEh1->currentText(QStringLiteral("卡号"));
    // The card row is deleted through the connection, not through the grid's query. When runCheck
    // returns false nothing more happens: the list is not reopened and no history is offered.
    if (!frame::runCheck([&] { ledger::deleteMember(*DM1->ADOConnection1, card); }))
        return;
    // The list is reopened before the history question, so the deleted member leaves the grid
    // whatever the answer.
    DM1->ADOQuery1->reopen();
    // History is deleted only after the base record is gone and only on Yes. "删除成功！" shows either
    // way.
    if (platform::askYesNo(QStringLiteral("删除基本档案的同时是否删除该会员的全部历史记录？该操作不可恢复！请谨慎操作！"),
                           QStringLiteral("郑重提醒")))
        ledger::deleteMemberHistory(*DM1->ADOConnection1, card);
    platform::showInfo(QStringLiteral("删除成功！"));
}

void Txinhuiyuan::SpeedButton4Click()
{
    if (frame::workspace())
        frame::workspace()->openChild<Tchongzhi>(QStringLiteral("会员充值"));
}

void Txinhuiyuan::SpeedButton5Click()
{
    // The import dialog runs only if its global has been set.
    if (daoru)
        platform::runModal(daoru);
}

void Txinhuiyuan::SpeedButton7Click()
{
    // A filter still waiting for the pause runs first, so the file holds
    // exactly the rows the grid shows for the text in the box.
    if (FilterTimer->isActive())
        Edit1Change();
    // Exports what the grid shows from DM1->ADOQuery1, with the filter applied.
    ExportGrid(DBGridEh1, SaveDialog1, DM1->ADOQuery1, QStringLiteral("file1"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}

void Txinhuiyuan::SpeedButton8Click() { closeForm(); }

void Txinhuiyuan::N11Click()
{
    if (frame::workspace())
        frame::workspace()->openChild<Tguashi>(QStringLiteral("会员卡挂失及取消挂失"));
}

void Txinhuiyuan::N1Click()
{
    if (frame::workspace())
        frame::workspace()->openChild<Thuanka>(QStringLiteral("会员卡更换"));
}

void Txinhuiyuan::N3Click()
{
    if (frame::workspace())
        frame::workspace()->openChild<Thuiyuanchaxun>(QStringLiteral("会员信息查询"));
}

void Txinhuiyuan::N2Click()
{
    // The team view comes from openTeamView; the workspace check only covers the case of having
    // none.
    if (frame::workspace())
        openTeamView();
}

void Txinhuiyuan::N7Click()
{
    if (frame::workspace())
        frame::workspace()->openChild<Tquanbuhuiyuan>(QStringLiteral("按条件查询会员信息"));
}
