#pragma once
#include "reports/receiptdata.h"

// The top-up receipts "充值凭证" of the recharge (Tchongzhi) and of the new
// member's first top-up (Txinzenghuiyuan): the settings row, the card's row
// after the top-up, and the window's boxes. The two windows differ only in a
// few labels.
namespace reports {

struct TopUpLabels {
    QString cardNo120;       // the card number's label on 120 mm paper
    QString memberName120;   // the member name's label on 120 mm paper
    bool pointsAfterName58;  // 58 mm: points right after the name, or after the balance
};

ReceiptTemplates topUpTemplates(const TopUpLabels &labels);

namespace chongzhi {
ReceiptTemplates templates();
}
namespace xinzenghuiyuan {
ReceiptTemplates templates();
}

} // namespace reports
