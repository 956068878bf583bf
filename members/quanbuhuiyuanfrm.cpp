/*
 * Searches the member card records by up to three conditions, then shows, totals and exports the
 * result. The window turns its boxes into a MemberConditions and leaves out each condition whose
 * show-all box is ticked. searchMembers turns that into one SELECT over a fixed column list with
 * every value bound, and opens it on the shared query DM1->ADOQuery2. The grid displays that query
 * and the export reads it. FormShow resets every field and closes the query, so each showing
 * starts with an empty grid.
 */
#include "members/quanbuhuiyuanfrm.h"

#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "data/values.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/widgets.h"
#include "frame/exportgrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The columns the second condition offers; the statement names only these.
const char16_t *const kConditionColumns[] = {u"卡号",     u"会员卡类别", u"会员姓名", u"证件号码",
                                             u"单位职业", u"地址",       u"固定电话", u"移动电话"};

// The grid's columns, and all that the query selects: never 储值卡密码.
const char16_t *const kShownColumns[] = {
    u"卡号",     u"会员卡类别", u"会员姓名",   u"积分",       u"卡内金额", u"性别",     u"证件类型",
    u"证件号码", u"会员生日",   u"单位职业",   u"地址",       u"固定电话", u"移动电话", u"电子邮件",
    u"介绍人卡号", u"介绍人姓名", u"加入日期", u"挂失标志",   u"变卡"};

// Turns a date cell's value into text first and passes that to data::showDate. Both date columns
// below use it.
QString shownDate(const QVariant &v) { return data::showDate(data::variantText(v)); }

// Tells onKey to swallow a key whose typed character is neither a digit nor '.', which keeps the
// points boxes to number characters. The typing test itself belongs to
// platform::typesRefusedCharacter.
bool refusedByPointsFilter(const QKeyEvent *e)
{
    return platform::typesRefusedCharacter(e, [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}
} // namespace

namespace members {
void searchMembers(data::SharedQuery *q, const MemberConditions &c)
{
    // The selected list is built from kShownColumns, so the grid and the export see exactly those
    // fields.
    QStringList columns;
    for (const char16_t *name : kShownColumns)
        columns << QString::fromUtf16(name);
    QStringList where;
    QVariantList values;
    // Conditions are added in a fixed order, and each pushes its values in the order of its
    // placeholders, so the positional binds line up. For example, dates off with equals and points
    // on gives "\"卡号\" = ? AND 积分 >= ? AND 积分 <= ?", bound as value, low, high.
    if (c.joined) {
        where << QStringLiteral("加入日期 BETWEEN ? AND ?");
        // Both ends go in through data::dateText, and BETWEEN includes both days.
        values << data::dateText(c.joined->first) << data::dateText(c.joined->second);
    }
    // The column name is pasted into the text in double quotes rather than bound, so it has to
    // come from kConditionColumns, as SpeedButton1Click ensures. Only the value is a parameter.
    if (c.equals) {
        where << QStringLiteral("\"%1\" = ?").arg(c.equals->first);
        // An empty box matches an empty text, never a missing one: bind '' rather than null.
        values << (c.equals->second.isNull() ? QStringLiteral("") : c.equals->second);
    }
    // Both ends are inclusive, so a low above the high matches no row.
    if (c.points) {
        where << QStringLiteral("积分 >= ? AND 积分 <= ?");
        values << c.points->first << c.points->second;
    }
    // With every show-all box ticked there is no WHERE at all, and every member is listed.
    QString sql = QStringLiteral("SELECT %1 FROM 会员卡信息").arg(columns.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Closing first lets the new statement replace the one the grid shows. The binds follow setSql
    // in the order the placeholders appear.
    q->close();
    q->setSql(sql);
    for (const QVariant &v : values)
        q->addBindValue(v);
    q->open();
}
} // namespace members

Tquanbuhuiyuan::Tquanbuhuiyuan(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("quanbuhuiyuan"));
    placeAt(0, 0);
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    auto *dates = platform::named<QGroupBox>(this, "GroupBox1", QStringLiteral("加入日期"));
    DateTimePicker1 = platform::dateEdit(dates, "DateTimePicker1");
    DateTimePicker2 = platform::dateEdit(dates, "DateTimePicker2");
    auto *dateRow = new QHBoxLayout(dates);
    dateRow->addWidget(new QLabel(QStringLiteral("日期从"), dates));
    dateRow->addWidget(DateTimePicker1);
    dateRow->addWidget(new QLabel(QStringLiteral("到"), dates));
    dateRow->addWidget(DateTimePicker2);

    auto *second = platform::named<QGroupBox>(this, "GroupBox2", QStringLiteral("第二条件"));
    ComboBox1 = platform::named<QComboBox>(second, "ComboBox1");
    ComboBox1->setEditable(false); // only the listed columns
    ComboBox1->setMinimumWidth(90);
    Edit1 = platform::lineEdit(second, "Edit1");
    auto *secondRow = new QHBoxLayout(second);
    secondRow->addWidget(ComboBox1);
    secondRow->addWidget(new QLabel(QStringLiteral("="), second));
    secondRow->addWidget(Edit1, 1);

    auto *third = platform::named<QGroupBox>(this, "GroupBox3", QStringLiteral("第三条件"));
    Edit2 = platform::lineEdit(third, "Edit2");
    Edit3 = platform::lineEdit(third, "Edit3");
    auto *thirdRow = new QHBoxLayout(third);
    thirdRow->addWidget(Edit2);
    thirdRow->addWidget(new QLabel(QStringLiteral("≤"), third));
    thirdRow->addWidget(new QLabel(QStringLiteral("积分"), third));
    thirdRow->addWidget(new QLabel(QStringLiteral("≤"), third));
    thirdRow->addWidget(Edit3);

    CheckBox1 = platform::named<QCheckBox>(this, "CheckBox1", QStringLiteral("显示全部加入日期"));
    CheckBox2 = platform::named<QCheckBox>(this, "CheckBox2", QStringLiteral("显示全部第二条件"));
    CheckBox3 = platform::named<QCheckBox>(this, "CheckBox3", QStringLiteral("显示全部第三条件"));

    // These tool buttons take no focus, so clicking one leaves focus in the box being edited.
    auto speedButton = [this](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = platform::named<QToolButton>(this, name);
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = speedButton("SpeedButton1", QStringLiteral("开始检索"), QStyle::SP_FileDialogContentsView);
    SpeedButton2 = speedButton("SpeedButton2", QStringLiteral("数据导出"), QStyle::SP_DialogSaveButton);
    SpeedButton3 = speedButton("SpeedButton3", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    DBGridEh1 = platform::named<platform::DBGridEh>(this, "DBGridEh1");
    using platform::GridColumn;
    // Every data column is centred at a fixed width. The footers label the first column "合计",
    // count the card types and sum the points and the balance.
    auto col = [](const char16_t *field, int width) { return GridColumn(QString::fromUtf16(field)).sized(width).centred(); };
    DBGridEh1->setColumns({
        col(u"卡号", 80).footerLabel(QStringLiteral("合计")),
        col(u"会员卡类别", 70).footerCount(),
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
        col(u"挂失标志", 60).asYesNo(),
        GridColumn(QStringLiteral("变卡"), QStringLiteral("自动升级")).sized(60).centred().asYesNo(),
    });
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可以实现排序！"));
    // The grid reads DM1->ADOQuery2, the same query that searchMembers fills, the export reads and
    // FormShow closes.
    DBGridEh1->setSource(DM1->ADOQuery2);
    SaveDialog1 = createExportDialog(this);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(dates);
    conditions->addWidget(second, 1);
    conditions->addWidget(third);
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, CheckBox2, CheckBox3, SpeedButton1, SpeedButton2,
                                                       SpeedButton3})
        bar->addWidget(w);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    resize(1000, 560);

    // Both points boxes share the character filter; the value box Edit1 takes any text.
    for (QLineEdit *e : {Edit2, Edit3})
        platform::onKey(e, [](QKeyEvent *k) { return refusedByPointsFilter(k); });
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Tquanbuhuiyuan::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, platform::guarded(this, &Tquanbuhuiyuan::SpeedButton2Click));
    connect(SpeedButton3, &QToolButton::clicked, this, platform::guarded(this, &Tquanbuhuiyuan::SpeedButton3Click));
}

