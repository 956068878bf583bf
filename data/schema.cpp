#include "data/schema.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/dbpassword.h"
#include "data/statements.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <sqlite3.h>

namespace data {

namespace {

// The last document number given out. One row; it only goes forward, so a
// number never names two bills, whatever the history clearing deletes.
const char *const kDocumentCounterTable =
    "CREATE TABLE docnumber (id INTEGER PRIMARY KEY CHECK (id = 1), last INTEGER NOT NULL)";

// Files of version 0 have no document counter; files of version 1 have no
// last-purchase table.
constexpr int kSchemaVersion = 2;

// The last purchase day of each (card, name, mobile) group of 消费记录, kept
// by triggers, so that the daily reminder's lapsed list reads one row per
// group instead of grouping every sales line at each login. Groups match
// GROUP BY: NULLs form one group (hence IS), the day is what MAX(日期) gives
// (NULL while a group has no day at all).
const char *const kLastSaleTable = "CREATE TABLE IF NOT EXISTS lastsale (卡号 TEXT, 会员姓名 TEXT, 移动电话 TEXT, 最大日期 TEXT)";
// The groups in the order GROUP BY gave them, with the day: the list is read
// from the index alone.
const char *const kLastSaleIndex =
    "CREATE INDEX IF NOT EXISTS lastsale_组 ON lastsale (卡号, 会员姓名, 移动电话, 最大日期)";
const char *const kLastSaleFill =
    "INSERT INTO lastsale (卡号, 会员姓名, 移动电话, 最大日期) "
    "SELECT 卡号, 会员姓名, 移动电话, MAX(日期) FROM 消费记录 GROUP BY 卡号, 会员姓名, 移动电话";

#define HY_GROUP(row) "卡号 IS " row ".卡号 AND 会员姓名 IS " row ".会员姓名 AND 移动电话 IS " row ".移动电话"
// A line added: its day may be the group's last, or the group is new.
#define HY_ADDED                                                                                                  \
    "UPDATE lastsale SET 最大日期 = NEW.日期 WHERE " HY_GROUP("NEW") " AND (最大日期 IS NULL OR NEW.日期 > 最大日期); " \
    "INSERT INTO lastsale (卡号, 会员姓名, 移动电话, 最大日期) SELECT NEW.卡号, NEW.会员姓名, NEW.移动电话, NEW.日期 "     \
    "WHERE NOT EXISTS (SELECT 1 FROM lastsale WHERE " HY_GROUP("NEW") "); "
// A line gone: only the line holding the last day moves it (one index seek);
// a group without lines is gone.
#define HY_REMOVED                                                                                                \
    "UPDATE lastsale SET 最大日期 = (SELECT MAX(日期) FROM 消费记录 WHERE " HY_GROUP("OLD") ") "                      \
    "WHERE " HY_GROUP("OLD") " AND 最大日期 IS OLD.日期; "                                                          \
    "DELETE FROM lastsale WHERE " HY_GROUP("OLD") " AND 最大日期 IS NULL "                                          \
    "AND NOT EXISTS (SELECT 1 FROM 消费记录 WHERE " HY_GROUP("OLD") "); "
const char *const kLastSaleInsertTrigger =
    "CREATE TRIGGER IF NOT EXISTS lastsale_insert AFTER INSERT ON 消费记录 BEGIN " HY_ADDED "END";
const char *const kLastSaleDeleteTrigger =
    "CREATE TRIGGER IF NOT EXISTS lastsale_delete AFTER DELETE ON 消费记录 BEGIN " HY_REMOVED "END";
const char *const kLastSaleUpdateTrigger =
    "CREATE TRIGGER IF NOT EXISTS lastsale_update AFTER UPDATE OF 卡号, 会员姓名, 移动电话, 日期 ON 消费记录 BEGIN " HY_REMOVED HY_ADDED
    "END";
#undef HY_GROUP
#undef HY_ADDED
#undef HY_REMOVED

// text → TEXT, number → REAL, yes-no → INTEGER 0/1, date → TEXT yyyy-MM-dd,
// time → TEXT HH:mm:ss.
const char *const kTables[] = {
    R"(CREATE TABLE 会员卡信息 (
        卡号 TEXT NOT NULL PRIMARY KEY,
        会员卡类别 TEXT, 会员姓名 TEXT, 积分 REAL DEFAULT 0, 性别 TEXT, 证件类型 TEXT, 证件号码 TEXT,
        会员生日 TEXT, 单位职业 TEXT, 地址 TEXT, 固定电话 TEXT, 移动电话 TEXT, 电子邮件 TEXT,
        介绍人卡号 TEXT, 介绍人姓名 TEXT, 加入日期 TEXT, 变卡 INTEGER DEFAULT 0, 卡内金额 REAL DEFAULT 0,
        储值卡密码 TEXT, 生日 TEXT, 照片 TEXT, 备注 TEXT, 挂失标志 INTEGER DEFAULT 0))",
    R"(CREATE TABLE 卡类别 (
        卡类别 TEXT NOT NULL PRIMARY KEY,
        积分 INTEGER DEFAULT 0, 打折 INTEGER DEFAULT 0, 储值 INTEGER DEFAULT 0, 积分比例 REAL, 折扣率 REAL,
        需要密码 INTEGER DEFAULT 0, 积分区间下 REAL, 积分区间上 REAL,
        允许兑换礼品 INTEGER DEFAULT 0, 允许返现金 INTEGER DEFAULT 0))",
    R"(CREATE TABLE 流水记录 (
        会员卡类型 TEXT, 备注 TEXT, 编号 TEXT, 卡号 TEXT, 会员姓名 TEXT, 商品 TEXT, 兑换礼品 TEXT,
        返现金 REAL, 增减积分 REAL, 增减原因 TEXT, 日期 TEXT, 时间 TEXT, 经手人 TEXT))",
    R"(CREATE TABLE 消费记录 (
        付款方式 TEXT, 移动电话 TEXT, 会员卡类型 TEXT, 备注 TEXT, 编号 TEXT, 卡号 TEXT, 会员姓名 TEXT,
        商品 TEXT, 单位 TEXT, 数量 REAL, 消费金额 REAL, 增减原因 TEXT, 日期 TEXT, 时间 TEXT, 经手人 TEXT))",
    R"(CREATE TABLE 收款记录 (金额 REAL, 日期 TEXT, 时间 TEXT, 类别 TEXT, 经手人 TEXT))",
    R"(CREATE TABLE 充值记录 (
        实收金额 REAL, 时间 TEXT, 会员卡号 TEXT, 姓名 TEXT, 日期 TEXT, 充值金额 REAL, 经手人 TEXT))",
    R"(CREATE TABLE 储值卡刷卡记录 (
        时间 TEXT, 备注 TEXT, 编号 TEXT, 卡号 TEXT, 会员姓名 TEXT, 总金额 REAL, 日期 TEXT, 经手人 TEXT))",
    R"(CREATE TABLE 挂失记录 (
        卡号 TEXT, 会员姓名 TEXT, 挂失日期 TEXT, 挂失时间 TEXT, 挂失经手人 TEXT,
        取消挂失日期 TEXT, 取消挂失时间 TEXT, 取消挂失经手人 TEXT))",
    R"(CREATE TABLE 口头挂失记录 (卡号 TEXT, 会员姓名 TEXT, 日期 TEXT, 时间 TEXT, 经手人 TEXT))",
    R"(CREATE TABLE 换卡记录 (
        原有金额 REAL, 旧卡号 TEXT, 新卡号 TEXT, 会员姓名 TEXT, 原有积分 REAL, 日期 TEXT, 时间 TEXT, 经手人 TEXT))",
    R"(CREATE TABLE 团队 (卡号 TEXT, 姓名 TEXT, 团队成员卡号 TEXT, 团队成员姓名 TEXT))",
    R"(CREATE TABLE 礼品 (礼品名称 TEXT, 单位 TEXT, 数量 REAL, 备注 TEXT, 日期 TEXT))",
    R"(CREATE TABLE 礼品使用记录 (
        单据号 TEXT, 卡号 TEXT, 会员姓名 TEXT, 礼品名称 TEXT, 单位 TEXT, 数量 REAL, 日期 TEXT, 经手人 TEXT))",
    R"(CREATE TABLE 商品档案 (
        商品编号 TEXT, 商品名称 TEXT, 拼音编码 TEXT, 单位 TEXT, 所属类别 TEXT, 预设单价 REAL))",
    R"(CREATE TABLE 操作员 (操作员 TEXT NOT NULL PRIMARY KEY, 姓名 TEXT, 密码 TEXT))",
    R"(CREATE TABLE 权限清单 (xuhao INTEGER, bianhao TEXT, quanxianming TEXT))",
    R"(CREATE TABLE 系统设置 (
        颜色1 TEXT, 颜色2 TEXT, 店铺 TEXT, 打印小票 INTEGER DEFAULT 0, 票尾 TEXT, 票尾1 TEXT, 票尾2 TEXT,
        打印机 TEXT, 端口 TEXT, 份数 INTEGER, 奖励 REAL, 贡献 REAL, 生日 INTEGER, 流失 INTEGER,
        发送消费短信 INTEGER DEFAULT 0, 发送兑换短信 INTEGER DEFAULT 0, 生日短信 TEXT, 消费短信 TEXT,
        兑换短信 TEXT, 挽留短信 TEXT, 每日提醒 TEXT, 背景 TEXT))",
    R"(CREATE TABLE 现金比例 (现金比例 REAL))",
    // The SMS gateway's tables; its own columns keep the gateway's types.
    R"(CREATE TABLE sms_send (id INTEGER PRIMARY KEY AUTOINCREMENT, mobile TEXT, msg TEXT,
        state TEXT, sendyorn TEXT, sendtime TEXT))",
    R"(CREATE TABLE sms_accept (id INTEGER PRIMARY KEY AUTOINCREMENT, mobile TEXT, msg TEXT,
        arrivetime TEXT, readed INTEGER DEFAULT 0))",
    R"(CREATE TABLE 生日短信发送 (日期 TEXT))",
    R"(CREATE TABLE 挽留短信发送 (日期 TEXT))",
    // Not one of the program's tables: the database password's verifier.
    R"(CREATE TABLE dbinfo (key TEXT NOT NULL PRIMARY KEY, value TEXT))",
    kDocumentCounterTable,
};

