#pragma once
#include "reports/receiptdata.h"

// The sale window's receipts (Txiaofeijifen): the journal fields come from
// the document's first journal row, the member's own "购物消费" row.
namespace reports::xiaofeijifen {

platform::Report RMReport1(const ReceiptData &d); // 120 mm paper (115 mm page)
platform::Report RMReport2(const ReceiptData &d); // 76 mm
platform::Report RMReport3(const ReceiptData &d); // 58 mm
ReceiptTemplates templates();

} // namespace reports::xiaofeijifen
