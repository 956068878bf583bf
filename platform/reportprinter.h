#pragma once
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
// the operator prints or closes it.
void previewReport(const Report &report, QWidget *parent = nullptr);

// The preview window; tests find the report it shows here.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(Report report, QPrinter *printer, QWidget *parent = nullptr);
    const Report &report() const { return m_report; }

private:
    Report m_report;
};

// Test seam: takes each report printed without a dialog instead of the printer.
using PrintHook = std::function<void(const Report &)>;
void setPrintHook(PrintHook hook);

} // namespace platform
