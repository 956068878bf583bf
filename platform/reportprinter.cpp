#include "platform/reportprinter.h"

#include "platform/error.h"
#include "platform/modal.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {
PrintHook &hook()
{
    static PrintHook h;
    return h;
}

void preparePrinter(QPrinter &printer, const Report &report)
{
    printer.setDocName(report.title);
    printer.setFullPage(true);
    setUpPage(report, printer);
}
} // namespace

void setPrintHook(PrintHook h) { hook() = std::move(h); }

void printReport(const Report &report)
{
    if (hook()) {
        hook()(report);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw Error(QStringLiteral("没有找到默认打印机，无法打印“%1”！请先在系统中安装打印机并设为默认打印机。")
                        .arg(report.title));
    QPrinter printer(info, QPrinter::HighResolution);
    preparePrinter(printer, report);
    if (!paintReport(report, printer) || printer.printerState() == QPrinter::Error)
        throw Error(QStringLiteral("打印机“%1”无法打印“%2”！").arg(info.printerName(), report.title));
}

ReportPreview::ReportPreview(Report report, QPrinter *printer, QWidget *parent)
    : QPrintPreviewDialog(printer, parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(m_report.title));
    resize(720, 800);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *p) { paintReport(m_report, *p); });
    if (auto *view = findChild<QPrintPreviewWidget *>())
        view->fitToWidth();
}

void previewReport(const Report &report, QWidget *parent)
{
    // Without a printer Qt previews for a PDF file, and printing from the
    // preview then asks where to save it.
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, report);
    ReportPreview preview(report, &printer, parent ? parent : QApplication::activeWindow());
    runModal(&preview);
}

} // namespace platform
