/*
 * Prints receipts after a save and pulses the cash drawer. Settings come from the 系统设置 row.
 * runReceiptStep loads the shared DM1 receipt queries by card and document number, picks a
 * template by paper width and renders one report per copy. printReceipt wraps that step in
 * frame::runSave so a failure is shown without undoing the save. Drawer pulses go to the
 * configured port unless it is "无".
 */
#include "sales/receipt.h"

#include "data/dm1frm.h"
#include "data/select.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "platform/drawer.h"
#include "platform/environment.h"
#include "platform/messagebox.h"
#include "platform/reportprinter.h"
#include "reports/xiaofeijifenreports.h"

namespace sales {

namespace {
const QString kSettingsSql = QStringLiteral("SELECT * FROM 系统设置");

// Sets SQL with one placeholder, binds the value and opens the query. The query stays open for the
// report data to read.
void load(data::SharedQuery *q, const QString &sql, const QString &value)
{
    q->setSql(sql);
    q->addBindValue(value);
    q->open();
}
} // namespace

// fromRow and fromRecord read the same five columns; a new setting has to be added to both.
ReceiptSettings ReceiptSettings::fromRow(const data::SharedQuery &row)
{
    ReceiptSettings s;
    s.printReceipt = row.yesNo(QStringLiteral("打印小票"));
    s.width = row.text(QStringLiteral("打印机"));
    s.copies = row.text(QStringLiteral("份数"));
    s.preview = row.text(QStringLiteral("票尾1"));
    s.port = row.text(QStringLiteral("端口"));
    return s;
}

ReceiptSettings ReceiptSettings::fromRecord(const data::Row &row)
{
    ReceiptSettings s;
    s.printReceipt = row.yesNo(QStringLiteral("打印小票"));
    s.width = row.text(QStringLiteral("打印机"));
    s.copies = row.text(QStringLiteral("份数"));
    s.preview = row.text(QStringLiteral("票尾1"));
    s.port = row.text(QStringLiteral("端口"));
    return s;
}

ReceiptSettings ReceiptSettings::read()
{
    // A query of its own: the shared ones hold other windows' rows.
    data::SharedQuery q(QStringLiteral("settings"), *DM1->ADOConnection1, kSettingsSql);
    // Builds the settings from the row that is current after the open.
    q.open();
    return fromRow(q);
}

// Exact text match. For example, "80" or "76 " gives 0, and runReceiptStep then returns without
// printing.
int receiptTemplateNumber(const QString &width)
{
    if (width == u"120")
        return 1;
    if (width == u"76")
        return 2;
    if (width == u"58")
        return 3;
    return 0;
}

void runReceiptStep(const ReceiptSettings &settings, const ReceiptJob &job)
{
    // Nothing is loaded when receipts are off.
    if (!settings.printReceipt)
        return;
    platform::waitMs(500);

    // The full settings row is reloaded into ADOQuery14 for the report, apart from the settings
    // passed in.
    DM1->ADOQuery14->setSql(kSettingsSql);
    DM1->ADOQuery14->open();
    load(DM1->ADOQuery15, QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"), job.cardNo);
    // A top-up loads only the settings and the card.
    if (job.kind != ReceiptKind::TopUp) {
        // In the order written: the member's own journal row comes first.
        load(DM1->ADOQuery16, QStringLiteral("SELECT * FROM 流水记录 WHERE 编号 = ? ORDER BY rowid"), job.documentNo);
        load(DM1->ADOQuery17,
             job.kind == ReceiptKind::Sale
                 ? QStringLiteral("SELECT * FROM 消费记录 WHERE 编号 = ? ORDER BY rowid")
                 : QStringLiteral("SELECT * FROM 礼品使用记录 WHERE 单据号 = ? ORDER BY rowid"),
             job.documentNo);
        // Sums over every 消费记录 of the card, not only this document. IFNULL gives 0 for a card with
        // none.
        load(DM1->ADOQuery31,
             QStringLiteral("SELECT IFNULL(SUM(消费金额), 0) AS 总金额 FROM 消费记录 WHERE 卡号 = ?"), job.cardNo);
    }

    const reports::ReceiptTemplate *chosen = nullptr;
    // For example, width "76" gives 2, which selects RMReport2. Any other number returns without
    // printing.
    switch (receiptTemplateNumber(settings.width)) {
    case 1: chosen = &job.templates.RMReport1; break;
    case 2: chosen = &job.templates.RMReport2; break;
    case 3: chosen = &job.templates.RMReport3; break;
    default: return;
    }
    // For example, copies "2" renders twice. "0" or a negative number prints nothing, as does an
    // empty template.
    const qint64 copies = data::toInteger(settings.copies);
    if (copies <= 0 || !*chosen)
        return;

    reports::ReceiptData d;
    d.settings = reports::ReceiptRow::current(*DM1->ADOQuery14);
    d.card = reports::ReceiptRow::current(*DM1->ADOQuery15);
    if (job.kind != ReceiptKind::TopUp) {
        d.journal = reports::ReceiptRow::all(*DM1->ADOQuery16);
        d.lines = reports::ReceiptRow::all(*DM1->ADOQuery17);
        d.total = reports::ReceiptRow::current(*DM1->ADOQuery31);
    }
    d.boxes = job.boxes;
    // Only the exact text "是" previews; anything else prints.
    const bool preview = settings.preview == u"是";
    for (qint64 i = 0; i < copies; ++i) {
        // Restamped per copy, so each copy carries its own time.
        d.preparedAt = platform::now();
        const platform::Report report = (*chosen)(d);
        if (preview)
            platform::previewReport(report);
        else
            platform::printReport(report);
    }
}

void printReceipt(const ReceiptSettings &settings, const ReceiptJob &job)
{
    // After the commit: a receipt that fails shows its error, and the save stands.
    frame::runSave([&] { runReceiptStep(settings, job); });
}

void printSaleReceipt(const ReceiptSettings &settings, const QString &cardNo, const QString &documentNo)
{
    ReceiptJob job;
    job.kind = ReceiptKind::Sale;
    job.cardNo = cardNo;
    job.documentNo = documentNo;
    job.templates = reports::xiaofeijifen::templates();
    printReceipt(settings, job);
}

void openCashDrawer(const ReceiptSettings &settings, int pulses)
{
    if (settings.port == u"无")
        return;
    platform::pulseCashDrawer(settings.port, pulses);
}

// Reads the port afresh, since a key press is not tied to a save's settings, and sends 3 pulses.
void openCashDrawerByKey() { openCashDrawer(ReceiptSettings::read(), 3); }

} // namespace sales
