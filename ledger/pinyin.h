#pragma once
#include <QString>

namespace ledger {

// The initials code of a goods name: every GB2312 level-1 character (the ones
// ordered by pinyin) becomes the upper-case first letter of its reading; every
// other character is copied as it stands. Works on the GBK code of each
// character in turn, so a character without a letter (full-width punctuation
// and digits, level-2 and other GBK characters, characters GBK cannot hold)
// never takes a byte of its neighbour.
QString GetPinyinInitials(const QString &text);

// The code stored in 商品档案.拼音编码: the initials with ASCII letters lower-cased.
QString goodsPinyinCode(const QString &name);

} // namespace ledger
