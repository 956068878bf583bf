#pragma once
#include <QString>

namespace data {
class Connection;
}

namespace ledger {

// Document numbers (编号, 单据号) shared by the sale and the redemption: ten
// digits, zero-padded.
//
// Takes the next number; call it inside the save's transaction.
QString takeDocumentNumber(data::Connection &c);
// The number the next save will take, for the window's label (a preview only).
QString nextDocumentNumber(data::Connection &c);

} // namespace ledger
