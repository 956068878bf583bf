#pragma once
#include "platform/gridexport.h"
#include "platform/report.h"

#include <QPrintPreviewDialog>
#include <functional>

class QPrinter;
class QWidget;

namespace platform {

// Prints a report on the system's default printer without the print dialog.
// Throws Error when no printer is set up or the printer refuses the job.
void printReport(const Report &report);

// Shows a report in the modal print preview (through runModal), from which
// the operator prints or closes it; with `offerXls` the preview can also save
// the report as an Excel workbook.
void previewReport(const Report &report, QWidget *parent = nullptr, bool offerXls = false);

// The report's texts as a table, one row per line of items from top to bottom
// (page headers and footers left out): what the preview saves as XLS.
ExportTable reportTable(const Report &report);

// The preview window; tests find the report it shows here.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(Report report, QPrinter *printer, QWidget *parent = nullptr, bool offerXls = false);
    const Report &report() const { return m_report; }
    // The toolbar's "保存为XLS" (SaveXls); null unless offered.
    QAction *saveXlsAction() const { return m_saveXls; }
    // Asks for a file name and writes the report there as XLS.
    void saveXls();
    // The toolbar's print button: the print dialog (or, without a printer, a
    // PDF file name), then the report on its own sheet, and the preview closes.
    QAction *printAction() const { return m_print; }
    void print();

private:
    void fitToScreen();

    Report m_report;
    QAction *m_saveXls = nullptr;
    QAction *m_print = nullptr;
};

// Test seam: takes each report printed without a dialog instead of the printer.
using PrintHook = std::function<void(const Report &)>;
void setPrintHook(PrintHook hook);

} // namespace platform
