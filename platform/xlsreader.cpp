#include "platform/xlsreader.h"

#include "platform/error.h"

#include <QFile>
#include <freexl.h>

namespace platform {

XlsWorkbook::XlsWorkbook(const QString &path) : m_path(path)
{
    const QByteArray local = QFile::encodeName(path);
    if (freexl_open(local.constData(), &m_handle) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw Error(QStringLiteral("无法打开EXCEL文件“%1”！").arg(path));
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name)
            m_sheets << QString::fromUtf8(name);
        else
            m_sheets << QString();
    }
}

XlsWorkbook::~XlsWorkbook()
{
    if (m_handle)
        freexl_close(m_handle);
}

int XlsWorkbook::findSheet(const QString &name) const
{
    const int exact = int(m_sheets.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {
QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value == 0 ? QStringLiteral("0")
                                            : QString::number(cell.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}
} // namespace

std::vector<QStringList> XlsWorkbook::rows(int sheet) const
{
    if (sheet < 0 || sheet >= m_sheets.size()
        || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) != FREEXL_OK)
        throw Error(QStringLiteral("无法读取EXCEL文件“%1”的工作表！").arg(m_path));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK)
        throw Error(QStringLiteral("无法读取EXCEL文件“%1”的工作表！").arg(m_path));
    std::vector<QStringList> out;
    out.reserve(rowCount);
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList row;
        row.reserve(columnCount);
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            row << (freexl_get_cell_value(m_handle, r, c, &cell) == FREEXL_OK ? cellText(cell) : QString());
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace platform
