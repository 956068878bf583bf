#pragma once
#include "reports/receiptdata.h"

// The redemption window's receipts (Tduihuan): the journal fields come from
// the document's "兑换积分" row, the lines from its gift-use rows.
namespace reports::duihuan {

platform::Report RMReport1(const ReceiptData &d); // 120 mm paper (115 mm page)
platform::Report RMReport2(const ReceiptData &d); // 76 mm
platform::Report RMReport3(const ReceiptData &d); // 58 mm
ReceiptTemplates templates();

} // namespace reports::duihuan
