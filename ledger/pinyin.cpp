/*
 * Turns Chinese text into the initial letters of its readings. Each character is encoded to GBK on
 * its own, and its two-byte code is looked up in a table of ascending code ranges, one range per
 * letter. goodsPinyinCode lower-cases that result for storage.
 */
#include "ledger/pinyin.h"

#include <QStringEncoder>
#include <array>

namespace ledger {

namespace {

struct Band {
    char letter;
    quint16 first;
    quint16 last;
};

// GB2312 level 1 is ordered by reading; each band holds one initial. There is
// none for I, U or V.
constexpr std::array<Band, 23> kBands{{
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
}};

char letterOf(quint16 code)
{
    // A code outside the whole table gets no letter. Each band starts right after the previous one
    // ends, so the first band whose end is not below the code is the one holding it.
    if (code < kBands.front().first || code > kBands.back().last)
        return 0;
    for (const Band &b : kBands)
        if (code <= b.last)
            return b.letter;
    return 0;
}

} // namespace

QString GetPinyinInitials(const QString &text)
{
    QString out;
    out.reserve(text.size());
    QStringEncoder gbk("GBK");
    qsizetype i = 0;
    while (i < text.size()) {
        // One character at a time: a surrogate pair stays whole.
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        const QStringView ch = QStringView(text).mid(i, n);
        i += n;
        char letter = 0;
        // Only a single UTF-16 unit outside ASCII is looked up; ASCII and surrogate pairs are
        // copied as they stand.
        if (ch.size() == 1 && ch[0].unicode() >= 0x80) {
            // The reset keeps encoder state from the previous character out of this one.
            gbk.resetState();
            const QByteArray bytes = gbk.encode(ch);
            if (!gbk.hasError() && bytes.size() == 2)
                letter = letterOf(quint16(quint8(bytes[0]) << 8 | quint8(bytes[1])));
        }
        if (letter)
            out.append(QLatin1Char(letter));
        else
            out.append(ch);
    }
    return out;
}

QString goodsPinyinCode(const QString &name)
{
    QString code = GetPinyinInitials(name);
    for (QChar &c : code)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return code;
}

} // namespace ledger
