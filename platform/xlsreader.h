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

// How much of a sheet the program takes: a member list of 65,536 rows and
// some thirty columns fits. Cells count every place up to a row's last
// filled cell (an empty place costs memory too), and a row at least one.
struct XlsLimits {
    qint64 cells = 2'000'000;
    qint64 bytes = qint64(64) << 20;
};

// One worksheet of an Excel 97-2003 workbook (.xls). Files come from
// outside, so the file is parsed by the xlsdump program in a process of its
// own, with a time and a memory limit; a damaged or crafted file can end
// only that process. The reader sends only the sheet asked for, and its
// output is counted as it comes: past the limits the reader is stopped and
// nothing of the sheet is kept.
// Every cell comes as the text the sheet shows for it: numbers in at most 15
// significant digits (whole numbers in full), dates as yyyy-MM-dd (with the
// time after a blank for date-times), empty cells empty.
class XlsSheet {
public:
    // Called about ten times a second while the reader runs; returning false
    // stops it (XlsFailure::Canceled).
    using Waiting = std::function<bool()>;

    // Reads the sheet of that name (exactly, else ignoring case as Excel
    // does); raises XlsError when the file cannot be read.
    XlsSheet(const QString &path, const QString &sheetName, const Waiting &waiting = {});

    // False when the workbook has no sheet of that name.
    bool found() const { return m_found; }
    // The sheet's name as the workbook spells it.
    QString name() const { return m_name; }
    // The rows of the sheet from the first, top to bottom; a row ends at its
    // last cell that holds something.
    const std::vector<QStringList> &rows() const { return m_rows; }
    std::vector<QStringList> takeRows() { return std::move(m_rows); }

    // The reader program: xlsdump beside the executable unless set.
    static void setReaderProgram(const QString &path);
    static QString readerProgram();
    // How long the reader may run, in milliseconds (10 s unless set).
    static void setTimeLimit(int ms);
    static void setLimits(const XlsLimits &limits);
    static XlsLimits limits();

private:
    bool m_found = false;
    QString m_name;
    std::vector<QStringList> m_rows;
};

} // namespace platform