// Every column that a card lookup, a history window or a document number reads.
const char *const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS 会员卡信息_介绍人卡号 ON 会员卡信息 (介绍人卡号)",
    "CREATE INDEX IF NOT EXISTS 会员卡信息_加入日期 ON 会员卡信息 (加入日期)",
    "CREATE INDEX IF NOT EXISTS 会员卡信息_生日 ON 会员卡信息 (生日)",
    "CREATE INDEX IF NOT EXISTS 流水记录_卡号 ON 流水记录 (卡号)",
    "CREATE INDEX IF NOT EXISTS 流水记录_编号 ON 流水记录 (编号)",
    "CREATE INDEX IF NOT EXISTS 流水记录_日期 ON 流水记录 (日期)",
    "CREATE INDEX IF NOT EXISTS 消费记录_卡号 ON 消费记录 (卡号)",
    "CREATE INDEX IF NOT EXISTS 消费记录_编号 ON 消费记录 (编号)",
    "CREATE INDEX IF NOT EXISTS 消费记录_日期 ON 消费记录 (日期)",
    // The daily reminder's lapsed customers: each (card, name, mobile) group
    // and its last day read from the index alone, in group order.
    "CREATE INDEX IF NOT EXISTS 消费记录_卡号姓名电话日期 ON 消费记录 (卡号, 会员姓名, 移动电话, 日期)",
    "CREATE INDEX IF NOT EXISTS 收款记录_日期 ON 收款记录 (日期)",
    "CREATE INDEX IF NOT EXISTS 充值记录_会员卡号 ON 充值记录 (会员卡号)",
    "CREATE INDEX IF NOT EXISTS 充值记录_日期 ON 充值记录 (日期)",
    "CREATE INDEX IF NOT EXISTS 储值卡刷卡记录_卡号 ON 储值卡刷卡记录 (卡号)",
    "CREATE INDEX IF NOT EXISTS 储值卡刷卡记录_编号 ON 储值卡刷卡记录 (编号)",
    "CREATE INDEX IF NOT EXISTS 储值卡刷卡记录_日期 ON 储值卡刷卡记录 (日期)",
    "CREATE INDEX IF NOT EXISTS 挂失记录_卡号 ON 挂失记录 (卡号)",
    "CREATE INDEX IF NOT EXISTS 挂失记录_挂失日期 ON 挂失记录 (挂失日期)",
    "CREATE INDEX IF NOT EXISTS 换卡记录_旧卡号 ON 换卡记录 (旧卡号)",
    "CREATE INDEX IF NOT EXISTS 换卡记录_新卡号 ON 换卡记录 (新卡号)",
    "CREATE INDEX IF NOT EXISTS 换卡记录_日期 ON 换卡记录 (日期)",
    "CREATE INDEX IF NOT EXISTS 团队_卡号 ON 团队 (卡号)",
    "CREATE INDEX IF NOT EXISTS 团队_团队成员卡号 ON 团队 (团队成员卡号)",
    "CREATE INDEX IF NOT EXISTS 礼品_名称单位 ON 礼品 (礼品名称, 单位)",
    "CREATE INDEX IF NOT EXISTS 礼品使用记录_单据号 ON 礼品使用记录 (单据号)",
    "CREATE INDEX IF NOT EXISTS 礼品使用记录_卡号 ON 礼品使用记录 (卡号)",
    "CREATE INDEX IF NOT EXISTS 礼品使用记录_日期 ON 礼品使用记录 (日期)",
    "CREATE INDEX IF NOT EXISTS 商品档案_商品编号 ON 商品档案 (商品编号)",
    "CREATE INDEX IF NOT EXISTS 权限清单_bianhao ON 权限清单 (bianhao, quanxianming)",
    "CREATE INDEX IF NOT EXISTS 生日短信发送_日期 ON 生日短信发送 (日期)",
    "CREATE INDEX IF NOT EXISTS 挽留短信发送_日期 ON 挽留短信发送 (日期)",
};

