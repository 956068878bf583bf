#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace xlsdump {

// A file that is no readable workbook; the text says why, for the operator.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &why) : std::runtime_error(why.toStdString()), text(why) {}
    QString text;
};

// The sheets read hold more cells than the limit given.
class TooManyCells : public std::runtime_error {
public:
    TooManyCells() : std::runtime_error("too many cells") {}
};

// One row's cells by column, as the sheet shows them, up to its last cell.
using Cells = std::vector<QString>;

// Where the sheets go as they are read: a sheet's name, then its rows that
// have cells, in the order of their numbers (from 0).
struct Output {
    std::function<void(const QString &name)> sheet;
    std::function<void(int row, const Cells &cells)> row;
};

// Reads the worksheets of an Excel 97-2003 workbook (a BIFF8 "Workbook"
// stream in a compound file). Every length and offset in the file is
// checked before use: the file may be damaged or crafted. Rows are handed on
// as they are read, so a large sheet is never held whole.
//
// With `only`, the sheet of that name (the name exactly, else ignoring case
// as Excel does), and while a sheet is full (65,536 rows) the next one when
// its first row holds the same titles: a list too long for one sheet goes
// on in the next ones, as the program's grid export writes it. Nothing when
// the workbook has no such sheet. Past `maxCells` cells (every place up to a row's last cell, over
// all the sheets read) it stops with TooManyCells.
void readWorkbook(const QByteArray &file, const Output &out, const std::optional<QString> &only = std::nullopt,
                  qint64 maxCells = std::numeric_limits<qint64>::max());

} // namespace xlsdump
