#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// Reads Excel 97-2003 workbooks (.xls). Every cell comes as the text the
// sheet shows for it: numbers in at most 15 significant digits, dates as
// yyyy-MM-dd (with the time after a blank for date-times), empty cells empty.
class XlsWorkbook {
public:
    // Opens the file; raises platform::Error when it is no readable workbook.
    explicit XlsWorkbook(const QString &path);
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    QStringList sheetNames() const { return m_sheets; }
    // The sheet of that name (exactly, else ignoring case as Excel does);
    // -1 when the workbook has none.
    int findSheet(const QString &name) const;
    // Every row of the sheet, top to bottom, each as wide as the sheet.
    std::vector<QStringList> rows(int sheet) const;

private:
    const void *m_handle = nullptr;
    QString m_path;
    QStringList m_sheets;
};

} // namespace platform
