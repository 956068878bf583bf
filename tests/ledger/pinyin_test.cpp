#include "ledger/pinyin.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

// The character that GBK codes with these two bytes.
QString gbk(quint16 code)
{
    const char bytes[] = {char(code >> 8), char(code & 0xFF)};
    QStringDecoder d("GBK");
    const QString s = d.decode(QByteArrayView(bytes, 2));
    EXPECT_FALSE(d.hasError()) << std::hex << code;
    return s;
}

struct Case {
    const char *name; // UTF-8
    const char *code; // stored form, UTF-8
};

} // namespace

// The stored code of names as the shop types them: Chinese with Latin letters,
// digits, spaces and punctuation, full-width and half-width.
TEST(PinyinInitials, StoredCodes)
{
    const Case cases[] = {
        {"可口可乐", "kkkl"},
        {"A4纸", "a4z"},
        {"矿泉水500ml", "kqs500ml"},
        {"洗发水（大）", "xfs（d）"},
        {"Coca-Cola 可乐 330ML", "coca-cola kl 330ml"},
        {"", ""},
        {"abc", "abc"},
        {"可 乐", "k l"},
        {"哦", "o"},
        // Characters without a letter take nothing from their neighbours:
        // full-width colon (A3BA), full-width digit (A3B1), a level-2
        // character (鑫, F6CE), a GBK character outside GB2312 (樂, 98B7), a
        // character GBK cannot hold and the euro sign.
        {"品名：可乐", "pm：kl"},
        {"１号电池", "１hdc"},
        {"鑫可乐", "鑫kl"},
        {"可樂", "k樂"},
        {"可乐😀", "kl😀"},
        {"可乐€5", "kl€5"},
        {"【特价】牛奶，２盒/箱", "【tj】nn，２h/x"},
        // Full-width letters are not ASCII and keep their case.
        {"ＡＢ可乐", "ＡＢkl"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ledger::goodsPinyinCode(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
}

TEST(PinyinInitials, LettersAreUpperCaseBeforeStoring)
{
    EXPECT_EQ(ledger::GetPinyinInitials(QStringLiteral("可口可乐abc")), QStringLiteral("KKKLabc"));
}

// Each band's first and last character give its letter; the codes just
// outside level 1 give none. No band gives I, U or V.
TEST(PinyinInitials, BandEdges)
{
    const struct {
        char letter;
        quint16 first, last;
    } bands[] = {
        {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
        {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
        {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
        {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
        {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
        {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
    };
    for (const auto &b : bands) {
        EXPECT_EQ(ledger::GetPinyinInitials(gbk(b.first)), QString(QLatin1Char(b.letter))) << b.letter;
        EXPECT_EQ(ledger::GetPinyinInitials(gbk(b.last)), QString(QLatin1Char(b.letter))) << b.letter;
    }
    // Full-width space, the GBK code just below 啊, the unassigned end of
    // level 1 and the first level-2 character stay as they are.
    for (quint16 outside : {0xA1A1, 0xB0A0, 0xD7FA, 0xD8A1}) {
        const QString ch = gbk(outside);
        EXPECT_EQ(ledger::GetPinyinInitials(ch), ch) << std::hex << outside;
    }
    // A GBK character whose code lies inside a band gives that band's letter.
    EXPECT_EQ(ledger::GetPinyinInitials(gbk(0xB140) + gbk(0xD440)), QStringLiteral("BY"));
}

// A long name keeps every initial in its place.
TEST(PinyinInitials, LongName)
{
    EXPECT_EQ(ledger::goodsPinyinCode(QStringLiteral("可乐：").repeated(2000)), QStringLiteral("kl：").repeated(2000));
}
