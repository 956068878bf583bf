/*
 * Builds and runs the daily reminder. One tab lists members whose birthday falls within the
 * configured number of days, the other lists members whose last purchase is older than the
 * configured number of months. FormShow reads both settings from 系统设置 and opens ADOQuery8 and
 * ADOQuery12 for the grids. The print buttons turn those open queries into report rows, and the
 * SMS buttons build a fresh recipient list for today and pass it to sendBatch. ADOall serves
 * several short reads, each of which sets its SQL, reads and closes before the next. Closing the
 * form saves the reminder check box.
 */
#include "messaging/tixingfrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "ledger/settings.h"
#include "ledger/sms.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "platform/reportprinter.h"
#include "platform/widgets.h"
#include "reports/tixingreports.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Example: from 27 February 2023 with days 2, the texts are 2-27, 2-28, 2-29 and 3-1. In 2024 no
// extra 2-29 is added, because 29 February is itself one of the days. days 0 gives today's text
// alone, and a negative days gives an empty list.
QStringList birthdayTexts(const QDate &from, int days)
{
    QStringList texts;
    for (int i = 0; i <= days; ++i) {
        const QDate d = from.addDays(i);
        texts << QStringLiteral("%1-%2").arg(d.month()).arg(d.day());
        if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year()))
            texts << QStringLiteral("2-29");
    }
    return texts;
}

// QDate::addMonths keeps the day or clamps it to the month's end: 31 March with 1 month gives 28
// February in a common year.
QDate lapseCutoff(const QDate &today, int months) { return today.addMonths(-months); }

namespace {

QString shownDate(const QVariant &v) { return data::showDate(data::variantText(v)); }

// Builds the IN list for bound values: 3 gives ?,?,? and 0 gives an empty text.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Turns each row of an open query into the texts of the given fields, in the given order. The last
// field is taken as a date and formatted with shownDate; the rest are plain text.
QList<QStringList> listRows(data::SharedQuery *q, const QStringList &fields)
{
    QList<int> columns;
    for (const QString &f : fields)
        columns << q->fieldIndex(f);
    QList<QStringList> rows;
    q->forEachRow([&](const QVariantList &row) {
        QStringList texts;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = row.value(columns[i]);
            texts << (i == columns.size() - 1 ? shownDate(v) : data::variantText(v));
        }
        rows << texts;
    });
    return rows;
}

} // namespace

