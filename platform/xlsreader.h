#pragma once
#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// Why a worksheet could not be read.
enum class XlsFailure {
    Refused,  // the reader says it is no readable workbook (the text says why)
    Crashed,  // the reader died, ran out of memory or wrote nonsense
    TimedOut, // the reader took longer than the time limit
    TooLarge, // the sheet passed the cell or byte limit
    NoReader, // the reader program could not be started
    Canceled, // the operator stopped the reading
};

class XlsError : public Error {
public:
    XlsError(XlsFailure failure, const QString &text) : Error(text), failure(failure) {}
    XlsFailure failure;
};

// How much of a workbook the program takes, over all the sheets read: a
// member list of 65,536 rows and some thirty columns fits, and so does the
// member hub's export of 100,000 members. Cells count every place up to a
// row's last filled cell (an empty place costs memory too), and a row at
// least one.
struct XlsLimits {
    qint64 cells = 2'000'000;
    qint64 bytes = qint64(64) << 20;
};

// One worksheet read: its name as the workbook spells it, and its rows from
// the first, top to bottom; a row ends at its last cell that holds something.
struct XlsRows {
    QString name;
    std::vector<QStringList> rows;
};

// A worksheet of an Excel 97-2003 workbook (.xls), and while a sheet is
// full (65,536 rows) the next one when its first row holds the same titles:
// a list too long for one sheet goes on in the next ones, as the grid export
// writes it. Files
// come from outside, so the file is parsed by the xlsdump program in a
// process of its own, with a time and a memory limit; a damaged or crafted
// file can end only that process. The reader sends only those sheets, row
// by row as it reads them, and its output is counted as it comes: past the
// limits the reader is stopped and nothing of the sheets is kept.
// Every cell comes as the text the sheet shows for it: numbers in at most 15
// significant digits (whole numbers in full), dates as yyyy-MM-dd (with the
// time after a blank for date-times), empty cells empty.
class XlsSheet {
public:
    // Called about ten times a second while the reader runs; returning false
    // stops it (XlsFailure::Canceled).
    using Waiting = std::function<bool()>;

    // Reads the sheet of that name (exactly, else ignoring case as Excel
    // does) and the sheets that go on from it; raises XlsError when the file
    // cannot be read.
    XlsSheet(const QString &path, const QString &sheetName, const Waiting &waiting = {});

    // False when the workbook has no sheet of that name.
    bool found() const { return !m_sheets.empty(); }
    // The sheet asked for first, then the sheets that go on from it.
    const std::vector<XlsRows> &sheets() const { return m_sheets; }
    std::vector<XlsRows> takeSheets() { return std::move(m_sheets); }
    // The sheet asked for: its name and its rows.
    QString name() const;
    const std::vector<QStringList> &rows() const;

    // The reader program: xlsdump beside the executable unless set.
    static void setReaderProgram(const QString &path);
    static QString readerProgram();
    // How long the reader may run, in milliseconds (10 s unless set).
    static void setTimeLimit(int ms);
    static void setLimits(const XlsLimits &limits);
    static XlsLimits limits();

private:
    std::vector<XlsRows> m_sheets;
};

} // namespace platform
