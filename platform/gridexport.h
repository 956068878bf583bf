#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <Qt>
#include <functional>

class QIODevice;

namespace platform {

// What the export writers read: the grid's titles, every row of its data set
// (declared columns only) and its footer row. A cell is a number (int or
// double), a text, or null for an empty cell.
struct ExportTable {
    using RowFn = std::function<void(const QVariantList &)>;

    QStringList titles;
    QList<Qt::Alignment> alignments; // per column; missing means left
    QList<int> widths;               // per column in pixels; missing means 80
    std::function<void(const RowFn &)> forEachRow;
    QVariantList footer;             // empty: the grid has no footer row
};

enum class ExportFormat { Text, Csv, Html, Rtf, Xls };

// Writes the table to the device in the format. Raises platform::Error with
// the device's error text when a write fails.
void writeExport(ExportFormat format, const ExportTable &table, QIODevice *device);

// The single formats, for callers and tests that want one.
void writeText(const ExportTable &table, QIODevice *device);
void writeCsv(const ExportTable &table, QIODevice *device);
void writeHtml(const ExportTable &table, QIODevice *device);
void writeRtf(const ExportTable &table, QIODevice *device);
// An Excel 97-2003 workbook (BIFF8 in a compound file). A sheet holds at most
// 65,536 rows; the rows go on in further sheets, each with the titles again.
void writeXls(const ExportTable &table, QIODevice *device);

// Writes the table to a file: into a temporary file beside it, renamed over
// the name only when every byte is written, so a failed write leaves neither
// a half-written file nor a damaged older one. The file is readable by its
// owner only. Raises platform::Error with the system's reason (a full disk
// says so).
void exportToFile(ExportFormat format, const ExportTable &table, const QString &fileName);

// A cell as the grid shows it: numbers with at most 15 significant digits.
QString exportCellText(const QVariant &cell);
bool isNumberCell(const QVariant &cell);

} // namespace platform
