#pragma once
#include "reports/receiptdata.h"

// The recharge window's top-up receipts "充值凭证" (Tchongzhi): the settings
// row, the card's row after the recharge, and the window's boxes.
namespace reports::chongzhi {

platform::Report RMReport1(const ReceiptData &d); // 120 mm
platform::Report RMReport2(const ReceiptData &d); // 76 mm
platform::Report RMReport3(const ReceiptData &d); // 58 mm
ReceiptTemplates templates();

} // namespace reports::chongzhi
