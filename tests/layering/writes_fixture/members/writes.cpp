// What the window-writes check must find. Not built.
// A comment may say INSERT INTO 会员卡信息 or DELETE FROM 卡类别.
void writes()
{
    c.exec(QStringLiteral("insert into 会员卡信息 (卡号) VALUES (?)"), {card});
    c.exec(QStringLiteral("UPDATE 会员卡信息 "
                          "SET 积分 = 0"));
    c.exec(QStringLiteral("DELETE "
                          "FROM 卡类别"));
    q->setSql(QStringLiteral("REPLACE INTO 系统设置 VALUES (1)"));
    q->execSql();
    viewport()->update();
    setFocus();
}