// Where the schema's statements run: the program's connection, through its
// leased statements and so under its checks, or the handle of a new file.
class Target {
public:
    explicit Target(Connection &c) : m_conn(&c) {}
    explicit Target(sqlite3 *h) : m_handle(h) {}

    void run(const QString &sql, const QVariantList &values = {}) const
    {
        if (m_conn) {
            m_conn->exec(sql, values);
            return;
        }
        Statement st(m_handle, sql);
        st.bind(values);
        st.run();
    }

private:
    Connection *m_conn = nullptr;
    sqlite3 *m_handle = nullptr;
};

// The first column of every row. The schema is read at each opening, and
// only then: its statements take no place in the connection's cache.
QVariantList firstColumn(Connection &c, const QString &sql)
{
    Statement st(c, sql, Statement::Once);
    QVariantList values;
    while (st.next())
        values << st.value(0);
    return values;
}

int userVersion(Connection &c) { return firstColumn(c, QStringLiteral("PRAGMA user_version")).value(0).toInt(); }
int applicationId(Connection &c) { return firstColumn(c, QStringLiteral("PRAGMA application_id")).value(0).toInt(); }

// An index statement that leaves an existing index alone, so that running the
// whole list brings an older file up to date.
QString indexStatement(const char *sql)
{
    QString s = QString::fromUtf8(sql);
    if (!s.contains(QStringLiteral(" IF NOT EXISTS ")))
        s.replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX IF NOT EXISTS "));
    return s;
}

