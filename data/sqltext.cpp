/*
 * Text checks and rewrites on SQL statements, done with regular expressions and a quote-aware scan
 * rather than a parser. isSelect and stripped classify and tidy a statement, and limited caps its
 * row count. quoted and unquoted handle identifiers. keyedSelect splits a plain "SELECT * FROM
 * table [WHERE ...] [ORDER BY ...]" into table, condition and order, returning nothing whenever
 * the text holds something its patterns do not cover.
 */
#include "data/sqltext.h"

#include <QRegularExpression>
#include <QStringView>

namespace data::sqltext {

namespace {
QString unquoted(const QString &identifier)
{
    if (identifier.size() >= 2) {
        const QChar a = identifier.front();
        const QChar b = identifier.back();
        if ((a == u'"' && b == u'"') || (a == u'`' && b == u'`'))
            return identifier.mid(1, identifier.size() - 2).replace(QString(2, a), QString(a));
        if (a == u'[' && b == u']')
            return identifier.mid(1, identifier.size() - 2);
    }
    return identifier;
}
} // namespace

bool isSelect(const QString &sql)
{
    // Leading parentheses are allowed, so "(SELECT 1)" and a WITH statement both count as queries.
    static const QRegularExpression re(QStringLiteral(R"(^\s*\(*\s*(select|with|values)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString stripped(QString sql)
{
    sql = sql.trimmed();
    // Repeated trailing semicolons go, e.g. "SELECT 1 ; ;" becomes "SELECT 1".
    while (sql.endsWith(u';'))
        sql = sql.chopped(1).trimmed();
    return sql;
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    // Inner quotes are doubled, e.g. a"b becomes "a""b".
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

namespace {
// Where the statement's own ORDER BY starts in `rest` (outside quotes and
// brackets); -1 when it has none.
qsizetype orderByAt(const QString &rest)
{
    static const QRegularExpression orderBy(QStringLiteral(R"(^order\s+by\b)"), QRegularExpression::CaseInsensitiveOption);
    QChar quote;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        // Inside a quote only its closing character matters; for '[' the closing character stored
        // is ']'.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`')
            quote = c;
        else if (c == u'[')
            quote = u']';
        else if ((c == u'o' || c == u'O') && (i == 0 || !(rest[i - 1].isLetterOrNumber() || rest[i - 1] == u'_'))
                 && orderBy.match(QStringView(rest).mid(i)).hasMatch())
            return i;
    }
    return -1;
}
} // namespace

std::optional<KeyedSelect> keyedSelect(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+("(?:[^"]|"")+"|\[[^\]]+\]|`[^`]+`|[\w]+)\s*(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression restStart(QStringLiteral(R"(^(where|order\s+by)\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unsafe(
        QStringLiteral(R"(\b(group|limit|offset|union|intersect|except|having|join|window|select)\b|--|/\*|;)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    const QString rest = m.captured(2).trimmed();
    // The text after the table must start with WHERE or ORDER BY; an alias or anything else gives
    // no keyed select.
    if (!rest.isEmpty() && !restStart.match(rest).hasMatch())
        return std::nullopt;
    // The words are searched anywhere in the rest, including inside quoted strings, so such a
    // statement is simply not keyed.
    if (unsafe.match(rest).hasMatch())
        return std::nullopt;
    KeyedSelect k{unquoted(m.captured(1)), {}, {}};
    const qsizetype order = orderByAt(rest);
    static const QRegularExpression whereWord(QStringLiteral(R"(^where\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderWords(QStringLiteral(R"(^order\s+by\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The condition is the text before the statement's own ORDER BY, with the WHERE word removed
    // below.
    const QString where = (order < 0 ? rest : rest.left(order)).trimmed();
    if (!where.isEmpty())
        k.where = where.mid(whereWord.match(where).capturedLength()).trimmed();
    if (order >= 0) {
        const QString terms = rest.mid(order);
        k.orderBy = terms.mid(orderWords.match(terms).capturedLength()).trimmed();
    }
    // A WHERE with nothing after it, or an ORDER BY without terms, is the
    // statement's own error: the copy reports it.
    if ((!where.isEmpty() && k.where.isEmpty()) || (order >= 0 && k.orderBy.isEmpty()))
        return std::nullopt;
    return k;
}

QString limited(const QString &s, int limit)
{
    const QString sql = stripped(s);
    // A plain SELECT takes the LIMIT itself; wrapping it as a subquery would
    // cost a second parse of the statement on every open (a lookup's main cost).
    // Statements with a LIMIT or a comment of their own, and VALUES, are wrapped.
    static const QRegularExpression plainSelect(QStringLiteral(R"(^\s*(select|with)\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ownLimit(QStringLiteral(R"(\blimit\b|--|/\*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // "SELECT a FROM t" with 257 becomes "SELECT a FROM t LIMIT 257"; VALUES or a statement with
    // its own LIMIT becomes "SELECT * FROM (...) LIMIT 257".
    if (plainSelect.match(sql).hasMatch() && !ownLimit.match(sql).hasMatch())
        return QStringLiteral("%1 LIMIT %2").arg(sql).arg(limit);
    return QStringLiteral("SELECT * FROM (%1) LIMIT %2").arg(sql).arg(limit);
}

} // namespace data::sqltext
