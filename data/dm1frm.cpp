/*
 * Builds the shared data module: one connection, two general queries and the numbered queries,
 * each query a Qt child of the module. The constructor makes a query for every number that has a
 * design statement, then copies those pointers into the named members; query(n) reads the same
 * array. The destructor closes every query while the connection still exists, and clears DM1 if it
 * points here.
 */
#include "data/dm1frm.h"

TDM1 *DM1 = nullptr;

namespace {
// The statements the numbered queries hold until a window sets its own; no
// window uses 9 and 10, so they have no query.
const char *const kDesign[32] = {
    nullptr,
    /* 1 */ "",
    /* 2 */ "",
    /* 3 */ "SELECT * FROM 会员卡信息",
    /* 4 */ "SELECT * FROM 卡类别",
    /* 5 */ "SELECT * FROM 会员卡信息",
    /* 6 */ "SELECT * FROM 会员卡信息",
    /* 7 */ "",
    /* 8 */ "SELECT * FROM 会员卡信息",
    /* 9 */ nullptr,
    /* 10 */ nullptr,
    /* 11 */ "SELECT * FROM 流水记录",
    /* 12 */ "SELECT 日期 AS 最大日期, 卡号, 会员姓名, 移动电话 FROM 消费记录",
    /* 13 */ "",
    /* 14 */ "SELECT * FROM 系统设置",
    /* 15 */ "SELECT * FROM 会员卡信息",
    /* 16 */ "SELECT * FROM 流水记录",
    /* 17 */ "SELECT * FROM 礼品使用记录",
    /* 18 */ "",
    /* 19 */ "",
    /* 20 */ "",
    /* 21 */ "",
    /* 22 */ "",
    /* 23 */ "",
    /* 24 */ "",
    /* 25 */ "",
    /* 26 */ "",
    /* 27 */ "",
    /* 28 */ "",
    /* 29 */ "",
    /* 30 */ "",
    /* 31 */ "SELECT SUM(消费金额) AS 总金额 FROM 消费记录",
};
} // namespace

TDM1::TDM1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM1"));
    m_connection = std::make_unique<data::Connection>(QStringLiteral("ADOConnection1"));
    ADOConnection1 = m_connection.get();
    ADOall = new data::SharedQuery(QStringLiteral("ADOall"), *ADOConnection1, {}, this);
    ADO123 = new data::SharedQuery(QStringLiteral("ADO123"), *ADOConnection1, QStringLiteral("SELECT * FROM 系统设置"),
                                   this);
    // A number whose design is an empty string still gets a query with no statement. Only 9 and 10
    // are skipped, leaving their slots null.
    for (int n = 1; n <= 31; ++n)
        if (kDesign[n])
            m_numbered[size_t(n)] = new data::SharedQuery(QStringLiteral("ADOQuery%1").arg(n), *ADOConnection1,
                                                          QString::fromUtf8(kDesign[n]), this);
    // Listed in number order with null at 9 and 10, matching kDesign, so every named member
    // receives the query of its number.
    data::SharedQuery **members[32] = {nullptr,     &ADOQuery1,  &ADOQuery2,  &ADOQuery3,  &ADOQuery4,  &ADOQuery5,
                                       &ADOQuery6,  &ADOQuery7,  &ADOQuery8,  nullptr,     nullptr,     &ADOQuery11,
                                       &ADOQuery12, &ADOQuery13, &ADOQuery14, &ADOQuery15, &ADOQuery16, &ADOQuery17,
                                       &ADOQuery18, &ADOQuery19, &ADOQuery20, &ADOQuery21, &ADOQuery22, &ADOQuery23,
                                       &ADOQuery24, &ADOQuery25, &ADOQuery26, &ADOQuery27, &ADOQuery28, &ADOQuery29,
                                       &ADOQuery30, &ADOQuery31};
    for (int n = 1; n <= 31; ++n)
        if (members[n])
            *members[n] = m_numbered[size_t(n)];
}

TDM1::~TDM1()
{
    closeAll();
    if (DM1 == this)
        DM1 = nullptr;
}

data::SharedQuery *TDM1::query(int n) const
{
    // Numbers outside 1 to 31, such as 0 or 32, give null instead of reading past the array.
    return (n >= 1 && n <= 31) ? m_numbered[size_t(n)] : nullptr;
}

void TDM1::closeAll()
{
    ADOall->close();
    ADO123->close();
    // Slots 0, 9 and 10 stay null from the array's empty initializer.
    for (data::SharedQuery *q : m_numbered)
        if (q)
            q->close();
}
