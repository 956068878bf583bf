#pragma once
#include "reports/receiptdata.h"

// The new-member window's top-up receipts "充值凭证" (Txinzenghuiyuan): the
// settings row, the new card's row, and the window's boxes.
namespace reports::xinzenghuiyuan {

platform::Report RMReport1(const ReceiptData &d); // 120 mm
platform::Report RMReport2(const ReceiptData &d); // 76 mm
platform::Report RMReport3(const ReceiptData &d); // 58 mm
ReceiptTemplates templates();

} // namespace reports::xinzenghuiyuan
