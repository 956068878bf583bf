#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

namespace build {

// A hand-made Excel 97-2003 workbook: BIFF8 records in a compound file,
// written byte by byte, so a test can make what no spreadsheet program
// writes (one sheet listed several times, a cell in the last column of
// every row). Numbers become NUMBER cells, anything else LABEL cells.
class Workbook {
public:
    struct Cell {
        int row;
        int column;
        QVariant value;
    };
    // A sheet, listed `listings` times in the workbook under its name.
    Workbook &sheet(const QString &name, std::vector<Cell> cells, int listings = 1);
    // A sheet of `rows` by `columns` whole numbers, each row one MULRK
    // record (six bytes a cell) as spreadsheets write rows of numbers:
    // 65,536 by 128 make some 51 MB.
    Workbook &numberSheet(const QString &name, int rows, int columns);
    // Every number shown through this format code: one FORMAT record (run
    // on in CONTINUE records when long) and the cell format the cells name.
    Workbook &numberFormat(const QString &code);
    QByteArray bytes() const;
    // Writes the workbook; the file's path.
    QString write(const QString &path) const;

private:
    struct Sheet {
        QString name;
        std::vector<Cell> cells;
        int listings = 1;
        int numberRows = 0, numberColumns = 0;
    };
    std::vector<Sheet> m_sheets;
    QString m_format;
};

// A crafted 1.2 MB workbook: "宽表", a number in the last column (255) of
// each of its 65,536 rows, listed `listings` times, then "sheet1" with the
// member titles and one member (card 9000001, 钱一).
Workbook wideSparseWorkbook(int listings);

} // namespace build
