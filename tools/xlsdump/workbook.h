#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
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

struct Sheet {
    QString name;
    // Cells by (row << 8 | column), as the sheet shows them.
    std::map<quint32, QString> cells;
};

// Reads the worksheets of an Excel 97-2003 workbook (a BIFF8 "Workbook"
// stream in a compound file). Every length and offset in the file is
// checked before use: the file may be damaged or crafted. Each sheet is
// handed on as soon as it is read. With `only`, just the one sheet of that
// name is read (the name exactly, else ignoring case as Excel does); none
// when the workbook has no such sheet.
void readWorkbook(const QByteArray &file, const std::function<void(const Sheet &)> &sheetRead,
                  const std::optional<QString> &only = std::nullopt);

} // namespace xlsdump