void Tquanbuhuiyuan::FormShow()
{
    // Both dates start at today, so an untouched date condition finds the members who joined
    // today.
    DateTimePicker1->setDate(platform::today());
    DateTimePicker2->setDate(platform::today());
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->clear();
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        c->setChecked(false);
    ComboBox1->clear();
    // The list is rebuilt on each showing in kConditionColumns order, and SpeedButton1Click maps
    // the chosen index straight back into that table.
    for (const char16_t *c : kConditionColumns)
        ComboBox1->addItem(QString::fromUtf16(c));
    ComboBox1->setCurrentIndex(0);
    // Closing the query leaves the grid empty until the next search.
    DM1->ADOQuery2->close();
}

void Tquanbuhuiyuan::SpeedButton1Click()
{
    // An empty points box counts as 0, so with both boxes empty the range is 0 to 0. The boxes
    // then show that 0.
    for (QLineEdit *e : {Edit2, Edit3})
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    DM1->ADOQuery2->close();

    members::MemberConditions c;
    if (!CheckBox1->isChecked())
        c.joined = {DateTimePicker1->date(), DateTimePicker2->date()};
    if (!CheckBox2->isChecked()) {
        const int chosen = ComboBox1->currentIndex();
        // The column name is taken from the fixed table by index, never from the box's text. An
        // index below 0 falls back to 卡号.
        const QString column = QString::fromUtf16(kConditionColumns[chosen < 0 ? 0 : chosen]);
        // Edit1 is used exactly as typed, with no trimming.
        c.equals = {column, Edit1->text()};
    }
    // A pasted or half-typed number ("." alone, two points) is refused with a
    // clear message before anything reaches the database.
    if (!CheckBox3->isChecked())
        c.points = {data::toNumber(Edit2->text()), data::toNumber(Edit3->text())};
    members::searchMembers(DM1->ADOQuery2, c);
}

void Tquanbuhuiyuan::SpeedButton2Click()
{
    // Exports what DBGridEh1 shows from DM1->ADOQuery2, which is the last search or nothing after
    // FormShow.
    ExportGrid(DBGridEh1, SaveDialog1, DM1->ADOQuery2, QStringLiteral("file1"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}

void Tquanbuhuiyuan::SpeedButton3Click() { closeForm(); }
