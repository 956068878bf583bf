#pragma once
#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {

// Why a workbook could not be read.
enum class XlsFailure {
    Refused,  // the reader says it is no readable workbook (the text says why)
    Crashed,  // the reader died, ran out of memory or wrote nonsense
    TimedOut, // the reader took longer than the time limit
    TooLarge, // the reader's output passed the size limit
    NoReader, // the reader program could not be started
};

class XlsError : public Error {
public:
    XlsError(XlsFailure failure, const QString &text) : Error(text), failure(failure) {}
    XlsFailure failure;
};

// Reads Excel 97-2003 workbooks (.xls). Files come from outside, so the file
// is parsed by the xlsdump program in a process of its own, with a time and
// a memory limit; a damaged or crafted file can end only that process.
// Every cell comes as the text the sheet shows for it: numbers in at most 15
// significant digits, dates as yyyy-MM-dd (with the time after a blank for
// date-times), empty cells empty.
class XlsWorkbook {
public:
    // Reads the whole file; raises XlsError when it cannot. `waiting` is
    // called about ten times a second while the reader runs.
    explicit XlsWorkbook(const QString &path, const std::function<void()> &waiting = {});

    QStringList sheetNames() const { return m_sheets; }
    // The sheet of that name (exactly, else ignoring case as Excel does);
    // -1 when the workbook has none.
    int findSheet(const QString &name) const;
    // The rows of the sheet from the first, top to bottom; a row ends at its
    // last cell that holds something.
    const std::vector<QStringList> &rows(int sheet) const { return m_rows.at(size_t(sheet)); }

    // The reader program: xlsdump beside the executable unless set.
    static void setReaderProgram(const QString &path);
    static QString readerProgram();
    // How long the reader may run, in milliseconds (10 s unless set).
    static void setTimeLimit(int ms);

private:
    QStringList m_sheets;
    std::vector<std::vector<QStringList>> m_rows;
};

} // namespace platform