QStringList indexNames()
{
    QStringList names;
    for (const char *sql : kIndexes)
        names << indexStatement(sql).section(u' ', 5, 5);
    return names;
}

// The largest document number any table holds: every number that exists is
// taken. Only digit texts count, read as numbers (an eleven-digit number is
// larger than any ten-digit one).
QString largestNumberSql()
{
    QStringList parts;
    for (const auto &[table, column] : {std::pair{u"流水记录", u"编号"}, {u"消费记录", u"编号"},
                                        {u"储值卡刷卡记录", u"编号"}, {u"礼品使用记录", u"单据号"}})
        parts << QStringLiteral("SELECT MAX(CAST(%2 AS INTEGER)) AS m FROM %1 WHERE length(%2) BETWEEN 1 AND 18 "
                                "AND %2 NOT GLOB '*[^0-9]*'")
                     .arg(QString::fromUtf16(table), QString::fromUtf16(column));
    return QStringLiteral("SELECT COALESCE(MAX(m), 0) FROM (%1)").arg(parts.join(QStringLiteral(" UNION ALL ")));
}

// The file's identity in the header every page 1 carries: random per shop, so
// that a log left beside the database can tell a file of another shop (or a
// new one) from its own (data/logowner.h).
void setApplicationId(const Target &db)
{
    qint32 id = 0;
    while (id == 0)
        id = qint32(QRandomGenerator::system()->generate());
    db.run(QStringLiteral("PRAGMA application_id = %1").arg(id));
}

