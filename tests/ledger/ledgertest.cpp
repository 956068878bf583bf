/*
 * Shared helpers for the ledger tests. refusalOf runs a check and turns a thrown ledger::Refusal
 * into a Refused value that can be compared, and PrintTo prints that value in failure messages.
 * LedgerTest reads rows and counts through the data module's connection, and it empties or checks
 * the tables a save writes.
 */
#include "tests/ledger/ledgertest.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "data/values.h"

#include <cmath>

Refused refusalOf(const std::function<void()> &check)
{
    try {
        check();
    } catch (const ledger::Refusal &r) {
        using Box = ledger::Refusal::Box;
        // plain and program both come from the one box() value, so at most one of them is true for
        // a given refusal.
        return {r.text(), r.field(), r.empties(), r.box() == Box::Plain, r.line(), r.caption(), r.box() == Box::Program};
    }
    // When nothing is thrown, the result is a default Refused with empty text. Any exception other
    // than ledger::Refusal passes on to the test.
    return {};
}

void PrintTo(const Refused &r, std::ostream *os)
{
    *os << '"' << r.text.toStdString() << "\" field " << int(r.field) << (r.empties ? " emptying" : "")
        << (r.plain ? " plain" : "") << " line " << r.line
        << (r.caption.isEmpty() ? std::string() : " caption " + r.caption.toStdString())
        << (r.program ? " program's box" : "");
}

data::Connection &LedgerTest::db() { return *DM1->ADOConnection1; }

QStringList LedgerTest::rows(const QString &sql, const QVariantList &values)
{
    QStringList out;
    for (const data::Row &r : data::selectRows(db(), sql, values)) {
        QStringList row;
        for (int i = 0; i < r.size(); ++i) {
            const QVariant v = r.value(i);
            if (v.isNull())
                row << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double) {
                const double d = v.toDouble();
                // A whole double below 1e15 in magnitude gets ".0" after formatNumber's text, so a
                // REAL 100 reads "100.0" while the text "100" reads "100". A value such as 12.5 is
                // left as formatNumber gives it.
                const bool whole = std::trunc(d) == d && std::fabs(d) < 1e15;
                row << data::formatNumber(d) + (whole ? QStringLiteral(".0") : QString());
            } else
                row << v.toString();
        }
        out << row.join(u'|');
    }
    return out;
}

int LedgerTest::count(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

void LedgerTest::clearBooks()
{
    // 礼品 is emptied here, but it is not among the tables expectNoBooks counts.
    for (const char *table : {"收款记录", "储值卡刷卡记录", "流水记录", "消费记录", "sms_send", "充值记录", "礼品",
                              "礼品使用记录"})
        exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
}

void LedgerTest::expectNoBooks()
{
    for (const char *table : {"收款记录", "储值卡刷卡记录", "流水记录", "消费记录", "sms_send", "充值记录", "礼品使用记录"})
        EXPECT_EQ(count(QString::fromUtf8(table)), 0) << table;
}