Ttixing::Ttixing(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("tixing"));
    placeAt(0, 280);
    setBorderIcons(Qt::WindowCloseButtonHint);

    RzPageControl1 = platform::named<QTabWidget>(this, "RzPageControl1");
    TabSheet1 = platform::named<QWidget>(RzPageControl1, "TabSheet1");
    TabSheet2 = platform::named<QWidget>(RzPageControl1, "TabSheet2");
    RzPageControl1->addTab(TabSheet1, QStringLiteral("会员生日提醒"));
    RzPageControl1->addTab(TabSheet2, QStringLiteral("客户流失提醒"));

    auto grid = [](QWidget *parent, const char *name, QList<platform::GridColumn> columns) {
        auto *g = platform::named<platform::DBGridEh>(parent, name);
        g->setColumns(std::move(columns));
        g->setFitColumns(true);
        return g;
    };

    // Each tab holds a grid over one DM1 query, a print button and an SMS button; FormShow opens
    // the two queries.
    GroupBox1 = platform::named<QGroupBox>(TabSheet1, "GroupBox1");
    DBGridEh1 = grid(GroupBox1, "DBGridEh1",
                     {platform::GridColumn(QStringLiteral("卡号"), QStringLiteral("会员卡号")).sized(110),
                      platform::GridColumn(QStringLiteral("会员姓名")).sized(80),
                      platform::GridColumn(QStringLiteral("会员生日")).sized(100).formatted(shownDate),
                      platform::GridColumn(QStringLiteral("移动电话")).sized(130)});
    DBGridEh1->setSource(DM1->ADOQuery8);
    (new QVBoxLayout(GroupBox1))->addWidget(DBGridEh1);
    SpeedButton1 = platform::pushButton(TabSheet1, "SpeedButton1", QStringLiteral("打印"));
    SpeedButton2 = platform::pushButton(TabSheet1, "SpeedButton2", QStringLiteral("为今天过生日的会员发送祝福短信"));
    auto *tab1 = new QVBoxLayout(TabSheet1);
    tab1->addWidget(GroupBox1, 1);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(SpeedButton1);
    row1->addWidget(SpeedButton2);
    row1->addStretch();
    tab1->addLayout(row1);

    GroupBox2 = platform::named<QGroupBox>(TabSheet2, "GroupBox2");
    DBGridEh2 = grid(GroupBox2, "DBGridEh2",
                     {platform::GridColumn(QStringLiteral("卡号"), QStringLiteral("会员卡号")).sized(110),
                      platform::GridColumn(QStringLiteral("会员姓名")).sized(80),
                      platform::GridColumn(QStringLiteral("移动电话")).sized(100),
                      platform::GridColumn(QStringLiteral("最大日期"), QStringLiteral("上次消费日期"))
                          .sized(130)
                          .formatted(shownDate)});
    DBGridEh2->setSource(DM1->ADOQuery12);
    (new QVBoxLayout(GroupBox2))->addWidget(DBGridEh2);
    SpeedButton4 = platform::pushButton(TabSheet2, "SpeedButton4", QStringLiteral("打印"));
    SpeedButton3 = platform::pushButton(TabSheet2, "SpeedButton3",
                                        QStringLiteral("为从今天开始归到“流失客户”的会员发送挽留短信"));
    auto *tab2 = new QVBoxLayout(TabSheet2);
    tab2->addWidget(GroupBox2, 1);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(SpeedButton4);
    row2->addWidget(SpeedButton3);
    row2->addStretch();
    tab2->addLayout(row2);

    CheckBox1 = platform::named<QCheckBox>(this, "CheckBox1", QStringLiteral("软件启动后自动显示“每日提醒”"));
    SpeedButton5 = platform::pushButton(this, "SpeedButton5", QStringLiteral("关闭"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RzPageControl1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(SpeedButton5);
    layout->addLayout(bottom);
    setMinimumSize(560, 420);

    connect(SpeedButton1, &QPushButton::clicked, this, platform::guarded(this, &Ttixing::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, platform::guarded(this, &Ttixing::SpeedButton2Click));
    connect(SpeedButton3, &QPushButton::clicked, this, platform::guarded(this, &Ttixing::SpeedButton3Click));
    connect(SpeedButton4, &QPushButton::clicked, this, platform::guarded(this, &Ttixing::SpeedButton4Click));
    connect(SpeedButton5, &QPushButton::clicked, this, platform::guarded(this, &Ttixing::SpeedButton5Click));
}

void Ttixing::FormShow()
{
    RzPageControl1->setCurrentWidget(TabSheet1);
    data::SharedQuery *all = DM1->ADOall;
    // The settings are read as text, and 生日 and 流失 go straight into the group titles.
    all->setSql(QStringLiteral("SELECT 生日, 流失, 每日提醒 FROM 系统设置"));
    all->open();
    const QString days = all->text(QStringLiteral("生日"));
    const QString months = all->text(QStringLiteral("流失"));
    const QString remind = all->text(QStringLiteral("每日提醒"));
    all->close();
    GroupBox1->setTitle(days + QStringLiteral("天以内过生日的会员列表"));
    GroupBox2->setTitle(QStringLiteral("已经超过") + months + QStringLiteral("个月未在本店消费的会员列表"));
    CheckBox1->setChecked(remind == u"是");

    // Only the exact texts 0 to 10 are accepted. 7 passes, while 07, 11 or an empty setting throws
    // before either list is opened, after the titles are already set.
    int ahead = -1;
    for (int n = 0; n <= 10; ++n)
        if (days == QString::number(n))
            ahead = n;
    if (ahead < 0)
        throw platform::Error(QStringLiteral("“%1”不是有效的提醒天数（0到10）！").arg(days));
    // With ahead 3 on 30 December, the texts run 12-30, 12-31, 1-1 and 1-2, so the list wraps into
    // the new year.
    const QStringList texts = birthdayTexts(platform::today(), ahead);
    data::SharedQuery *q8 = DM1->ADOQuery8;
    // There is one placeholder per text, bound in the same order. The list always holds at least
    // one text, because ahead is at least 0.
    q8->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 生日 IN (%1)").arg(placeholders(int(texts.size()))));
    for (const QString &t : texts)
        q8->addBindValue(t);
    q8->open();

    // lapseMonths reads the setting again through ADOall, which was closed above, and converts it
    // to a number.
    const QDate cutoff = lapseCutoff(platform::today(), lapseMonths());
    data::SharedQuery *q12 = DM1->ADOQuery12;
    // lastsale holds each group's MAX(日期), kept by triggers on 消费记录;
    // its order is the one the grouping gave.
    q12->setSql(QStringLiteral("SELECT 卡号, 会员姓名, 移动电话, 最大日期 FROM lastsale WHERE 最大日期 < ? "
                               "ORDER BY 卡号, 会员姓名, 移动电话"));
    // Only purchases strictly before the cutoff are listed: with today 15 May and 3 months, a last
    // purchase on 14 February is listed and one on 15 February is not.
    q12->addBindValue(data::dateText(cutoff));
    q12->open();
}

// Reads 流失 through ADOall and converts it with toInteger. Callers need this number before ADOall
// is set up for their own query.
int Ttixing::lapseMonths() const
{
    data::SharedQuery *all = DM1->ADOall;
    all->setSql(QStringLiteral("SELECT 流失 FROM 系统设置"));
    all->open();
    const QString months = all->text(QStringLiteral("流失"));
    all->close();
    return int(data::toInteger(months));
}

QList<std::pair<QString, QString>> Ttixing::birthdayRecipients() const
{
    // Only today's text is used, plus 2-29 on 28 February of a common year.
    const QStringList today = birthdayTexts(platform::today(), 0);
    data::SharedQuery *all = DM1->ADOall;
    all->setSql(QStringLiteral("SELECT 卡号, 会员姓名, 会员生日, 移动电话 FROM 会员卡信息 WHERE 生日 IN (%1)")
                    .arg(placeholders(int(today.size()))));
    for (const QString &t : today)
        all->addBindValue(t);
    all->open();
    QList<std::pair<QString, QString>> list;
    // Column positions follow the SELECT. The mobile is column 3, and the text carries the card
    // number, the name and the shown birthday.
    all->forEachRow([&](const QVariantList &r) {
        list.append({data::variantText(r.value(3)),
                     QStringLiteral("：会员卡号.") + data::variantText(r.value(0)) + QStringLiteral(".会员姓名.")
                         + data::variantText(r.value(1)) + QStringLiteral(".生日.") + shownDate(r.value(2))
                         + QStringLiteral("。")});
    });
    all->close();
    return list;
}

QList<std::pair<QString, QString>> Ttixing::retentionRecipients() const
{
    // Members who cross the line today: their last purchase lies after
    // yesterday's cutoff and on or before today's. On most days that is the
    // cutoff day itself; at a month's end no day is skipped or sent twice.
    const int months = lapseMonths();
    const QDate today = platform::today();
    data::SharedQuery *all = DM1->ADOall;
    all->setSql(QStringLiteral("SELECT 卡号, 会员姓名, 移动电话, 最大日期 FROM lastsale "
                               "WHERE 最大日期 > ? AND 最大日期 <= ? ORDER BY 卡号, 会员姓名, 移动电话"));
    // With months 1 on 1 March 2023, the window is after 28 January and up to 1 February, which
    // catches 29 January to 1 February. On 29 March both bounds are 28 February, so the window is
    // empty; that day was already caught on 28 March.
    all->addBindValue(data::dateText(lapseCutoff(today.addDays(-1), months)));
    all->addBindValue(data::dateText(lapseCutoff(today, months)));
    all->open();
    QList<std::pair<QString, QString>> list;
    all->forEachRow([&](const QVariantList &r) {
        list.append({data::variantText(r.value(2)),
                     QStringLiteral("：会员卡号.") + data::variantText(r.value(0)) + QStringLiteral(".会员姓名.")
                         + data::variantText(r.value(1)) + QStringLiteral(".上次消费日期.") + shownDate(r.value(3))
                         + QStringLiteral("。")});
    });
    all->close();
    return list;
}

void Ttixing::sendBatch(const Batch &batch, const QList<std::pair<QString, QString>> &recipients)
{
    data::Connection &c = *DM1->ADOConnection1;
    const QDate today = platform::today();
    // If this greeting already went out today, a No to the question stops here. Otherwise, or
    // after a Yes, the batch is queued with today's date.
    if (ledger::greetingSentOn(c, batch.greeting, today) && !platform::askYesNo(batch.askAgain, QStringLiteral("询问")))
        return;
    // When runSave returns false, no completion message is shown.
    if (!frame::runSave([&] { ledger::sendGreetings(c, {batch.greeting, today, recipients}); }))
        return;
    platform::showInfo(batch.done);
}

void Ttixing::SpeedButton2Click()
{
    // The recipient list is built before sendBatch runs, so its query runs even when the repeat
    // question is then declined.
    sendBatch({ledger::Greeting::Birthday, QStringLiteral("您今天已经发送过生日祝福短信了,您确定还要再次发送吗?"),
               QStringLiteral("生日祝福短信发送完毕！")},
              birthdayRecipients());
}

void Ttixing::SpeedButton3Click()
{
    sendBatch({ledger::Greeting::Retention, QStringLiteral("您今天已经发送过挽留短信了,您确定还要再次发送吗?"),
               QStringLiteral("挽留短信发送完毕！")},
              retentionRecipients());
}

void Ttixing::SpeedButton1Click()
{
    data::SharedQuery *q = DM1->ADOQuery8;
    // Nothing is printed when the list is closed, as after a rejected setting in FormShow, or when
    // it is empty.
    if (!q->isOpen() || q->isEmpty())
        return;
    data::SharedQuery *s = DM1->ADO123;
    s->setSql(QStringLiteral("SELECT * FROM 系统设置"));
    s->open();
    // The report title uses the 生日 setting as read now, which can differ from the list if the
    // settings changed after FormShow.
    const QString days = s->text(QStringLiteral("生日"));
    s->close();
    platform::previewReport(reports::tixing::RMReport1(
        days, listRows(q, {QStringLiteral("卡号"), QStringLiteral("会员姓名"), QStringLiteral("移动电话"),
                           QStringLiteral("会员生日")})));
}

void Ttixing::SpeedButton4Click()
{
    data::SharedQuery *q = DM1->ADOQuery12;
    if (!q->isOpen() || q->isEmpty())
        return;
    data::SharedQuery *s = DM1->ADO123;
    s->setSql(QStringLiteral("SELECT * FROM 系统设置"));
    s->open();
    // Works like printing birthdays, but uses the 流失 setting and takes the last purchase date as
    // the date column.
    const QString months = s->text(QStringLiteral("流失"));
    s->close();
    platform::previewReport(reports::tixing::RMReport2(
        months, listRows(q, {QStringLiteral("卡号"), QStringLiteral("会员姓名"), QStringLiteral("移动电话"),
                             QStringLiteral("最大日期")})));
}

void Ttixing::SpeedButton5Click() { closeForm(); }

void Ttixing::closeEvent(QCloseEvent *event)
{
    // Saves the check box state on each close, whichever way the form is closed, before the base
    // close handling.
    platform::runGuarded([this] { ledger::setDailyReminder(*DM1->ADOConnection1, CheckBox1->isChecked()); });
    TChildForm::closeEvent(event);
}