void createLastSale(const Target &db)
{
    for (const char *sql : {kLastSaleTable, kLastSaleIndex, kLastSaleInsertTrigger, kLastSaleDeleteTrigger,
                            kLastSaleUpdateTrigger})
        db.run(QString::fromUtf8(sql));
}

// The tables and indexes of an empty file, with the current version and an
// identity of its own.
void createSchema(const Target &db)
{
    for (const char *sql : kTables)
        db.run(QString::fromUtf8(sql));
    for (const char *sql : kIndexes)
        db.run(indexStatement(sql));
    createLastSale(db);
    db.run(QStringLiteral("INSERT INTO docnumber (id, last) VALUES (1, 0)"));
    db.run(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    setApplicationId(db);
}

void writeInitialRows(const Target &db)
{
    db.run(QStringLiteral("INSERT INTO 操作员 (操作员, 姓名) VALUES (?, ?)"),
           {QStringLiteral("0001"), QStringLiteral("系统管理员")});
    db.run(QStringLiteral("INSERT INTO 系统设置 (颜色1, 颜色2, 店铺, 打印小票, 票尾, 票尾1, 票尾2, 打印机, 端口, 份数, "
                          "奖励, 贡献, 生日, 流失, 发送消费短信, 发送兑换短信, 生日短信, 消费短信, 兑换短信, 挽留短信, 每日提醒) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("8388608"), QStringLiteral("16711680"), QStringLiteral("墨川软件工作室"), 0,
            QStringLiteral("谢谢惠顾"), QStringLiteral("地址：***********"), QStringLiteral("联系电话：13********"),
            QStringLiteral("1"), QStringLiteral("无"), 1, 0.0, 0.0, 3, 6, 0, 0, QStringLiteral("墨川软件祝您生日快乐！"),
            QStringLiteral("祝您在本店购物愉快！"), QStringLiteral("感谢您对本店的厚爱！"),
            QStringLiteral("诚挚邀请您再次光临本店！"), QStringLiteral("是")});
}

} // namespace

