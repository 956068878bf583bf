#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "tests/support/testapp.h"

#include <QSignalSpy>
#include <QTableView>
#include <QSqlQuery>

class SharedQueryTest : public AppTest {
protected:
    void fill(int n)
    {
        QSqlQuery q(DM1->ADOConnection1->database());
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral("INSERT INTO 会员卡信息 (卡号, 会员姓名, 积分, 卡内金额) VALUES (?, ?, ?, ?)"));
        for (int i = 1; i <= n; ++i) {
            q.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("会员%1").arg(i));
            q.addBindValue(double(i));
            q.addBindValue(0.1);
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
    }
};

TEST_F(SharedQueryTest, EmptyResultReadsAsEmptyTextZeroAndFalse)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(QStringLiteral("nobody"));
    q->open();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->text(QStringLiteral("会员姓名")), QString());
    EXPECT_EQ(q->number(QStringLiteral("积分")), 0);
    EXPECT_FALSE(q->yesNo(QStringLiteral("挂失标志")));
    EXPECT_EQ(q->fieldIndex(QStringLiteral("卡号")), 0);
}

// Grids load pages on demand; counts, sums and full passes cover every row.
TEST_F(SharedQueryTest, PagesOnDemandButCountsAndSumsCoverEveryRow)
{
    fill(1000);
    data::SharedQuery *q = DM1->ADOQuery1;
    q->setSql(QStringLiteral("SELECT 卡号, 会员姓名, 积分, 卡内金额 FROM 会员卡信息 ORDER BY 卡号"));
    q->open();
    EXPECT_EQ(q->rowCount(), data::SharedQuery::kPageSize);
    EXPECT_TRUE(q->canFetchMore());
    EXPECT_EQ(q->totalRows(), 1000);
    EXPECT_DOUBLE_EQ(q->sumOf(QStringLiteral("积分")), 500500);
    EXPECT_EQ(data::formatNumber(q->sumOf(QStringLiteral("卡内金额"))), QStringLiteral("100"));
    int seen = 0;
    q->forEachRow([&](const QVariantList &row) {
        ++seen;
        EXPECT_EQ(row.size(), 4);
    });
    EXPECT_EQ(seen, 1000);

    int walked = 0;
    QString last;
    for (q->first(); !q->eof(); q->next()) {
        ++walked;
        last = q->text(QStringLiteral("卡号"));
    }
    EXPECT_EQ(walked, 1000);
    EXPECT_EQ(last, QStringLiteral("001000"));
    EXPECT_EQ(q->rowCount(), 1000);
}

// Pages read one row ahead: at a page boundary no row may be lost, doubled or
// left to fetch, whether the page's LIMIT is appended to the statement or the
// statement (holding a LIMIT of its own) is wrapped.
TEST_F(SharedQueryTest, ResultsAroundAPageBoundaryAreReadWhole)
{
    constexpr int kPage = data::SharedQuery::kPageSize;
    fill(2 * kPage + 1);
    data::SharedQuery *q = DM1->ADOQuery1;
    for (const QString &tail : {QString(), QStringLiteral(" LIMIT 100000")})
        for (const int n : {kPage - 1, kPage, kPage + 1, 2 * kPage, 2 * kPage + 1}) {
            q->setSql(QStringLiteral("SELECT 卡号 FROM 会员卡信息 WHERE 积分 <= ? ORDER BY 卡号") + tail);
            q->addBindValue(n);
            q->open();
            EXPECT_EQ(q->canFetchMore(), n > kPage) << n;
            QStringList seen;
            for (q->first(); !q->eof(); q->next())
                seen << q->text(QStringLiteral("卡号"));
            EXPECT_EQ(seen.size(), n);
            EXPECT_EQ(seen.last(), QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
            EXPECT_EQ(seen.removeDuplicates(), 0);
            EXPECT_FALSE(q->canFetchMore());
            int passed = 0;
            q->forEachRow([&](const QVariantList &) { ++passed; });
            EXPECT_EQ(passed, n);
        }
}

// A view bound to the query follows opens, pages, sorts and closes.
TEST_F(SharedQueryTest, BoundViewFollowsTheQuery)
{
    fill(600);
    data::SharedQuery *q = DM1->ADOQuery1;
    QTableView view;
    view.setModel(q);
    view.resize(400, 300);
    view.show();
    q->setSql(QStringLiteral("SELECT 卡号, 积分 FROM 会员卡信息"));
    q->open();
    QSignalSpy inserted(q, &QAbstractItemModel::rowsInserted);
    view.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(inserted.count(), 0);
    EXPECT_LE(q->rowCount(), 600);
    q->setSortColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), QStringLiteral("600"));
    q->close();
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST_F(SharedQueryTest, SortByColumnAndReopenKeepsIt)
{
    fill(300);
    data::SharedQuery *q = DM1->ADOQuery1;
    q->setSql(QStringLiteral("SELECT 卡号, 积分 FROM 会员卡信息 WHERE 积分 > ?"));
    q->addBindValue(10);
    q->open();
    q->setSortColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(q->valueAt(0, 1).toDouble(), 300);
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 999 WHERE 卡号 = '000050'"));
    q->reopen();
    EXPECT_EQ(q->valueAt(0, 0).toString(), QStringLiteral("000050"));
    EXPECT_EQ(q->totalRows(), 290);
}

TEST_F(SharedQueryTest, ErrorsCarryTheDriverTextAndLeaveTheQueryClosed)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 没有这个表"));
    try {
        q->open();
        FAIL() << "expected an error";
    } catch (const data::DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("no such table"))) << e.text().toStdString();
    }
    EXPECT_FALSE(q->isOpen());
}

TEST_F(SharedQueryTest, ExecReportsChangedRowsAndValuesAreParameters)
{
    fill(3);
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("UPDATE 会员卡信息 SET 会员姓名 = :name WHERE 卡号 = :card"));
    q->bindValue(QStringLiteral(":name"), QStringLiteral("O'Brien\"; DROP TABLE 会员卡信息; --"));
    q->bindValue(QStringLiteral(":card"), QStringLiteral("000002"));
    EXPECT_EQ(q->execSql(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员姓名 FROM 会员卡信息 WHERE 卡号 = '000002'")).toString(),
              QStringLiteral("O'Brien\"; DROP TABLE 会员卡信息; --"));
    q->setSql(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(QStringLiteral("nobody"));
    EXPECT_EQ(q->execSql(), 0);
}

// Windows that share a query see each other's last rows.
TEST_F(SharedQueryTest, SharedQueriesKeepTheirRowsAcrossUsers)
{
    fill(5);
    EXPECT_EQ(DM1->query(3), DM1->ADOQuery3);
    EXPECT_EQ(DM1->ADOQuery4->sql(), QStringLiteral("SELECT * FROM 卡类别"));
    DM1->ADOQuery22->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"));
    DM1->ADOQuery22->addBindValue(QStringLiteral("000004"));
    DM1->ADOQuery22->open();
    EXPECT_EQ(DM1->query(22)->rowCount(), 1);
    EXPECT_EQ(DM1->query(22)->text(QStringLiteral("会员姓名")), QStringLiteral("会员4"));
}
