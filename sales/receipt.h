#pragma once
#include "reports/receiptdata.h"

#include <QString>

namespace data {
class Row;
class SharedQuery;
}

// The receipt step and the cash drawer of the windows that take money: the
// sale, the redemption, the recharge and the new member.
namespace sales {

// The receipt and drawer settings of the 系统设置 row, read by the saving
// window at the start of its save.
struct ReceiptSettings {
    bool printReceipt = false; // 打印小票
    QString width;             // 打印机: "120", "76" or "58"
    QString copies;            // 份数, a whole number as text
    QString preview;           // 票尾1: "是" previews each copy
    QString port;              // 端口: the drawer's port, "无" for none

    // From the current row of a query over 系统设置 (the window's own read).
    static ReceiptSettings fromRow(const data::SharedQuery &settingsRow);
    // From a row of 系统设置 read with the other settings of a save (an empty
    // record when the table has no row).
    static ReceiptSettings fromRecord(const data::Row &settingsRow);
    // Reads the row afresh.
    static ReceiptSettings read();
};

// The template a paper width selects: 1, 2 or 3 (RMReport1 to RMReport3), 0 for none.
int receiptTemplateNumber(const QString &width);

enum class ReceiptKind {
    Sale,       // loads the journal, the 消费记录 lines and the total spent
    Redemption, // the same, with the 礼品使用记录 lines of the 单据号
    TopUp,      // the recharge and the new member: the settings and the card only
};

struct ReceiptJob {
    ReceiptKind kind = ReceiptKind::Sale;
    QString cardNo;
    QString documentNo; // the sale's and the redemption's 编号
    reports::TopUpBoxes boxes;
    reports::ReceiptTemplates templates;
};

// The receipt step, run after the caller's commit: waits 500 ms, loads the
// receipt queries of DM1 (ADOQuery14 settings, 15 card, 16 journal, 17 lines,
// 31 total), chooses the template by the width and prints or previews the
// copies. A failure (copies that are not a whole number, no printer) is shown
// as a plain message and the caller goes on: its rows are saved.
void printReceipt(const ReceiptSettings &settings, const ReceiptJob &job);
// The same step, letting the failure through (platform::Error).
void runReceiptStep(const ReceiptSettings &settings, const ReceiptJob &job);

// The sale's receipt (Txiaofeijifen.RMReport1 to RMReport3).
void printSaleReceipt(const ReceiptSettings &settings, const QString &cardNo, const QString &documentNo);

// The drawer after a save: pulses 1 to 4 (sale in cash, redemption, recharge)
// or 1 to 3 (new member) to the port of the settings read at the save.
void openCashDrawer(const ReceiptSettings &settings, int pulses);
// F9 in the sale and the redemption windows: reads 端口 now and sends pulses 1 to 3.
void openCashDrawerByKey();

} // namespace sales