QStringList programTables()
{
    return {QStringLiteral("会员卡信息"), QStringLiteral("卡类别"), QStringLiteral("流水记录"),
            QStringLiteral("消费记录"), QStringLiteral("收款记录"), QStringLiteral("充值记录"),
            QStringLiteral("储值卡刷卡记录"), QStringLiteral("挂失记录"), QStringLiteral("口头挂失记录"),
            QStringLiteral("换卡记录"), QStringLiteral("团队"), QStringLiteral("礼品"),
            QStringLiteral("礼品使用记录"), QStringLiteral("商品档案"), QStringLiteral("操作员"),
            QStringLiteral("权限清单"), QStringLiteral("系统设置"), QStringLiteral("现金比例"),
            QStringLiteral("sms_send"), QStringLiteral("sms_accept"), QStringLiteral("生日短信发送"),
            QStringLiteral("挽留短信发送")};
}

int schemaVersion() { return kSchemaVersion; }

bool schemaNeedsUpgrade(Connection &c)
{
    if (userVersion(c) < kSchemaVersion || applicationId(c) == 0)
        return true;
    const QVariantList present = firstColumn(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    for (const QString &name : indexNames())
        if (!present.contains(name))
            return true;
    return false;
}

void upgradeSchema(Connection &c)
{
    // The caller's transaction makes it all or nothing.
    const Target db(c);
    const int version = userVersion(c);
    if (version < 1) {
        if (firstColumn(c, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'docnumber'"))
                .isEmpty())
            db.run(QString::fromUtf8(kDocumentCounterTable));
        db.run(QStringLiteral("INSERT OR IGNORE INTO docnumber (id, last) VALUES (1, (%1))").arg(largestNumberSql()));
    }
    for (const char *sql : kIndexes)
        db.run(indexStatement(sql));
    if (version < 2) {
        createLastSale(db);
        db.run(QStringLiteral("DELETE FROM lastsale"));
        db.run(QString::fromUtf8(kLastSaleFill));
    }
    if (version < kSchemaVersion)
        db.run(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    // Files made before the identity was kept (the version stays: an older
    // program opens them as before).
    if (applicationId(c) == 0)
        setApplicationId(db);
}

void deleteSalesInBulk(Connection &c, const std::function<void()> &work)
{
    // Per deleted line the trigger costs an index seek or two, and it keeps
    // SQLite from emptying a whole table at once; one rebuild costs less.
    c.exec(QStringLiteral("DROP TRIGGER lastsale_delete"));
    work();
    c.exec(QString::fromUtf8(kLastSaleDeleteTrigger));
    c.exec(QStringLiteral("DELETE FROM lastsale"));
    c.exec(QString::fromUtf8(kLastSaleFill));
}

void writeInitialData(Connection &c) { writeInitialRows(Target(c)); }

void createDatabaseFile(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已存在：%1").arg(path));
    {
        // Owner-only from the first byte.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DbError(QStringLiteral("无法创建 %1：%2").arg(path, f.errorString()));
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    bool ok = false;
    QString why;
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(h));
    } else {
        try {
            const Target db(h);
            db.run(QStringLiteral("PRAGMA journal_mode=WAL"));
            db.run(QStringLiteral("PRAGMA synchronous=FULL"));
            db.run(QStringLiteral("BEGIN"));
            createSchema(db);
            db.run(QStringLiteral("INSERT INTO dbinfo (key, value) VALUES ('password', ?)"),
                   {makeDatabasePasswordVerifier(password)});
            writeInitialRows(db);
            db.run(QStringLiteral("INSERT INTO 现金比例 (现金比例) VALUES (1)"));
            db.run(QStringLiteral("COMMIT"));
            ok = true;
        } catch (const DbError &e) {
            why = e.text();
        }
    }
    sqlite3_close_v2(h);
    if (!ok) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw DbError(why);
    }
}

} // namespace data
