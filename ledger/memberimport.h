#pragma once
#include <QDate>
#include <QString>

namespace data {
class Connection;
}

// The member import: one 会员卡信息 row per row of a member workbook (the
// template 会员档案.xls, or the member hub's own export edited).
namespace ledger {

// One sheet row. An empty cell is the empty text; every text is stored as the
// sheet holds it, except as noted.
struct ImportedMember {
    QString card = {}; // trimmed of blanks and control characters
    QString type = {}, name = {};
    QString points = {}, balance = {}; // trimmed; empty reads 0
    QString sex = {}, idType = {}, idNumber = {};
    // Trimmed dates: "2024-3-5", "2024/3/5", "2024.3.5", or a date cell's
    // text (a time after a blank is ignored); empty reads `today`.
    QString birthday = {};
    QString occupation = {}, address = {}, phone = {}, mobile = {}, email = {};
    QString introducer = {}, introducerName = {}; // no member is looked up
    QString joined = {};
    QString password = {}, photo = {}, notes = {};
    QString lost = {}, followsPoints = {}; // 挂失标志 and 变卡: "是", "否" or empty (no)
    QDate today = {};
};

// In the sheet's order: the points and the balance read as numbers, the two
// dates as dates, the two flags as "是" or "否" (data::DbError naming the
// column and the start of the cell); a number no member holds, and one no
// replacement retired or bill of another member names (checkNumberUnused):
// refusals that name the card (Field::Card).
void checkImportedMember(data::Connection &c, const ImportedMember &m);

// Adds the member after checkImportedMember under the write lock: the row
// alone, with the balance and the two flags as the sheet gives them. No
// takings, recharge, team row or introducer's reward is written.
void importMember(data::Connection &c, const ImportedMember &m);

} // namespace ledger
