#pragma once
#include "data/connection.h"
#include "data/sharedquery.h"

#include <QObject>
#include <array>
#include <memory>

// The shared data module: the connection, the two general queries and the
// numbered queries that grids and receipts are bound to (docs/windows.md says
// what each holds and which windows use it).
class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject *parent = nullptr);
    ~TDM1() override;

    data::Connection *ADOConnection1;
    data::SharedQuery *ADOall;
    data::SharedQuery *ADO123;
    data::SharedQuery *ADOQuery1, *ADOQuery2, *ADOQuery3, *ADOQuery4, *ADOQuery5, *ADOQuery6, *ADOQuery7,
        *ADOQuery8, *ADOQuery11, *ADOQuery12, *ADOQuery13, *ADOQuery14, *ADOQuery15, *ADOQuery16, *ADOQuery17,
        *ADOQuery18, *ADOQuery19, *ADOQuery20, *ADOQuery21, *ADOQuery22, *ADOQuery23, *ADOQuery24, *ADOQuery25,
        *ADOQuery26, *ADOQuery27, *ADOQuery28, *ADOQuery29, *ADOQuery30, *ADOQuery31;

    // ADOQuery1 .. ADOQuery31 by number; null for 9 and 10, which nothing uses.
    data::SharedQuery *query(int n) const;
    // Closes every query (before the connection goes).
    void closeAll();

private:
    std::unique_ptr<data::Connection> m_connection;
    std::array<data::SharedQuery *, 32> m_numbered{};
};

// The single instance, created first at start-up.
extern TDM1 *DM1;
